/*
 * Ties a form to its stored window placement by translating between the form's bounds and a
 * WindowRect. Create has to come first; until then the other methods do nothing. The keep switch
 * is one static shared by the windows.
 */
#include "InitPlacement.h"

#include "common/WindowPlacement.h"
#include "vcl/Vcl.h"

namespace {

sx::WindowRect RectOf(const vcl::TForm& form)
{
    return sx::WindowRect{form.Left(), form.Top(), form.Width(), form.Height()};
}

void Place(vcl::TForm& form, const sx::WindowRect& rect)
{
    form.SetBounds(rect.left, rect.top, rect.width, rect.height);
}

} // namespace

bool& InitKeepWindowStates()
{
    static bool keep = false;
    return keep;
}

// Defined here because the header only declares WindowPlacement, and unique_ptr needs the complete
// type to delete it.
TInitPlacement::TInitPlacement() = default;
TInitPlacement::~TInitPlacement() = default;

void TInitPlacement::Create(vcl::TForm& form, UnicodeStringView fileName, bool mainWindow)
{
    // The bounds at this moment become the design placement, so Create must run before the form is
    // moved.
    const sx::WindowRect design = RectOf(form);
    const sx::ScreenLimits screen{vcl::Screen->Width(), vcl::Screen->Height()};
    using ApplyAt = sx::PlacementVariant::ApplyAt;
    m_placement = std::make_unique<sx::WindowPlacement>(
        fileName, design, screen,
        sx::PlacementVariant::Shared(mainWindow ? ApplyAt::FirstActivation : ApplyAt::EveryActivation,
                                     &InitKeepWindowStates()),
        std::vector<UnicodeString>{u"sxz_init_1", u"sxz_init_2", u"sxz_init_3"});
    m_placement->Load(design);
}

void TInitPlacement::Activated(vcl::TForm& form)
{
    if (!m_placement)
        return;
    sx::WindowRect rect = RectOf(form);
    // `rect` goes in as the present bounds and comes back changed; the form is moved only on a
    // true result.
    if (m_placement->Activated(rect))
        Place(form, rect);
}

void TInitPlacement::Closing(vcl::TForm& form)
{
    // Saves only while the restore flag is on; KeepAtExit has no such condition.
    if (m_placement && m_placement->RestoreFlag())
        m_placement->Save(RectOf(form), 1);
}

void TInitPlacement::KeepAtExit(vcl::TForm& form)
{
    if (m_placement)
        m_placement->KeepAtExit(RectOf(form));
}

void TInitPlacement::BackToOriginal(vcl::TForm& form)
{
    if (!m_placement)
        return;
    sx::WindowRect rect = RectOf(form);
    m_placement->BackToOriginal(rect);
    Place(form, rect);
}
