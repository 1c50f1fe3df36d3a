#include "settings/ReadOnlyMarker.h"

#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/StringList.h"

namespace sx {

int WriteReadOnlyMarker()
{
    plat::TStringList probe;
    probe.Add(u"TEST");
    const int err = probe.SaveToFile(kReadOnlyProbePath);
    // A share that did not answer says nothing of its protection: the marker
    // is left as it is, and the program meets the lost share at its next file.
    if (plat::NoAnswer(err))
        return 0;
    const int readOnly = err == 0 ? 0 : 1;

    plat::ForceDirectories(u"C:\\SX41LENV");
    plat::TStringList marker;
    marker.Add(readOnly ? u"1" : u"0");
    marker.SaveToFile(kReadOnlyMarkerPath);
    return readOnly;
}

int ReadReadOnlyMarker(int current)
{
    if (!plat::FileExists(kReadOnlyMarkerPath))
        return current;
    plat::TStringList marker;
    if (marker.LoadFromFile(kReadOnlyMarkerPath) != 0 || marker.Count() == 0)
        return current;
    return plat::LeadingInt(marker[0]);
}

} // namespace sx
