#pragma once
// "登録番号について": the barcode formats this system reads, explained.
#include "vcl/Forms.h"

namespace vcl {
class TBitBtn;
}

class TTourokuDialog : public vcl::TForm {
public:
    explicit TTourokuDialog(vcl::TComponent* owner);
    vcl::TBitBtn* BBclose = nullptr;
};
