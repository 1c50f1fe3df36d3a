#pragma once
// The keyboard flow through the cataloguing window's entry fields, named by
// their control names: where Enter and the arrow keys move, which fields
// mark the screen as edited, and what leaving a field does to its text.
#include "platform/UnicodeString.h"

namespace sx::cataloguing {

// The field Enter moves to ("" when Enter does nothing in `field`).
UnicodeString EnterTarget(UnicodeStringView field);
// True when every key in the field sets the screen-edited flag.
bool KeySetsEditedFlag(UnicodeStringView field);
// The field the Up (0x26) or Down (0x28) arrow moves to ("" for none).
UnicodeString ArrowTarget(UnicodeStringView field, bool up);

// Splits `field` at the first `separator` within its first `maxUnits`
// units: `target` receives the part after it, `field` keeps the part
// before. False (nothing changed) when there is no separator.
bool SplitAtSeparator(UnicodeString& field, UnicodeString& target, char16_t separator, std::size_t maxUnits = 499);

// The separator rules of the size, page and year fields: only the first
// separator found in the field's order is replaced.
UnicodeString NormalizeSize(UnicodeStringView text);            // "*" "/" "," " " -> "X"
UnicodeString NormalizePages(UnicodeStringView text);           // "/" "*" "," " " -> "+"
UnicodeString NormalizePublicationYear(UnicodeStringView text); // "/" "," " " "*" -> "."

inline constexpr char16_t kSplitBar = u'｜';   // U+FF5C
inline constexpr char16_t kSplitSlash = u'／'; // U+FF0F

// The exit rules of the name fields as one step on plain texts: the split
// targets are the texts of the named fields.
struct NameFields {
    UnicodeString EbookN, Ebook2N, EbookY, Ebook2Y;
    UnicodeString EwriterN, Ewriter2N, EwriterY, Ewriter2Y, Ewriter3N, Ewriter3Y;
    UnicodeString EpubN, EpubYomi;
};
// Applies the exit rule of `field` (one of the names above, or Esize,
// Epage, EpubY given in `text`); false when `field` has no such rule.
bool ApplyNameExitRule(UnicodeStringView field, NameFields& fields);

} // namespace sx::cataloguing
