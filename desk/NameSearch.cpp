/*
 * Finds users by a typed name through an index of small files, each reached by the first two
 * characters of the search key. SearchUserByName splits the text into family and given name, and
 * SearchIndex gathers matching user numbers into one set. ReadUserForSearch then opens each user's
 * own file to fill the result line. The variant table must be loaded with LoadNameVariants
 * beforehand, or normalising leaves the text as typed.
 */
#include "desk/NameSearch.h"

#include <cerrno>
#include <set>

#include "common/GlobalState.h"
#include "common/LendingRules.h"
#include "common/LockFiles.h"
#include "desk/DeskNewUser.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "users/UserFiles.h"

namespace sx::desk {
namespace {

constexpr char16_t kFullBlank = u'\u3000';
constexpr char16_t kOneCharMark = u'＊';

UnicodeString SearchKey(UnicodeStringView key)
{
    // NameIndexPath needs two characters, so a single one is padded with the mark. Longer keys
    // pass unchanged, which makes it harmless to apply this twice. SearchIndex compares with the
    // padded key, so the mark has to appear in the index line too.
    UnicodeString k(key);
    if (k.size() == 1)
        k += kOneCharMark;
    return k;
}

// Adds the numbers of the index lines that match `key` (already given its
// mark). False when its file is there but cannot be read (its error shown).
bool SearchIndex(UnicodeStringView key, UnicodeStringView filter, std::set<UnicodeString>& hits)
{
    const UnicodeString path = NameIndexPath(key);
    if (path.empty())
        return true;
    plat::TStringList lines;
    if (const int err = lines.LoadFromFile(path); err == ENOENT) {
        return true;
    } else if (err != 0) {
        ShowFileError(path, err, false);
        return false;
    }
    for (const UnicodeString& line : lines.Lines()) {
        const auto fields = plat::SplitCommaText(line);
        if (fields.size() != 3)
            continue;
        // The index is written outside the desk: only a plain user number may
        // go on to name a user file.
        if (!users::IsUserNumber(fields[0]))
            continue;
        // The path is built from remainders, so names with different characters can share one
        // file. The whole key is therefore looked for in the name field, at any position.
        if (fields[1].find(key) == UnicodeString::npos)
            continue;
        if (UserKindTicked(fields[2], filter) != 1)
            continue;
        // The family, given and joined searches share this set, so a user found by more than one
        // of them is listed once.
        hits.insert(fields[0]);
    }
    return true;
}

int KindOfNumber(UnicodeStringView number)
{
    // The first digit tells the kind, and every digit but 2 and 3 counts as a pupil. The number
    // must not be empty; ReadUserForSearch checks it with IsUserNumber first.
    return number[0] == u'3' ? 3 : number[0] == u'2' ? 2 : 1;
}

} // namespace

bool NameIndexExists()
{
    return LookAtNameIndex() == 0;
}

int LookAtNameIndex()
{
    // Folder 127, the highest number NameIndexPath can produce, stands for the whole index. It
    // should be a folder, so EISDIR is the good answer here.
    const int err = plat::LookAtFile(UnicodeString(kNameIndexRoot) + u"\\127");
    if (err == EISDIR)
        return 0;
    // Something that is there but is not a folder becomes ENOTDIR; otherwise 0 would wrongly
    // report the index as present.
    return err == 0 || err == plat::kErrNotRegular ? ENOTDIR : err;
}

UnicodeString NameIndexPath(UnicodeStringView key)
{
    if (key.empty())
        return {};
    const UnicodeString k = SearchKey(key);
    // For 山田 the codes are 23665 and 30000. The first gives 23665 % 128 = 113, the second 234 %
    // 128 = 106 and 30000 % 128 = 48, so the path ends in \113\106\48. The index must be laid out
    // by the same sums or nothing is found.
    const unsigned u1 = k[0], u2 = k[1];
    return UnicodeString(kNameIndexRoot) + u"\\" + plat::IntToStr(u1 % 128) + u"\\" + plat::IntToStr((u2 / 128) % 128) +
           u"\\" + plat::IntToStr(u2 % 128);
}

std::vector<UnicodeString>& NameVariants()
{
    static std::vector<UnicodeString> table;
    static std::vector<UnicodeString>& registered = RegisteredGlobal(table);
    return registered;
}

int LoadNameVariants()
{
    plat::TStringList lines;
    const int err = lines.LoadFromFile(kNameVariantsPath);
    if (err == ENOENT) {
        // A missing file means no variants, so the old table is dropped; an unreadable one leaves
        // it in use.
        NameVariants().clear();
        return -1;
    }
    if (err != 0) {
        ShowFileError(kNameVariantsPath, err, false);
        return -2;
    }
    NameVariants() = lines.Lines();
    return 0;
}

UnicodeString NormaliseVariantCharacters(UnicodeStringView text)
{
    UnicodeString out(text);
    for (char16_t& c : out) {
        // Blanks stay as they are even if a table line contains one, because SearchUserByName
        // still needs them to split the name.
        if (c == kFullBlank || c == u' ')
            continue;
        for (const UnicodeString& line : NameVariants()) {
            if (!line.empty() && line.find(c) != UnicodeString::npos) {
                // The first character of a line stands for all the others in it: with a line
                // "斉斎齋", 斎 becomes 斉. The first matching line decides, and the break keeps the new
                // character from being replaced again by a later line.
                c = line[0];
                break;
            }
        }
    }
    return out;
}

UnicodeString RemoveBlanks(UnicodeStringView text)
{
    UnicodeString out;
    for (char16_t c : text)
        if (c != kFullBlank && c != u' ')
            out += c;
    return out;
}

int UserKindTicked(UnicodeStringView kind, UnicodeStringView filter)
{
    if (kind != u"1" && kind != u"2" && kind != u"3")
        return 0;
    // Kind "2" looks at position 1, so filter "010" ticks it and "101" does not. A filter too
    // short for the kind counts as not ticked.
    const std::size_t at = kind[0] - u'1';
    return at < filter.size() && filter[at] == u'1' ? 1 : 0;
}

int ReadUserForSearch(UnicodeStringView userNumber, SearchUserValues& values)
{
    values = {};
    if (!users::IsUserNumber(userNumber))
        return -1;
    const UnicodeString path = users::UserFilePath(KindOfNumber(userNumber), userNumber);
    plat::TStringList lines;
    const int err = users::LoadUserFileLines(path, lines);
    if (err == ENOENT)
        return -1;
    if (err != 0)
        return -2;
    for (const UnicodeString& line : lines.Lines()) {
        const auto fields = plat::SplitCommaText(line);
        if (fields.size() < 2)
            continue;
        switch (plat::LeadingInt(fields[0])) {
        case 1: values.userNumber = fields[1]; break;
        case 3: values.kindLabel = fields[1] == u"3" ? u"一般" : fields[1] == u"2" ? u"職員" : u"生徒"; break;
        case 4: values.key4 = fields[1]; break;
        case 5: values.key5 = fields[1]; break;
        case 6: values.key6 = fields[1]; break;
        case 7: values.name = fields[1]; break;
        case 9: values.contact = fields[1]; break;
        default: break;
        }
    }
    // The line count doubles as the success value, so an empty file gives 0, which
    // SearchUserByName treats like a missing user.
    return lines.Count();
}

UnicodeString KindFilter(bool pupils, bool staff, bool general)
{
    UnicodeString filter;
    filter += pupils ? u'1' : u'0';
    filter += staff ? u'1' : u'0';
    filter += general ? u'1' : u'0';
    return filter;
}

int SearchUserByName(UnicodeStringView text, UnicodeStringView filter, std::vector<UnicodeString>& results)
{
    if (text.empty())
        return -2;
    UnicodeString t(text);
    if (LendingRulesEnv().nameVariants)
        t = NormaliseVariantCharacters(t);

    // A full-width blank anywhere takes precedence over a half-width one, even one standing
    // earlier. Without a blank the whole text is the family name; with a leading blank the family
    // name is empty and only the given name is searched.
    std::size_t p = t.find(kFullBlank);
    if (p == UnicodeString::npos)
        p = t.find(u' ');
    UnicodeString family, given;
    if (p == UnicodeString::npos) {
        family = t;
    } else {
        family = t.substr(0, p);
        // The limit of ten characters applies before blanks are removed, so inner blanks use up
        // part of it. A blank at the very end is allowed and yields an empty given name.
        given = RemoveBlanks(UnicodeStringView(t).substr(p + 1, 10));
    }

    std::set<UnicodeString> hits; // ascending by number text, each once
    // The three searches add up rather than narrow down: a match on the family name alone is
    // enough. The joined key needs no mark, as it has at least two characters.
    if (!family.empty() && !SearchIndex(SearchKey(family), filter, hits))
        return kNameIndexUnreadable;
    if (!given.empty() && !SearchIndex(SearchKey(given), filter, hits))
        return kNameIndexUnreadable;
    if (!family.empty() && !given.empty() && !SearchIndex(family + given, filter, hits))
        return kNameIndexUnreadable;
    // Earlier results survive an empty text or an unreadable index, since nothing is cleared until
    // all searches have succeeded.
    results.clear();

    for (const UnicodeString& number : hits) {
        SearchUserValues v;
        // A number from the index whose user file is missing, unreadable or empty still gets a
        // line, with the notice in place of the details.
        if (ReadUserForSearch(number, v) <= 0) {
            results.push_back(number + kNoUserInfoNotice);
        } else if (v.kindLabel == u"一般") {
            results.push_back(number + u"," + v.name + u",一般," + v.contact + u",");
        } else if (v.kindLabel == u"職員") {
            results.push_back(number + u"," + v.name + u",職員," + AffiliationItem(plat::LeadingInt(v.key4)) + u"," +
                              v.key4 + u",");
        } else {
            results.push_back(number + u"," + v.name + u",生徒," + v.key4 + u"年" + v.key5 + u"組" + v.key6 + u"席,");
        }
    }
    return static_cast<int>(results.size());
}

bool IsNoticeLine(UnicodeStringView line)
{
    // The phrase counts wherever it stands in the line, so rewording it in a notice would stop
    // that notice being recognised.
    return line.find(u"取得できません") != UnicodeStringView::npos;
}

} // namespace sx::desk
