/*
 * Turns the reading records between their stored form, the row shown in a list and the lines a
 * save writes. A title goes through StoredFieldText and a memo through EncodeMemo before
 * MyPageEntry joins them, since the joining itself replaces nothing. EntryFitsLine then tells
 * whether the entry can be saved, and MyPageSaveLines builds the page's lines from the session and
 * the entries.
 */
#include "kiosk/MyPageRecords.h"

#include "kiosk/MyPageFiles.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

namespace sx::kiosk {

// A comma would split the field and a CR or LF would end the record's line in the file. "a b,c",
// CR LF, "d" is stored as "a/b;c__d". MemoOfEntry restores only the line break; ";" and "/" stay.
UnicodeString EncodeMemo(UnicodeStringView memo)
{
    UnicodeString out;
    out.reserve(memo.size());
    for (char16_t c : memo) {
        switch (c) {
        case u',': out += u';'; break;
        case u' ': out += u'/'; break;
        case u'\r':
        case u'\n': out += u'_'; break;
        default: out += c;
        }
    }
    return out;
}

UnicodeString MemoOfEntry(const std::vector<UnicodeString>& fields)
{
    UnicodeString joined;
    for (std::size_t i = 4; i < fields.size(); ++i)
        joined += fields[i];
    UnicodeString out;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        // Marks are paired from the left: "a___b" gives "a", CR LF, "_b". A single "_" stays as it
        // is.
        if (joined[i] == u'_' && i + 1 < joined.size() && joined[i + 1] == u'_') {
            out += u"\r\n";
            ++i;
        } else {
            out += joined[i];
        }
    }
    return out;
}

UnicodeString EntryShownText(UnicodeStringView entry)
{
    const std::vector<UnicodeString> f = plat::SplitCommaText(entry);
    if (f.size() < 4)
        return UnicodeString(entry);
    UnicodeString shown = f[1] + u"　" + f[3];
    UnicodeString memo = MemoOfEntry(f);
    if (memo.empty())
        return shown;
    // One row of the list: the memo's line breaks as blanks.
    UnicodeString row;
    for (std::size_t i = 0; i < memo.size(); ++i) {
        // The CR of a CR LF pair is skipped, so the pair gives one blank and not two.
        if (memo[i] == u'\r' && i + 1 < memo.size() && memo[i + 1] == u'\n')
            continue;
        row += memo[i] == u'\n' || memo[i] == u'\r' ? u' ' : memo[i];
    }
    return shown + u"　" + row;
}

// Each unit is replaced by exactly one other, so the text keeps its length.
UnicodeString StoredFieldText(UnicodeStringView text)
{
    UnicodeString out;
    for (char16_t c : text) {
        switch (c) {
        case u' ': out += u'\u3000'; break;
        case u',': out += u'，'; break;
        case u'"': out += u'＂'; break;
        default: out += c;
        }
    }
    return out;
}

bool IsAcceptablePassword(UnicodeStringView password)
{
    if (password.empty())
        return false;
    // The first test covers the blank, tab, CR and LF along with the other control characters.
    for (char16_t c : password)
        if (c <= 32 || c == 127 || c == u',' || c == u'"' || c == u'\u3000')
            return false;
    return true;
}

UnicodeString MyPageEntry(UnicodeStringView number, UnicodeStringView date, UnicodeStringView accession,
                          UnicodeStringView title, UnicodeStringView encodedMemo)
{
    return UnicodeString(number) + u"," + UnicodeString(date) + u"," + UnicodeString(accession) + u"," +
           UnicodeString(title) + u"," + UnicodeString(encodedMemo);
}

// The entry's number does not count, as "9" takes its place. "12,D,5,T,M" has ten units, eight of
// them from the first comma on, so its line has nine. WriteMyPageFile refuses the whole page for
// one line that is too long, so an entry is to be tested before it joins the others.
bool EntryFitsLine(UnicodeStringView entry)
{
    const std::size_t comma = entry.find(u',');
    const std::size_t rest = comma == UnicodeStringView::npos ? 0 : entry.size() - comma;
    // The line is "9" and the entry's fields from the second.
    return 1 + rest <= kMyPageLineLimit;
}

std::vector<UnicodeString> MyPageSaveLines(const MyPageSession& session, UnicodeStringView nickname,
                                           const std::vector<UnicodeString>& entries)
{
    // WriteMyPageFile refuses an empty list, so without a digest the page on disk stays unchanged.
    if (session.passwordDigest.empty())
        return {};
    // The state "0,1" makes the next login return 2.
    std::vector<UnicodeString> lines{u"0,1",
                                     u"1," + session.id + u"," + session.account + u"," + session.passwordDigest,
                                     u"2," + UnicodeString(nickname)};
    for (const UnicodeString& entry : entries) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(entry);
        // The number is not stored; the login counts the records anew in file order.
        UnicodeString line = u"9";
        for (std::size_t i = 1; i < f.size(); ++i)
            line += u"," + f[i];
        lines.push_back(std::move(line));
    }
    return lines;
}

void SetNicknameLine(std::vector<UnicodeString>& lines, UnicodeStringView nickname)
{
    for (UnicodeString& line : lines) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        if (!f.empty() && f[0] == u"2") {
            line = u"2," + UnicodeString(nickname);
            return;
        }
    }
    // A first page holds no nickname yet; the save writes the line anyway.
    lines.push_back(u"2," + UnicodeString(nickname));
}

// The session must already hold the new digest, which is written as it stands. On false the lines
// are unchanged.
bool ReplaceAccountLine(std::vector<UnicodeString>& lines, const MyPageSession& session)
{
    for (UnicodeString& line : lines) {
        const std::vector<UnicodeString> f = plat::SplitCommaText(line);
        if (!f.empty() && f[0] == u"1") {
            line = u"1," + session.id + u"," + session.account + u"," + session.passwordDigest;
            return true;
        }
    }
    return false;
}

int ExportMyPageRecords(UnicodeStringView path, const std::vector<UnicodeString>& entries)
{
    // The text is built whole and written in one call; without entries the file is written empty.
    std::string bytes;
    for (const UnicodeString& entry : entries)
        bytes += plat::Utf16ToCp932(entry) + "\r\n";
    return plat::WriteWholeFile(path, bytes);
}

int AccessionOfTyped(UnicodeStringView text)
{
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        // Cutting at 10^12 keeps long input from overflowing and, as a multiple of 1000000, leaves
        // the last six digits intact: "12345678" gives 345678. Text without a leading digit gives
        // 0.
        value = (value * 10 + (c - u'0')) % 1000000000000LL;
    }
    return static_cast<int>(value % 1000000);
}

} // namespace sx::kiosk
