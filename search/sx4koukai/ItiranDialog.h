#pragma once
// The list dialog: the books of one new-book class or one search, sortable
// by five header labels and paged by two arrows; a row opens its detail.
#include <array>
#include <vector>
#include "platform/StringList.h"
#include "search/PublishedSearch.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"

namespace vcl {
class TLabel;
class TButton;
class TBitBtn;
class TResizeKit;
} // namespace vcl

class TItiranDialog : public vcl::TForm {
public:
    explicit TItiranDialog(vcl::TComponent* owner);
    ~TItiranDialog() override;

    vcl::TLabel* Lkeyword = nullptr;
    vcl::TLabel* Lhitnum = nullptr;
    std::array<vcl::TLabel*, 5> sortLabels{}; // Ls1, Ls2, Ls3, Ls5, Ls6
    vcl::TLabel* Ls4 = nullptr;
    vcl::TLabel* Ls7 = nullptr;
    vcl::TStringGrid* SGitiran = nullptr;
    vcl::TButton* Bup = nullptr;
    vcl::TButton* Bdown = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    // LBkari: the book lines of the current list; its tag the class of a new-book list.
    sx::search::ListLines LBkari;
    int LBkariTag = 0;
    sx::search::SortedList LBsort;
    int listKind = 0; // 0 new books, 1 search results
    bool ascending = true;

    void SGitiranDrawCell(vcl::TObject* sender, int col, int row, const vcl::TRect& rect, vcl::TGridDrawState state);
    void SGitiranClick(vcl::TObject* sender);
    void Ls1Click(vcl::TObject* sender);
    void BupClick(vcl::TObject* sender);
    void BdownClick(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    void ClearGrid();
    void BuildSortedList(int sortKind);
    // The grid fill rule in the given direction; the number of rows filled.
    int FillGrid(bool ascendingOrder);
    int FillNewBookList(int bookClass, const std::vector<UnicodeString>& books);

private:
    std::array<int, 5> m_toggles{};
    std::vector<int> m_rowEntries; // the sorted entry each filled row shows
};

extern TItiranDialog* ItiranDialog;
