#pragma once
// The published-catalogue search's four files, all in its start folder:
// the publication settings (koukaiinfo.txt), the local behaviour
// (koukailocal.txt), the published catalogue (webindex.txt) with its
// new-book lists per class, and the library's notices (osirase.txt).
#include <array>
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx::search {

inline constexpr const char16_t* kPublishInfoFile = u"koukaiinfo.txt";
inline constexpr const char16_t* kLocalSearchFile = u"koukailocal.txt";
inline constexpr const char16_t* kCatalogueFile = u"webindex.txt";
inline constexpr const char16_t* kNoticesFile = u"osirase.txt";

struct PublishInfo {
    UnicodeString baseAddress; // 0: the file names are appended to it
    UnicodeString libraryName; // 3
    UnicodeString title;       // 4
    int updateAllowed = 0;     // 5
    int noticesAllowed = 0;    // 6
};
// -1 missing (or unreadable), -2 empty, 0 read.
int ReadPublishInfo(PublishInfo& info);
// Ltitle: the title, else the library name and "図書館".
UnicodeString PublishTitle(const PublishInfo& info);

struct LocalSearchSettings {
    bool checkUpdate = false;
    bool checkNotices = false;
    int newBookCount = 50; // 25, 50, 100, 200
    int hitLimit = 500;    // 100, 300, 500, 1000
    int mode = 0;          // 0 match ratio, 1 AND, 2 OR (searched as 0)
};
// -1 missing, -2 there but not readable (its errno into `readErr`), 0 read;
// values outside the table keep the defaults.
int ReadLocalSearchSettings(LocalSearchSettings& settings, int* readErr = nullptr);
std::vector<UnicodeString> LocalSearchLines(const LocalSearchSettings& settings);
// 0 written, -1 when the write failed.
int WriteLocalSearchSettings(const LocalSearchSettings& settings);

// Lines 3 and on of the catalogue: one book each, read by this many fields.
inline constexpr std::size_t kPublishedBookFields = 15;
// A line of one or two fields more or fewer than its neighbours is still a
// book's line (an unquoted comma in a title, a trailing field added or left off).
inline constexpr std::size_t kBookFieldsLeeway = 2;

// The catalogue's lines as its books are read. A quoted field may hold a line
// break: a line left inside a quoted field at its end goes on, joined by CR LF,
// up to the line that closes the field; a quote that no line closes before the
// next book's line never closes and ends at its line's end. The first two lines
// are taken as they stand. `firstLines` (when given) gets the 0-based line each
// entry begins on.
std::vector<UnicodeString> CatalogueBookLines(std::vector<UnicodeString> lines,
                                              std::vector<std::size_t>* firstLines = nullptr);
// The fields of a book's line as its writer put them: counted at the commas
// outside quotes (a blank in a title separates nothing here), blanks before the
// accession number left out. 0 when its first field is no accession number.
std::size_t BookLineFields(UnicodeStringView line);
// Only blanks (half or full width) and control characters.
bool IsBlankLine(UnicodeStringView line);
inline constexpr int kBookClasses = 11; // 0 to 9 and 10 for an unknown class
inline constexpr int kNewBookLastLine = 2000;

struct PublishedCatalogue {
    std::vector<UnicodeString> lines; // every line as read
    std::array<std::vector<UnicodeString>, kBookClasses> newBooks;
    int date = 0; // line 1, yyyymmdd; 0 without the file
};
// The class of a classification number: empty 10, "E" (picture books) 7,
// else its leading number / 100, outside 0..10 gives 10.
int BookClass(UnicodeStringView classification);
// Fills the lists from lines already read.
void BuildNewBookLists(PublishedCatalogue& catalogue, int newBookCount);
// -1 missing, -2 two lines or fewer, else the number of lines.
int LoadPublishedCatalogue(PublishedCatalogue& catalogue, int newBookCount);
// "2024年5月2日" of 20240502.
UnicodeString CatalogueDateText(int yyyymmdd);
// The leading number of a date line.
int DateOfLine(UnicodeStringView line);

struct Notices {
    std::vector<UnicodeString> lines;
    int date = 0;
};
// -1 missing, -2 one line or none, 0 read.
int ReadNotices(Notices& notices);

// "||" a line break (CR LF), then a single "|" a line feed.
UnicodeString DecodeNoticeText(UnicodeStringView text);

struct NoticeBox {
    bool filled = false;
    UnicodeString title;
    UnicodeString text; // decoded
};
struct NoticeView {
    UnicodeString date; // line 1 as it stands
    std::array<NoticeBox, 3> boxes;
};
// 254 for no notices, else 0; a later line of a slot replaces an earlier one.
int NoticesView(const std::vector<UnicodeString>& lines, NoticeView& view);

} // namespace sx::search
