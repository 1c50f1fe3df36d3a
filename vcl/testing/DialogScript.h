#pragma once
// The dialog service of form tests: every message box is recorded and
// answered from a queue, file/font/colour dialogs return queued results,
// and a modal form is handed to a queued handler instead of blocking.
//
// The rules, so a test never hangs and never passes by accident:
// - A box with only an OK button (ShowMessage, MB_OK) needs no answer: it is
//   recorded and answered IDOK.
// - A question (any other button set) takes the next queued answer. With
//   none queued the test fails and the box gets its default button, unless
//   SetFallbackAnswer gave a silent answer.
// - A queued answer that the box does not offer, or a queued expected text
//   that differs from the box's text, fails the test.
// - A modal form takes the next queued handler for its name (or for any
//   name). With none, or when the form is still open after its handler, the
//   test fails and the form is closed with mrCancel.
// - ExpectAllUsed (run by FormTest at the end) fails for every answer,
//   file, font, colour or handler that was queued but never asked for.
#include <deque>
#include <functional>
#include <optional>
#include <vector>
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace vcl::testing {

struct ShownMessage {
    UnicodeString Text;
    UnicodeString Caption;
    int Flags = 0;
    int Answer = 0;
};

class DialogScript : public TDialogService {
public:
    DialogScript() = default;
    ~DialogScript() override;

    // Makes this the application's dialog service (until Uninstall or destruction).
    void Install();
    void Uninstall();

    void Answer(int id);
    void Answer(int id, UnicodeStringView expectedText);
    // nullopt (the default): an unscripted question fails the test.
    void SetFallbackAnswer(std::optional<int> id) { m_fallback = id; }

    const std::vector<ShownMessage>& Messages() const { return m_messages; }
    const ShownMessage* LastMessage() const { return m_messages.empty() ? nullptr : &m_messages.back(); }
    std::vector<UnicodeString> Texts() const;
    bool Shown(UnicodeStringView text) const;
    void ClearMessages() { m_messages.clear(); }

    void QueueFile(UnicodeStringView path, int filterIndex = 1);
    void QueueFiles(const std::vector<UnicodeString>& paths, int filterIndex = 1);
    void QueueFileCancel();
    const std::vector<TFileDialogRequest>& FileRequests() const { return m_fileRequests; }
    void QueueFont(const TFont& font);
    void QueueFontCancel();
    void QueueColor(TColor color);
    void QueueColorCancel();

    using ModalHandler = std::function<void(TForm& form)>;
    // An empty name takes whichever modal form comes next.
    void OnModal(UnicodeStringView formName, ModalHandler handler);
    template <class F>
    void OnModal(UnicodeStringView formName, std::function<void(F&)> handler)
    {
        OnModal(formName, [h = std::move(handler)](TForm& form) {
            if (auto* typed = dynamic_cast<F*>(&form))
                h(*typed);
        });
    }
    // Names of the forms shown modally, in order.
    const std::vector<UnicodeString>& ModalForms() const { return m_modalForms; }

    void ExpectAllUsed();
    void Reset();

    int MessageBox(UnicodeStringView text, UnicodeStringView caption, int flags) override;
    std::optional<TFileDialogResult> FileDialog(const TFileDialogRequest& request) override;
    bool FontDialog(TFont& font) override;
    bool ColorDialog(TColor& color) override;
    bool WaitModal(TForm& form) override;
    void ModalClosed(TForm& form) override;
    bool Scripted() const override { return true; }

private:
    struct QueuedAnswer {
        int id;
        std::optional<UnicodeString> text;
    };
    struct QueuedModal {
        UnicodeString name;
        ModalHandler handler;
    };
    std::deque<QueuedAnswer> m_answers;
    std::optional<int> m_fallback;
    std::vector<ShownMessage> m_messages;
    std::deque<std::optional<TFileDialogResult>> m_files;
    std::vector<TFileDialogRequest> m_fileRequests;
    std::deque<std::optional<TFont>> m_fonts;
    std::deque<std::optional<TColor>> m_colors;
    std::deque<QueuedModal> m_modals;
    std::vector<UnicodeString> m_modalForms;
    const TForm* m_handledForm = nullptr;
    bool m_installed = false;
};

} // namespace vcl::testing
