#pragma once
// The library's notices, beside the main window (modeless).
#include <array>
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TMemo;
class TBitBtn;
} // namespace vcl

class TMsgDialog : public vcl::TForm {
public:
    explicit TMsgDialog(vcl::TComponent* owner);
    ~TMsgDialog() override;

    vcl::TLabel* Ltitle = nullptr;
    vcl::TLabel* Lmsgdate = nullptr;
    std::array<vcl::TLabel*, 3> boxTitles{}; // Lmsg1 .. Lmsg3
    std::array<vcl::TMemo*, 3> boxMemos{};   // Mmsg1 .. Mmsg3
    vcl::TBitBtn* BBclose = nullptr;

    void FormActivate(vcl::TObject* sender);
    int ShowNotices();
};

extern TMsgDialog* MsgDialog;
