// A form in destruction: Qt goes on sending while the layer frees the form's
// components (removing the current page shows the next one and enters the
// control under the pointer). None of it reaches a handler, whose siblings
// may be freed already.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>
#include "vcl/Vcl.h"
#include "vcl/impl/Bridge.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;
namespace vt = vcl::testing;

namespace {

using Log = std::vector<std::string>;

// The program follows the window system: hover and focus come from Qt.
class WindowSystemScript : public vt::DialogScript {
public:
    bool Scripted() const override { return false; }
};

class DestructionTest : public vt::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        windows.Install();
    }
    void TearDown() override
    {
        script.Install();
        FormTest::TearDown();
    }
    WindowSystemScript windows;
};

// The easy settings window in small: the controls of its pages show their
// hints in a status bar made after the page control, which the form's
// destruction (last made first) therefore frees before the pages.
class THintForm : public TForm {
public:
    THintForm(TComponent* owner, Log& log, bool freeControlsFirst)
        : TForm(owner, u"MainForm"), m_log(log), m_freeControlsFirst(freeControlsFirst)
    {
        SetClientSize(600, 400);
        Eoutside = new TEdit(this, u"Eoutside");
        Eoutside->SetBounds(8, 360, 100, 24);
        PCpages = new TPageControl(this, u"PCpages");
        PCpages->SetBounds(8, 8, 584, 340);
        TSfirst = new TTabSheet(PCpages, u"TSfirst");
        TSsecond = new TTabSheet(PCpages, u"TSsecond");
        TSthird = new TTabSheet(PCpages, u"TSthird");
        Eschoolnum = new TEdit(TSfirst, u"Eschoolnum");
        RBzassinewOK = new TRadioButton(TSsecond, u"RBzassinewOK");
        CBweb = new TCheckBox(TSsecond, u"CBweb");
        CBweb->SetTop(40);
        Lnote = new TLabel(TSthird, u"Lnote");
        for (TControl* c : std::vector<TControl*>{Eoutside, Eschoolnum, RBzassinewOK, CBweb, Lnote})
            c->OnMouseEnter = [this](TObject* s) { Handled("enter", s); };
        Eschoolnum->OnEnter = [this](TObject* s) { Handled("focus", s); };
        CBweb->OnClick = [this](TObject* s) { Handled("click", s); };
        PCpages->OnChange = [this](TObject* s) { Handled("change", s); };
        PCpages->SetActivePage(TSthird);
        SBhelp = new TStatusBar(this, u"SBhelp");
        SBhelp->SetSimplePanel(true);
    }
    ~THintForm() override
    {
        // As the programs' forms do: their handlers point into members.
        if (m_freeControlsFirst)
            DestroyComponents();
    }

    TEdit* Eoutside;
    TPageControl* PCpages;
    TTabSheet* TSfirst;
    TTabSheet* TSsecond;
    TTabSheet* TSthird;
    TEdit* Eschoolnum;
    TRadioButton* RBzassinewOK;
    TCheckBox* CBweb;
    TLabel* Lnote;
    TStatusBar* SBhelp;

private:
    void Handled(const char* what, TObject* sender)
    {
        m_log.push_back(std::string(what) + " " + plat::ToUtf8(dynamic_cast<TComponent*>(sender)->Name()));
        SBhelp->SetSimpleText(u"この項目の説明"); // the sibling a half-destroyed form has freed
    }
    Log& m_log;
    bool m_freeControlsFirst;
};

// What reaches the controls of a page: the enter Qt sends to the control
// under the pointer, a toggle (the accessibility interface, a late click),
// the focus arriving. Returns how many controls were sent to.
int SendToControls(TWinControl& parent)
{
    int sent = 0;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        QWidget* w = c->Handle();
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &enter);
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->toggle();
        if (dynamic_cast<TEdit*>(c)) {
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(w, &in);
        }
        ++sent;
    }
    return sent;
}

// Each page Qt shows while the page control goes gets the events above.
void SendToEachPageShown(TPageControl& pages, int& sent)
{
    auto* tabs = static_cast<QTabWidget*>(pages.Handle());
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs, &sent](int) {
        if (QWidget* page = tabs->currentWidget())
            if (auto* sheet = dynamic_cast<TTabSheet*>(impl::ControlOf(page)))
                sent += SendToControls(*sheet);
    });
}

TEST_F(DestructionTest, NoEventReachesAFormOnceItsDestructionHasBegun)
{
    enum Way { Delete, OwnerFreed, Released };
    const struct {
        const char* name;
        Way way;
        bool freeControlsFirst;
    } cases[] = {
        {"delete", Delete, false},
        {"delete, its own destructor freeing the controls", Delete, true},
        {"its owner freed", OwnerFreed, true},
        {"Release", Released, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        auto* owner = new TComponent(nullptr, u"Owner");
        auto* form = new THintForm(owner, log, c.freeControlsFirst);
        auto alive = form->AliveToken();
        // The same events reach the handlers of a whole form.
        ASSERT_EQ(SendToControls(*form->TSsecond), 2);
        EXPECT_EQ(log, (Log{"enter RBzassinewOK", "enter CBweb", "click CBweb"}));
        log.clear();

        int sent = 0;
        SendToEachPageShown(*form->PCpages, sent);
        switch (c.way) {
        case Delete: delete form; break;
        case OwnerFreed: delete owner; break;
        case Released:
            form->Release();
            vt::ProcessEvents();
            break;
        }
        ASSERT_TRUE(alive.expired());
        EXPECT_EQ(sent, 3) << "the second page, then the first, were shown as the pages went";
        EXPECT_EQ(log, Log{}) << "a handler ran on a form in destruction";
        if (c.way != OwnerFreed)
            delete owner;
    }
}

TEST_F(DestructionTest, NoEventReachesAFormOnTheStackWhoseDestructorFreesItsControls)
{
    Log log;
    int sent = 0;
    {
        THintForm form(nullptr, log, true);
        SendToEachPageShown(*form.PCpages, sent);
    }
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(log, Log{});
}

TEST_F(DestructionTest, APageControlFreedAloneTakesNoEventsButItsFormStillDoes)
{
    Log log;
    auto& form = Make<THintForm>(log, true);
    int sent = 0;
    SendToEachPageShown(*form.PCpages, sent);
    delete form.PCpages;
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(log, Log{}) << "the pages' controls went with their page control";
    SendToControls(form);
    EXPECT_EQ(log, Log{"enter Eoutside"});
}

} // namespace
