#pragma once
// What the two class-list dialogs (registering from a file, updating pupils
// from a file) do alike: load the file, pick the first and last line, map the
// file's columns onto the user items in a grid and scale that grid.
#include <span>
#include <vector>
#include "DialogPlacement.h"
#include "platform/UnicodeString.h"
#include "users/UserImport.h"
#include "vcl/Forms.h"

namespace vcl {
class TBitBtn;
class TButton;
class TEdit;
class TLabel;
class TListBox;
class TOpenDialog;
class TResizeKit;
class TStringGrid;
class TWinControl;
} // namespace vcl

// The controls and handlers both class-list dialogs have; each dialog makes
// the controls at its own places and wires the handlers.
class TClassListDialog : public vcl::TForm {
public:
    TClassListDialog(vcl::TComponent* owner, UnicodeStringView name) : vcl::TForm(owner, name) {}

    vcl::TButton* Bfile = nullptr;
    vcl::TEdit* Estartnum = nullptr;
    vcl::TEdit* Eendnum = nullptr;
    vcl::TButton* Bst = nullptr;
    vcl::TButton* Bed = nullptr;
    vcl::TStringGrid* SGtaiou = nullptr;
    vcl::TButton* Bcan = nullptr;
    vcl::TButton* Bclearset = nullptr;
    vcl::TButton* Btouroku = nullptr;
    vcl::TLabel* Lhyouziexp = nullptr;
    vcl::TBitBtn* BBclose = nullptr;
    vcl::TOpenDialog* ODfile = nullptr;
    vcl::TResizeKit* ResizeKit1 = nullptr;

    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
    // Takes back the mapping last set (its item is in Bcan's tag).
    void BcanClick(vcl::TObject* sender);
    void BclearsetClick(vcl::TObject* sender);
    void ResizeKit1ExitResize(vcl::TObject* sender, double x, double y);

    // The loaded lines (what the dialog's list shows).
    const std::vector<UnicodeString>& Lines() const { return m_lines; }

protected:
    // The range edits with their pick-again buttons, at their design places.
    void MakeRangeControls();
    // "閉じる" on the bottom line, `left` from the form's edge.
    void MakeCloseButton(int left);
    // After the dialog's own controls: the resize kit, and the handlers above wired.
    void WireSharedHandlers();
    // Records the grid's design column widths once the form exists.
    void RememberColWidths();

    std::vector<UnicodeString> m_lines;
    sx::users::MappingClickState m_mapping;
    std::vector<int> m_designWidths;
    TDialogPlacement m_placement;
};

namespace kuser {

// Columns of the mapping grid: the title column and one per file field.
constexpr int kMapCols = 30;

// The dialogs' frame: caption, design size, place and font.
void SetUpFrame(vcl::TForm& form, UnicodeStringView caption);
// The button that asks for the class list, with its open dialog.
vcl::TButton* MakeFileButton(vcl::TWinControl* parent, vcl::TOpenDialog*& dialog);

// A number typed into an edit or a grid cell; 0 when there is none.
int NumberOf(UnicodeStringView text);

// The mapping grid at its design place: row 0 the items, row 1 the field
// number chosen for each, row 2 the fields of the clicked line.
vcl::TStringGrid* MakeMappingGrid(vcl::TWinControl* parent, int fieldColWidth);
// The row titles and the titles of the first items.
void FillMappingTitles(vcl::TStringGrid& grid, std::span<const char16_t* const> items);

// Asks for the class-list file and reads it into `lines`; false when the
// operator cancelled or the file could not be read (the error was shown).
bool ChooseClassList(vcl::TOpenDialog& dialog, std::vector<UnicodeString>& lines);
void ShowLines(vcl::TListBox& list, const std::vector<UnicodeString>& lines);

// A click on a line: its fields go into row 2, and the line becomes the first
// (list tag 0, the last defaulting to the end) or the last (tag 1) of the range.
// Returns the clicked line when it became the first, -1 when it became the
// last, and -2 when no line was clicked.
constexpr int kPickedEnd = -1;
constexpr int kPickedNone = -2;
int PickRangeLine(vcl::TListBox& list, const std::vector<UnicodeString>& lines, vcl::TStringGrid& grid,
                  vcl::TEdit& start, vcl::TEdit& end);

} // namespace kuser
