/*
 * Turns the keyed lines of the desk's settings file into one shared settings object. The read
 * without arguments loads the file and passes its lines to the parser, which fills the object
 * CounterTerminalEnv() hands out. Until a read has gone through, that object holds the struct's
 * defaults.
 */
#include "common/DeskTerminalSettings.h"
#include "common/GlobalState.h"

#include <initializer_list>
#include <iterator>
#include <vector>
#include "common/TerminalSettings.h"

namespace sx {
namespace {

// In ticks, looked up by timerIndex: index 4 gives 100 ticks, and 100 / 5 is 20 seconds.
constexpr int kTimerLimits[] = {0, 25, 50, 75, 100, 150, 300, 900, 1500};
constexpr int kTimerIndexCount = static_cast<int>(std::size(kTimerLimits));

// A missing field leaves its switch off.
void ReadSwitches(const std::vector<UnicodeString>& fields, std::initializer_list<bool*> switches)
{
    // Values start at field 1 and go to the switches in list order, so the callers' pointer order
    // must match the file's field order.
    std::size_t k = 1;
    for (bool* on : switches) {
        *on = k < fields.size() && plat::IsSwitchOn(fields[k]);
        ++k;
    }
}

} // namespace

int DeskTimerLimit(int index)
{
    return index >= 0 && index < kTimerIndexCount ? kTimerLimits[index] : -1;
}

int ReadCounterTerminalEnv(const plat::TStringList& lines, DeskTerminalSettings& s)
{
    // Starting from the defaults drops what an earlier read set: a line now absent from the file
    // leaves no old value behind.
    s = DeskTerminalSettings{};
    std::vector<UnicodeString> fields;
    for (const UnicodeString& line : lines.Lines()) {
        int key = 0;
        if (!SplitKeyedLine(line, key, fields))
            continue;
        switch (key) {
        case 1: s.timerIndex = plat::LeadingInt(fields[1]); break;
        case 2: ReadSwitches(fields, {&s.hideTitles, &s.noPrintTitles, &s.hideUserNames, &s.noPrintUserNames}); break;
        case 3: s.checkButton = plat::IsSwitchOn(fields[1]); break;
        case 4:
            ReadSwitches(fields, {&s.checkNotForLoan, &s.checkTextbooks, &s.checkClosedStack, &s.checkWithdrawn,
                                  &s.checkProvisional, &s.checkUnregistered});
            break;
        default: // 5 belongs to the settings programs
            break;
        }
    }
    // An index outside the table stops the timer instead of going back to the default 4: 9 gives
    // -1, so index 0 and 0 ticks.
    if (DeskTimerLimit(s.timerIndex) < 0)
        s.timerIndex = 0;
    s.timerTicks = DeskTimerLimit(s.timerIndex);
    s.timerSeconds = s.timerTicks / kDeskTimerTicksPerSecond;
    return 0;
}

int ReadCounterTerminalEnv()
{
    plat::TStringList lines;
    // Missing: no lines, the defaults apply. Unreadable: the settings stay as they were.
    if (LoadSettingsOrTell(kDeskTerminalSettingsPath, lines) == SettingsLoad::Unreadable)
        return kSettingsUnreadable;
    return ReadCounterTerminalEnv(lines, CounterTerminalEnv());
}

DeskTerminalSettings& CounterTerminalEnv()
{
    static DeskTerminalSettings settings;
    // Static, so the registration runs once, on the first call.
    static DeskTerminalSettings& registered = RegisteredGlobal(settings);
    return registered;
}

std::array<bool, 11> DeskTerminalSwitches(const DeskTerminalSettings& s)
{
    return {s.hideTitles,     s.noPrintTitles,    s.hideUserNames,    s.noPrintUserNames,
            s.checkButton,    s.checkNotForLoan,  s.checkTextbooks,   s.checkClosedStack,
            s.checkWithdrawn, s.checkProvisional, s.checkUnregistered};
}

UnicodeString DeskTimerText(const DeskTerminalSettings& s)
{
    return s.timerTicks == 0 ? UnicodeString(u"タイマー停止") : plat::IntToStr(s.timerSeconds) + u" 秒";
}

} // namespace sx
