#pragma once
// "バックアップについて": why and how to back up, explained.
#include "vcl/Forms.h"

namespace vcl {
class TBitBtn;
}

class TBKDialog : public vcl::TForm {
public:
    explicit TBKDialog(vcl::TComponent* owner);
    vcl::TBitBtn* BBclose = nullptr;
};
