#pragma once
// The dialog service behind every message box, file, font and colour
// dialog and modal wait: real Qt dialogs in the program, a script in tests
// (vcl::testing::DialogScript).
#include <optional>
#include <vector>
#include "platform/UnicodeString.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Types.h"

namespace vcl {

class TForm;

struct TFileDialogRequest {
    bool Save = false;
    UnicodeString Title;
    UnicodeString InitialDir;
    UnicodeString FileName;
    UnicodeString Filter;     // "テキスト (*.txt)|*.txt|すべて (*.*)|*.*"
    UnicodeString DefaultExt; // without the dot
    int FilterIndex = 1;      // 1-based, as VCL counts
    bool MultiSelect = false;
    bool OverwritePrompt = false;
    bool FileMustExist = false;
};
struct TFileDialogResult {
    std::vector<UnicodeString> Files;
    int FilterIndex = 1;
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    // IDOK, IDCANCEL, IDYES, IDNO, ... for the MB_ flags given.
    virtual int MessageBox(UnicodeStringView text, UnicodeStringView caption, int flags) = 0;
    // nullopt: cancelled.
    virtual std::optional<TFileDialogResult> FileDialog(const TFileDialogRequest& request) = 0;
    virtual bool FontDialog(TFont& font) = 0;
    virtual bool ColorDialog(TColor& color) = 0;
    // Called by ShowModal while the form is open: returns once ModalResult
    // is set or the program is ending. False gives the wait up (nothing
    // would close the form): ShowModal then closes it with mrCancel unasked.
    virtual bool WaitModal(TForm& form) = 0;
    // ShowModal is over for the form (it has closed).
    virtual void ModalClosed(TForm& form) { (void)form; }
    // The program ends before its loop runs (a termination signal during the
    // start-up): each dialog shown now closes as by its close button.
    virtual void CloseOpenDialogs() {}
    // A termination signal while the loop runs: each message box shown now
    // with a lone OK closes as by its close button (IDOK); questions and
    // other dialogs stay.
    virtual void CloseInformingBoxes() {}
    // True under a test script: window-system focus and activation are not
    // followed, timers and popups do not run by themselves.
    virtual bool Scripted() const = 0;
};

// Through Application's dialog service; the caption is Application->Title().
void ShowMessage(UnicodeStringView text);
// What a box of these MB_ flags answers when its window's close button
// closes it: Cancel where it has one, OK for a lone OK, else its last button.
int CloseButtonAnswer(int flags);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
// A message box with the type's caption ("警告", "エラー", "情報", "確認");
// returns mrYes, mrNo, mrOk, ...
int MessageDlg(UnicodeStringView text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofAllowMultiSelect,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofEnableSizing
};
using TOpenOptions = TSet<TOpenOption>;

// InitialDir and a FileName with a folder are system paths
// ("\SHELVXGYO\SXI", "C:\SX41LENV\x.csv"): the dialog is asked for them
// resolved through plat::ResolvePath. The chosen files come back as the
// Linux paths the user picked, which the file layer takes as they are.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner, UnicodeStringView name = u"");
    // True when a file was chosen; FileName (and Files) then hold it.
    virtual bool Execute();

    const UnicodeString& FileName() const { return m_fileName; }
    void SetFileName(UnicodeStringView v) { m_fileName = UnicodeString(v); }
    const std::vector<UnicodeString>& Files() const { return m_files; }
    const UnicodeString& Filter() const { return m_filter; }
    void SetFilter(UnicodeStringView v) { m_filter = UnicodeString(v); }
    int FilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int v) { m_filterIndex = v; }
    const UnicodeString& InitialDir() const { return m_initialDir; }
    void SetInitialDir(UnicodeStringView v) { m_initialDir = UnicodeString(v); }
    const UnicodeString& Title() const { return m_title; }
    void SetTitle(UnicodeStringView v) { m_title = UnicodeString(v); }
    const UnicodeString& DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(UnicodeStringView v) { m_defaultExt = UnicodeString(v); }
    TOpenOptions Options() const { return m_options; }
    void SetOptions(TOpenOptions v) { m_options = v; }

protected:
    bool Run(bool save);

private:
    UnicodeString m_fileName;
    std::vector<UnicodeString> m_files;
    UnicodeString m_filter;
    int m_filterIndex = 1;
    UnicodeString m_initialDir;
    UnicodeString m_title;
    UnicodeString m_defaultExt;
    TOpenOptions m_options{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner, UnicodeStringView name = u"");
    bool Execute() override;
};

class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* owner, UnicodeStringView name = u"");
    TFont& Font() { return m_font; }
    bool Execute();

private:
    TFont m_font;
};

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* owner, UnicodeStringView name = u"");
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    bool Execute();

private:
    TColor m_color = clBlack;
};

} // namespace vcl
