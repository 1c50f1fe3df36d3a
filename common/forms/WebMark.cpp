/*
 * Puts the web switch into words and symbols, and hangs handlers on the mark that write the words
 * to a status bar. The handlers keep a pointer to the bar, so it must live as long as they can
 * run.
 */
#include "common/forms/WebMark.h"

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

namespace sx::forms {
namespace {

void ShowStatus(vcl::TStatusBar& status, int panel, UnicodeStringView text)
{
    if (panel < 0) {
        status.SetSimpleText(text);
        return;
    }
    // An index the bar has no panel for gives null, and nothing is written.
    if (vcl::TStatusPanel* p = status.Panels()[panel])
        p->SetText(text);
}

} // namespace

UnicodeString WebUseText(bool webOff)
{
    return webOff ? u"Shelvix-WEB通信無効" : u"Shelvix-WEB通信許可";
}

void ShowWebMark(vcl::TLabel& mark, bool webOff)
{
    mark.SetCaption(webOff ? u"◇" : u"◆");
}

void BindWebMark(vcl::TLabel& mark, vcl::TStatusBar& status, std::function<bool()> webOff, int panel)
{
    vcl::TStatusBar* bar = &status;
    auto show = [bar, panel, webOff = std::move(webOff)](vcl::TObject*) {
        // An empty function counts as web allowed.
        ShowStatus(*bar, panel, WebUseText(webOff && webOff()));
    };
    mark.OnMouseEnter = show;
    mark.OnMouseMove = [show](vcl::TObject* s, vcl::TShiftState, int, int) { show(s); };
    mark.OnMouseLeave = [bar, panel](vcl::TObject*) { ShowStatus(*bar, panel, u""); };
}

} // namespace sx::forms
