// Lays out a demo data tree for trying the suite: the shared folders, the
// settings a new library starts with, the menu list of every program with
// its log settings and the log viewer's code list, catalogued books, pupils
// (with My Page accounts and pages) and staff, the user name index the
// desk's name search reads, and with --lending a few weeks of lending
// before today made through the lending routines (the desk's and the
// kiosk's), so every program opens with something in it. The
// other programs' tests lay their fixtures on the tree without it. An
// existing file is left as it is, so the tool can be run again on the same
// tree; the lending is made only on a tree that has none.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/BarcodeToAccession.h"
#include "catalogue/BibRecordText.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/Registration.h"
#include "common/DailyLog.h"
#include "common/DeskTerminalSettings.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/MenuLists.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "desk/NameSearch.h"
#include "kiosk/KioskRecords.h"
#include "kiosk/KioskScan.h"
#include "kiosk/KioskSelfLending.h"
#include "kiosk/MyPageAdmin.h"
#include "kiosk/PageTexts.h"
#include "launcher/MenuTable.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/LendingRecount.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "settings/LendingRulesStore.h"
#include "settings/MasterLists.h"
#include "settings/SchoolSettingsStore.h"
#include "settings/SystemSettingsStore.h"
#include "settings/TerminalSettingsStore.h"
#include "users/UserEditor.h"
#include "users/UserFiles.h"
#include "users/UserList.h"

namespace {

void WriteIfMissing(UnicodeStringView path, const std::vector<UnicodeString>& lines)
{
    // Only a name not there is written: a file that cannot be looked at is left as it is.
    if (const int look = plat::LookAtFile(path); look != ENOENT) {
        if (look != 0)
            std::fprintf(stderr, "sx41demotree: cannot look at %s (errno %d)\n", plat::ToUtf8(path).c_str(), look);
        return;
    }
    plat::TStringList list;
    for (const auto& line : lines)
        list.Add(line);
    if (list.SaveToFile(path) != 0)
        std::fprintf(stderr, "sx41demotree: cannot write %s\n", plat::ToUtf8(path).c_str());
}

// A kiosk page file of this PC: its default lines with one line changed.
void WriteKioskPage(int kind, UnicodeStringView from, UnicodeStringView to)
{
    std::vector<UnicodeString> lines = sx::kiosk::DefaultPageLines(kind);
    for (auto& line : lines)
        if (line == from)
            line = UnicodeString(to);
    WriteIfMissing(sx::kiosk::PageKindOf(kind).path, lines);
}

// ---- the menus ------------------------------------------------------------

struct DemoMenu {
    int menu;
    const char16_t* name;
    const char16_t* program;
    int build;
    const char16_t* explanation; // no half-width blank or comma: the list splits on them
};

// Every program of the suite by its menu number, with its own title and build.
// Menu 50 is the junior kiosk: the launcher starts the kiosk's program as "43 j".
const DemoMenu kSuiteMenus[] = {
    {1, u"簡単起動メニュー", u"sx41kantan.exe", 48, u"この起動メニュー：ボタンから各メニューを起動"},
    {3, u"検索メニュー", u"sx41kensakumenu.exe", 18, u"検索端末のメニュー：インフォメーションと公開蔵書の検索"},
    {10, u"起動端末管理", u"sx41kidoutanmatu.exe", 12, u"端末ごとの起動中メニューの確認と停止"},
    {17, u"環境設定", u"sx41kset.exe", 26, u"設定の入口：ログインして各設定プログラムを開く"},
    {18, u"個別館環境設定", u"sx41kobetuenv.exe", 26, u"購入先・受入種別・配架場所など館の一覧の編集"},
    {32, u"貸出統計", u"sx41ktoukei.exe", 42, u"月別・クラス別・分類別・個人別の貸出統計"},
    {38, u"初期化", u"sx41init.exe", 20, u"年度初めの貸出統計・蔵書記録の初期化とバックアップ"},
    {42, u"ログ閲覧", u"sx41logeturan.exe", 16, u"各メニューの操作ログの閲覧とログ設定"},
    {43, u"インフォメーション", u"sx41info.exe", 34, u"児童生徒用の検索端末：本の検索・自動貸出・マイページ"},
    {45, u"インポート", u"sx41inport.exe", 28, u"書誌データと発注データのファイルからの取り込み"},
    {48, u"簡単書誌登録", u"sx41kztou.exe", 44, u"本の登録：ISBNで書誌を調べて登録"},
    {49, u"簡単カウンター", u"sx41kcounter.exe", 80, u"貸出と返却・予約"},
    {50, u"低学年インフォ", u"sx41info.exe", 34, u"低学年用の検索端末と自動貸出"},
    {51, u"簡単利用者登録", u"sx41kuser.exe", 26, u"児童生徒と職員の登録"},
    {52, u"簡単貸出状況", u"sx41ktien.exe", 28, u"貸出中と延滞の一覧・督促状"},
    {53, u"簡単環境設定", u"sx41kkset.exe", 24, u"学校・システム・貸出の基本設定"},
    {58, u"カウンター環境設定", u"sx41kasienv.exe", 28, u"貸出条件と返却カレンダー"},
};
// Programs of the wider suite that are not built here: stand-ins that end at once.
const DemoMenu kStandInMenus[] = {
    {23, u"蔵書検索", u"sx41skensaku.exe", 1, u"代役：職員用の蔵書検索（すぐに終わります）"},
    {44, u"WEB検索", u"sx41webkensaku.exe", 1, u"代役：WEBの蔵書検索（すぐに終わります）"},
    {47, u"バーコード印刷", u"sx41barcode.exe", 1, u"代役：バーコードラベルの印刷（すぐに終わります）"},
};

std::vector<UnicodeString> MenuListLines()
{
    std::vector<UnicodeString> lines{u"R4.1050,Shelvix for Linux"};
    auto add = [&](const DemoMenu& m) {
        const UnicodeString build = plat::IntToStr(m.build);
        lines.push_back(u"," + plat::IntToStr(m.menu) + u"," + m.name + u"," + m.program + u"," + build + u"," +
                        m.explanation + u"," + build + u",1");
    };
    for (const DemoMenu& m : kSuiteMenus)
        add(m);
    for (const DemoMenu& m : kStandInMenus)
        add(m);
    return lines;
}

// Every event of every menu recorded with every field, so no program writes
// a line of empty fields and the day log shows what the demo did.
std::vector<UnicodeString> LogSettingsLines()
{
    std::vector<UnicodeString> lines{u"0,0,1,0"};
    for (const DemoMenu& m : kSuiteMenus)
        lines.push_back(plat::IntToStr(m.menu) + u"," + m.name + u",11111111,3");
    for (const DemoMenu& m : kStandInMenus)
        lines.push_back(plat::IntToStr(m.menu) + u"," + m.name + u",11111111,3");
    return lines;
}

// ---- the log codes --------------------------------------------------------

struct LogCode {
    const char16_t* code;
    const char16_t* words; // cut by the viewer at a half-width blank or comma: none in them
};

// The event codes the suite's programs write, with what each means.
const LogCode kLogCodes[] = {
    {u"002", u"メニューの起動（詳細は起動時の引数）"},
    {u"003", u"メニューの終了"},
    {u"004", u"他のメニューの呼び出し（詳細は呼び出したプログラムと引数）"},
    {u"006", u"端末設定ファイルの更新"},
    {u"007", u"起動メニューからのメニュー呼び出し（詳細はメニュー番号）"},
    {u"008", u"起動メニュー・起動端末管理の終了"},
    {u"010", u"返却カレンダー（貸出延長日）の保存結果"},
    {u"011", u"地域データの保存"},
    {u"012", u"個別館一覧の保存"},
    {u"013", u"個別館一覧の項目選択"},
    {u"014", u"個別館一覧の変更の中止"},
    {u"019", u"貸出遅延一覧の出力"},
    {u"020", u"督促状の個別印刷"},
    {u"028", u"ログ設定の変更"},
    {u"029", u"貸出条件の保存に成功"},
    {u"030", u"延長ファイル（返却カレンダー）の作成に成功"},
    {u"040", u"データ初期化に成功"},
    {u"041", u"データ初期化の実行・成功"},
    {u"042", u"蔵書データのバックアップ実行"},
    {u"053", u"書誌データのインポート開始"},
    {u"055", u"発注データのインポート"},
    {u"056", u"インポートの結果"},
    {u"057", u"インポート処理の完了"},
    {u"063", u"書誌の登録（詳細は登録番号）"},
    {u"064", u"他の書誌を参照した書誌登録・個別館データの記録失敗"},
    {u"065", u"書誌登録の端末設定・蔵書エントリーの記録失敗"},
    {u"069", u"システム設定ファイルの初期化"},
    {u"071", u"ログファイルの削除"},
    {u"113", u"新着ファイルの削除実行"},
    {u"201", u"他のメニューの呼び出し（設定・登録の各メニューから）"},
    {u"202", u"終了時のバックアップ実行"},
    {u"207", u"外部メニューの呼び出し"},
    {u"215", u"メニューのアップデート実行"},
    {u"216", u"データイメージのバックアップ実行"},
    {u"217", u"一括修正ファイルのダウンロード実行"},
    {u"224", u"メニュー認証（ログイン）に成功"},
    {u"231", u"起動ショートカットの作成開始"},
    {u"232", u"起動ショートカットの作成終了"},
    {u"301", u"データ初期化・バックアップの実行"},
    {u"302", u"個別館設定ファイルの更新に成功"},
    {u"303", u"貸出統計フォルダーの置換・館全体の貸出統計"},
    {u"309", u"インポートの結果（件数）"},
    {u"501", u"端末設定ファイルがなかったため初期値で作成"},
    {u"604", u"データ初期化に失敗"},
    {u"605", u"設定ファイルがない（詳細はファイルまたは結果）"},
    {u"606", u"メニュー認証データの読み込みエラー"},
    {u"607", u"ユーザー認証データの読み込みエラー"},
    {u"608", u"メニュー呼び出しエラー・メニュー割付の初期化やコピー"},
    {u"609", u"起動メニュー登録の記録失敗・延長ファイルの記録失敗"},
    {u"612", u"WEBからの地域データの取得失敗"},
    {u"614", u"新着記録の失敗（カウンターでの登録）"},
    {u"615", u"再登録図書の記録失敗"},
    {u"619", u"処理のタイムオーバー（選択した利用者・返却・登録貸出）"},
    {u"620", u"予約のある資料の貸出または返却"},
    {u"622", u"ファイル出力の失敗"},
    {u"623", u"貸出環境設定ファイルがない"},
    {u"624", u"貸出端末設定ファイルがない"},
    {u"626", u"新着記録の失敗"},
    {u"627", u"キーワード索引の記録失敗"},
    {u"628", u"再登録の記録失敗・登録番号の形式が不正"},
    {u"630", u"端末メニュー環境設定の保存失敗"},
    {u"631", u"ログ設定ファイルの異常"},
    {u"632", u"貸出条件の保存に失敗"},
    {u"633", u"延長ファイル（返却カレンダー）の作成に失敗"},
    {u"634", u"蔵書基礎ファイルがない"},
    {u"635", u"個別館データファイルがない"},
    {u"639", u"設定ファイル・ページ設定ファイルの保存エラー"},
    {u"640", u"レコードファイルの長さ不足・仮保存データの削除失敗"},
    {u"650", u"インポートの対応表の読み込み失敗"},
    {u"651", u"インポートの対応表・発注データの保存失敗"},
    {u"652", u"書誌の変換失敗"},
    {u"653", u"インポート失敗の記録"},
    {u"654", u"書誌登録の端末設定の更新失敗"},
    {u"704", u"地域データ・個別館一覧の保存失敗"},
    {u"705", u"個別館データの読み込み失敗"},
    {u"706", u"図書の貸出回数が異常値"},
    {u"707", u"貸出データの読み込みエラー（資料）"},
    {u"713", u"年度内の貸出累計が一致しない"},
    {u"714", u"貸出状況の不一致を自動修正"},
    {u"715", u"貸出記録の読み込みエラー・再構成の対象外・表示件数の超過"},
    {u"716", u"基本書誌がない・貸出状況の自動修正に失敗"},
    {u"717", u"メニューリストの読み込みエラー"},
    {u"720", u"データ初期化に失敗（フォルダー）"},
    {u"723", u"図書の貸出回数が異常値（インフォメーション）"},
    {u"724", u"書誌レコードの読み込みエラー"},
    {u"725", u"蔵書状態の読み込みエラー"},
    {u"728", u"貸出データの読み込みエラー（利用者）"},
    {u"730", u"短くなったレコードファイルを補修"},
    {u"803", u"排他制御のタイムオーバー（他の端末が使用中）"},
    {u"804", u"メニュー一覧の読み込み失敗"},
    {u"807", u"貸出統計フォルダーの置換失敗"},
    {u"809", u"メニュー認証（ログイン）に失敗"},
    {u"811", u"起動ショートカットの作成失敗"},
    {u"813", u"利用者の貸出残数の記録失敗（インフォメーション）"},
    {u"819", u"利用者データの更新失敗"},
    {u"821", u"基本書誌がない（登録中止）"},
    {u"901", u"学校設定に失敗"},
    {u"902", u"システム設定に失敗"},
    {u"903", u"端末設定・システム設定に失敗"},
    {u"904", u"メニュー一覧の再構成に失敗"},
    {u"905", u"貸出記録・貸出統計の記録エラー"},
    {u"906", u"利用者の貸出残数・累計の記録失敗"},
    {u"907", u"利用者の貸出残数・個人統計・再構成データの記録失敗"},
    {u"908", u"貸出記録Aの保存失敗"},
    {u"909", u"貸出記録Bの保存失敗"},
    {u"910", u"利用者の月別貸出数の記録失敗"},
    {u"911", u"書誌登録の記録エラー"},
    {u"912", u"資料の貸出統計の記録エラー"},
    {u"913", u"利用者の貸出残数を修正"},
};

// The viewer's list (the list's editor loads it as its working data).
void WriteLogCodes()
{
    std::vector<UnicodeString> lines;
    for (const LogCode& c : kLogCodes)
        lines.push_back(UnicodeString(c.code) + u"," + c.words);
    WriteIfMissing(u"\\SHELVXGYO\\SXLGS41\\logcode.csv", lines);
}

// ---- the master lists -----------------------------------------------------

// The library's own code lists, as the easy settings program writes them
// (the shop with its discount and rounding): the demo books carry their
// first entries, and the programs that pick from them find them. No class
// names: classes are numbers (lending rule 19), and a class-name list would
// ask for the yearly class update at every start of the user register.
void WriteMasterLists()
{
    const std::array<std::vector<UnicodeString>, sx::kMasterListCount> entries{{
        {u"1,あおば書店" + UnicodeString(sx::kShopEntryTail), u"2,みどり書房" + UnicodeString(sx::kShopEntryTail)},
        {u"1,図書費", u"2,消耗品費"},
        {u"1,購入", u"2,寄贈"},
        {u"1,図書", u"2,AV資料", u"3,雑誌"},
        {u"1,国語", u"2,算数", u"3,理科", u"4,社会"},
        {u"1,一般書架", u"2,絵本コーナー", u"3,参考図書の棚"},
        {u"1,参考図書", u"2,郷土資料"},
        {},
    }};
    for (int list = 0; list < sx::kMasterListCount; ++list)
        if (!entries[static_cast<std::size_t>(list)].empty())
            WriteIfMissing(sx::MasterListTable()[static_cast<std::size_t>(list)].path,
                       entries[static_cast<std::size_t>(list)]);
}

// ---- books and users ------------------------------------------------------

struct DemoBook {
    const char16_t* title;
    const char16_t* reading;
    const char16_t* author;
    const char16_t* publisher;
    const char16_t* year;
    const char16_t* classNumber;
    const char16_t* isbn;
};

// Eighty books, each with its reading in katakana, so the junior kiosk's kana
// keys find a book by the first few kana of its title. The weeks of lending
// leave about a quarter of them on loan and the rest on the shelf, so a
// newcomer's first loan mostly finds its book at home.
const DemoBook kBooks[] = {
    {u"はらぺこあおむし", u"ハラペコアオムシ", u"エリック・カール", u"偕成社", u"1976", u"E", u"9784033280103"},
    {u"星の王子さま", u"ホシノオウジサマ", u"サン＝テグジュペリ", u"岩波書店", u"2000", u"953", u"9784001156768"},
    {u"昆虫のふしぎ", u"コンチュウノフシギ", u"山田，太郎", u"学校図書", u"2018", u"486", u"9784000000001"},
    {u"日本の歴史", u"ニホンノレキシ", u"佐藤，花子", u"学校図書", u"2020", u"210", u"9784000000002"},
    {u"はじめてのプログラミング", u"ハジメテノプログラミング", u"鈴木，一郎", u"学校図書", u"2022", u"007",
     u"9784000000003"},
    {u"宇宙のひみつ", u"ウチュウノヒミツ", u"高橋，美咲", u"学校図書", u"2019", u"440", u"9784000000004"},
    {u"きょうりゅう図鑑", u"キョウリュウズカン", u"伊藤，健太", u"学校図書", u"2021", u"457", u"9784000000005"},
    {u"やさいをそだてよう", u"ヤサイヲソダテヨウ", u"中村，陽子", u"学校図書", u"2017", u"626", u"9784000000006"},
    {u"世界の国旗", u"セカイノコッキ", u"渡辺，一郎", u"学校図書", u"2023", u"288", u"9784000000007"},
    {u"たのしい算数パズル", u"タノシイサンスウパズル", u"田中，花子", u"学校図書", u"2020", u"410",
     u"9784000000008"},
    {u"どうぶつのくらし", u"ドウブツノクラシ", u"山田，美咲", u"学校図書", u"2016", u"480", u"9784000000009"},
    {u"天気のなぞ", u"テンキノナゾ", u"佐藤，太郎", u"学校図書", u"2019", u"451", u"9784000000010"},
    {u"鉄道のしくみ", u"テツドウノシクミ", u"鈴木，健太", u"学校図書", u"2021", u"686", u"9784000000011"},
    {u"おいしい料理の本", u"オイシイリョウリノホン", u"高橋，陽子", u"学校図書", u"2018", u"596",
     u"9784000000012"},
    {u"ふしぎな森の冒険", u"フシギナモリノボウケン", u"伊藤，花子", u"学校図書", u"2022", u"913",
     u"9784000000013"},
    {u"魔法のランプ", u"マホウノランプ", u"中村，一郎", u"学校図書", u"2015", u"929", u"9784000000014"},
    {u"サッカーがうまくなる本", u"サッカーガウマクナルホン", u"渡辺，太郎", u"学校図書", u"2020", u"783",
     u"9784000000015"},
    {u"音楽とあそぼう", u"オンガクトアソボウ", u"田中，美咲", u"学校図書", u"2017", u"760", u"9784000000016"},
    {u"ロボットのひみつ", u"ロボットノヒミツ", u"山田，健太", u"学校図書", u"2023", u"548", u"9784000000017"},
    {u"地図で見る日本", u"チズデミルニホン", u"佐藤，陽子", u"学校図書", u"2019", u"291", u"9784000000018"},
    {u"花と植物のずかん", u"ハナトショクブツノズカン", u"鈴木，花子", u"学校図書", u"2018", u"470",
     u"9784000000019"},
    {u"海のいきもの", u"ウミノイキモノ", u"高橋，一郎", u"学校図書", u"2021", u"481", u"9784000000020"},
    {u"むかしばなし集", u"ムカシバナシシュウ", u"伊藤，太郎", u"学校図書", u"2016", u"388", u"9784000000021"},
    {u"こころのえほん", u"ココロノエホン", u"中村，美咲", u"学校図書", u"2022", u"E", u"9784000000022"},
    {u"ねこのおいしゃさん", u"ネコノオイシャサン", u"山田，花子", u"学校図書", u"2015", u"E", u"9784000000023"},
    {u"くまのパンやさん", u"クマノパンヤサン", u"高橋，翔太", u"学校図書", u"2022", u"E", u"9784000000024"},
    {u"ありの行列", u"アリノギョウレツ", u"渡辺，美咲", u"学校図書", u"2019", u"486", u"9784000000025"},
    {u"かぶとむしの一生", u"カブトムシノイッショウ", u"加藤，太郎", u"学校図書", u"2016", u"486", u"9784000000026"},
    {u"星座をさがそう", u"セイザヲサガソウ", u"鈴木，陽子", u"学校図書", u"2023", u"443", u"9784000000027"},
    {u"月と太陽", u"ツキトタイヨウ", u"中村，一郎", u"学校図書", u"2020", u"444", u"9784000000028"},
    {u"火山と地震", u"カザントジシン", u"小林，結衣", u"学校図書", u"2017", u"453", u"9784000000029"},
    {u"川のいきもの", u"カワノイキモノ", u"佐藤，健太", u"学校図書", u"2024", u"481", u"9784000000030"},
    {u"森の鳥たち", u"モリノトリタチ", u"伊藤，花子", u"学校図書", u"2021", u"488", u"9784000000031"},
    {u"犬と友だちになろう", u"イヌトトモダチニナロウ", u"田中，翔太", u"学校図書", u"2018", u"645", u"9784000000032"},
    {u"ねこのきもち", u"ネコノキモチ", u"山田，美咲", u"学校図書", u"2015", u"645", u"9784000000033"},
    {u"電気のふしぎ", u"デンキノフシギ", u"高橋，太郎", u"学校図書", u"2022", u"427", u"9784000000034"},
    {u"磁石であそぼう", u"ジシャクデアソボウ", u"渡辺，陽子", u"学校図書", u"2019", u"427", u"9784000000035"},
    {u"水のじっけん", u"ミズノジッケン", u"加藤，一郎", u"学校図書", u"2016", u"435", u"9784000000036"},
    {u"人のからだ", u"ヒトノカラダ", u"鈴木，結衣", u"学校図書", u"2023", u"491", u"9784000000037"},
    {u"歯をたいせつに", u"ハヲタイセツニ", u"中村，健太", u"学校図書", u"2020", u"497", u"9784000000038"},
    {u"はじめての俳句", u"ハジメテノハイク", u"小林，花子", u"学校図書", u"2017", u"911", u"9784000000039"},
    {u"ことわざ大集合", u"コトワザダイシュウゴウ", u"佐藤，翔太", u"学校図書", u"2024", u"388", u"9784000000040"},
    {u"漢字のなりたち", u"カンジノナリタチ", u"伊藤，美咲", u"学校図書", u"2021", u"811", u"9784000000041"},
    {u"英語であいさつ", u"エイゴデアイサツ", u"田中，太郎", u"学校図書", u"2018", u"837", u"9784000000042"},
    {u"世界の昔話", u"セカイノムカシバナシ", u"山田，陽子", u"学校図書", u"2015", u"388", u"9784000000043"},
    {u"戦国武将ものがたり", u"センゴクブショウモノガタリ", u"高橋，一郎", u"学校図書", u"2022", u"281", u"9784000000044"},
    {u"お城を見に行こう", u"オシロヲミニイコウ", u"渡辺，結衣", u"学校図書", u"2019", u"521", u"9784000000045"},
    {u"日本の祭り", u"ニホンノマツリ", u"加藤，健太", u"学校図書", u"2016", u"386", u"9784000000046"},
    {u"郷土の料理", u"キョウドノリョウリ", u"鈴木，花子", u"学校図書", u"2023", u"596", u"9784000000047"},
    {u"おりがみ入門", u"オリガミニュウモン", u"中村，翔太", u"学校図書", u"2020", u"754", u"9784000000048"},
    {u"絵をかこう", u"エヲカコウ", u"小林，美咲", u"学校図書", u"2017", u"724", u"9784000000049"},
    {u"リコーダーをふこう", u"リコーダーヲフコウ", u"佐藤，太郎", u"学校図書", u"2024", u"763", u"9784000000050"},
    {u"野球のルール", u"ヤキュウノルール", u"伊藤，陽子", u"学校図書", u"2021", u"783", u"9784000000051"},
    {u"水泳がうまくなる本", u"スイエイガウマクナルホン", u"田中，一郎", u"学校図書", u"2018", u"785", u"9784000000052"},
    {u"なわとび名人", u"ナワトビメイジン", u"山田，結衣", u"学校図書", u"2015", u"781", u"9784000000053"},
    {u"車のずかん", u"クルマノズカン", u"高橋，健太", u"学校図書", u"2022", u"537", u"9784000000054"},
    {u"飛行機のしくみ", u"ヒコウキノシクミ", u"渡辺，花子", u"学校図書", u"2019", u"538", u"9784000000055"},
    {u"船と港", u"フネトミナト", u"加藤，翔太", u"学校図書", u"2016", u"683", u"9784000000056"},
    {u"ごみのゆくえ", u"ゴミノユクエ", u"鈴木，美咲", u"学校図書", u"2023", u"518", u"9784000000057"},
    {u"地球をまもろう", u"チキュウヲマモロウ", u"中村，太郎", u"学校図書", u"2020", u"519", u"9784000000058"},
    {u"お金のはなし", u"オカネノハナシ", u"小林，陽子", u"学校図書", u"2017", u"337", u"9784000000059"},
    {u"町の消防署", u"マチノショウボウショ", u"佐藤，一郎", u"学校図書", u"2024", u"317", u"9784000000060"},
    {u"郵便のしごと", u"ユウビンノシゴト", u"伊藤，結衣", u"学校図書", u"2021", u"693", u"9784000000061"},
    {u"農家の一年", u"ノウカノイチネン", u"田中，健太", u"学校図書", u"2018", u"610", u"9784000000062"},
    {u"魚つりの本", u"サカナツリノホン", u"山田，花子", u"学校図書", u"2015", u"787", u"9784000000063"},
    {u"雪の日のぼうけん", u"ユキノヒノボウケン", u"高橋，翔太", u"学校図書", u"2022", u"913", u"9784000000064"},
    {u"ひみつの図書室", u"ヒミツノトショシツ", u"渡辺，美咲", u"学校図書", u"2019", u"913", u"9784000000065"},
    {u"名探偵のなぞとき", u"メイタンテイノナゾトキ", u"加藤，太郎", u"学校図書", u"2016", u"913", u"9784000000066"},
    {u"おばけやしき", u"オバケヤシキ", u"鈴木，陽子", u"学校図書", u"2023", u"913", u"9784000000067"},
    {u"自由研究のヒント", u"ジユウケンキュウノヒント", u"中村，一郎", u"学校図書", u"2020", u"407", u"9784000000068"},
    {u"工作で遊ぼう", u"コウサクデアソボウ", u"小林，結衣", u"学校図書", u"2017", u"507", u"9784000000069"},
    {u"手品のたね", u"テジナノタネ", u"佐藤，健太", u"学校図書", u"2024", u"779", u"9784000000070"},
    {u"楽しい数の本", u"タノシイカズノホン", u"伊藤，花子", u"学校図書", u"2021", u"410", u"9784000000071"},
    {u"ことばあそび", u"コトバアソビ", u"田中，翔太", u"学校図書", u"2018", u"807", u"9784000000072"},
    {u"詩のくに", u"シノクニ", u"山田，美咲", u"学校図書", u"2015", u"911", u"9784000000073"},
    {u"エジソンの一生", u"エジソンノイッショウ", u"高橋，太郎", u"学校図書", u"2022", u"289", u"9784000000074"},
    {u"南極のペンギン", u"ナンキョクノペンギン", u"渡辺，陽子", u"学校図書", u"2019", u"488", u"9784000000075"},
    {u"恐竜のたまご", u"キョウリュウノタマゴ", u"加藤，一郎", u"学校図書", u"2016", u"E", u"9784000000076"},
    {u"うさぎのさんぽ", u"ウサギノサンポ", u"鈴木，結衣", u"学校図書", u"2023", u"E", u"9784000000077"},
    {u"はじめての将棋", u"ハジメテノショウギ", u"中村，健太", u"学校図書", u"2020", u"796", u"9784000000078"},
};
constexpr int kBookCount = static_cast<int>(sizeof kBooks / sizeof kBooks[0]);

struct DemoUser {
    UnicodeString number;
    int kind = 1; // 1 pupil, 2 staff
    int grade = 0, classNumber = 0;
    UnicodeString account; // My Page (pupils)
};

// Three pupils of each grade and two staff, written as the register writes
// them; a user that exists already is left as it is.
std::vector<DemoUser> RegisterDemoUsers()
{
    std::vector<DemoUser> users;
    const auto& school = sx::SchoolEnv();
    const int grades = school.grades > 0 ? school.grades : 3;
    const sx::users::EntryYears years = sx::users::SetEntryYears(plat::Now(), grades);
    struct Pupil {
        const char16_t* name;
        const char16_t* account;
    };
    const Pupil pupils[] = {{u"山田 花子／ヤマダ ハナコ", u"hanako"},
                            {u"鈴木 一郎／スズキ イチロウ", u"ichiro"},
                            {u"佐藤 さくら／サトウ サクラ", u"sakura"}};
    for (int grade = 1; grade <= grades && grade <= static_cast<int>(years.twoDigit.size()); ++grade) {
        const int yy = ((years.twoDigit[grade - 1] % 100) + 100) % 100;
        const UnicodeString yearDigits = plat::IntToStrZ(yy, 2);
        const UnicodeString folder = u"S" + yearDigits;
        for (int i = 0; i < 3; ++i) {
            sx::users::EditorEntries e;
            e.grade = plat::IntToStr(grade);
            e.className = u"1";
            e.seat = plat::IntToStr(i + 1);
            e.name = pupils[i].name;
            e.userNumber = u"1" + school.schoolNumber3 + yearDigits + plat::IntToStr(1001 + i);
            e.state = u"1,通常";
            sx::users::EditorTarget t;
            t.folderKind = 1;
            t.folderName = folder;
            t.schoolNumber3 = school.schoolNumber3;
            sx::users::SaveEditorUser(e, t, false);
            users.push_back({e.userNumber, 1, grade, 1, pupils[i].account + plat::IntToStr(grade)});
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
        users.push_back({e.userNumber, 2, 0, 0, u""});
    }
    return users;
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

// ---- the name index -------------------------------------------------------

// The user name index the desk's name search (F6) reads. In a school the
// wider suite's user program writes it; here it is laid out for the demo
// users in the same form: one file per pair of characters, CP932 lines of
// user number, name and kind. Each user's name and its reading, blanks
// taken out, stand in the file of every pair of neighbouring characters in
// them, so a key from anywhere in the name finds its user (the desk picks
// the file by the key's first two characters and matches the key inside
// the name); a family or given name of one character stands with "＊" in
// that character's file, as the desk looks up a key of one character.
void WriteNameIndex(const std::vector<DemoUser>& users)
{
    std::map<UnicodeString, std::vector<UnicodeString>> files;
    const auto add = [&files](UnicodeStringView key, UnicodeStringView number, UnicodeStringView name, int kind) {
        plat::TStringList fields;
        fields.Add(number);
        fields.Add(name);
        fields.Add(plat::IntToStr(kind));
        std::vector<UnicodeString>& lines = files[sx::desk::NameIndexPath(key)];
        if (std::find(lines.begin(), lines.end(), fields.CommaText()) == lines.end())
            lines.push_back(fields.CommaText());
    };
    for (const DemoUser& u : users) {
        sx::users::UserSummary summary;
        const int kind = sx::users::ReadUserFile(sx::users::UserFilePath(u.kind, u.number), u.kind, summary);
        if (kind < 1 || kind > 3) {
            std::fprintf(stderr, "sx41demotree: %s is not in the name index\n", plat::ToUtf8(u.number).c_str());
            continue;
        }
        const auto [name, reading] = sx::users::SplitNameReading(summary.name);
        for (const UnicodeString& part : {name, reading}) {
            const UnicodeString whole = sx::desk::RemoveBlanks(part);
            for (std::size_t i = 0; i + 1 < whole.size(); ++i)
                add(UnicodeStringView(whole).substr(i), u.number, whole, kind);
            // The desk splits a typed name at its first blank, a full-width one first.
            std::size_t blank = part.find(u'\u3000');
            if (blank == UnicodeString::npos)
                blank = part.find(u' ');
            const UnicodeString family = part.substr(0, blank);
            const UnicodeString given =
                blank == UnicodeString::npos ? UnicodeString() : sx::desk::RemoveBlanks(part.substr(blank + 1));
            for (const UnicodeString& one : {family, given, whole})
                if (one.size() == 1)
                    add(one, u.number, one + u"＊", kind);
        }
    }
    // The desk opens its search panel only where this folder stands.
    plat::ForceDirectories(UnicodeString(sx::desk::kNameIndexRoot) + u"\\127");
    for (const auto& [path, lines] : files) {
        plat::ForceDirectories(path.substr(0, path.rfind(u'\\')));
        WriteIfMissing(path, lines);
    }
}

// ---- My Page --------------------------------------------------------------

// Each pupil's account line (key 81) and a first page, made by the kiosk's
// administration routine: the first login shows the first-use panel. An
// existing page or account line is left as it is.
void MakeMyPages(const std::vector<DemoUser>& users)
{
    for (const DemoUser& u : users) {
        if (u.kind != 1 || u.account.empty())
            continue;
        plat::TStringList lines;
        bool hasAccount = false;
        if (sx::users::LoadUserFileLines(sx::users::UserFilePath(1, u.number), lines) == 0)
            for (const UnicodeString& line : lines.Lines())
                hasAccount = hasAccount || plat::StartsWith(line, u"81,");
        if (!hasAccount &&
            sx::users::WriteUserFile(1, u.number, {u"81," + u.account}, false) != sx::users::kUserFileWritten)
            std::fprintf(stderr, "sx41demotree: no My Page account for %s\n", plat::ToUtf8(u.number).c_str());
        const int made = sx::kiosk::CreateMyPage(u.number, u.account);
        if (made != 0 && made != -4)
            std::fprintf(stderr, "sx41demotree: no My Page for %s (%d)\n", plat::ToUtf8(u.number).c_str(), made);
    }
}

// ---- a few weeks of lending -----------------------------------------------

UnicodeString SixDigits(int n)
{
    return plat::IntToStrZ(n % 1000000, 6);
}

plat::DateTime At(long dayNumber, int hour, int minute)
{
    plat::DateTime t = plat::FromDayNumber(dayNumber);
    t.hour = hour;
    t.minute = minute;
    t.second = 0;
    t.millisecond = 0;
    t.dayOfWeek = plat::DayOfWeek(t.year, t.month, t.day);
    return t;
}

bool IsOpenDay(long dayNumber)
{
    const plat::DateTime t = plat::FromDayNumber(dayNumber);
    return plat::DayOfWeek(t.year, t.month, t.day) <= 5;
}

// The loan period of the lending rules' defaults (14 days), on to a weekday.
int DueDateOf(long loanDay)
{
    long due = loanDay + 14;
    while (!IsOpenDay(due))
        ++due;
    return plat::FromDayNumber(due).YyyyMmDd();
}

// The day the tree is laid out for: today, or the day --today names (a clock
// fixed at noon of it for the whole run).
std::optional<plat::DateTime> g_fixedToday;

void RestoreClock()
{
    if (g_fixedToday)
        plat::SetFixedNow(*g_fixedToday);
    else
        plat::ResetClock();
}

// The fixed clock at `when` and the program's "today" and lending files with it.
void SetDemoClock(const plat::DateTime& when)
{
    plat::SetFixedNow(when);
    sx::SetTodayDates(sx::SchoolYearsKept(sx::SchoolEnv().grades));
    sx::lending::PrepareDeskLending();
    sx::lending::DeskLending().options = sx::lending::LendingOptions{};
}

int DeskClassGroup(int n)
{
    return sx::ClassGroupOf(kBooks[n - 1].classNumber, sx::ClassGroupRule::Desk);
}

// A loan at the desk: its record, histories and counters, as the desk writes them.
bool DeskLoan(const DemoUser& u, int n, int dueDate)
{
    namespace sl = sx::lending;
    sl::DeskLending().currentDueDate = dueDate;
    const auto number = static_cast<std::uint64_t>(plat::LeadingInt64(u.number));
    if (!sl::BookLendingRecordWritten(sl::WriteBookLendingRecord(1, n, u.kind, number, 0, 0)))
        return false;
    const sx::TodayValues& today = sx::Today();
    const int group = DeskClassGroup(n);
    sl::AppendLendingLogs(1, SixDigits(n), u.number, today.dayIndex, group, u.grade, u.classNumber);
    sl::UpdateLendingInfo(1);
    sl::UpdateUserRemainingCount(u.kind, u.number, 1);
    sl::UpdateUserYearCount(u.kind, u.number, 1);
    sl::UpdateLendingStatistics(u.kind, today.dayIndex, group, u.grade, u.classNumber);
    sl::UpdateBookLendingCount(n, today.month);
    return true;
}

bool DeskReturn(const DemoUser& u, int n)
{
    namespace sl = sx::lending;
    const auto number = static_cast<std::uint64_t>(plat::LeadingInt64(u.number));
    if (!sl::BookLendingRecordWritten(sl::WriteBookLendingRecord(0, n, u.kind, number, 0, 0)))
        return false;
    sl::AppendLendingLogs(0, SixDigits(n), u.number, sx::Today().dayIndex, DeskClassGroup(n), u.grade,
                          u.classNumber);
    sl::UpdateLendingInfo(0);
    sl::UpdateUserRemainingCount(u.kind, u.number, 0);
    return true;
}

// The kiosk's scan of book n: its ten-digit code and the book line of its short record.
sx::kiosk::ScanInHand KioskScanOf(int n, bool returning)
{
    sx::kiosk::ScanInHand scan;
    scan.accession = n;
    scan.code = u"0" + sx::SchoolEnv().schoolNumber3 + SixDigits(n);
    sx::kiosk::CurrentRecords records;
    if (sx::kiosk::ReadShortBookRecord(n, records) == 1)
        sx::kiosk::BuildKioskBookLine(records.shortText, returning, scan);
    return scan;
}

// A pupil's self loan at the kiosk, through the kiosk's own commit.
bool KioskLoan(const DemoUser& u, int n, int dueDate)
{
    sx::kiosk::PrepareKioskLending(dueDate);
    sx::kiosk::PupilValues chosen;
    sx::kiosk::ScanInHand scan = KioskScanOf(n, false);
    const bool done =
        sx::kiosk::ReadKioskUserFile(sx::kiosk::PupilTarget::Chosen, u.number, false, chosen) >= 0 &&
        sx::kiosk::CommitKioskLending(chosen, scan) == 0;
    SetDemoClock(plat::Now());
    return done;
}

void KioskReturn(const DemoUser& u, int n)
{
    sx::kiosk::PrepareKioskLending(0);
    sx::kiosk::ScanInHand scan = KioskScanOf(n, true);
    sx::kiosk::CommitKioskReturn(sx::kiosk::ReturnKind::Plain, n,
                                 static_cast<std::uint64_t>(plat::LeadingInt64(u.number)), scan);
    SetDemoClock(plat::Now());
}

// The day log of a demo day: the desk and the kiosk started in the morning
// and ended in the afternoon, as their start and close write it.
// The launcher's start counts of this PC after the weeks of use, so its
// "よく使うメニュー優先" page puts the desk and the kiosk first and the stand-ins
// last. Counted only where no count stands yet, so a second run changes nothing.
void CountDemoMenuStarts()
{
    static const std::pair<int, int> kStarts[] = {
        {49, 40}, {43, 30}, {52, 20}, {51, 16}, {48, 14}, {32, 12}, {53, 10}, {58, 9}, {42, 8},
        {45, 7},  {1, 6},   {3, 6},   {50, 6},  {18, 5},  {17, 4},  {38, 3},  {10, 2},
    };
    plat::ForceDirectories(sx::launcher::kUsageFolder);
    for (const auto& [menu, starts] : kStarts) {
        if (sx::launcher::ReadUsageCount(menu) != 0)
            continue;
        for (int i = 0; i < starts; ++i)
            sx::launcher::CountMenuStart(menu);
    }
}

void LogProgramDay(long day, bool closing)
{
    const struct {
        int menu;
        int hour, minute;
        const char16_t* endPlace;
    } programs[] = {{49, 8, 20, u"106"}, {43, 8, 25, u"107"}};
    for (const auto& p : programs) {
        plat::SetFixedNow(At(day, closing ? p.hour + 8 : p.hour, p.minute));
        sx::ReadLogEnv(p.menu);
        if (closing)
            sx::WriteLogLine(0, p.endPlace, u"003", u"メニュー終了", u"－");
        else
            sx::WriteLogLine(0, u"102", u"002", u"メニュー起動", plat::IntToStr(p.menu));
    }
}

struct DemoLoan {
    int book = 0;
    std::size_t user = 0;
    bool kiosk = false;
    int returnOn = -1; // the open day of its return; -1 kept
};

struct LendingSummary {
    int loans = 0, kioskLoans = 0, returns = 0, onLoan = 0, overdue = 0;
    int books = 0; // catalogued
};

// About four weeks of open days before today (from the school year's start
// at the earliest): two to four loans a day, at the desk and (for pupils)
// at the kiosk, each returned three to seven open days later except one in
// five, so the oldest of those are overdue by today. About a quarter of the
// books are on loan at the end. Made only on a tree without loans.
LendingSummary MakeDemoLending(const std::vector<DemoUser>& users)
{
    LendingSummary summary;
    if (users.empty() || !sx::lending::BookLoanFilesPresent(sx::lending::kBookLoanPathPrefix).empty())
        return summary;
    const plat::DateTime now = plat::Now();
    const long today = plat::DayNumber(now.year, now.month, now.day);
    const int schoolYear = sx::SchoolYearOf(now.year, now.month);
    long first = std::max(today - 27, plat::DayNumber(schoolYear, 4, 1));
    std::vector<long> days;
    for (long d = first; d < today; ++d)
        if (IsOpenDay(d))
            days.push_back(d);

    std::vector<DemoLoan> loans;
    std::vector<int> holder(static_cast<std::size_t>(kBookCount) + 1, -1); // loan index per book
    std::vector<int> held(users.size(), 0);
    for (std::size_t k = 0; k < days.size(); ++k) {
        const long day = days[k];
        LogProgramDay(day, false);
        int minute = 0;
        // The returns of the day first, by the road of the loan.
        for (std::size_t i = 0; i < loans.size(); ++i) {
            DemoLoan& loan = loans[i];
            if (loan.returnOn != static_cast<int>(k))
                continue;
            SetDemoClock(At(day, 9, minute++));
            const DemoUser& u = users[loan.user];
            if (loan.kiosk)
                KioskReturn(u, loan.book);
            else
                DeskReturn(u, loan.book);
            holder[static_cast<std::size_t>(loan.book)] = -1;
            --held[loan.user];
            ++summary.returns;
        }
        const int count = 2 + static_cast<int>(k % 3);
        for (int j = 0; j < count; ++j) {
            const std::size_t index = loans.size();
            std::size_t who = (k * 5 + static_cast<std::size_t>(j) * 7) % users.size();
            for (std::size_t tries = 0; tries < users.size() && held[who] >= 3; ++tries)
                who = (who + 1) % users.size();
            int book = static_cast<int>((k * 3 + static_cast<std::size_t>(j) * 5) % kBookCount) + 1;
            for (int tries = 0; tries < kBookCount && holder[static_cast<std::size_t>(book)] >= 0; ++tries)
                book = book % kBookCount + 1;
            if (held[who] >= 3 || holder[static_cast<std::size_t>(book)] >= 0)
                continue;
            const DemoUser& u = users[who];
            DemoLoan loan;
            loan.book = book;
            loan.user = who;
            loan.kiosk = u.kind == 1 && index % 3 == 1;
            if (index % 5 != 4)
                loan.returnOn = static_cast<int>(k) + 3 + static_cast<int>(index % 5);
            SetDemoClock(At(day, loan.kiosk ? 12 : 10, 30 + minute++ % 30));
            const bool lent = loan.kiosk ? KioskLoan(u, book, DueDateOf(day)) : DeskLoan(u, book, DueDateOf(day));
            if (!lent) {
                std::fprintf(stderr, "sx41demotree: book %d was not lent\n", book);
                continue;
            }
            holder[static_cast<std::size_t>(book)] = static_cast<int>(index);
            ++held[who];
            ++summary.loans;
            summary.kioskLoans += loan.kiosk;
            loans.push_back(loan);
        }
        LogProgramDay(day, true);
    }
    sx::lending::LoanValues values;
    for (int n = 1; n <= kBookCount; ++n) {
        sx::HoldingsRecord status;
        summary.books += sx::ReadHoldingsStatus(n, status) == 1;
        if (sx::lending::ReadBookLendingRecord(n, values) == sx::lending::kLent) {
            ++summary.onLoan;
            summary.overdue += values.dueDate < now.YyyyMmDd();
        }
    }
    RestoreClock();
    sx::SetTodayDates(sx::SchoolYearsKept(sx::SchoolEnv().grades));
    return summary;
}

constexpr const char* kUsage =
    "usage: sx41demotree [--lending] [--today YYYYMMDD] [--] DATA-DRIVE-FOLDER\n"
    "Lays out a demo data tree in DATA-DRIVE-FOLDER (created when missing). Drive C is\n"
    "$SHELVIX_DRIVE_C when set, else $XDG_DATA_HOME/shelvix/C. Existing files are kept,\n"
    "so it can be run again on the same tree. --lending adds the weeks of use before\n"
    "today (or before the day --today names): loans and returns at the desk and the\n"
    "kiosk, some overdue, and their day logs; it lends only on a tree without loans.\n";

// "20261216" as a date, or nothing.
std::optional<plat::DateTime> DateOf(const std::string& text)
{
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int date = std::stoi(text);
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year < 2000 || !plat::IsValidDate(year, month, day))
        return std::nullopt;
    return At(plat::DayNumber(year, month, day), 12, 0);
}

} // namespace

int main(int argc, char** argv)
{
    const sx::ProcessEndWork endWork;
    // One folder, taken after "--" as it stands; anything else that starts with
    // "-" is an option, so a mistyped one never becomes a folder of that name.
    const char* dataFolder = nullptr;
    bool optionsEnd = false;
    bool withLending = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsEnd && arg == "--lending") {
            withLending = true;
        } else if (!optionsEnd && arg == "--today") {
            g_fixedToday = i + 1 < argc ? DateOf(argv[i + 1]) : std::nullopt;
            if (!g_fixedToday) {
                std::fprintf(stderr, "sx41demotree: --today takes a date as YYYYMMDD\n%s", kUsage);
                return 2;
            }
            ++i;
        } else if (!optionsEnd && arg == "--") {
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
    RestoreClock();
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

    WriteIfMissing(sx::kLogSettingsPath, LogSettingsLines());
    // The menus the launcher offers: every program of the suite, then the stand-ins.
    WriteIfMissing(sx::kMenuListPath, MenuListLines());
    WriteLogCodes();
    WriteMasterLists();
    WriteIfMissing(sx::kSystemSettingsPath, sx::SystemEnvDefaultLines());
    std::vector<UnicodeString> school = sx::SchoolEnvDefaultLines();
    for (auto& line : school)
        if (plat::StartsWith(line, u"2,"))
            line = u"2,しぇるびっくす小学校";
    WriteIfMissing(sx::kSchoolSettingsPath, school);
    WriteIfMissing(sx::kLendingRulesPath, sx::LendingRulesDefaultLines());
    WriteIfMissing(sx::kTerminalSettingsPath, sx::TerminalEnvDefaultLines());
    WriteIfMissing(sx::kDeskTerminalSettingsPath, sx::DeskTerminalDefaultLines());
    // The kiosk as a whole: My Page on (b5), so its three マイページ buttons
    // show from the first start and every pupil's account can be used.
    WriteKioskPage(0, u"5,0", u"5,1");
    // The kiosk's lending page: the due date of a loan stays 5 s (c2 "5秒").
    WriteKioskPage(3, u"2,0", u"2,1");

    sx::InitMenuIdentity(sx::MakeIdentity(u"sx41kcounter", 80, u"2019/06/27", u"簡単カウンター"));
    sx::ReadTerminalEnv();
    sx::ReadSchoolEnv();
    sx::ReadSystemEnv();
    // One program at a time: no other terminal to lock against.
    sx::Locking().mode = 0;
    sx::SetTodayDates(sx::SchoolYearsKept(sx::SchoolEnv().grades));
    RegisterDemoBooks();
    const std::vector<DemoUser> users = RegisterDemoUsers();
    MakeMyPages(users);
    WriteNameIndex(users);
    const LendingSummary lent = withLending ? MakeDemoLending(users) : LendingSummary{};
    if (withLending)
        CountDemoMenuStarts();

    std::printf("demo tree ready in %s\n", std::filesystem::current_path().c_str());
    if (lent.loans > 0)
        std::printf("lending: %d loans (%d at the kiosk), %d returns, %d on loan, %d of them overdue; "
                    "%d of %d books on the shelf\n",
                    lent.loans, lent.kioskLoans, lent.returns, lent.onLoan, lent.overdue, lent.books - lent.onLoan,
                    lent.books);
    return 0;
}
