// Lays out a demo data tree for trying the suite: the shared folders, the
// settings a new library starts with, a few catalogued books, and a few
// pupils and staff to lend to. An existing
// file is left as it is, so the tool can be run again on the same tree.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/BarcodeToAccession.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/Registration.h"
#include "common/MenuLists.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/LendingRulesStore.h"
#include "settings/SchoolSettingsStore.h"
#include "settings/SystemSettingsStore.h"
#include "settings/TerminalSettingsStore.h"
#include "users/UserEditor.h"
#include "users/UserFiles.h"
#include "platform/Clock.h"

namespace {

void WriteIfMissing(const char16_t* path, const std::vector<UnicodeString>& lines)
{
    if (plat::FileExists(path))
        return;
    plat::TStringList list;
    for (const auto& line : lines)
        list.Add(line);
    if (list.SaveToFile(path) != 0)
        std::fprintf(stderr, "sx41demotree: cannot write %s\n", plat::ToUtf8(path).c_str());
}

struct DemoBook {
    const char16_t* title;
    const char16_t* reading;
    const char16_t* author;
    const char16_t* publisher;
    const char16_t* year;
    const char16_t* classNumber;
    const char16_t* isbn;
};

const DemoBook kBooks[] = {
    {u"はらぺこあおむし", u"ハラペコアオムシ", u"エリック・カール", u"偕成社", u"1976", u"E", u"9784033280103"},
    {u"星の王子さま", u"ホシノオウジサマ", u"サン＝テグジュペリ", u"岩波書店", u"2000", u"953", u"9784001156768"},
    {u"昆虫のふしぎ", u"コンチュウノフシギ", u"山田，太郎", u"学校図書", u"2018", u"486", u"9784000000001"},
    {u"日本の歴史", u"ニホンノレキシ", u"佐藤，花子", u"学校図書", u"2020", u"210", u"9784000000002"},
    {u"はじめてのプログラミング", u"ハジメテノプログラミング", u"鈴木，一郎", u"学校図書", u"2022", u"007",
     u"9784000000003"},
    {u"宇宙のひみつ", u"ウチュウノヒミツ", u"高橋，美咲", u"学校図書", u"2019", u"440", u"9784000000004"},
};

// Three pupils of each grade and two staff, written as the register writes
// them; a user that exists already is left as it is.
void RegisterDemoUsers()
{
    const auto& school = sx::SchoolEnv();
    const int grades = school.grades > 0 ? school.grades : 3;
    const sx::users::EntryYears years = sx::users::SetEntryYears(plat::Now(), grades);
    const char16_t* pupils[] = {u"山田 花子／ヤマダ ハナコ", u"鈴木 一郎／スズキ イチロウ", u"佐藤 さくら／サトウ サクラ"};
    for (int grade = 1; grade <= grades && grade <= static_cast<int>(years.twoDigit.size()); ++grade) {
        const int yy = ((years.twoDigit[grade - 1] % 100) + 100) % 100;
        const UnicodeString yearDigits = plat::IntToStrZ(yy, 2);
        const UnicodeString folder = u"S" + yearDigits;
        for (int i = 0; i < 3; ++i) {
            sx::users::EditorEntries e;
            e.grade = plat::IntToStr(grade);
            e.className = u"1";
            e.seat = plat::IntToStr(i + 1);
            e.name = pupils[i];
            e.userNumber = u"1" + school.schoolNumber3 + yearDigits + plat::IntToStr(1001 + i);
            e.state = u"1,通常";
            sx::users::EditorTarget t;
            t.folderKind = 1;
            t.folderName = folder;
            t.schoolNumber3 = school.schoolNumber3;
            sx::users::SaveEditorUser(e, t, false);
        }
    }
    const char16_t* staff[] = {u"田中 先生／タナカ センセイ", u"高橋 司書／タカハシ シショ"};
    for (int i = 0; i < 2; ++i) {
        sx::users::EditorEntries e;
        e.name = staff[i];
        e.userNumber = u"2" + school.schoolNumber3 + u"00" + plat::IntToStrZ(i + 1, 4);
        e.state = u"1,通常";
        sx::users::EditorTarget t;
        t.folderKind = 2;
        t.folderName = u"T00";
        t.schoolNumber3 = school.schoolNumber3;
        sx::users::SaveEditorUser(e, t, false);
    }
}

void RegisterDemoBooks()
{
    int n = 0;
    for (const DemoBook& book : kBooks) {
        ++n;
        sx::HoldingsRecord status;
        if (sx::ReadHoldingsStatus(n, status) == 1)
            continue; // already catalogued
        sx::CatalogueFields w;
        w.Eznum = sx::AccessionNumberText(n);
        w.EbookN = book.title;
        w.EbookY = book.reading;
        w.EwriterN = book.author;
        w.EpubN = book.publisher;
        w.EpubY = book.year;
        w.Ebunrui = book.classNumber;
        w.Eisbn = book.isbn;
        w.CBsiryou = u"1:図書";
        w.CBhimoku = u"1:図書費";
        w.CBsyubetu = u"1:購入";
        w.Eszei = u"10";
        w.Ekprice = u"1500";
        w.Eukey = u"2026/04/01";
        w.CBsintyakuN = true;
        if (sx::RegisterCatalogueItem(n, 0, w) < 0)
            std::fprintf(stderr, "sx41demotree: book %d was not registered\n", n);
    }
}

constexpr const char* kUsage = "usage: sx41demotree [--] DATA-DRIVE-FOLDER\n"
                               "Lays out a demo data tree in DATA-DRIVE-FOLDER (created when missing). Drive C is\n"
                               "$SHELVIX_DRIVE_C when set, else $XDG_DATA_HOME/shelvix/C. Existing files are kept,\n"
                               "so it can be run again on the same tree.\n";

} // namespace

int main(int argc, char** argv)
{
    // One folder, taken after "--" as it stands; anything else that starts with
    // "-" is an option, so a mistyped one never becomes a folder of that name.
    const char* dataFolder = nullptr;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && !arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "sx41demotree: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (dataFolder || arg.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            dataFolder = argv[i];
        }
    }
    if (!dataFolder) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    std::filesystem::current_path(dataFolder, ec);
    if (ec) {
        std::fprintf(stderr, "sx41demotree: cannot use %s: %s\n", dataFolder, ec.message().c_str());
        return 1;
    }
    for (const char16_t* folder :
         {u"\\SHELVXGYO\\SXI", u"\\SHELVXGYO\\SXLGS41", u"\\SHELVXGYO\\HAITA41", u"\\SHELVXGYO\\KIDOU41",
          u"\\SHELVXGYO\\KASIDASI", u"\\SHELVXDAT", u"\\SHELVXDAT\\WZFLAG41", u"\\SHELVXDAT\\ZBDATA41",
          u"\\SHELVXDAT\\ZLDATA41", u"\\SX41\\Menu", u"C:\\SX41LENV"})
        plat::ForceDirectories(folder);

    // Record every event of every menu, so the day log shows what the demo did.
    WriteIfMissing(u"\\SHELVXGYO\\SXI\\logenv41.txt", {u"0,0,1,0", u"1,簡単起動メニュー,11111111,3",
                                                       u"53,簡単環境設定,11111111,3", u"49,簡単カウンター,11111111,3"});
    // The menus the launcher offers: the built programs, then the stand-ins.
    WriteIfMissing(sx::kMenuListPath,
                   {u"R4.1050,Shelvix for Linux",
                    u",1,簡単起動メニュー,sx41kantan.exe,48,この起動メニュー,48,1",
                    u",49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,80,1",
                    u",51,簡単利用者管理,sx41kuser.exe,40,利用者の登録,40,1",
                    u",48,簡単蔵書登録,sx41kztou.exe,60,本の登録,60,1",
                    u",53,簡単環境設定,sx41kkset.exe,24,設定,24,1",
                    u",43,インフォメーション,sx41info.exe,34,検索端末,34,1",
                    u",23,蔵書検索,sx41skensaku.exe,1,代役,1,1",
                    u",47,バーコード印刷,sx41barcode.exe,1,代役,1,1",
                    u",52,簡単貸出状況,sx41ktien.exe,1,代役,1,1",
                    u",58,貸出環境設定,sx41kasienv.exe,1,代役,1,1"});
    WriteIfMissing(sx::kSystemSettingsPath, sx::SystemEnvDefaultLines());
    std::vector<UnicodeString> school = sx::SchoolEnvDefaultLines();
    for (auto& line : school)
        if (plat::StartsWith(line, u"2,"))
            line = u"2,しぇるびっくす小学校";
    WriteIfMissing(sx::kSchoolSettingsPath, school);
    WriteIfMissing(sx::kLendingRulesPath, sx::LendingRulesDefaultLines());
    WriteIfMissing(sx::kTerminalSettingsPath, sx::TerminalEnvDefaultLines());
    WriteIfMissing(sx::kDeskTerminalSettingsPath, sx::DeskTerminalDefaultLines());

    sx::ReadTerminalEnv();
    sx::ReadSchoolEnv();
    sx::ReadSystemEnv();
    RegisterDemoBooks();
    RegisterDemoUsers();

    std::printf("demo tree ready in %s\n", std::filesystem::current_path().c_str());
    return 0;
}
