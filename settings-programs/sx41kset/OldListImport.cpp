/*
 * Turns the lists of an older version into lines of "code,name," and writes them over the matching
 * master list. A reader loads the file whole, splits it into entries, drops the first and the
 * blank ones and hands the rest to NumberEntries; the caller keeps that preview until
 * SaveImportedList writes it under the list's lock. The table kKinds links a button, its old file
 * and its target list through one index. No state is kept here between calls.
 */
#include "settings-programs/sx41kset/OldListImport.h"

#include <array>
#include <cerrno>
#include <string>

#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"
#include "settings/MasterLists.h"

namespace sx {
namespace {

// The position is the OldListKind value, so rows must keep the order of that enum: OldClasses is 3
// and finds Bkumisxi, Kumi.sxi and ListKumi.
constexpr std::array<OldListInfo, kOldListKinds> kKinds{{
    {u"Bmisesxi", u"書店データ", u"SYOTEN.SXI", ListMise},
    {u"Btanasxi", u"書棚データ", u"Tana.sxi", ListTana},
    {u"Bbetusxi", u"別置データ", u"Betti.sxi", ListBetu},
    {u"Bkumisxi", u"クラス名データ", u"Kumi.sxi", ListKumi},
    {u"Bkyoukasxi", u"教科データ", u"Kyouka.sxi", ListKyouka},
    {u"Bhimokusxi", u"費目データ", u"HIMOKU.SXI", ListHimoku},
}};

// Layout as read below: a 16-bit number at byte 0, the tax code at byte 3 and the name in bytes 4
// to 19.
constexpr std::size_t kShopRecordBytes = 22;
constexpr std::size_t kShopRecords = 21;
constexpr std::size_t kPieceBytes = 49;
// Old files are small; a bigger one is not an old list.
constexpr std::size_t kOldFileBound = 1 << 20;

bool LeadByte(unsigned char b)
{
    // Lead bytes of double-byte characters in code page 932. The gap from 0xA0 to 0xDF matters:
    // half-width katakana lie there and take one byte.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// -1 missing, -2 cannot be read, 0 read.
int ReadOld(UnicodeStringView path, std::string& bytes)
{
    const int err = plat::ReadWholeFile(path, bytes, kOldFileBound);
    return err == 0 ? 0 : err == ENOENT ? -1 : -2;
}

UnicodeString WithoutLineEnd(UnicodeString text)
{
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.pop_back();
    return text;
}

// Entries 2 to the last that are not dropped, numbered from 1.
void NumberEntries(const std::vector<UnicodeString>& entries, std::vector<UnicodeString>& preview)
{
    int code = 0;
    // Codes are given after the dropping, so they have no gaps: a heading, "1組" and "2組" become
    // "1,1組," and "2,2組,".
    for (std::size_t i = 1; i < entries.size(); ++i)
        preview.push_back(plat::IntToStr(++code) + u"," + entries[i] + u",");
}

} // namespace

const OldListInfo& OldListOf(int kind)
{
    // The bounds check of at() throws for a kind outside the table; a negative kind becomes a huge
    // index and throws too.
    return kKinds.at(static_cast<std::size_t>(kind));
}

UnicodeString TextBeforeTripleBlank(UnicodeStringView text)
{
    const std::size_t at = text.find(u"   ");
    return UnicodeString(at == UnicodeStringView::npos ? text : text.substr(0, at));
}

UnicodeString OldShopTaxSuffix(int taxCode)
{
    // The text begins with a comma because it is appended directly to the shop's number. Codes
    // other than 1 to 3 get the same columns as 0.
    switch (taxCode) {
    case 1: return u",2:四捨五入,1:四捨五入";
    case 2: return u",1:税と切り捨て,1:四捨五入";
    case 3: return u",2:四捨五入,0:切り捨て";
    default: return u",0:税と一括計算,0:切り捨て";
    }
}

int ReadOldShopFile(UnicodeStringView path, std::vector<UnicodeString>& preview)
{
    preview.clear();
    std::string bytes;
    if (const int r = ReadOld(path, bytes); r != 0)
        return r;
    std::vector<UnicodeString> entries;
    // Stops at 21 records or at the last complete one: a file of 65 bytes gives two, as the third
    // would need 66.
    for (std::size_t n = 0; n < kShopRecords && (n + 1) * kShopRecordBytes <= bytes.size(); ++n) {
        const std::string record = bytes.substr(n * kShopRecordBytes, kShopRecordBytes);
        std::string name = record.substr(4, 16);
        // The name field may be filled up with zero bytes; without this cut they would become part
        // of the name. A name using all 16 bytes has none and is kept whole.
        name = name.substr(0, name.find('\0'));
        const UnicodeString shown = StorableMasterName(TextBeforeTripleBlank(plat::Cp932ToUtf16(name)));
        entries.push_back(shown + u"," + plat::IntToStr(plat::GetI16(record, 0)) +
                          OldShopTaxSuffix(static_cast<unsigned char>(record[3])));
    }
    // Also protects the loop below, where size() - 1 would wrap around for an empty vector.
    if (entries.size() < 2)
        return -3;
    // A record without a name and with a number beginning with 0 is an empty slot.
    for (std::size_t i = entries.size() - 1; i >= 1; --i)
        if (entries[i].empty() || plat::StartsWith(entries[i], u",0"))
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    NumberEntries(entries, preview);
    return 0;
}

int ReadOldListText(UnicodeStringView path, std::vector<UnicodeString>& preview)
{
    preview.clear();
    std::string bytes;
    if (const int r = ReadOld(path, bytes); r != 0)
        return r;
    // Pieces of at most 49 bytes a line, as the old program read them, but a
    // double-byte character is never cut in two.
    std::vector<UnicodeString> entries;
    std::size_t at = 0;
    // A piece ends after a line feed or before it would exceed 49 bytes. With 48 bytes taken, a
    // double-byte character would make 50 and so opens the next piece. A piece has at least one
    // byte, so the loop ends.
    while (at < bytes.size()) {
        std::size_t end = at;
        while (end < bytes.size() && end - at < kPieceBytes) {
            const unsigned char b = static_cast<unsigned char>(bytes[end]);
            // A lead byte that is the file's last byte counts as one, so the piece never runs past
            // the end.
            const std::size_t width = LeadByte(b) && end + 1 < bytes.size() ? 2 : 1;
            if (end - at + width > kPieceBytes)
                break;
            end += width;
            if (b == '\n')
                break;
        }
        entries.push_back(plat::Cp932ToUtf16(bytes.substr(at, end - at)));
        at = end;
    }
    if (entries.size() < 2)
        return -3;
    // Runs backwards so that erasing does not shift entries still to be visited, and stops at 1
    // because entry 0 is not imported. Leftovers such as a lone line end after a full 49-byte
    // piece are dropped here.
    for (std::size_t i = entries.size() - 1; i >= 1; --i)
        if (WithoutLineEnd(entries[i]).empty() || plat::StartsWith(entries[i], u"   "))
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        else
            entries[i] = StorableMasterName(WithoutLineEnd(TextBeforeTripleBlank(entries[i])));
    NumberEntries(entries, preview);
    return 0;
}

UnicodeString OldFileHint(int kind)
{
    return UnicodeString(u"ShelvixV3.2＜SHELVGYOSXI＞フォルダー内の ") + OldListOf(kind).oldFile +
           u" ファイルが必要です。";
}

int SaveImportedList(int kind, const std::vector<UnicodeString>& preview, int lockOwner, int lockMode)
{
    // Rejects the -1 of a cleared import before OldListOf, which would throw for it.
    if (kind < 0 || kind >= kOldListKinds)
        return -1;
    const MasterListInfo& list = MasterListTable()[static_cast<std::size_t>(OldListOf(kind).masterList)];
    KeyedLineFile file(list.path);
    file.Replace(preview);
    const int err = file.Write(SettingsLock{list.lockName, lockOwner, lockMode == 2 || lockMode == 3});
    // Tested before the general error, since a refused lock is no errno and has its own message.
    if (err == kSettingsLockRefused) {
        ShowMessage(kImportLockRefused);
        return err;
    }
    if (err != 0) {
        ShowFileError(list.path, err, true);
        return err;
    }
    ShowMessage(UnicodeString(list.path) + u" に保存しました。");
    return 0;
}

} // namespace sx
