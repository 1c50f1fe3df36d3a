/*
 * Keeps a pupil's page on disk as scrambled lines and checks a login against it. Reading passes
 * the file's bytes through DecodeMyPageBytes, which undoes the unit substitution line by line;
 * writing goes back through EncodeMyPageLines and only replaces a page that exists.
 * CheckMyPageLogin looks at the root folder, the account's bucket folder and then the file, tests
 * the account line, and fills the session only when all of this has passed. The session then
 * carries the path, the clear lines and the password digest that a save needs.
 */
#include "kiosk/MyPageFiles.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "common/LockFiles.h"
#include "common/MenuLogin.h"
#include "common/PasswordDigest.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::kiosk {
namespace {

// The units the substitution keeps, in ascending order.
constexpr std::array<std::uint32_t, 5> kKept = {0x0000, 0x000A, 0x000D, 0x002C, 0x005F};
constexpr std::uint32_t kMapped = 0x10000 - kKept.size(); // 65531 = 19 x 3449

// The substitution is affine on the units' ranks among the mapped ones.
constexpr std::uint32_t kFactor = 40503;
// Pages already written can be read back only with the same factor, offset and kept units.
constexpr std::uint32_t kOffset = 12345;

// Extended Euclid: t * a and r stay equal modulo m at every step, so once r ends at 1, t is the
// inverse. It may come out negative and is then raised by m. A result of 0 means that a and m
// share a divisor.
constexpr std::uint32_t InverseOf(std::uint32_t a, std::uint32_t m)
{
    std::int64_t t = 0, nextT = 1, r = m, nextR = a;
    while (nextR != 0) {
        const std::int64_t q = r / nextR;
        const std::int64_t t2 = t - q * nextT, r2 = r - q * nextR;
        t = nextT;
        nextT = t2;
        r = nextR;
        nextR = r2;
    }
    return r == 1 ? static_cast<std::uint32_t>(t < 0 ? t + m : t) : 0;
}
constexpr std::uint32_t kInverseFactor = InverseOf(kFactor, kMapped);
// A factor divisible by 19 or 3449 has no inverse and stops the build here, before a page could be
// written that cannot be read back.
static_assert(kInverseFactor != 0 && (static_cast<std::uint64_t>(kFactor) * kInverseFactor) % kMapped == 1);

bool IsKept(std::uint32_t unit)
{
    for (std::uint32_t k : kKept)
        if (k == unit)
            return true;
    return false;
}

// Closes the gaps the kept units leave, so that the ranks run from 0 to 65530. "A" (65) has four
// kept units below it and gets rank 61. The unit must not be a kept one.
std::uint32_t RankOf(std::uint32_t unit)
{
    std::uint32_t below = 0;
    for (std::uint32_t k : kKept)
        below += k < unit ? 1 : 0;
    return unit - below;
}

// Undoes RankOf by stepping over the kept units in turn: rank 61 becomes 62, 63, 64 and, past the
// comma (44), 65. This needs kKept in ascending order, as each test uses the unit already raised.
std::uint32_t UnitOf(std::uint32_t rank)
{
    std::uint32_t unit = rank;
    for (std::uint32_t k : kKept)
        if (k <= unit)
            ++unit;
    return unit;
}

// For "A", rank 61 gives (61 * 40503 + 12345) % 65531 = 58381, which is unit 58386. The inverse
// takes the offset off before it multiplies; kMapped is added first because the unsigned
// difference must not fall below zero.
char16_t Map(char16_t unit, std::uint32_t factor, std::uint32_t offset, bool inverse)
{
    if (IsKept(unit))
        return unit;
    const std::uint64_t rank = RankOf(unit);
    const std::uint64_t mapped = inverse ? (rank + kMapped - offset) % kMapped * factor % kMapped
                                         : (rank * factor + offset) % kMapped;
    return static_cast<char16_t>(UnitOf(static_cast<std::uint32_t>(mapped)));
}

// The number formed by the leading digits (0 without one).
int LeadingDigits(UnicodeStringView text)
{
    int value = 0;
    for (char16_t c : text) {
        // The bound is tested before each step, so the value never exceeds 1000000009 and fits an
        // int; digits after that are ignored.
        if (c < u'0' || c > u'9' || value > 100000000)
            break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

UnicodeString JoinFrom(const std::vector<UnicodeString>& fields, std::size_t first)
{
    UnicodeString joined;
    for (std::size_t i = first; i < fields.size(); ++i)
        joined += (i > first ? u"," : u"") + fields[i];
    return joined;
}

} // namespace

bool IsPlainNameComponent(UnicodeStringView text)
{
    if (text.empty() || text == u"." || text == u"..")
        return false;
    return text.find_first_of(u"\\/:") == UnicodeStringView::npos;
}

// A name starting with U+5C71 (23665) goes to bucket 113. Accounts may share a bucket, as the file
// name itself holds the whole account.
UnicodeString MyPageBucketFolder(UnicodeStringView account)
{
    if (account.empty())
        return {};
    return UnicodeString(kMyPageRoot) + u"\\" + plat::IntToStr(static_cast<int>(account[0]) % 512);
}

UnicodeString MyPageFilePath(UnicodeStringView account, UnicodeStringView id)
{
    // A separator or ".." in either part would lead the path out of the bucket folder.
    if (!IsPlainNameComponent(account) || !IsPlainNameComponent(id))
        return {};
    return MyPageBucketFolder(account) + u"\\" + UnicodeString(account) + UnicodeString(id);
}

char16_t ScrambleUnit(char16_t unit)
{
    return Map(unit, kFactor, kOffset, false);
}

char16_t UnscrambleUnit(char16_t unit)
{
    return Map(unit, kInverseFactor, kOffset, true);
}

std::string EncodeMyPageLines(const std::vector<UnicodeString>& lines)
{
    UnicodeString text;
    for (const UnicodeString& line : lines) {
        if (line.empty())
            continue;
        // No other unit maps to LF, so the LF added below can be found in the scrambled text
        // without decoding it.
        for (char16_t c : line)
            text += ScrambleUnit(c);
        text += u'\n';
    }
    return plat::Utf16ToUtf16Le(text);
}

std::vector<UnicodeString> DecodeMyPageBytes(std::string_view bytes)
{
    // An odd last byte is half a unit and is left out.
    const UnicodeString units = plat::Utf16LeToUtf16(bytes.substr(0, bytes.size() & ~std::size_t{1}));
    std::vector<UnicodeString> lines;
    std::size_t at = 0;
    while (at < units.size()) {
        // One read takes up to 989 units through the LF; the rest of a longer
        // line, up to its LF, is dropped.
        const std::size_t lf = units.find(u'\n', at);
        const std::size_t end = lf == UnicodeString::npos ? units.size() : lf;
        UnicodeString line;
        for (std::size_t i = at; i < end && i - at < kMyPageLineLimit; ++i) {
            const char16_t c = UnscrambleUnit(units[i]);
            if (c == u'\r' || c == u'\n')
                break;
            line += c;
        }
        // A nickname line without a nickname, "2,", has two units and so is gone after the next
        // read.
        if (line.size() > 2)
            lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

int ReadMyPageFile(UnicodeStringView path, std::vector<UnicodeString>& lines, int* err)
{
    lines.clear();
    std::string bytes;
    // On failure the caller is left with no lines, never with those of an earlier read.
    const int rc = path.empty() ? ENOENT : plat::ReadWholeFile(path, bytes, plat::kSettingsFileBound);
    if (err)
        *err = rc;
    if (rc != 0)
        return -1;
    lines = DecodeMyPageBytes(bytes);
    return 0;
}

int WriteMyPageFile(UnicodeStringView path, const std::vector<UnicodeString>& lines)
{
    // MyPageSaveLines returns no lines when it has no digest; stopping here keeps the old page
    // instead of emptying it.
    if (lines.empty())
        return -1;
    // The reader would cut a longer line, so one such line stops the whole write before the file
    // is touched.
    for (const UnicodeString& line : lines)
        if (line.size() > kMyPageLineLimit)
            return -3;
    if (path.empty() || !plat::FileExists(path))
        return -2;
    return plat::WriteWholeFile(path, EncodeMyPageLines(lines)) == 0 ? 0 : -2;
}

void MyPageSession::Clear()
{
    // Assigning an empty session need not overwrite the old digest's characters, so they are wiped
    // first.
    WipeText(passwordDigest);
    *this = MyPageSession{};
}

UnicodeString MyPageAccountLine(UnicodeStringView id, UnicodeStringView account, UnicodeStringView password)
{
    const UnicodeString digest = MakePasswordDigest(password);
    if (digest.empty())
        return {};
    return u"1," + UnicodeString(id) + u"," + UnicodeString(account) + u"," + digest;
}

namespace {

// A look that found no folder there: nothing, or a file of another kind.
bool LookedAtNothing(int err)
{
    return err == ENOENT || err == 0 || err == plat::kErrNotRegular;
}

} // namespace

int CheckMyPageLogin(UnicodeStringView id, UnicodeStringView account, UnicodeStringView password,
                     MyPageSession& session)
{
    session.Clear();
    // A look or read the share did not give is told as it is and lets no one
    // in; only what is not there is "no account".
    int err = plat::LookAtFile(kMyPageRoot);
    // EISDIR is the good result here: a folder stands at that name. A result of 0 means an
    // ordinary file does, which counts as no folder.
    if (err != EISDIR && !LookedAtNothing(err)) {
        ShowFileError(kMyPageRoot, err, false);
        return -5;
    }
    if (err != EISDIR) {
        ShowMessage(kMyPageNoAccount);
        return -1;
    }
    const UnicodeString path = MyPageFilePath(account, id);
    if (!path.empty()) {
        err = plat::LookAtFile(MyPageBucketFolder(account));
        if (err != EISDIR && !LookedAtNothing(err)) {
            ShowFileError(MyPageBucketFolder(account), err, false);
            return -5;
        }
    }
    // With an empty path the bucket was not looked at and err still holds the root's EISDIR, so
    // the path has to be tested as well.
    if (path.empty() || err != EISDIR) {
        ShowMessage(kMyPageNoAccount);
        return path.empty() ? -3 : -2;
    }
    std::vector<UnicodeString> lines;
    if (ReadMyPageFile(path, lines, &err) != 0) {
        if (err != ENOENT && err != EISDIR && err != plat::kErrNotRegular) {
            ShowFileError(path, err, false);
            return -5;
        }
        ShowMessage(kMyPageNoAccount);
        return -3;
    }

    int saved = 0;
    int counter = 0;
    bool accountLine = false;
    UnicodeString nickname;
    std::vector<UnicodeString> records;
    for (const UnicodeString& line : lines) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        if (f.size() < 2)
            continue;
        if (f[0] == u"0") {
            saved = LeadingDigits(f[1]);
        } else if (f[0] == u"1") {
            // Exactly four fields are needed before f[3] may be read as the password field.
            if (f.size() != 4) {
                ShowMessage(kMyPageDamaged);
                return -3;
            }
            // Should a page hold several account lines, each one has to match.
            if (f[1] != id || f[2] != account || !CheckStoredPassword(password, f[3])) {
                ShowMessage(kMyPageWrongAccount);
                return -4;
            }
            accountLine = true;
        } else if (f[0] == u"2") {
            nickname = f[1];
        } else if (f[0] == u"9" && f.size() >= 4) {
            // The kind "9" gives way to a running number: the first "9,date,accession,title,memo"
            // becomes "1,date,accession,title,memo". A record without a memo has four fields and
            // still counts.
            ++counter;
            records.push_back(plat::IntToStr(counter) + u"," + JoinFrom(f, 1));
        }
    }
    if (!accountLine) {
        ShowMessage(kMyPageDamaged);
        return -3;
    }
    // From here on nothing fails, so a refused login leaves the session as cleared at the start.
    session.id = UnicodeString(id);
    session.account = UnicodeString(account);
    // An old page's clear password becomes a digest at its next save.
    session.passwordDigest = MakePasswordDigest(password);
    session.passwordIsAccount = password == account;
    session.nickname = nickname;
    session.path = path;
    session.lines = std::move(lines);
    session.records = std::move(records);
    // "0,0" or no state line gives 1, "0,1" gives 2.
    return saved != 0 ? 2 : 1;
}

} // namespace sx::kiosk
