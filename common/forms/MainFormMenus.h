#pragma once
// What the main windows build alike: the binding of their create, activate
// and close-query handlers, the submenu "起動時のウィンドウ表示" with its two
// items, "オリジナルに戻す" itself, and the radio group "生徒の組表示" with
// its save item. Each window keeps its own item names, and the captions of the
// class display's mode and save items; they come in as parameters. The
// captions "起動時のウィンドウ表示", "オリジナルに戻す", "終了時の状態を保存" and
// "生徒の組表示" are the same in every window and written here.
#include <functional>
#include "common/WindowPlacement.h"
#include "platform/UnicodeString.h"

namespace vcl {
class TForm;
class TMenuItem;
class TObject;
} // namespace vcl

namespace sx::forms {

// OnCreate, OnActivate and OnCloseQuery bound to the form's FormCreate,
// FormActivate and FormCloseQuery.
template <class Form>
void BindFormEvents(Form* form)
{
    form->OnCreate = [form](vcl::TObject* s) { form->FormCreate(s); };
    form->OnActivate = [form](vcl::TObject* s) { form->FormActivate(s); };
    form->OnCloseQuery = [form](vcl::TObject* s, bool& canClose) { form->FormCloseQuery(s, canClose); };
}

using MenuClick = std::function<void(vcl::TObject*)>;

// The item names; the captions are the fixed ones in the comments.
struct WindowAtStartNames {
    UnicodeStringView group;    // "起動時のウィンドウ表示"
    UnicodeStringView original; // "オリジナルに戻す"
    UnicodeStringView save;     // "終了時の状態を保存"
};

struct WindowAtStartItems {
    vcl::TMenuItem* group = nullptr;
    vcl::TMenuItem* original = nullptr;
    vcl::TMenuItem* save = nullptr;
};

// The submenu under `parent`; a click handler left empty binds nothing.
WindowAtStartItems MakeWindowAtStartMenu(vcl::TMenuItem* parent, const WindowAtStartNames& names,
                                         MenuClick onOriginal = {}, MenuClick onSave = {});

// "オリジナルに戻す": the window back at its design place (the placement file
// goes), and the save item no longer checked.
void BackToOriginalItemClick(vcl::TForm& form, WindowPlacement& placement, vcl::TMenuItem& saveItem);

// The radio group "生徒の組表示" (a fixed caption): three items in the order of the class
// display modes (0 the class text whole, 1 the class name only, 2 the class
// number only), an optional separator and the save item.
struct ClassDisplayNames {
    UnicodeStringView group;
    UnicodeStringView modes[3];
    UnicodeStringView separator; // empty: none
    UnicodeStringView save;
};

struct ClassDisplayCaptions {
    UnicodeStringView modes[3];
    UnicodeStringView save;
};

struct ClassDisplayItems {
    vcl::TMenuItem* group = nullptr;
    vcl::TMenuItem* modes[3] = {nullptr, nullptr, nullptr};
    vcl::TMenuItem* separator = nullptr;
    vcl::TMenuItem* save = nullptr;
    // The check mark on the item of `mode` (an unknown mode marks the first).
    void Mark(int mode) const;
};

// A click on a mode item marks it and hands its mode to `choose`; the save
// item runs `save`.
ClassDisplayItems MakeClassDisplayMenu(vcl::TMenuItem* parent, const ClassDisplayNames& names,
                                       const ClassDisplayCaptions& captions, std::function<void(int mode)> choose,
                                       std::function<void()> save);

} // namespace sx::forms
