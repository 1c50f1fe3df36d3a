#pragma once
// The explanations that five pages of the easy settings window show in their
// white label when the mouse enters a field, and the status bar's short hints.
#include <optional>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

struct HintLabel {
    const char16_t* label;               // "LexpSystem"
    const char16_t* startText;           // what it shows before the mouse enters anything
    std::vector<const char16_t*> panels; // backgrounds that empty it
};
const std::vector<HintLabel>& HintLabels();

struct FieldHint {
    const char16_t* control; // "CBmenuninsyou"
    const char16_t* label;   // the page's explanation label
    const char16_t* text;
};
const std::vector<FieldHint>& FieldHints();

// What the mouse entering `control` puts into which label: a field's text,
// or "" for a page's background panel. nullopt: no label changes (controls
// without an explanation, the class-name options among them).
struct HintChange {
    const char16_t* label;
    UnicodeString text;
};
std::optional<HintChange> MouseEnterHint(UnicodeStringView control);

// The status bar's short hint of a control: the first sentence of its
// explanation (up to and including the first "。"); empty when it has none.
UnicodeString StatusBarHint(UnicodeStringView control);

} // namespace sx
