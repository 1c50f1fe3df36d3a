#pragma once
// The cataloguing program's own search at the national library: the OpenURL
// request by ISBN, the list of up to five record links offered for choice,
// and the reading of a record page into the fetched record by fixed markers.
#include <array>
#include "platform/UnicodeString.h"

namespace sx::cataloguing {

// One slot of the candidate panel Pndllist (Lndl<n>Title, Lndl<n>Url, Lndl<n>Sid).
struct NdlCandidate {
    bool visible = false;
    UnicodeString title;
    UnicodeString url;
    UnicodeString sid;
};
struct NdlCandidatePanel {
    bool visible = false;
    std::array<NdlCandidate, 5> slots;
};
// The panel's state as the window shows it; kept until the next listing.
NdlCandidatePanel& NdlCandidates();

// -1 not fetched or empty; -2 maintenance (message shown); -3 no usable
// link; -5 one record without address; -6 its page not fetched; -9 two to
// five records (the panel is open); 1 the record page had a title; 0 not.
int LookupNdlBook(UnicodeStringView code);

// Fills the slots from the cleaned result page; the number filled, or -2 when
// the result page is empty.
int ListNdlCandidates(UnicodeStringView resultPage);

// Reads a cleaned record page into the fetched record: 1 when the title
// marker was found, 0 when not, -2 when the page is empty. The page is a
// working copy in which each marker found is spoilt so the next search finds
// the next one.
int ParseNdlBookPage(UnicodeString page);

// Fetches a record address and reads it: the answer of ParseNdlBookPage, or
// -6 when the address is not a record address of the service or its page
// was not fetched.
int FetchNdlBookPage(UnicodeStringView address);

// The cleanup every page gets before its markers are searched.
UnicodeString CleanNdlPage(UnicodeStringView text);

inline constexpr const char16_t* kNdlMaintenance = u"現在NDL-OPACはメンテナンス中の為利用できません！";

} // namespace sx::cataloguing
