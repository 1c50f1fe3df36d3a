#pragma once
// The book data that the web look-ups gather for one registration, and the
// page texts they keep. The look-ups run in the order national library,
// university catalogue, library-holdings service, and each writes only the
// fields it knows; the record builder of the registration reads them after.
#include <vector>
#include "platform/UnicodeString.h"

namespace sx::web {

// Every field is empty when nothing was found.
struct WebBookData {
    UnicodeString Title;        // title proper (catalogue; before its first ":")
    UnicodeString TitleRest;    // the catalogue title after its first ":"
    UnicodeString TitleReading; // kana reading of the title, before its first ":"
    UnicodeString TitleReadingRest;
    UnicodeString Series;
    UnicodeString Author1, Author2, Author3, Author4;                             // in page order
    UnicodeString AuthorReading1, AuthorReading2, AuthorReading3, AuthorReading4; // from person pages
    UnicodeString CreatorPage1, CreatorPage2, CreatorPage3, CreatorPage4;         // person page addresses
    UnicodeString CreatorId1, CreatorId2, CreatorId3, CreatorId4;
    UnicodeString NiiIsbn;
    UnicodeString NdlTitle;
    UnicodeString NdlSubtitle;
    UnicodeString NdlSeries;
    UnicodeString NdlAuthor1, NdlAuthor2, NdlAuthor3; // distinct headings
    UnicodeString NdlIsbn;
    UnicodeString Publisher;   // national library; the catalogue when empty
    UnicodeString PublishDate; // likewise
    UnicodeString Pages;       // likewise
    UnicodeString BookSize;    // likewise
    UnicodeString OriginalTitle;
    UnicodeString Price;       // without the yen sign
    UnicodeString ClassNumber; // national library; the holdings service when still empty
    UnicodeString NdcHeading;
    UnicodeString Volume;
    UnicodeString Edition;
    UnicodeString Subject1, Subject2, Subject3, Subject4;
    UnicodeString TableOfContents; // with "（BOOKデータベースより）"
    UnicodeString BookDescription; // with "（BOOKデータベースより）"
    UnicodeString Summary;
    UnicodeString Note;
    UnicodeString JpNumber;      // national bibliography number; the catalogue when empty
    UnicodeString NdlItemNumber; // the digits after "-I" in the record address; likewise
    UnicodeString PublishPlace;
    UnicodeString NsMarcNumber;
    UnicodeString Ndlc;
    UnicodeString Audience;
    UnicodeString MaterialKind;
    UnicodeString Language; // national library; the catalogue when empty
    UnicodeString OriginalLanguage;
    UnicodeString NdcText;
    UnicodeString AltTitle;

    // Kept by the cataloguing program's look-up; the desk leaves them empty.
    UnicodeString SeriesReading;
    UnicodeString AuthorRole2, AuthorRole3, AuthorRole4; // joined to the authors behind ":"
    UnicodeString Subject, SubjectReading;               // the subjects joined for the screen
    UnicodeString PublisherReading;
    UnicodeString Jan;
    UnicodeString SpecialNote; // "近刊図書" for a record still in preparation
    int Forthcoming = 0;       // 1 for such a record

    bool operator==(const WebBookData&) const = default;
};

// The one record of the program; empty at start.
WebBookData& WebData();

// The page texts of the last look-up of each service, the chosen national
// library record (address and item number text, never shown) and the subject
// list of the last BuildSubjectList.
struct WebPageTexts {
    UnicodeString NdlListText;
    UnicodeString NdlDetailText;
    UnicodeString NiiPageText;
    UnicodeString CalilPageText;
    UnicodeString Lndl1Url;
    UnicodeString Lndl1Sid;
    std::vector<UnicodeString> LBkenmei;
};
WebPageTexts& WebPages();

// Empties every field of the book data (the registration empties its own
// values beside it).
void ResetWebFields();

// 1 when the summary merely repeats the table of contents: both the same
// length, or the contents' first ten characters found in the summary within
// its first nine positions; else 0 (also when either is empty).
int SummaryRepeatsContents();
int SummaryRepeatsContents(const WebBookData& data);
// The cataloguing program's name of the same rule.
inline int ContentsRepeatIncludedWorks()
{
    return SummaryRepeatsContents();
}

// The subjects joined for the catalogue record: split at "--" and ",", empty
// parts dropped, adjacent repeats removed, each followed by "／". Refills
// the subject list, which is left alone when there are no subjects.
UnicodeString BuildSubjectList();

// The subjects 1-4 that are set, joined with "--" and every "--" then made
// ","; "" when none is set.
UnicodeString JoinedSubjects(const WebBookData& data);
// Drops each item equal to the one before it; the rest, each followed by
// "／" ("" when none is left).
UnicodeString SubjectListText(std::vector<UnicodeString>& items);

} // namespace sx::web
