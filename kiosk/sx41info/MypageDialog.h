#pragma once
// My Page: the reading list and the fields that the keyword search and the record parser fill.
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TListBox;
class TMemo;
} // namespace vcl

class TMypageDialog : public vcl::TForm {
public:
    explicit TMypageDialog(vcl::TComponent* owner);
    ~TMypageDialog() override;
    vcl::TListBox* LBitiran = nullptr;
    vcl::TLabel* Ltitle2 = nullptr;
    vcl::TLabel* Ltyosya = nullptr;
    vcl::TMemo* Mnaiyou = nullptr;
};

// The program's instance, as the forms reach each other.
extern TMypageDialog* MypageDialog;
