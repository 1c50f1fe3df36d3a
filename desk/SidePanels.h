#pragma once
// The logic of the desk's lending-settings and barcode-format panels: the
// run-time switch of automatic catalogue registration, the three boxes of
// the forced item-number option, and the store of that option in line 8 of
// the system settings.
#include <string>
#include <string_view>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::desk {

// What LopacCH leaves on the panels.
struct AutoRegistrationTexts {
    UnicodeString value;     // Lopac
    UnicodeString status;    // LopacOK
    bool isbnEnabled = true; // Eisbn, Lopactouroku, Lopac1, Lopac2
};
AutoRegistrationTexts AutoRegistrationTextsOf(int autoRegistration);
// Flips LendingRulesEnv().autoRegistration (on, whatever its value, to 0;
// 0 to 1) for this run only; nothing is written.
AutoRegistrationTexts ToggleAutoRegistration();

// CBbkawsnum (last 6), CBbkawsnum2 (last 5), CBbkawsnum3 (always), and
// whether Bbkforceok is enabled. A box changed by a rule counts as clicked,
// so its own rule runs too. Every click sets SystemEnv().trailingDigitsRule.
class ForcedTailBoxes {
public:
    enum class Box { LastSix, LastFive, Always };
    // The boxes as the option read at start ticks them; the button disabled.
    explicit ForcedTailBoxes(int option = 0);
    // The user (or a rule) set `box` to `checked`; a box set to what it holds does nothing.
    void Click(Box box, bool checked);
    bool LastSix() const { return m_six; }
    bool LastFive() const { return m_five; }
    bool Always() const { return m_always; }
    int Option() const { return m_option; }
    bool StoreEnabled() const { return m_storeEnabled; }
    void SetStoreEnabled(bool enabled) { m_storeEnabled = enabled; }

private:
    void Set(Box box, bool checked);
    void RunRule(Box box);
    bool m_six = false, m_five = false, m_always = false;
    int m_option = 0;
    bool m_storeEnabled = false;
};

inline constexpr const char16_t* kNoSystemSettingsMessage =
    u"システム設定ファイルが見つかりません!\n｛システム管理｝メニューで復原して下さい。";
inline constexpr const char16_t* kSystemSettingsStoredMessage = u"システム設定データを更新しました。";
inline constexpr const char16_t* kSystemSettingsLockedMessage =
    u"排他抑制により、システム設定データを更新できませんでした！";

enum : int {
    kLine8Stored = 0,
    kLine8NoFile = -1,     // after kNoSystemSettingsMessage
    kLine8Unreadable = -2, // after the file error; nothing written
    kLine8Locked = -3,     // the lock was not had: nothing written
    kLine8NotWritten = -4, // after the file error; the old file stays
};
// "8," + option in place of the first line that begins with "8," (else
// appended), every other line's bytes as they were; under the "wsysenv"
// lock unless the lock mode is single-terminal; a whole-file rewrite.
int StoreTrailingDigitsRule(int option);
// The same on a file's bytes.
std::string ReplaceLine8(std::string_view bytes, int option);

} // namespace sx::desk
