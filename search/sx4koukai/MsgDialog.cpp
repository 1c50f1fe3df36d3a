/*
 * Builds the notices window, three pairs of title and read-only memo, and fills it from the list
 * held by the main window. The constructor makes the controls and hooks FormActivate, which copies
 * the library's title and calls ShowNotices, so the text is refreshed at each activation. Without
 * a main window nothing is copied.
 */
#include "MsgDialog.h"

#include "MainForm.h"
#include "common/forms/PageBuild.h"
#include "search/PublishedFiles.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"

TMsgDialog* MsgDialog = nullptr;

using sx::forms::MakeControl;
using sx::forms::MakeLabel;

TMsgDialog::TMsgDialog(vcl::TComponent* owner) : vcl::TForm(owner, u"MsgDialog")
{
    SetCaption(u"お知らせ");
    SetPosition(vcl::poScreenCenter);
    SetClientSize(640, 560);
    MakeLabel(this, u"Lheading", u"《図書館からのお知らせ》", 16, 8, 300, 28)->Font().SetHeight(-20);
    Ltitle = MakeLabel(this, u"Ltitle", u"", 16, 40, 400, 24);
    Lmsgdate = MakeLabel(this, u"Lmsgdate", u"", 440, 40, 180, 24);
    for (int i = 0; i < 3; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // The boxes start at 72, 222 and 372; the last memo ends at 372 + 26 + 112 = 510, just
        // above the button at 516.
        const int top = 72 + i * 150;
        boxTitles[n] = MakeLabel(this, u"Lmsg" + plat::IntToStr(i + 1), u"◇お知らせ" + plat::ToFullWidth(plat::IntToStr(i + 1)),
                                 16, top, 600, 24);
        boxMemos[n] = MakeControl<vcl::TMemo>(this, u"Mmsg" + plat::IntToStr(i + 1), 16, top + 26, 608, 112);
        boxMemos[n]->SetReadOnly(true);
        boxMemos[n]->SetText(u"お知らせはありません。");
    }
    BBclose = MakeControl<vcl::TBitBtn>(this, u"BBclose", 504, 516, 120, 36);
    BBclose->SetKind(vcl::bkClose);
    BBclose->SetCaption(u"閉じる");
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    MsgDialog = this;
}

TMsgDialog::~TMsgDialog()
{
    DestroyComponents();
    // Cleared only if it still points here, so destroying an older dialog leaves a newer one
    // registered.
    if (MsgDialog == this)
        MsgDialog = nullptr;
}

void TMsgDialog::FormActivate(vcl::TObject*)
{
    if (MainForm)
        Ltitle->SetCaption(MainForm->Ltitle->Caption());
    ShowNotices();
}

int TMsgDialog::ShowNotices()
{
    if (!MainForm)
        return 254;
    sx::search::NoticeView view;
    if (sx::search::NoticesView(MainForm->NoticesList().lines, view) != 0)
        return 254;
    Lmsgdate->SetCaption(view.date);
    for (std::size_t i = 0; i < 3; ++i) {
        // An unfilled box keeps what it showed before, at first the placeholder from the
        // constructor.
        if (!view.boxes[i].filled)
            continue;
        boxTitles[i]->SetCaption(view.boxes[i].title);
        boxMemos[i]->SetText(view.boxes[i].text);
    }
    return 0;
}
