/*
 * Writes the daily operation log that several PCs append to. ReadLogEnv fills one shared state
 * with the settings, user, computer and date, and WriteLogLine then filters and formats each line
 * from that state. The environment must be read first, because the menu number and the day in the
 * file name come from there.
 */
#include "common/DailyLog.h"
#include "common/GlobalState.h"
#include "common/MenuIdentity.h"

#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "platform/StringList.h"

namespace sx {
namespace {

UnicodeString TwoDigits(int v)
{
    return plat::IntToStrZ(v, 2);
}

// Outside text (scanned codes, fetched pages) must not be able to start a new log line.
UnicodeString OneLine(UnicodeStringView text)
{
    // Each line break character becomes one blank, so a CR LF pair leaves two.
    UnicodeString out(text);
    for (auto& ch : out)
        if (ch == u'\r' || ch == u'\n')
            ch = u' ';
    return out;
}

bool FlagOn(const UnicodeString& flags, size_t field)
{
    // Fields count from 1; a flag string shorter than the field number means off.
    return field >= 1 && field <= flags.size() && flags[field - 1] == u'1';
}

} // namespace

LogState& CurrentLogState()
{
    static LogState state;
    static LogState& registered = RegisteredGlobal(state);
    return registered;
}

UnicodeString DailyLogPath(UnicodeStringView yyyymmdd)
{
    return UnicodeString(kLogFolder) + u"\\" + UnicodeString(yyyymmdd) + u".log";
}

int LogSizeLimitKb(int sizeChoice)
{
    static constexpr int limits[] = {512, 1024, 2048, 5120, 10240};
    // Choice 2 gives 2048; any choice outside 0 to 4 gives 1024, the same as choice 1.
    return sizeChoice >= 0 && sizeChoice <= 4 ? limits[sizeChoice] : 1024;
}

namespace {

void ReadLogEnvLines(int menuNumber, bool sorted)
{
    LogState& st = CurrentLogState();
    // All defaults are set before the file is opened, so they stand when it is missing or has no
    // line for this menu.
    st.loggingOn = true;
    st.recordLevel = 1;
    // The program's initial flags stand until its own line is found.
    st.fieldFlags = Identity().logFieldFlags;
    st.menuNumberText = plat::IntToStr(menuNumber);
    st.sizeChoice = 1;
    st.deleteOldest = false;

    const plat::DateTime now = plat::Now();
    // The day is fixed here, not per line: a program running past midnight keeps writing to the
    // same file until the environment is read again.
    st.logDate = plat::IntToStrZ(now.year, 4) + TwoDigits(now.month) + TwoDigits(now.day);

    const UnicodeString user = plat::UserName();
    const UnicodeString host = plat::ComputerName();
    st.userName = user.empty() ? u"----" : user;
    st.computerName = host.empty() ? u"----" : host;

    plat::TStringList lines;
    if (lines.LoadFromFile(kLogSettingsPath) != 0)
        return;
    // Order matters because the loop stops at this menu's line: sorting can bring a "0" head line
    // ahead of it that would otherwise come too late.
    if (sorted)
        lines.Sort();
    for (const auto& line : lines.Lines()) {
        const auto fields = plat::SplitCommaText(line);
        // The head line holds for all menus. "0,9" turns logging off; "0,1,3,1" leaves it on with
        // size choice 3 and deletion of the oldest. The two-field form keeps the size defaults.
        if (!fields.empty() && fields[0] == u"0" && (fields.size() == 2 || fields.size() == 4)) {
            st.loggingOn = fields[1] != u"9";
            if (fields.size() == 4) {
                const int choice = plat::LeadingInt(fields[2]);
                st.sizeChoice = choice >= 0 && choice <= 4 ? choice : 1;
                st.deleteOldest = fields[3] == u"1";
            }
            continue;
        }
        if (fields.size() == 4 && plat::LeadingInt(fields[0]) == menuNumber) {
            st.fieldFlags = fields[2];
            st.recordLevel = plat::LeadingInt(fields[3]);
            break; // a head line after this menu's line has no effect
        }
    }
}

} // namespace

void ReadLogEnv(int menuNumber)
{
    ReadLogEnvLines(menuNumber, false);
}

void ReadLogEnvSorted(int menuNumber)
{
    ReadLogEnvLines(menuNumber, true);
}

void WriteLogLine(int level, UnicodeStringView place, UnicodeStringView code, UnicodeStringView message,
                  UnicodeStringView detail)
{
    const LogState& st = CurrentLogState();
    // Record level 0 writes nothing, 1 only levels above 5, 2 only levels above 0, and other
    // values let every level through. A level 2 line is thus kept at record level 2 but dropped at
    // 1.
    if (!st.loggingOn || st.recordLevel == 0)
        return;
    if (st.recordLevel == 1 && level <= 5)
        return;
    if (st.recordLevel == 2 && level <= 0)
        return;

    UnicodeString line;
    if (FlagOn(st.fieldFlags, 1)) {
        const plat::DateTime now = plat::Now();
        line = TwoDigits(now.hour) + u":" + TwoDigits(now.minute) + u":" + TwoDigits(now.second);
    }
    const UnicodeString fields[] = {st.menuNumberText, UnicodeString(place), UnicodeString(code), OneLine(message),
                                    OneLine(detail),   st.computerName,      st.userName};
    // The comma is written even for a field that is off, so columns keep their place. Flag 1 is
    // the time, hence i + 2 here: flags "11110000" give "10:05:09,114,107,215,,,,".
    for (size_t i = 0; i < 7; ++i) {
        line += u',';
        if (FlagOn(st.fieldFlags, i + 2))
            line += fields[i];
    }
    line += u"\r\n";
    // One append per line: PCs share the day file without a lock.
    plat::AppendToFile(DailyLogPath(st.logDate), plat::Utf16ToCp932(line));
}

} // namespace sx
