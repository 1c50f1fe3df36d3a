/*
 * Lists the lending history lines of one day and splits a chosen line into the detail labels.
 * LoadDayHistory checks the date, reads the whole file, cuts it into lines and keeps those whose
 * third field is that date. DayHistoryLineDetail works on the text of one line alone, so it needs
 * neither the file nor the list again.
 */
#include "desk/DayHistory.h"

#include <cerrno>

#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "lending/DeskLending.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

constexpr std::size_t kHistoryLineLimit = 199; // characters of one line as read

// The lines of history A: UTF-16LE, CR LF. A line beyond the limit is read
// in pieces of the limit, as a line-bounded reader would.
std::vector<UnicodeString> HistoryLines(std::string_view bytes)
{
    const UnicodeString text = plat::Utf16LeToUtf16(bytes);
    std::vector<UnicodeString> lines;
    UnicodeString line;
    const auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    // A line of 450 characters comes out as pieces of 199, 199 and 52. One of exactly 199 is
    // flushed by the limit, and its CR LF then adds an empty entry, which LoadDayHistory drops as
    // shorter than two characters.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            flush();
            continue;
        }
        line += c;
        if (line.size() == kHistoryLineLimit)
            flush();
    }
    if (!line.empty())
        flush();
    return lines;
}

} // namespace

int LoadDayHistory(UnicodeStringView dateText, DayHistoryList& list)
{
    const int date = plat::LeadingInt(dateText);
    if (date < kDayHistoryFirstDate || date > kDayHistoryLastDate) {
        ShowMessage(kBadHistoryDateMessage);
        return -1;
    }
    const UnicodeString& source = DeskLending().files.historyA;
    std::string bytes;
    // An empty path counts as a missing file, so it ends in the "no history" text and 0, not in an
    // error.
    const int err = source.empty() ? ENOENT : plat::ReadWholeFile(source, bytes);
    if (err != 0 && err != ENOENT) {
        // A history that could not be read is not one without the day's lines.
        ShowFileError(source, err, false);
        return -2;
    }
    // Cleared only after the date and the read have passed, because both error returns promise an
    // unchanged list.
    list.lines.clear();
    if (err == 0) {
        for (const UnicodeString& line : HistoryLines(bytes)) {
            if (line.size() < 2)
                continue;
            const auto fields = plat::SplitCommaText(line);
            if (fields.size() > 2 && plat::LeadingInt(fields[2]) == date)
                list.lines.push_back(line);
        }
    }
    list.countText = list.lines.empty()
                         ? UnicodeString(kNoHistoryText)
                         : plat::IntToStr(static_cast<long long>(list.lines.size())) + u" 件の履歴があります。";
    return 0;
}

bool DayHistoryLineDetail(UnicodeStringView line, DayHistoryDetail& detail)
{
    detail = {};
    if (line.empty())
        return false;
    const auto f = plat::SplitCommaText(line);
    // LoadDayHistory asks for only three fields, so a listed line can still be refused here; the
    // labels below index up to f[7].
    if (f.size() != 8) {
        ShowMessage(kBadHistoryLineMessage);
        return false;
    }
    detail.mode = f[0] == u"0"   ? u"返却"
                  : f[0] == u"1" ? u"貸出"
                  : f[0] == u"2" ? u"予約"
                  : f[0] == u"9" ? u"一括"
                                 : u"不正";
    detail.accession = f[1];
    detail.user = f[4];
    detail.grade = f[5];
    detail.classText = f[6];
    detail.classGroup = f[7];
    return true;
}

} // namespace sx::desk
