/*
 * Checks what components do for each other: owners destroy what they own, names are found through
 * the ownership tree, and a registered watcher hears of a removal. The first two tests use Probe
 * components, which write to a log held by the test, so that log has to outlive them. The last
 * test builds real controls on a form made by the fixture and reads through Handle() what reached
 * the Qt widgets. Tokens taken before a delete tell afterwards whether the object is gone.
 */
#include <gtest/gtest.h>
#include <QWidget>
#include "vcl/Vcl.h"
#include "vcl/testing/FormTest.h"

using namespace vcl;

namespace {

class Probe : public TComponent {
public:
    Probe(TComponent* owner, UnicodeStringView name, std::vector<UnicodeString>* log)
        : TComponent(owner, name), m_log(log)
    {}
    // The body runs before the base class destructor, so Name() can still be read here.
    ~Probe() override { m_log->push_back(u"~" + Name()); }
    // Kept as a bare address to compare; the component behind it is being destroyed and must not
    // be used through it.
    TComponent* lastRemoved = nullptr;

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        if (op == opRemove)
            lastRemoved = c;
    }

private:
    std::vector<UnicodeString>* m_log;
};

using ComponentTest = vcl::testing::FormTest;

// Each destructor logs as it starts; the owned ones follow, last created first.
TEST_F(ComponentTest, OwnerDestroysWhatItOwnsLastCreatedFirst)
{
    std::vector<UnicodeString> log;
    auto* root = new Probe(nullptr, u"root", &log);
    new Probe(root, u"a", &log);
    auto* b = new Probe(root, u"b", &log);
    new Probe(b, u"b1", &log);
    EXPECT_EQ(root->ComponentCount(), 2);
    // b1 belongs to b and not to root, so the search has to go down into owned components. An
    // index past the end, such as 5 of 2, gives null.
    EXPECT_EQ(root->FindComponent(u"b1"), b->Components(0));
    EXPECT_EQ(root->FindComponent(u"nothing"), nullptr);
    EXPECT_EQ(root->Components(5), nullptr);
    delete root;
    EXPECT_EQ(log, (std::vector<UnicodeString>{u"~root", u"~b", u"~b1", u"~a"}));
}

TEST_F(ComponentTest, FreeNotificationTellsTheSurvivor)
{
    // Declared before watcher, thus destroyed after it: the watcher's destructor still writes here
    // when the test ends.
    std::vector<UnicodeString> log;
    Probe watcher(nullptr, u"watcher", &log);
    auto* watched = new Probe(nullptr, u"watched", &log);
    watched->FreeNotification(&watcher);
    auto alive = watched->AliveToken();
    delete watched;
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(watcher.lastRemoved, watched);
}

TEST_F(ComponentTest, ControlsCarryTheirNameToQtAndAccessibility)
{
    auto& form = Make<TForm>(u"SettingsForm");
    form.SetCaption(u"簡単環境設定");
    auto* sheet = new TPanel(&form, u"Pschool");
    auto* edit = new TEdit(sheet, u"Eschoolnum");
    auto* button = new TButton(&form, u"BsaveEnv");
    button->SetCaption(u"変更を保存(&S)");
    auto* label = new TLabel(sheet, u"Lschoolnum");
    label->SetCaption(u"000");

    EXPECT_EQ(edit->Handle()->objectName(), QStringLiteral("Eschoolnum"));
    EXPECT_EQ(edit->Handle()->accessibleDescription(), QStringLiteral("Eschoolnum"));
    // An edit has no caption, so its accessible name is the component name; the button and the
    // label give their captions instead, without the accelerator's ampersand.
    EXPECT_EQ(edit->Handle()->accessibleName(), QStringLiteral("Eschoolnum"));
    EXPECT_EQ(button->Handle()->accessibleDescription(), QStringLiteral("BsaveEnv"));
    EXPECT_EQ(button->Handle()->accessibleName(), QStringLiteral("変更を保存(S)"));
    EXPECT_EQ(label->Handle()->accessibleName(), QStringLiteral("000"));
    EXPECT_EQ(form.Handle()->windowTitle(), QStringLiteral("簡単環境設定"));
    EXPECT_EQ(form.Handle()->accessibleDescription(), QStringLiteral("SettingsForm"));
    EXPECT_EQ(form.FindComponent(u"Eschoolnum"), edit);
    EXPECT_EQ(edit->ParentForm(), &form);
    // The parent owns its controls: the panel takes the edit along.
    auto editAlive = edit->AliveToken();
    delete sheet;
    EXPECT_TRUE(editAlive.expired());
    EXPECT_EQ(form.FindComponent(u"Eschoolnum"), nullptr);
}

} // namespace
