#pragma once
// What the pages of the easy settings window ask of the window beyond what
// every page host gives: the hidden grid, the program state, the data root,
// and the three things outside the system page that its reader fills.
#include "common/forms/PageHost.h"
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/EnvGrid.h"

class KksetPageHost : public sx::forms::PageHost {
public:
    // SGenv: the settings files' lines keyed by row.
    virtual sx::EnvGrid& Grid() = 0;
    virtual sx::EasySettingsState& State() = 0;
    // The current folder at start.
    virtual const UnicodeString& DataRoot() const = 0;
    // The web-communication mark Lidhttp.
    virtual void ShowWebMark(UnicodeStringView mark) = 0;
    // The caption of the manual menu item WEB1.
    virtual void SetManualCaption(UnicodeStringView caption) = 0;
    // The hidden memo Mdata: what the connection test fetched.
    virtual void KeepFetchedText(UnicodeStringView text) = 0;

protected:
    KksetPageHost() = default;
    ~KksetPageHost() = default;
};
