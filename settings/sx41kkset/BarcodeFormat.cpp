/*
 * Keeps the book and user barcode formats of the system page. A standard mode is applied from a
 * table, either picked in the list or detected from a test scan, and both ways go through the same
 * two layout setters, which also record the mode and set the changed mark. The list index and the
 * remembered mode are kept apart, so a refused choice can be undone. Grid rows are read into the
 * page and written back field by field as text, which carries a custom layout through untouched.
 */
#include "settings/sx41kkset/BarcodeFormat.h"

#include "common/UiHooks.h"

namespace sx {
namespace {

// A row is kSystemBase plus the key of its line, here 4 and 5.
constexpr int kBookRow = EnvGrid::kSystemBase + 4;
constexpr int kUserRow = EnvGrid::kSystemBase + 5;
// Grid columns of the layout fields: book 2..9, further fields from 10; user 2..17.
constexpr int kFirstLayoutColumn = 2;
// The eight bookLayout fields take columns 2 to 9, so this must move if that array changes size.
constexpr int kBookFurtherColumn = 10;

// Fields 2..8 of each standard book mode 0..3.
constexpr std::array<std::array<int, 7>, 4> kBookLayouts{{
    {10, 1, 1, 2, 3, 5, 6},
    {7, 1, 1, 0, 0, 2, 6},
    {10, 5, 1, 1, 4, 6, 5},
    {6, 1, 1, 0, 0, 2, 5},
}};

// Fields 2..12 of each standard user mode 0..2.
constexpr std::array<std::array<int, 11>, 3> kUserLayouts{{
    {10, 1, 1, 1, 1, 2, 3, 5, 2, 7, 4},
    {7, 1, 1, 1, 1, 0, 0, 2, 2, 4, 4},
    {6, 1, 1, 2, 2, 0, 0, 2, 2, 4, 3},
}};

// The value of characters first..first+count-1 (first counts from 1).
int PartValue(UnicodeStringView code, std::size_t first, std::size_t count)
{
    // From "0123456789", first 2 and count 3 take "123". Callers check the code's length
    // beforehand, so the part lies inside it.
    return plat::LeadingInt(code.substr(first - 1, count));
}

bool IsUserKindDigit(char16_t ch)
{
    return ch == u'1' || ch == u'2' || ch == u'3';
}

int ModeFromField(const UnicodeString& field, int highest)
{
    // The text must match exactly: with highest 4, "3" gives 3, while "7", "03" and an empty field
    // all give 0.
    for (int mode = highest; mode >= 1; --mode)
        if (field == plat::IntToStr(mode))
            return mode;
    return 0;
}

} // namespace

const std::vector<UnicodeString>& BookBarcodeItems()
{
    static const std::vector<UnicodeString> items{u"0,標準10桁", u"1,標準7桁", u"2,V3互換10桁", u"3,V3互換6桁",
                                                  u"4,カスタム設定"};
    return items;
}

const std::vector<UnicodeString>& UserBarcodeItems()
{
    static const std::vector<UnicodeString> items{u"0,標準10桁", u"1,標準7桁", u"2,V3互換6桁", u"3,カスタム設定"};
    return items;
}

int SetBookBarcodeLayout(BarcodeFormatPage& page, EasySettingsState& state, int mode)
{
    // The custom mode equals the number of table rows, 4 here, so this range check refuses it
    // along with -1.
    if (mode < 0 || mode >= static_cast<int>(kBookLayouts.size()))
        return -1;
    const auto& layout = kBookLayouts[static_cast<std::size_t>(mode)];
    for (std::size_t i = 0; i < layout.size(); ++i)
        page.bookLayout[i] = plat::IntToStr(layout[i]);
    page.zousyobarTag = mode;
    state.changedMark = 1;
    return 0;
}

int SetUserBarcodeLayout(BarcodeFormatPage& page, EasySettingsState& state, int mode)
{
    // The table has three rows, so the custom mode 3 is refused here.
    if (mode < 0 || mode >= static_cast<int>(kUserLayouts.size()))
        return -1;
    const auto& layout = kUserLayouts[static_cast<std::size_t>(mode)];
    for (std::size_t i = 0; i < layout.size(); ++i)
        page.userLayout[i] = plat::IntToStr(layout[i]);
    page.userbarTag = mode;
    state.changedMark = 1;
    return 0;
}

bool CBzousyobarChange(BarcodeFormatPage& page, EasySettingsState& state, int index)
{
    page.zousyobar = index;
    if (SetBookBarcodeLayout(page, state, index) == 0)
        return true;
    ShowMessage(kCustomFormatMessage);
    // The remembered mode is still the earlier one, because the setter changes it only on success.
    page.zousyobar = page.zousyobarTag;
    return false;
}

bool CBuserbarChange(BarcodeFormatPage& page, EasySettingsState& state, int index)
{
    page.userbar = index;
    if (SetUserBarcodeLayout(page, state, index) == 0)
        return true;
    ShowMessage(kCustomFormatMessage);
    page.userbar = page.userbarTag;
    return false;
}

int DetectBookBarcodeMode(UnicodeStringView s, int schoolNumber)
{
    switch (s.size()) {
    case 10:
        // For school 12, "0012000345" passes here: "012" is 12 and "000345" is above 0. It would
        // pass the next test too, as "0012", "0" and "00345", so the order of the two decides for
        // mode 0.
        if (s[0] == u'0' && PartValue(s, 2, 3) == schoolNumber && PartValue(s, 5, 6) > 0)
            return 0;
        // Four digits hold the school number here, so an all-digit code such as "1234000345" of
        // school 1234 can only fit this form.
        if (s[4] == u'0' && PartValue(s, 1, 4) == schoolNumber && PartValue(s, 6, 5) > 0)
            return 2;
        return -1;
    // The shorter codes carry no school number; a leading 0 and a number above 0 are all that is
    // checked.
    case 7: return s[0] == u'0' && PartValue(s, 2, 6) > 0 ? 1 : -1;
    case 6: return s[0] == u'0' && PartValue(s, 2, 5) > 0 ? 3 : -1;
    default: return -1;
    }
}

int DetectUserBarcodeMode(UnicodeStringView s, int schoolNumber)
{
    switch (s.size()) {
    // For school 12, "1012250007" fits: kind 1, "012" is 12 and "0007" is above 0. Characters 5
    // and 6 are not checked.
    case 10: return IsUserKindDigit(s[0]) && PartValue(s, 2, 3) == schoolNumber && PartValue(s, 7, 4) > 0 ? 0 : -1;
    case 7: return IsUserKindDigit(s[0]) && PartValue(s, 4, 4) > 0 ? 1 : -1;
    // Here the first character must be 9 and not a kind digit; characters 2 and 3 are not checked.
    case 6: return s[0] == u'9' && PartValue(s, 4, 3) > 0 ? 2 : -1;
    default: return -1;
    }
}

int TestBookBarcode(BarcodeFormatPage& page, EasySettingsState& state, UnicodeStringView code)
{
    const int mode = DetectBookBarcodeMode(code, state.schoolNumber);
    if (mode < 0) {
        ShowMessage(kUnrecognisedCodeMessage);
        return -1;
    }
    page.zousyobar = mode;
    // The result needs no check, since detection yields only 0 to 3 here and the table has all
    // four.
    SetBookBarcodeLayout(page, state, mode);
    return mode;
}

int TestUserBarcode(BarcodeFormatPage& page, EasySettingsState& state, UnicodeStringView code)
{
    const int mode = DetectUserBarcodeMode(code, state.schoolNumber);
    if (mode < 0) {
        ShowMessage(kUnrecognisedCodeMessage);
        return -1;
    }
    page.userbar = mode;
    SetUserBarcodeLayout(page, state, mode);
    return mode;
}

void ReadBarcodeLines(const EnvGrid& grid, BarcodeFormatPage& page)
{
    // Column 0 holds the line's key, so an empty cell there means the line is absent.
    if (!grid.Cell(0, kBookRow).empty()) {
        // List and remembered mode start out equal. The custom mode is accepted here, so a later
        // refused choice can go back to it as well.
        page.zousyobar = page.zousyobarTag = ModeFromField(grid.Cell(1, kBookRow), kBookCustomMode);
        for (std::size_t i = 0; i < page.bookLayout.size(); ++i)
            page.bookLayout[i] = grid.Cell(kFirstLayoutColumn + static_cast<int>(i), kBookRow);
        // Emptied first, or a second read would append to the fields of the first.
        page.bookFurther.clear();
        for (int col = kBookFurtherColumn; col < EnvGrid::kColumns; ++col) {
            // The first empty cell ends the line; nothing after it is picked up.
            if (grid.Cell(col, kBookRow).empty())
                break;
            page.bookFurther.push_back(grid.Cell(col, kBookRow));
        }
    }
    if (!grid.Cell(0, kUserRow).empty()) {
        page.userbar = page.userbarTag = ModeFromField(grid.Cell(1, kUserRow), kUserCustomMode);
        for (std::size_t i = 0; i < page.userLayout.size(); ++i)
            page.userLayout[i] = grid.Cell(kFirstLayoutColumn + static_cast<int>(i), kUserRow);
    }
}

void WriteBarcodeLines(EnvGrid& grid, const BarcodeFormatPage& page, UnicodeStringView previousBookMode,
                       UnicodeStringView previousUserMode)
{
    grid.SetCell(0, kBookRow, u"4");
    // With -1 in the list the row gets the mode text handed in by the caller, who must have saved
    // it before emptying the row.
    grid.SetCell(1, kBookRow, page.zousyobar >= 0 ? plat::IntToStr(page.zousyobar) : UnicodeString(previousBookMode));
    for (std::size_t i = 0; i < page.bookLayout.size(); ++i)
        grid.SetCell(kFirstLayoutColumn + static_cast<int>(i), kBookRow, page.bookLayout[i]);
    // These go back to the columns they were read from, so the extra fields of a custom line
    // survive a save.
    for (std::size_t i = 0; i < page.bookFurther.size(); ++i)
        grid.SetCell(kBookFurtherColumn + static_cast<int>(i), kBookRow, page.bookFurther[i]);

    grid.SetCell(0, kUserRow, u"5");
    grid.SetCell(1, kUserRow, page.userbar >= 0 ? plat::IntToStr(page.userbar) : UnicodeString(previousUserMode));
    for (std::size_t i = 0; i < page.userLayout.size(); ++i)
        grid.SetCell(kFirstLayoutColumn + static_cast<int>(i), kUserRow, page.userLayout[i]);
}

} // namespace sx
