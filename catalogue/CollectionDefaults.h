#pragma once
// The per-collection default sets \SHELVXGYO\SXI\個別館<n>.csv: CP932 text,
// CR LF, one line a value: "$", a tag letter, "," and the value unquoted.
// The desk and the cataloguing program read and write the same files; each
// writes its own tags and keeps, when storing, the lines of the tags other
// programs wrote. A line counts only when it splits by the comma-text rule
// into exactly two items.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

struct DefaultLine {
    char16_t tag = 0;    // the second character of the first item
    UnicodeString value; // the second item
    bool operator==(const DefaultLine&) const = default;
};

// How one program uses the sets.
struct DefaultSetVariant {
    std::vector<char16_t> tags;   // the tags it writes, in the order written
    bool tagNeedsDollar = true;   // reading: the first item must begin with "$"
    bool skipEmptyValues = false; // reading: a line with an empty value does not count
    bool moreItems = false;       // reading: a line of more than two items counts too (value item 2)
};
// The desk: w E u O X e M Y y q F Z B o x; "$" required; empty values count.
const DefaultSetVariant& DeskDefaultSet();
// The cataloguing program (set 1): c d w E u G O X e M Y y q F Z B o; any
// first character ("#E" reads as E); empty values skipped.
const DefaultSetVariant& CataloguingDefaultSet();
// The import: w E u G O M X e B Z F o Y q y R; "$" required; lines of two
// items or more count (older files hold whole master-list lines).
const DefaultSetVariant& ImportDefaultSet();

// "\SHELVXGYO\SXI\個別館" + n in decimal + ".csv".
UnicodeString DefaultSetPath(int n);

enum DefaultSetResult : int {
    kDefaultSetDone = 0,
    kDefaultSetMissing = -1,    // reading: no such file (nothing read)
    kDefaultSetUnreadable = -2, // the file exists but cannot be read (its file error shown); nothing written over it
};

// Reads set n: the lines that count for the variant, in file order (a later
// line of a tag overrides an earlier one at the caller). 0, -1 or -2.
int ReadDefaultSet(int n, const DefaultSetVariant& variant, std::vector<DefaultLine>& lines);

// The lines a program stores: `values[i]` is the text of `variant.tags[i]`
// (a missing value is empty).
std::vector<DefaultLine> DefaultSetLines(const DefaultSetVariant& variant, const std::vector<UnicodeString>& values);

// Stores set n whole (temporary file and rename): `lines` in their order as
// "$" + tag + "," + value, then every line of the file as it stood whose tag
// is none of `lines`' tags, in its order (so "$b", "$c", "$G", "$R" of other
// programs stay). No lock, as every writer of the sets does. 0; -2 when the
// file exists but cannot be read; else the errno of the failed write (the
// old file kept).
int StoreDefaultSet(int n, const std::vector<DefaultLine>& lines);
// The same for a writer that leaves out its empty values: the old lines of
// `ownTags` are dropped too, written or not.
int StoreDefaultSet(int n, const std::vector<DefaultLine>& lines, const std::vector<char16_t>& ownTags);

// The desk dialog's current values as the registration reads them: each
// control's text, and the item indexes of the two method lists (-1 none).
struct CollectionDefaultValues {
    UnicodeString Ewari, Eszei, Eukey, Etuika;
    UnicodeString CBwsiki, CBzsiki, CBmise, CBhimoku, CBsyubetu, CBsiryou, CBtana, CBkyouka, CBbetu, CBkinka, CBsyozou;
    int wsikiIndex = -1;
    int zsikiIndex = -1;
};
// The fifteen texts in the order of DeskDefaultSet().tags.
std::vector<UnicodeString> DeskDefaultTexts(const CollectionDefaultValues& values);

// ---- the master lists shown by the dialog's lists (\SHELVXGYO\SXI)

// A shop's terms, read with the shop list and kept with its entry.
struct ShopTerms {
    int discount = 0;
    int discountMethod = 0;
    int taxMethod = 0;
    bool operator==(const ShopTerms&) const = default;
};
inline constexpr int kMaxShops = 500;

enum MasterListResult : int {
    kMasterListRead = 0,
    kMasterListMissing = -1,    // only the first entry
    kMasterListEmpty = -2,      // likewise
    kMasterListUnreadable = -3, // likewise; the file error has been shown
};

// "0:書店未設定", then "code:name" for each line of five fields or more
// (discount the leading number of field 3, the methods the first digit of
// fields 4 and 5, 0 when empty); at most 500 shops. `terms` runs beside `entries`.
int ReadShopList(std::vector<UnicodeString>& entries, std::vector<ShopTerms>& terms);

// The desk's shop list: read once at start, again after the shop editor;
// the registration panel and the defaults dialog show it.
struct DeskShops {
    std::vector<UnicodeString> entries{u"0:書店未設定"};
    std::vector<ShopTerms> terms{ShopTerms{}}; // beside `entries`
    bool read = false;                         // ReadShopList() has run
};
DeskShops& DeskShopList();
// Reads MISE.csv into DeskShopList() (the desk's start-up step); the result
// of the reader above.
int ReadShopList();

// The six other lists: their fixed first entry, then "code:name" for each
// line of two fields or more.
enum class DeskMasterList { Kind, ExpenseItem, SeparateShelf, Shelf, Subject, Material };
int ReadDeskMasterList(DeskMasterList list, std::vector<UnicodeString>& entries);
inline int ReadKindList(std::vector<UnicodeString>& e)
{
    return ReadDeskMasterList(DeskMasterList::Kind, e);
}
inline int ReadExpenseItemList(std::vector<UnicodeString>& e)
{
    return ReadDeskMasterList(DeskMasterList::ExpenseItem, e);
}
inline int ReadSeparateShelfList(std::vector<UnicodeString>& e)
{
    return ReadDeskMasterList(DeskMasterList::SeparateShelf, e);
}
inline int ReadShelfList(std::vector<UnicodeString>& e)
{
    return ReadDeskMasterList(DeskMasterList::Shelf, e);
}
inline int ReadSubjectList(std::vector<UnicodeString>& e)
{
    return ReadDeskMasterList(DeskMasterList::Subject, e);
}
inline int ReadMaterialList(std::vector<UnicodeString>& e)
{
    return ReadDeskMasterList(DeskMasterList::Material, e);
}

} // namespace sx
