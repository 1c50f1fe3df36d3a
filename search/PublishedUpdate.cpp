#include "search/PublishedUpdate.h"

#include <map>
#include <tuple>
#include <utility>

#include "common/UiHooks.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "platform/StringList.h"

namespace sx::search {

namespace {

// libcurl's codes for an address that led nowhere: no host, no connection.
bool NothingReached(int error)
{
    return error == -1 || error == 5 || error == 6 || error == 7;
}

bool IsEightDigitDate(UnicodeStringView line)
{
    const UnicodeString date = plat::Trim(line);
    return date.size() == 8 && plat::IsAsciiDigits(date);
}

// Where a catalogue's book lines (from its third line on) show a seam. A
// transfer is cut at its end, which the end itself proves; a block lost from
// the middle leaves no mark but one line made of two halves, which mostly
// carries far more or far fewer fields than the rest. So a seam is a line
// that does not begin with an accession number, or whose field count lies
// more than the leeway from the usual one: the most common count among the
// lines that carry the fields read or up to the leeway more (else the fields
// read). Lines joined in pairs are then seams, every one.
struct Seam {
    std::size_t line = static_cast<std::size_t>(-1); // 0-based; npos: none
    bool last = false;                                // the last line that is not blank
};

Seam FindSeam(const std::vector<UnicodeString>& lines)
{
    std::vector<std::size_t> firstLines;
    const std::vector<UnicodeString> books = CatalogueBookLines(lines, &firstLines);
    std::vector<std::size_t> counts(books.size(), 0);
    std::map<std::size_t, std::size_t> tally;
    std::size_t lastBook = 0;
    for (std::size_t i = 2; i < books.size(); ++i) {
        if (IsBlankLine(books[i]))
            continue;
        lastBook = i;
        counts[i] = BookLineFields(books[i]);
        if (counts[i] >= kPublishedBookFields && counts[i] <= kPublishedBookFields + kBookFieldsLeeway)
            ++tally[counts[i]];
    }
    std::size_t usual = kPublishedBookFields, most = 0;
    for (const auto& [count, lineCount] : tally)
        if (lineCount >= most) // a tie goes to the larger count
            std::tie(usual, most) = std::pair(count, lineCount);
    for (std::size_t i = 2; i < books.size(); ++i) {
        if (IsBlankLine(books[i]))
            continue;
        const std::size_t off = counts[i] > usual ? counts[i] - usual : usual - counts[i];
        if (counts[i] == 0 || off > kBookFieldsLeeway)
            return {firstLines[i], i == lastBook};
    }
    return {};
}

} // namespace

namespace {

// libcurl's codes met here by number (the HTTP layer keeps libcurl's headers to itself).
constexpr int kCurlPartialFile = 18;
constexpr int kCurlWriteError = 23;
constexpr int kCurlTimedOut = 28;
constexpr int kCurlFileSizeExceeded = 63;

constexpr char kEndOfFileMark = 0x1A;

void Say(UnicodeString* why, UnicodeStringView text)
{
    if (why)
        *why = UnicodeString(text);
}

UnicodeString TransferFailure(const plat::HttpResult& result)
{
    switch (result.error) {
    case kCurlPartialFile: return u"受信が途中で切れました（予告された長さに足りません）。";
    case kCurlTimedOut: return u"受信が時間内に終わりませんでした。";
    case kCurlWriteError:
    case kCurlFileSizeExceeded: return u"受信したデータが大きすぎます。";
    default: return u"受信中にエラーが起きました（" + plat::FromUtf8(result.errorText) + u"）。";
    }
}

} // namespace

int DownloadPublishedFile(UnicodeStringView baseAddress, int what, std::vector<UnicodeString>& lines,
                          std::size_t maxBytes, UnicodeString* why, std::string* body)
{
    lines.clear();
    if (body)
        body->clear();
    const char16_t* file = what == DownloadNotices ? kNoticesFile : kCatalogueFile;
    plat::HttpOptions options;
    options.userAgent = "MyApp";
    options.totalTimeoutSeconds = 300; // a whole catalogue may take minutes
    options.maxBodyBytes = maxBytes;
    if (what == DownloadCatalogueHead)
        options.headBytes = kHeadBytes;
    plat::HttpResult result = plat::HttpGet(plat::ToUtf8(UnicodeString(baseAddress) + file), options);
    if (result.error != 0) {
        if (NothingReached(result.error)) {
            Say(why, u"サーバーに接続できません。");
            return -3;
        }
        Say(why, TransferFailure(result));
        return -2;
    }
    if (!result.Ok()) {
        Say(why, u"サーバーの応答がエラーです（HTTP " + plat::IntToStr(result.status) + u"）。");
        return -3;
    }
    if (result.body.empty()) {
        Say(why, u"サーバーから何も届きませんでした。");
        return -3;
    }
    // A NUL would cut the text short unseen (what a torn copy on the server leaves).
    if (what != DownloadCatalogueHead && result.body.find('\0') != std::string::npos) {
        Say(why, u"受信したデータが壊れています（NUL 文字があります）。");
        return -2;
    }
    std::string_view text = result.body;
    if (what == DownloadCatalogue) {
        // The catalogue is taken only when it ends whole: at a line end of
        // any kind (a copy sent as text has LF alone, or CR), maybe followed
        // by a DOS end-of-file mark, which is no line.
        if (text.back() == kEndOfFileMark)
            text.remove_suffix(1);
        if (text.empty() || (text.back() != '\n' && text.back() != '\r')) {
            Say(why, u"受信が途中で切れました（最後の行が改行で終わっていません）。");
            return -2;
        }
    }
    plat::TStringList list;
    list.SetText(plat::Cp932ToUtf16(text));
    if (list.Count() == 0) {
        Say(why, u"サーバーから何も届きませんでした。");
        return -3;
    }
    lines = list.TakeLines();
    if (body)
        *body = std::move(result.body);
    return 0;
}

int UpdatePublishedCatalogue(UnicodeStringView baseAddress, int localDate, UnicodeString* why)
{
    std::vector<UnicodeString> lines;
    if (DownloadPublishedFile(baseAddress, DownloadCatalogueHead, lines, kMaxDownloadBytes, why) < 0)
        return -1;
    if (!IsEightDigitDate(lines[0])) {
        Say(why, u"サーバーの公開書誌データの 1 行目が日付ではありません。");
        return -1;
    }
    if (localDate >= DateOfLine(lines[0]))
        return 0;
    ShowMessage(kNewerCatalogueMessage);
    std::string body;
    if (DownloadPublishedFile(baseAddress, DownloadCatalogue, lines, kMaxDownloadBytes, why, &body) < 0)
        return -2;
    if (lines.size() < 10 || !IsEightDigitDate(lines[0])) {
        Say(why, u"受信した公開書誌データが短すぎるか、日付がありません。");
        return -3;
    }
    if (const Seam seam = FindSeam(lines); seam.line < lines.size()) {
        Say(why, seam.last ? UnicodeString(u"受信が途中で切れました（最後の行が書誌の行として欠けています）。")
                           : u"受信したデータの途中が欠けています（" +
                                 plat::IntToStr(static_cast<int>(seam.line + 1)) + u" 行目が書誌の行になっていません）。");
        return -2;
    }
    // The bytes as received: the reader reads them as the check above did,
    // and no character is changed by a decode and encode.
    if (const int err = plat::WriteWholeFile(kCatalogueFile, body); err != 0) {
        Say(why, UnicodeString(kCatalogueFile) + u" を保存できません（エラー " + plat::IntToStr(err) + u"）。");
        return -4;
    }
    return 1;
}

int UpdateNotices(UnicodeStringView baseAddress, Notices& notices)
{
    std::vector<UnicodeString> lines;
    if (DownloadPublishedFile(baseAddress, DownloadNotices, lines) < 0)
        return -1;
    const int date = DateOfLine(lines[0]);
    if (notices.date >= date)
        return 0;
    if (lines.size() < 2)
        return -2;
    plat::TStringList list;
    for (const UnicodeString& line : lines)
        list.Add(line);
    if (list.SaveToFile(kNoticesFile) != 0)
        return -3;
    // The new date is ours now, so later checks of this run find nothing new.
    notices.lines = lines;
    notices.date = date;
    return 1;
}

UnicodeString UpdateFailedMessage(UnicodeStringView lead, int result, UnicodeStringView why)
{
    UnicodeString text = UnicodeString(lead) + u" err=" + plat::IntToStr(result);
    if (!why.empty())
        text += u"\n" + UnicodeString(why);
    return text;
}

int RestartPublishedSearch()
{
    return plat::StartProgram(u"sx4koukai", u"", plat::StartMode::Overlay, plat::ProgramLookup::OwnFolderOnly);
}

} // namespace sx::search
