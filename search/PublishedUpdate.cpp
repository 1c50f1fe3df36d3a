#include "search/PublishedUpdate.h"

#include <algorithm>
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

// The line (0-based) where a catalogue's book lines, from its third line on,
// show a seam; npos when there is none. A block lost in the transfer leaves
// no mark but that: two half-lines joined into one. Fields are counted as
// the file's own rule has them, commas outside quotes with blanks kept (a
// title may hold a blank), and a catalogue may carry more than the fields
// read, as long as its book lines carry alike: a seam is a line whose first
// field is no accession number, or whose count is not their most common one
// (at least the fields of a book line).
std::size_t FirstSeam(const std::vector<UnicodeString>& lines)
{
    constexpr std::size_t kNoSeam = static_cast<std::size_t>(-1);
    std::vector<std::size_t> counts(lines.size(), 0); // 0: no accession number, or an empty line
    std::map<std::size_t, std::size_t> tally;
    std::vector<plat::DelimitedField> fields;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        plat::SplitDelimitedViews(lines[i], u',', u'"', true, fields);
        if (!fields.empty() && plat::IsAsciiDigits(fields[0].text))
            counts[i] = fields.size();
        ++tally[fields.size()];
    }
    std::size_t usual = kPublishedBookFields, most = 0;
    for (const auto& [count, lineCount] : tally)
        if (lineCount >= most && count >= kPublishedBookFields) // a tie goes to the larger count
            std::tie(usual, most) = std::pair(count, lineCount);
    for (std::size_t i = 2; i < lines.size(); ++i)
        if (!lines[i].empty() && counts[i] != usual)
            return i;
    return kNoSeam;
}

} // namespace

namespace {

// libcurl's codes met here by number (the HTTP layer keeps libcurl's headers to itself).
constexpr int kCurlPartialFile = 18;
constexpr int kCurlWriteError = 23;
constexpr int kCurlTimedOut = 28;
constexpr int kCurlFileSizeExceeded = 63;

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
                          std::size_t maxBytes, UnicodeString* why)
{
    lines.clear();
    const char16_t* file = what == DownloadNotices ? kNoticesFile : kCatalogueFile;
    plat::HttpOptions options;
    options.userAgent = "MyApp";
    options.totalTimeoutSeconds = 300; // a whole catalogue may take minutes
    options.maxBodyBytes = maxBytes;
    if (what == DownloadCatalogueHead)
        options.headBytes = kHeadBytes;
    const plat::HttpResult result = plat::HttpGet(plat::ToUtf8(UnicodeString(baseAddress) + file), options);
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
    if (what != DownloadCatalogueHead) {
        // A NUL would cut the text short unseen (what a torn copy on the
        // server leaves); the catalogue is taken only when it ends whole.
        if (result.body.find('\0') != std::string::npos) {
            Say(why, u"受信したデータが壊れています（NUL 文字があります）。");
            return -2;
        }
        if (what == DownloadCatalogue && !(result.body.size() >= 2 && result.body.compare(result.body.size() - 2, 2, "\r\n") == 0)) {
            Say(why, u"受信が途中で切れました（最後の行が改行で終わっていません）。");
            return -2;
        }
    }
    plat::TStringList list;
    list.SetText(plat::Cp932ToUtf16(result.body));
    if (list.Count() == 0) {
        Say(why, u"サーバーから何も届きませんでした。");
        return -3;
    }
    lines = list.TakeLines();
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
    if (DownloadPublishedFile(baseAddress, DownloadCatalogue, lines, kMaxDownloadBytes, why) < 0)
        return -2;
    if (lines.size() < 10 || !IsEightDigitDate(lines[0])) {
        Say(why, u"受信した公開書誌データが短すぎるか、日付がありません。");
        return -3;
    }
    if (const std::size_t seam = FirstSeam(lines); seam < lines.size()) {
        const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const UnicodeString& l) { return !l.empty(); });
        const std::size_t lastIndex = static_cast<std::size_t>(lines.rend() - last) - 1;
        Say(why, seam == lastIndex ? UnicodeString(u"受信が途中で切れました（最後の行が書誌の行として欠けています）。")
                                   : u"受信したデータの途中が欠けています（" +
                                         plat::IntToStr(static_cast<int>(seam + 1)) + u" 行目が書誌の行になっていません）。");
        return -2;
    }
    plat::TStringList list;
    for (const UnicodeString& line : lines)
        list.Add(line);
    if (const int err = list.SaveToFile(kCatalogueFile); err != 0) {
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
