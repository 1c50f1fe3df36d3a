#pragma once
// The kiosk's page texts and page settings: six per-PC files in C:\SX41LENV,
// held while the kiosk runs in a 2 x 200 table (SGgamen), the entry of key k
// of a page in row k + the page's base.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::kiosk {

inline constexpr int kPageTextRows = 200;
inline constexpr int kPageKinds = 6;
inline constexpr const char16_t* kKioskLocalFolder = u"C:\\SX41LENV";

struct PageKind {
    char16_t letter;
    const char16_t* path;
    int base;
    int saveFirst, saveLast; // the rows SavePageTexts writes
};
// B, K, N, C, I, S: the kiosk as a whole, the search page, the new-books
// page, the lending page, the hit-list and the detail dialog.
const PageKind& PageKindOf(int kind);
// The default lines of a newly written file, in order.
const std::vector<UnicodeString>& DefaultPageLines(int kind);

// Seconds (kinds 0..2) or message-timer counts (3, 4) of a timer choice index.
int ApplyTimerChoice(int kind, int index);

struct ScreenSettings {
    int b1 = 0, b2 = 3, b3 = 3, b4 = 3, b5 = 0;
    int c1 = 1, c2 = 1, c3 = 0, c4 = 0, c28 = 0;
    int k1 = 0, n1 = 0, c5 = 0, i1 = 0, s1 = 0;
    // From ApplyTimerChoice: the three page limits (seconds), the scan-hold
    // and message counts of the lending page.
    int searchLimit = 0, newBooksLimit = 0, lendingLimit = 0;
    int scanHoldCount = 0, messageCount = 0;
};

struct PageTexts {
    // SGgamen: column 0 the key in decimal, column 1 the value.
    std::array<std::array<UnicodeString, 2>, kPageTextRows> rows;
    ScreenSettings settings;
    const UnicodeString& Value(int row) const { return rows.at(static_cast<std::size_t>(row))[1]; }
};

// A file that could not be created, or exists and cannot be read: its
// defaults apply and the failure is logged.
struct PageTextFault {
    int kind = 0;
    int error = 0;
    bool reading = false;
};

// Creates C:\SX41LENV and every missing file with its defaults, reads all six
// and sets the screen settings. A lending start page becomes the search page
// outside junior and administrator mode and on a write-protected data drive.
// Always 0.
int LoadPageTexts(PageTexts& texts, bool juniorOrAdministrator, int readOnly,
                  std::vector<PageTextFault>* faults = nullptr);
// One file's lines into the table and the settings (split at commas only).
void ReadPageLines(int kind, const std::vector<UnicodeString>& lines, PageTexts& texts);
// 0 written; -1 none of the kind's rows holds a key (nothing written);
// otherwise the errno of the failed write (the old file kept).
int SavePageTexts(int kind, const PageTexts& texts);

} // namespace sx::kiosk
