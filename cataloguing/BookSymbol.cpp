/*
 * Cuts the spine-label symbol from the start of the readings, and sorts a class text by its first
 * character into a letter class that selects a fixed set of replacement texts. ClassLetterOf's
 * result is the key for ReplacementFor; apart from those constant texts nothing is kept between
 * calls.
 */
#include "cataloguing/BookSymbol.h"

namespace sx::cataloguing {

UnicodeString BuildBookSymbol(int mode, UnicodeStringView authorReading, UnicodeStringView titleReading)
{
    int authorCount = 0;
    int titleCount = 0;
    switch (mode) {
    case 1: authorCount = 1; break;
    case 2: authorCount = 2; break;
    case 3:
        authorCount = 1;
        titleCount = 1;
        break;
    case 4:
        authorCount = 2;
        titleCount = 2;
        break;
    default: break;
    }
    UnicodeString author(authorReading.substr(0, static_cast<std::size_t>(authorCount)));
    const UnicodeString title(titleReading.substr(0, static_cast<std::size_t>(titleCount)));
    // The filler stands in only for a wholly empty author part: mode 4 with no author reading and
    // the title "アイウ" gives "・・アイ". A one-character author reading in mode 2 or 4 is used as it
    // is, without padding.
    if (author.empty() && !title.empty())
        author = authorCount == 2 ? u"・・" : u"・";
    return author + title;
}

UnicodeString AuthorSymbol(UnicodeStringView authorReading)
{
    return UnicodeString(authorReading.substr(0, 2));
}

ClassLetter ClassLetterOf(UnicodeStringView classText)
{
    if (classText.empty())
        return ClassLetter::None;
    if (classText[0] == u'e' || classText[0] == u'E')
        return ClassLetter::PictureBook;
    if (classText[0] == u'c' || classText[0] == u'C')
        return ClassLetter::Comic;
    return ClassLetter::None;
}

const ClassReplacement& ReplacementFor(ClassLetter letter)
{
    static const ClassReplacement kPictureBook{u"726", u"E726", u"Ｅ→絵本の置換設定", u"絵本の置換を設定しますか？"};
    static const ClassReplacement kComic{u"726.1", u"C726.1", u"Ｃ→コミックの置換設定",
                                         u"コミックの置換を設定しますか？"};
    // Empty texts, not null pointers, so a caller can read the members for ClassLetter::None too.
    static const ClassReplacement kNone{u"", u"", u"", u""};
    switch (letter) {
    case ClassLetter::PictureBook: return kPictureBook;
    case ClassLetter::Comic: return kComic;
    case ClassLetter::None: break;
    }
    return kNone;
}

} // namespace sx::cataloguing
