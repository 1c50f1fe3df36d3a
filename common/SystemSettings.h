#pragma once
// The shared system settings (\SHELVXGYO\SXI\wsysenv41.txt): login, lock mode
// and wait, the barcode layouts, web use, the trailing-digits rule, the
// update check and the manual's location.
#include <array>
#include "common/TerminalSettings.h"
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kSystemSettingsPath = u"\\SHELVXGYO\\SXI\\wsysenv41.txt";

// Positions count from 1 from the left of the scanned code; a length of 0 means no such part.
struct BookBarcodeLayout {
    int mode = 0; // 0 standard 10, 1 standard 7, 2 V3 10, 3 V3 6, 4 custom
    int totalDigits = 0;
    int kindStart = 0, kindLength = 0;
    int schoolStart = 0, schoolLength = 0;
    int itemStart = 0, itemLength = 0;
    UnicodeString customNumber;   // field 9: passed over by the desk, the cataloguing program's custom number
    UnicodeString identification; // field 10: item identification text of a custom layout
};

struct UserBarcodeLayout {
    int mode = 0; // 0 standard 10, 1 standard 7, 2 V3 6, 3 custom
    int totalDigits = 0;
    int kindStart = 0, kindLength = 0;
    int idStart = 0, idLength = 0;
    int schoolStart = 0, schoolLength = 0;
    int yearStart = 0, yearLength = 0;
    int numberStart = 0, numberLength = 0;
    UnicodeString customNumber;   // field 13: passed over by the desk, the user register's custom setting
    UnicodeString identification; // fields 14..17 of a custom layout
    UnicodeString pupilCode, staffCode, generalCode;
};

// Never reset by the reader: a line the file lacks keeps what the record held.
struct SystemSettings {
    int duplicateStart = 0;           // line 2; no delivered reader takes it by default
    int lockMode = 0;                 // line 3: 0 single terminal ... 3 locking on; not bounded above
    int lockWait = 0;                 // seconds, 1..30 once line 3 was read
    BookBarcodeLayout book;           // line 4
    UserBarcodeLayout user;           // line 5
    int webDataLevel = 0;             // line 6: 0..3
    bool webCommunicationOff = false; // line 7
    int trailingDigitsRule = 0;       // line 8: 0, 5, 6, 8 or 9
    bool updateCheckOff = false;      // line 9
    bool localManual = false;         // line 10
};

struct SystemEnvOptions {
    KeySet keys = Keys({1, 3, 4, 5, 6, 7, 8, 9, 10});
    enum class Digits {
        BookOrUser,   // line 4 or line 5 gave its total digits (field 2)
        UserOnly,     // line 5 gave field 2
        BookComplete, // at least 7 of the line-4 fields 1..8 were given
        None,
    };
    Digits digits = Digits::BookOrUser;
    // StopAtEmpty: a barcode line's walk ends at its first empty field.
    // SkipEmpty: an empty field leaves its value and the walk goes on.
    enum class Walk { StopAtEmpty, SkipEmpty };
    Walk walk = Walk::StopAtEmpty;
    // FirstDigit: empty gives 3, else the first character less "0", outside 0..3 gives 3.
    // Choice: "0" or "4" gives 0, "1".."3" themselves, anything else 2.
    enum class DataLevel { FirstDigit, Choice };
    DataLevel dataLevel = DataLevel::FirstDigit;
    // A custom book layout (mode 4) needs field 9 or 10, else -3.
    bool customNeedsNumber = false;
    int missingFileResult = -2;
    bool showMessages = true;

    static SystemEnvOptions Desk() { return {}; }
    static SystemEnvOptions Cataloguing();
    static SystemEnvOptions UserRegister();
    static SystemEnvOptions Kiosk();
};

// What one reading found besides the record.
struct SystemEnvOutcome {
    int result = 0; // 0, -2 no total digits, -3 custom layout without its number
    bool menuLoginRead = false;
    int menuLogin = 0; // line 1, 0 until read
};

inline constexpr const char16_t* kNoDigitsMessage =
    u"蔵書登録番号の桁数設定が取得できません！\n最初に｛システム設定｝を行って下さい。";
inline constexpr const char16_t* kNoCustomNumberMessage =
    u"バーコードの形式が「カスタム設定」が指定されていますが、カスタム番号が指定されていません！\n"
    u"最初に｛システム設定｝を行って下さい。";

// Reads the file into SystemEnv(). A missing file returns
// options.missingFileResult, one that cannot be read (its file error shown)
// kSettingsUnreadable; either changes nothing. Otherwise: sets Locking() from line 3 when that line is
// taken, clears the terminal's login switch for the run when line 1 is taken and
// holds 0 or is missing, shows the message of a -2 or -3 result, and returns it.
int ReadSystemEnv(const SystemEnvOptions& options = {});
// The parse alone, on lines already loaded: no message, no other record touched.
SystemEnvOutcome ReadSystemEnv(const plat::TStringList& lines, SystemSettings& settings,
                               const SystemEnvOptions& options = {});

SystemSettings& SystemEnv();

// What the desk's window shows of the layouts. A mode outside the tables shows mode 0's texts.
UnicodeString BookModeText(int mode);   // Lsbarmode: "標準10桁モード" ...
UnicodeString BookLayoutText(int mode); // LbkbarMode: "資料バーコード=標準10桁" ...
UnicodeString UserModeText(int mode);   // Lubarmode
UnicodeString UserLayoutText(int mode); // LusbarMode

struct TrailingDigitsBoxes {
    bool lastSix = false;  // CBbkawsnum
    bool lastFive = false; // CBbkawsnum2
    bool always = false;   // CBbkawsnum3
};
TrailingDigitsBoxes TrailingDigitsChecks(int rule);

struct BarcodePanelTexts {
    UnicodeString bookMode, bookLayout, userMode, userLayout;
    // Lszenketa, Lssyust, Lssyulen, Lskanst, Lskanlen, Lsnumst, Lsnumlen
    std::array<UnicodeString, 7> bookNumbers;
    // Luzenketa, Lusyust, Lusyulen, Lusikist, Lusikilen, Lukanst, Lukanlen,
    // Lunenst, Lunenlen, Lunumst, Lunumlen
    std::array<UnicodeString, 11> userNumbers;
    bool bookCustomVisible = false; // Pbkcustom, with Lbksikibetu = book.identification
    bool userCustomVisible = false; // Puscustom, with Lusseito, Lussyoku, Lusippan
    TrailingDigitsBoxes trailingDigits;
    bool manualMarked = false; // "*" in front of the manual menu item's caption
};
BarcodePanelTexts DeskBarcodePanel(const SystemSettings& settings);

} // namespace sx
