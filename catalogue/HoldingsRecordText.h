#pragma once
// The short (holdings) record text: ",$v" + number, ",$U1"/",$U2", then the
// per-collection fields as ",$" + tag + value, closed by ",$$".
#include <cstdint>
#include <vector>
#include "platform/UnicodeString.h"

namespace sx {

struct CatalogueFields;

// Builds the text from the window's per-collection fields, writes normalised
// values back, fills window.holdings and the other kept values, sets the
// provisional flag, and puts the text into window.shortRecordText and Mlsyosi
// with its sizes (Lkobetusize, Lkobetusize2). Call after BuildFullRecordText.
void BuildShortRecordText(CatalogueFields& window);

// Sets the status-bar mark and the withdrawal box, then splits Mlsyosi into
// the per-collection fields.
void ShowShortRecord(CatalogueFields& window);

// The leading number of a choice text when it lies in 1..99, else 0.
std::int16_t MapChoiceCode(UnicodeStringView text);

// The subject code of a department/subject choice; `rows` is the pick list
// (two built-in rows, then the master list).
std::int16_t MapSubjectCode(UnicodeStringView text, const std::vector<UnicodeString>& rows);

} // namespace sx
