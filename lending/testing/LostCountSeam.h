#pragma once
// A seam for tests: a commit that loses a books-on-loan count without a word,
// so that the race tests can show their checks catch one. Nothing else sets it.

namespace sx::lending::testing {

// The `nth` raise of a books-on-loan count from now on (1-based; 0: none) in
// this process is not written, yet answered as written.
void DropNthCountRaise(int nth);
// Asked by the count's writer before each raise: true for the one to drop.
bool CountRaiseDropped();

} // namespace sx::lending::testing
