/*
 * Stands in for the user when a form under test opens a dialog. The test queues answers, results
 * and handlers beforehand; the application then calls the dialog methods, which take from the
 * front of their queue, or for modal forms the first entry that fits, and record what they were
 * asked. A call that finds nothing suitable reports a gtest failure and still returns a value, so
 * the code under test goes on. Install must come first, and ExpectAllUsed reports and empties what
 * is left.
 */
#include "vcl/testing/DialogScript.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace vcl::testing {

namespace {

std::string U8(UnicodeStringView s)
{
    return plat::ToUtf8(s);
}

// The answers a box of these flags can give, its default button first in
// the order of the buttons.
std::vector<int> Buttons(int flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int DefaultButton(int flags)
{
    std::vector<int> b = Buttons(flags);
    // The default-button bits sit in the second byte, so the shift by 8 gives a zero-based index:
    // MB_YESNO with MB_DEFBUTTON2 gives 1, hence IDNO. An index past the last button falls back to
    // the first.
    size_t i = static_cast<size_t>((flags & MB_DEFMASK) >> 8);
    return b[i < b.size() ? i : 0];
}

} // namespace

DialogScript::~DialogScript()
{
    Uninstall();
}

void DialogScript::Install()
{
    if (!Application)
        return;
    Application->SetDialogService(this);
    m_installed = true;
}

void DialogScript::Uninstall()
{
    // Clears the service only while this script is still the current one, so a script installed
    // later is not removed by the destruction of an earlier one.
    if (m_installed && Application && &Application->Dialogs() == this)
        Application->SetDialogService(nullptr);
    m_installed = false;
}

void DialogScript::Answer(int id)
{
    m_answers.push_back({id, std::nullopt});
}

void DialogScript::Answer(int id, UnicodeStringView expectedText)
{
    m_answers.push_back({id, UnicodeString(expectedText)});
}

std::vector<UnicodeString> DialogScript::Texts() const
{
    std::vector<UnicodeString> out;
    for (const ShownMessage& m : m_messages)
        out.push_back(m.Text);
    return out;
}

bool DialogScript::Shown(UnicodeStringView text) const
{
    return std::any_of(m_messages.begin(), m_messages.end(), [&](const ShownMessage& m) { return m.Text == text; });
}

void DialogScript::QueueFile(UnicodeStringView path, int filterIndex)
{
    QueueFiles({UnicodeString(path)}, filterIndex);
}

void DialogScript::QueueFiles(const std::vector<UnicodeString>& paths, int filterIndex)
{
    m_files.push_back(TFileDialogResult{paths, filterIndex});
}

void DialogScript::QueueFileCancel()
{
    // An empty optional is a scripted cancel. It differs from an empty queue, which FileDialog
    // reports as a failure.
    m_files.push_back(std::nullopt);
}
void DialogScript::QueueFont(const TFont& font)
{
    m_fonts.push_back(font);
}
void DialogScript::QueueFontCancel()
{
    m_fonts.push_back(std::nullopt);
}
void DialogScript::QueueColor(TColor color)
{
    m_colors.push_back(color);
}
void DialogScript::QueueColorCancel()
{
    m_colors.push_back(std::nullopt);
}

void DialogScript::OnModal(UnicodeStringView formName, ModalHandler handler)
{
    m_modals.push_back({UnicodeString(formName), std::move(handler)});
}

int DialogScript::MessageBox(UnicodeStringView text, UnicodeStringView caption, int flags)
{
    // IDOK stays the answer for a box with a single button, which takes nothing from the queue.
    ShownMessage shown{UnicodeString(text), UnicodeString(caption), flags, IDOK};
    const std::vector<int> buttons = Buttons(flags);
    if (buttons.size() > 1) {
        if (!m_answers.empty()) {
            // The answer is used up even when its text or id does not fit, so one mismatch does
            // not hold up the queue. With wrong text the queued id still applies; only an id the
            // box does not offer is replaced by the default button.
            QueuedAnswer a = m_answers.front();
            m_answers.pop_front();
            shown.Answer = a.id;
            if (a.text && *a.text != text)
                ADD_FAILURE() << "question \"" << U8(text) << "\" shown where \"" << U8(*a.text) << "\" was expected";
            if (std::find(buttons.begin(), buttons.end(), a.id) == buttons.end()) {
                ADD_FAILURE() << "answer " << a.id << " is not a button of \"" << U8(text) << "\"";
                shown.Answer = DefaultButton(flags);
            }
        } else if (m_fallback && std::find(buttons.begin(), buttons.end(), *m_fallback) != buttons.end()) {
            shown.Answer = *m_fallback;
        } else {
            ADD_FAILURE() << "unscripted question \"" << U8(text) << "\" (caption \"" << U8(caption) << "\")";
            shown.Answer = DefaultButton(flags);
        }
    }
    m_messages.push_back(shown);
    return shown.Answer;
}

std::optional<TFileDialogResult> DialogScript::FileDialog(const TFileDialogRequest& request)
{
    m_fileRequests.push_back(request);
    if (m_files.empty()) {
        ADD_FAILURE() << "unscripted file dialog \"" << U8(request.Title) << "\"";
        return std::nullopt;
    }
    std::optional<TFileDialogResult> r = m_files.front();
    m_files.pop_front();
    return r;
}

bool DialogScript::FontDialog(TFont& font)
{
    if (m_fonts.empty()) {
        ADD_FAILURE() << "unscripted font dialog";
        return false;
    }
    std::optional<TFont> f = m_fonts.front();
    m_fonts.pop_front();
    if (!f)
        return false;
    // The caller's font is written only on acceptance; a cancel or an empty queue leaves it
    // untouched.
    font = *f;
    return true;
}

bool DialogScript::ColorDialog(TColor& color)
{
    if (m_colors.empty()) {
        ADD_FAILURE() << "unscripted colour dialog";
        return false;
    }
    std::optional<TColor> c = m_colors.front();
    m_colors.pop_front();
    if (!c)
        return false;
    color = *c;
    return true;
}

// True means a handler ran, false that the script has nothing more to do for this form. A second
// call for the same form, with no ModalClosed between, means that the handler left it open.
bool DialogScript::WaitModal(TForm& form)
{
    if (m_handledForm == &form) {
        // The handler ran and the form is open still (no ModalResult, or the close was refused).
        ADD_FAILURE() << "modal form " << U8(form.Name()) << " is still open after its scripted handler";
        m_handledForm = nullptr;
        return false;
    }
    // Takes the first entry that fits in queue order, so a handler with an empty name queued early
    // wins over a later one with the exact name.
    auto it = std::find_if(m_modals.begin(), m_modals.end(),
                           [&](const QueuedModal& m) { return m.name.empty() || m.name == form.Name(); });
    if (it == m_modals.end()) {
        ADD_FAILURE() << "unscripted modal form " << U8(form.Name());
        return false;
    }
    // The handler is moved out and its entry erased before the call, because it may open another
    // modal form or queue more handlers, which would invalidate the iterator.
    ModalHandler handler = std::move(it->handler);
    m_modals.erase(it);
    m_modalForms.push_back(form.Name());
    // Remembered for nested modal forms. If the handler destroys its own form, m_handledForm goes
    // back to the outer one instead of holding a dangling pointer.
    const TForm* outer = m_handledForm;
    auto alive = form.AliveToken();
    handler(form);
    m_handledForm = alive.expired() ? outer : &form;
    return true;
}

void DialogScript::ModalClosed(TForm& form)
{
    if (m_handledForm == &form)
        m_handledForm = nullptr;
}

void DialogScript::ExpectAllUsed()
{
    for (const QueuedAnswer& a : m_answers)
        ADD_FAILURE() << "answer " << a.id << (a.text ? " for \"" + U8(*a.text) + "\"" : std::string())
                      << " was queued but no question came";
    if (!m_files.empty())
        ADD_FAILURE() << m_files.size() << " file dialog result(s) queued but not asked for";
    if (!m_fonts.empty())
        ADD_FAILURE() << m_fonts.size() << " font(s) queued but not asked for";
    if (!m_colors.empty())
        ADD_FAILURE() << m_colors.size() << " colour(s) queued but not asked for";
    for (const QueuedModal& m : m_modals)
        ADD_FAILURE() << "modal handler for " << (m.name.empty() ? std::string("any form") : U8(m.name))
                      << " was queued but no modal form came";
    // Emptied after reporting, so a second call does not repeat the failures. Recorded messages
    // and the fallback answer stay.
    m_answers.clear();
    m_files.clear();
    m_fonts.clear();
    m_colors.clear();
    m_modals.clear();
}

// Forgets the records and the fallback as well as the queues, but leaves the script installed.
void DialogScript::Reset()
{
    m_answers.clear();
    m_fallback.reset();
    m_messages.clear();
    m_files.clear();
    m_fileRequests.clear();
    m_fonts.clear();
    m_colors.clear();
    m_modals.clear();
    m_modalForms.clear();
    m_handledForm = nullptr;
}

} // namespace vcl::testing
