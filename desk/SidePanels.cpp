/*
 * Turns settings numbers into panel texts and box states, and box states back into one option
 * number. A click on a forced-digits box changes that box, lets its rule adjust the other two and
 * then puts the resulting option in the settings shared by this run, without touching the disk.
 * Storing is a separate step that takes the option as an argument: it reads the settings file,
 * swaps one line in memory and writes the whole file back under a lock.
 */
#include "desk/SidePanels.h"

#include <cerrno>
#include <string>

#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"

namespace sx::desk {

AutoRegistrationTexts AutoRegistrationTextsOf(int autoRegistration)
{
    if (autoRegistration == 0)
        return {u"登録しない", u"OPAC自動登録=NO", false};
    return {u"登録する（NDLを検索）", u"OPAC自動登録=OK", true};
}

AutoRegistrationTexts ToggleAutoRegistration()
{
    int& value = LendingRulesEnv().autoRegistration;
    value = value != 0 ? 0 : 1;
    return AutoRegistrationTextsOf(value);
}

ForcedTailBoxes::ForcedTailBoxes(int option)
{
    // The boxes are set directly, without RunRule, so loading an option neither enables the button
    // nor writes SystemEnv().
    const TrailingDigitsBoxes boxes = TrailingDigitsChecks(option);
    m_six = boxes.lastSix;
    m_five = boxes.lastFive;
    m_always = boxes.always;
    // An option that ticks neither digit box counts as 0, whatever number came in.
    m_option = m_six || m_five ? option : 0;
}

void ForcedTailBoxes::Click(Box box, bool checked)
{
    m_storeEnabled = true;
    // RunRule reads the boxes, so the new state must be in place first; m_option is final only
    // when the rule returns.
    Set(box, checked);
    RunRule(box);
    SystemEnv().trailingDigitsRule = m_option;
}

void ForcedTailBoxes::Set(Box box, bool checked)
{
    switch (box) {
    case Box::LastSix: m_six = checked; break;
    case Box::LastFive: m_five = checked; break;
    case Box::Always: m_always = checked; break;
    }
}

// Leaves at most one of last six and last five ticked, and always only together with one of them.
// The option follows: 6 or 5 alone, 9 or 8 with always, 0 for none.
void ForcedTailBoxes::RunRule(Box box)
{
    // A box set from a rule runs its own rule, as a check box's click would;
    // setting a box to what it holds runs nothing.
    const auto change = [this](Box other, bool checked, bool current) {
        if (current != checked) {
            Set(other, checked);
            RunRule(other);
        }
    };
    switch (box) {
    case Box::LastSix:
        if (m_six) {
            change(Box::LastFive, false, m_five);
            m_option = m_always ? 9 : 6;
        } else if (m_five) {
            m_option = m_always ? 8 : 5;
        } else {
            change(Box::Always, false, m_always);
            m_option = 0;
        }
        break;
    case Box::LastFive:
        if (m_five) {
            // With six and always ticked, a click on five clears six; the nested rule finds five
            // ticked and already arrives at 8.
            change(Box::LastSix, false, m_six);
            m_option = m_always ? 8 : 5;
        } else if (m_six) {
            m_option = m_always ? 9 : 6;
        } else {
            change(Box::Always, false, m_always);
            m_option = 0;
        }
        break;
    case Box::Always:
        if (m_always) {
            if (m_six)
                m_option = 9;
            else if (m_five)
                m_option = 8;
            else {
                // Always cannot stand alone, so it brings last six with it: from no box ticked,
                // one click gives 9.
                change(Box::LastSix, true, m_six);
                m_option = 9;
            }
        } else {
            m_option = m_six ? 6 : m_five ? 5 : 0;
        }
        break;
    }
}

// CR, LF and CRLF each end a line, and each line goes out with CRLF: "7,1\n8,0" with option 9
// becomes "7,1\r\n8,9\r\n".
std::string ReplaceLine8(std::string_view bytes, int option)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));

    // Line starts are never a double-byte character's trail byte, so the
    // ASCII test is exact in CP932.
    const std::string line8 = "8," + std::to_string(option);
    bool replaced = false;
    std::string out;
    for (std::string_view line : lines) {
        if (!replaced && line.substr(0, 2) == "8,") {
            out += line8;
            replaced = true;
        } else {
            out += line;
        }
        out += "\r\n";
    }
    if (!replaced)
        out += line8 + "\r\n";
    return out;
}

int StoreTrailingDigitsRule(int option)
{
    std::string bytes;
    // Only a missing file stops here, before the lock is asked for; other read errors are left to
    // the second read.
    if (plat::ReadWholeFile(kSystemSettingsPath, bytes, plat::kSettingsFileBound) == ENOENT) {
        ShowMessage(kNoSystemSettingsMessage);
        return kLine8NoFile;
    }
    SharedFileLock lock(u"wsysenv", TerminalEnv().terminalNumber, Locking().mode != 0);
    if (!lock.Taken()) {
        ShowMessage(kSystemSettingsLockedMessage);
        return kLine8Locked;
    }
    // Read again under the lock: another terminal may have stored meanwhile.
    if (const int err = plat::ReadWholeFile(kSystemSettingsPath, bytes, plat::kSettingsFileBound); err != 0) {
        if (err == ENOENT) {
            ShowMessage(kNoSystemSettingsMessage);
            return kLine8NoFile;
        }
        ShowFileError(kSystemSettingsPath, err, false);
        return kLine8Unreadable;
    }
    if (const int err = plat::WriteWholeFile(kSystemSettingsPath, ReplaceLine8(bytes, option)); err != 0) {
        ShowFileError(kSystemSettingsPath, err, true);
        return kLine8NotWritten;
    }
    // Released by hand so that the lock is not held while the box is up.
    lock.Release();
    ShowMessage(kSystemSettingsStoredMessage);
    return kLine8Stored;
}

} // namespace sx::desk
