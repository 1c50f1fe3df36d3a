#include "vcl/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>
#include "platform/Paths.h"
#include "vcl/impl/Bridge.h"

namespace vcl {

using impl::FromQ;
using impl::ToQ;

void ShowMessage(UnicodeStringView text)
{
    if (Application)
        Application->MessageBox(text, Application->Title(), MB_OK);
}

int CloseButtonAnswer(int flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDIGNORE;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

int MessageDlg(UnicodeStringView text, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    int flags = MB_OK;
    if (buttons.Contains(mbYes) && buttons.Contains(mbNo))
        flags = buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons.Contains(mbAbort) && buttons.Contains(mbRetry))
        flags = MB_ABORTRETRYIGNORE;
    else if (buttons.Contains(mbRetry) && buttons.Contains(mbCancel))
        flags = MB_RETRYCANCEL;
    else if (buttons.Contains(mbOK) && buttons.Contains(mbCancel))
        flags = MB_OKCANCEL;
    UnicodeString caption;
    switch (type) {
    case mtWarning:
        flags |= MB_ICONWARNING;
        caption = u"警告";
        break;
    case mtError:
        flags |= MB_ICONERROR;
        caption = u"エラー";
        break;
    case mtInformation:
        flags |= MB_ICONINFORMATION;
        caption = u"情報";
        break;
    case mtConfirmation:
        flags |= MB_ICONQUESTION;
        caption = u"確認";
        break;
    case mtCustom: caption = Application ? Application->Title() : UnicodeString(); break;
    }
    // The message box answers are VCL's modal results by number.
    return Application ? Application->MessageBox(text, caption, flags) : mrCancel;
}

// ---- file, font and colour dialogs

TOpenDialog::TOpenDialog(TComponent* owner, UnicodeStringView name) : TComponent(owner, name) {}

bool TOpenDialog::Execute()
{
    return Run(false);
}

bool TOpenDialog::Run(bool save)
{
    if (!Application || impl::Access::EndingStartUp(Application))
        return false;
    TFileDialogRequest request;
    request.Save = save;
    request.Title = m_title;
    // The dialog opens where the system path points; a bare file name stays
    // a name to propose in that folder.
    if (!m_initialDir.empty())
        request.InitialDir = plat::FromUtf8(plat::ResolvePath(m_initialDir).string());
    const bool hasFolder = m_fileName.find_first_of(u"\\/:") != UnicodeString::npos;
    request.FileName = hasFolder ? plat::FromUtf8(plat::ResolvePath(m_fileName).string()) : m_fileName;
    request.Filter = m_filter;
    request.DefaultExt = m_defaultExt;
    request.FilterIndex = m_filterIndex;
    request.MultiSelect = m_options.Contains(ofAllowMultiSelect);
    request.OverwritePrompt = m_options.Contains(ofOverwritePrompt);
    request.FileMustExist = m_options.Contains(ofFileMustExist);
    std::optional<TFileDialogResult> result = Application->Dialogs().FileDialog(request);
    if (!result || result->Files.empty())
        return false;
    m_files = result->Files;
    m_fileName = m_files.front();
    m_filterIndex = result->FilterIndex;
    return true;
}

TSaveDialog::TSaveDialog(TComponent* owner, UnicodeStringView name) : TOpenDialog(owner, name) {}

bool TSaveDialog::Execute()
{
    return Run(true);
}

TFontDialog::TFontDialog(TComponent* owner, UnicodeStringView name) : TComponent(owner, name) {}

bool TFontDialog::Execute()
{
    return Application && !impl::Access::EndingStartUp(Application) && Application->Dialogs().FontDialog(m_font);
}

TColorDialog::TColorDialog(TComponent* owner, UnicodeStringView name) : TComponent(owner, name) {}

bool TColorDialog::Execute()
{
    return Application && !impl::Access::EndingStartUp(Application) && Application->Dialogs().ColorDialog(m_color);
}

// ---- the program's dialogs

namespace impl {

namespace {

QWidget* DialogParent()
{
    TForm* form = Screen ? Screen->ActiveForm() : nullptr;
    return form ? Access::Widget(form) : nullptr;
}

// "テキスト (*.txt)|*.txt|すべて|*.*" -> Qt's "テキスト (*.txt) (*.txt)" list.
QStringList QtFilters(UnicodeStringView vclFilter)
{
    QStringList out;
    const QStringList parts = ToQ(vclFilter).split(QChar(u'|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QChar(u';'), QChar(u' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out.append(parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return out;
}

class QtDialogService : public TDialogService {
public:
    int MessageBox(UnicodeStringView text, UnicodeStringView caption, int flags) override
    {
        QMessageBox box(DialogParent());
        box.setWindowTitle(ToQ(caption));
        box.setText(ToQ(text));
        switch (flags & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct Button {
            const char16_t* text;
            int id;
            QMessageBox::ButtonRole role;
        };
        std::vector<Button> buttons;
        switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {{u"OK", IDOK, QMessageBox::AcceptRole}, {u"キャンセル", IDCANCEL, QMessageBox::RejectRole}};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{u"中止", IDABORT, QMessageBox::RejectRole},
                       {u"再試行", IDRETRY, QMessageBox::AcceptRole},
                       {u"無視", IDIGNORE, QMessageBox::AcceptRole}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{u"はい", IDYES, QMessageBox::YesRole},
                       {u"いいえ", IDNO, QMessageBox::NoRole},
                       {u"キャンセル", IDCANCEL, QMessageBox::RejectRole}};
            break;
        case MB_YESNO:
            buttons = {{u"はい", IDYES, QMessageBox::YesRole}, {u"いいえ", IDNO, QMessageBox::NoRole}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{u"再試行", IDRETRY, QMessageBox::AcceptRole},
                       {u"キャンセル", IDCANCEL, QMessageBox::RejectRole}};
            break;
        default: buttons = {{u"OK", IDOK, QMessageBox::AcceptRole}}; break;
        }
        std::vector<QPushButton*> made;
        for (const Button& b : buttons)
            made.push_back(box.addButton(ToQ(b.text), b.role));
        size_t def = static_cast<size_t>((flags & MB_DEFMASK) >> 8);
        box.setDefaultButton(made[def < made.size() ? def : 0]);
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].id == IDCANCEL || (buttons.size() == 1))
                box.setEscapeButton(made[i]);
        if (flags & (MB_TOPMOST | MB_SYSTEMMODAL))
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        Run(box, (flags & MB_TYPEMASK) == MB_OK);
        if (busy)
            QApplication::restoreOverrideCursor();
        for (size_t i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i])
                return buttons[i].id;
        // Closed by the window's close button (or for the program's end).
        return CloseButtonAnswer(flags);
    }

    std::optional<TFileDialogResult> FileDialog(const TFileDialogRequest& r) override
    {
        QFileDialog dialog(DialogParent(), ToQ(r.Title), ToQ(r.InitialDir));
        dialog.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(r.Save            ? QFileDialog::AnyFile
                           : r.MultiSelect   ? QFileDialog::ExistingFiles
                           : r.FileMustExist ? QFileDialog::ExistingFile
                                             : QFileDialog::AnyFile);
        QStringList filters = QtFilters(r.Filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            int index = std::clamp(r.FilterIndex - 1, 0, static_cast<int>(filters.size()) - 1);
            dialog.selectNameFilter(filters[index]);
        }
        if (!r.DefaultExt.empty())
            dialog.setDefaultSuffix(ToQ(r.DefaultExt));
        if (!r.FileName.empty())
            dialog.selectFile(ToQ(r.FileName));
        if (!r.OverwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (Run(dialog) != QDialog::Accepted)
            return std::nullopt;
        TFileDialogResult result;
        for (const QString& f : dialog.selectedFiles())
            result.Files.push_back(FromQ(f));
        result.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (result.FilterIndex <= 0)
            result.FilterIndex = r.FilterIndex;
        return result;
    }

    bool FontDialog(TFont& font) override
    {
        QFontDialog dialog(ToQFont(font), DialogParent());
        if (Run(dialog) != QDialog::Accepted)
            return false;
        FromQFont(dialog.selectedFont(), font);
        return true;
    }

    bool ColorDialog(TColor& color) override
    {
        QColorDialog dialog(ToQColor(color), DialogParent());
        if (Run(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
            return false;
        color = FromQColor(dialog.selectedColor());
        return true;
    }

    bool WaitModal(TForm& form) override
    {
        QEventLoop loop;
        Access::SetModalLoop(&form, &loop);
        auto alive = form.AliveToken();
        loop.exec();
        if (!alive.expired())
            Access::SetModalLoop(&form, nullptr);
        return true;
    }

    void CloseOpenDialogs() override
    {
        // The latest first: a box over a dialog goes before it.
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
            if (it->dialog)
                it->dialog->reject();
    }

    void CloseInformingBoxes() override
    {
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
            if (it->dialog && it->informing)
                it->dialog->reject();
    }

    bool Scripted() const override { return false; }

private:
    int Run(QDialog& dialog, bool informing = false)
    {
        m_open.push_back({&dialog, informing});
        const int result = dialog.exec();
        std::erase_if(m_open, [&](const Open& open) { return !open.dialog || open.dialog == &dialog; });
        return result;
    }

    struct Open {
        QPointer<QDialog> dialog;
        bool informing = false; // a message box with a lone OK
    };
    std::vector<Open> m_open; // shown now, the latest last
};

} // namespace

std::unique_ptr<TDialogService> MakeQtDialogService()
{
    return std::make_unique<QtDialogService>();
}

} // namespace impl
} // namespace vcl
