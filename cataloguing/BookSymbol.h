#pragma once
// The book symbol of the spine label, taken from the author reading and, by
// the terminal's book-symbol mode, from the title reading; and the fixed
// classes that replace a picture-book or comic letter.
#include "platform/UnicodeString.h"

namespace sx::cataloguing {

// Mode 1: one author character; 2: two; 3: one and one title character;
// 4: two and two; any other mode: the empty symbol. An author part that
// cannot be had is "・" ("・・" when two were asked) when a title part exists.
UnicodeString BuildBookSymbol(int mode, UnicodeStringView authorReading, UnicodeStringView titleReading);

// The symbol that a change of the author reading sets: its first two characters.
UnicodeString AuthorSymbol(UnicodeStringView authorReading);

// The letter classes: a class beginning with "e"/"E" is a picture book, with
// "c"/"C" a comic; anything else is an ordinary class.
enum class ClassLetter { None, PictureBook, Comic };
ClassLetter ClassLetterOf(UnicodeStringView classText);

struct ClassReplacement {
    const char16_t* basic;      // into Ebunrui
    const char16_t* collection; // into Ebunrui2
    const char16_t* caption;    // of the question while the replacement is off
    const char16_t* question;
};
// The replacement of a letter class (ClassLetter::None has none).
const ClassReplacement& ReplacementFor(ClassLetter letter);

} // namespace sx::cataloguing
