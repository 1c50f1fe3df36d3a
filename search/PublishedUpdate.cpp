#include "search/PublishedUpdate.h"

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

} // namespace

int DownloadPublishedFile(UnicodeStringView baseAddress, int what, std::vector<UnicodeString>& lines,
                          std::size_t maxBytes)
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
    if (result.error != 0)
        return NothingReached(result.error) ? -3 : -2;
    if (!result.Ok() || result.body.empty())
        return -3;
    plat::TStringList list;
    list.SetText(plat::Cp932ToUtf16(result.body));
    if (list.Count() == 0)
        return -3;
    lines = list.Lines();
    return 0;
}

int UpdatePublishedCatalogue(UnicodeStringView baseAddress, int localDate)
{
    std::vector<UnicodeString> lines;
    if (DownloadPublishedFile(baseAddress, DownloadCatalogueHead, lines) < 0 || !IsEightDigitDate(lines[0]))
        return -1;
    if (localDate >= DateOfLine(lines[0]))
        return 0;
    ShowMessage(kNewerCatalogueMessage);
    if (DownloadPublishedFile(baseAddress, DownloadCatalogue, lines) < 0)
        return -2;
    if (lines.size() < 10 || !IsEightDigitDate(lines[0]))
        return -3;
    plat::TStringList list;
    for (const UnicodeString& line : lines)
        list.Add(line);
    return list.SaveToFile(kCatalogueFile) == 0 ? 1 : -4;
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

int RestartPublishedSearch()
{
    return plat::StartProgram(u"sx4koukai", u"", plat::StartMode::Overlay, plat::ProgramLookup::OwnFolderOnly);
}

} // namespace sx::search
