// When the window calls the units that fill its seams, and with what.
#include "KztouFormFixture.h"

namespace kztou_form_test {
namespace {

class Seams : public KztouFormTest {
protected:
    // The window with these hooks in place of the units', set before its
    // OnCreate runs; the application owns it (the fixture frees it).
    TMainForm& StartWithHooks()
    {
        auto* made = new TMainForm(vcl::Application);
        TMainForm& form = *made;
        form.hooks.loadCollectionDefaults = [this](int kind) { defaults.push_back(kind); };
        form.hooks.readRegisteredTaxRate = [] { return 10; };
        form.hooks.registeredTaxRate = [] { return 8; };
        form.hooks.loadShopList = [] { return -1; };
        form.hooks.loadCodeList = [this](int kind) { codeLists.push_back(kind); };
        form.hooks.bookSymbol = [this](vcl::TEdit* field) { calls.push_back(u"symbol:" + field->Name()); };
        form.hooks.readingFill = [this](vcl::TEdit* field) { calls.push_back(u"reading:" + field->Name()); };
        form.hooks.classExit = [this](vcl::TEdit* field) { calls.push_back(u"class:" + field->Name()); };
        form.hooks.priceExit = [this](vcl::TEdit* field) { calls.push_back(u"price:" + field->Name()); };
        form.hooks.readingEnter = nullptr;
        form.hooks.isbnLookup = nullptr;
        vcl::Application->AddForm(made);
        vt::Show(form);
        return form;
    }
    std::vector<int> defaults;
    std::vector<int> codeLists;
    std::vector<UnicodeString> calls;
};

TEST_F(Seams, StartUpLoadsDefaultsListsAndTaxInItsOrder)
{
    tree.WriteCp932(sx::kCatalogTerminalPath, u"1,1\r\n2,0\r\n");
    TMainForm& form = StartWithHooks();
    // z1 checks the box (its click loads and applies), then the start-up loads.
    EXPECT_EQ(defaults, (std::vector<int>{1, 0}));
    EXPECT_EQ(codeLists, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(Logged(u"108,635,個別館データファイル不在エラー,書店設定/-1"));
    EXPECT_EQ(form.Eszei->Text(), u"10");
    // A new number applies the loaded defaults.
    Scan(form, u"3");
    EXPECT_EQ(defaults.back(), 2);
}

TEST_F(Seams, NumberEntrySetsTheRegisteredTaxWithoutAutoLoad)
{
    TMainForm& form = StartWithHooks();
    EXPECT_TRUE(defaults.empty());
    Scan(form, u"3");
    EXPECT_EQ(form.Eszei->Text(), u"8");
    EXPECT_TRUE(defaults.empty());
}

TEST_F(Seams, ExitRulesCallTheirUnitsBeforeTheSplits)
{
    TMainForm& form = StartWithHooks();
    Scan(form, u"3");
    vt::Type(*form.EbookY, u"ヨミ｜二");
    vt::Focus(*form.EsrN);
    vt::Focus(*form.Ebunrui);
    vt::Focus(*form.Eteika);
    vt::Focus(*form.EbookN);
    // EbookN was left first, by the scan's own move to the title.
    EXPECT_EQ(calls, (std::vector<UnicodeString>{u"reading:EbookN", u"symbol:EbookY", u"reading:EsrN", u"class:Ebunrui",
                                                 u"price:Eteika"}));
    EXPECT_EQ(form.Ebook2Y->Text(), u"二");
}

} // namespace
} // namespace kztou_form_test
