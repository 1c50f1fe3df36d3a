#pragma once
// Newer copies of the published catalogue and notices over HTTP, and the
// restart that puts a new catalogue into use.
#include <string>
#include <vector>
#include "platform/UnicodeString.h"
#include "search/PublishedFiles.h"

namespace sx::search {

enum DownloadWhat : int { DownloadCatalogueHead = 0, DownloadCatalogue = 1, DownloadNotices = 2 };
inline constexpr std::size_t kHeadBytes = 1024;

// 0 text received (its lines in `lines`, its bytes as received in `body` when
// given); -2 the transfer failed (too big, short of its stated length, broken
// off) or a whole file came damaged: a NUL in it, or for the catalogue a text
// whose last byte, after an optional end-of-file mark (^Z, which makes no
// line), is no line end (LF or CR); -3 nothing usable received: no answer, a
// refused address, an answer other than 2xx, or an empty text. `why` (when
// given) gets the reason in words for every negative result.
inline constexpr std::size_t kMaxDownloadBytes = std::size_t{64} << 20;
int DownloadPublishedFile(UnicodeStringView baseAddress, int what, std::vector<UnicodeString>& lines,
                          std::size_t maxBytes = kMaxDownloadBytes, UnicodeString* why = nullptr,
                          std::string* body = nullptr);

inline constexpr const char16_t* kNewerCatalogueMessage =
    u"新しい公開書誌データが見つかりました。\nサーバーから最新の公開書誌データをダウンロードします。\n"
    u"ダウンロードには数分かかる場合があります。";
inline constexpr const char16_t* kRestartMessage = u"更新した公開データを有効にするため、このメニューを起動し直します。";

// 1 saved (the bytes as received), 0 already current, -1 head not received
// (or its first line is no eight-digit date), -2 catalogue not received whole
// (cut off, damaged, or a book line that is a seam: no accession number
// first, or fields further than kBookFieldsLeeway from the usual count),
// -3 catalogue too short or without a date, -4 the file could not be written.
// On every failure the local file stays as it was, byte for byte, and `why`
// (when given) says why in words.
int UpdatePublishedCatalogue(UnicodeStringView baseAddress, int localDate, UnicodeString* why = nullptr);
// 1 saved (then `notices` holds the new lines and date), 0 already current,
// -1 not received (or damaged), -2 fewer than two lines, -3 the file could
// not be written.
int UpdateNotices(UnicodeStringView baseAddress, Notices& notices);
// The box of a failed update: the system's line with its code, then the reason.
UnicodeString UpdateFailedMessage(UnicodeStringView lead, int result, UnicodeStringView why);

// The program started again from its own file in place of this process.
// Returns only when that failed (plat::kStartFailed).
int RestartPublishedSearch();

} // namespace sx::search
