#pragma once
// "このメニューについて": fixed help texts on four pages, shown without
// blocking the main window.
#include "vcl/Forms.h"

namespace vcl {
class TButton;
class TMemo;
class TPageControl;
} // namespace vcl

class THelpDialog : public vcl::TForm {
public:
    explicit THelpDialog(vcl::TComponent* owner);
    ~THelpDialog() override;

    vcl::TPageControl* PChelp = nullptr;
    vcl::TButton* Bclose = nullptr;

    // Shows the dialog on page `index` (0 "利用者の登録・修正・更新").
    void ShowPage(int index);
};

extern THelpDialog* HelpDialog;
