#pragma once
// The detail dialog: every field of one book.
#include <array>
#include "platform/StringList.h"
#include "search/PublishedSearch.h"
#include "vcl/Forms.h"

namespace vcl {
class TLabel;
class TEdit;
class TMemo;
class TBitBtn;
} // namespace vcl

namespace sx::search {
struct BookDetail;
}

class TSyousaiDialog : public vcl::TForm {
public:
    explicit TSyousaiDialog(vcl::TComponent* owner);
    ~TSyousaiDialog() override;

    vcl::TLabel* Lkeyword = nullptr;
    vcl::TLabel* Lznum = nullptr;
    // EbookN, EbookY, EsrN, EsrY, EwriterN, EwriterY, EpubN, EpubY, Eukeire,
    // Ebunrui, (Mnaiyou), Epage, Esize, Eisbn: book fields 1 to 14
    vcl::TEdit* EbookN = nullptr;
    vcl::TEdit* EbookY = nullptr;
    vcl::TEdit* EsrN = nullptr;
    vcl::TEdit* EsrY = nullptr;
    vcl::TEdit* EwriterN = nullptr;
    vcl::TEdit* EwriterY = nullptr;
    vcl::TEdit* EpubN = nullptr;
    vcl::TEdit* EpubY = nullptr;
    vcl::TEdit* Eukeire = nullptr;
    vcl::TEdit* Ebunrui = nullptr;
    vcl::TMemo* Mnaiyou = nullptr;
    vcl::TEdit* Epage = nullptr;
    vcl::TEdit* Esize = nullptr;
    vcl::TEdit* Eisbn = nullptr;
    vcl::TBitBtn* BBclose = nullptr;

    void Fill(const sx::search::BookDetail& detail);
    // 0, 254 or 255; the fields are emptied first in every case.
    int ShowBookDetail(const sx::search::ListLines& baseList, const sx::search::SortedList& sorted, int index);
    int ShowBookDetail(const sx::search::ListLine& line);
};

extern TSyousaiDialog* SyousaiDialog;
