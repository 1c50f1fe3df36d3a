/*
 * Ties a form to an sx::WindowPlacement. Create reads the stored state with the form's design
 * bounds as the base, Activated puts the resulting bounds on the form, and Closing saves the
 * current ones. Create has to come first; until then the other two do nothing.
 */
#include "DialogPlacement.h"

#include "common/WindowPlacement.h"
#include "users/RegisterStartUp.h"
#include "vcl/Vcl.h"

namespace {

sx::WindowRect RectOf(const vcl::TForm& form)
{
    return sx::WindowRect{form.Left(), form.Top(), form.Width(), form.Height()};
}

} // namespace

TDialogPlacement::TDialogPlacement() = default;
TDialogPlacement::~TDialogPlacement() = default;

void TDialogPlacement::Create(vcl::TForm& form, UnicodeStringView fileName)
{
    sx::users::RegisterSettings& env = sx::users::RegisterEnv();
    const sx::WindowRect design = RectOf(form);
    m_placement = std::make_unique<sx::WindowPlacement>(
        fileName, design, env.screen,
        sx::PlacementVariant::Shared(sx::PlacementVariant::ApplyAt::EveryActivation, &env.keepWindowStates),
        sx::users::RegisterPlacementFiles());
    m_placement->Load(design);
}

void TDialogPlacement::Activated(vcl::TForm& form)
{
    if (!m_placement)
        return;
    // The placement may rewrite rect; the form is moved only when it reports true.
    sx::WindowRect rect = RectOf(form);
    if (m_placement->Activated(rect))
        form.SetBounds(rect.left, rect.top, rect.width, rect.height);
}

void TDialogPlacement::Closing(vcl::TForm& form)
{
    if (m_placement && m_placement->RestoreFlag())
        m_placement->Save(RectOf(form), 1);
}
