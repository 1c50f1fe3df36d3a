#pragma once
// Whether the data drive can be written, as the launch menus find out at their
// start and note for the other programs of this PC: a probe file on the data
// drive, and the marker C:\SX41LENV\readonly.txt ("1" write-protected, "0" not).
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kReadOnlyProbePath = u"\\SHELVXGYO\\readonly.txt";
inline constexpr const char16_t* kReadOnlyMarkerPath = u"C:\\SX41LENV\\readonly.txt";

// Saves the probe ("TEST"); a failed save counts as write-protected. Then
// saves the marker, creating C:\SX41LENV first when missing. 1 when the data
// drive is write-protected, else 0 (also when the marker itself cannot be
// saved). A probe the share did not answer (plat::NoAnswer) tells
// nothing: 0, and the marker is left as it was.
int WriteReadOnlyMarker();

// The leading number of the marker's first line (0 without digits); `current`
// unchanged when the marker is missing or has no line.
int ReadReadOnlyMarker(int current = 0);

} // namespace sx
