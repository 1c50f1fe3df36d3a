#pragma once
// My Page's help: fixed instructions beside the My Page dialog.
#include <vector>
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TButton;
} // namespace vcl

class TMyhelpDialog : public vcl::TForm {
public:
    explicit TMyhelpDialog(vcl::TComponent* owner);
    ~TMyhelpDialog() override;
    std::vector<vcl::TLabel*> texts; // in reading order
    vcl::TButton* Bclose = nullptr;
};

// The program's instance, as the forms reach each other.
extern TMyhelpDialog* MyhelpDialog;
