// Qt keys <-> the virtual keys and characters of VCL's key chain.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include "vcl/impl/Bridge.h"

namespace vcl::impl {

namespace {

// One row of kNamedKeys, which is searched from the top in both directions. Several Qt keys share
// a virtual key, so row order decides the way back: VK_RETURN gives Key_Return rather than
// Key_Enter, and VK_OEM_7 gives Key_Apostrophe, because those rows come first. Put a new alias
// below the row that should win.
struct KeyPair {
    int qt;
    unsigned short vk;
};

// Named keys both ways; symbols by the key they sit on (US positions).
const KeyPair kNamedKeys[] = {
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_End, VK_END},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT},
    {Qt::Key_Zenkaku_Hankaku, VK_KANJI},
    {Qt::Key_Kana_Lock, VK_KANA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_yen, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_AsciiCircum, VK_OEM_7},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_At, VK_OEM_3},
};

// Shifted digits of the US layout.
const char kShiftedDigits[] = ")!@#$%^&*(";

} // namespace

// Tries the narrowest meaning first: keypad, digits, letters, function keys, the named table, then
// shifted digits. The offsets work because Qt and the virtual keys both number digits, letters and
// F1 to F24 without gaps.
unsigned short VkFromQt(int key, Qt::KeyboardModifiers mods)
{
    // Qt gives a keypad key the same code as its main-block twin and tells them apart only by this
    // modifier, so the test must come before the plain digits. With it Key_7 becomes VK_NUMPAD7,
    // without it '7'. Keypad keys not listed here, such as Enter or Home, fall through to the
    // table.
    if (mods & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<unsigned short>(VK_NUMPAD0 + (key - Qt::Key_0));
        switch (key) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<unsigned short>(u'0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<unsigned short>(u'A' + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<unsigned short>(VK_F1 + (key - Qt::Key_F1));
    for (const KeyPair& p : kNamedKeys)
        if (p.qt == key)
            return p.vk;
    // The index in kShiftedDigits is the digit itself: '%' stands at index 5, so Key_Percent gives
    // '5'. This works because Qt's codes for printable ASCII keys equal the characters. Key_At and
    // Key_AsciiCircum have rows in kNamedKeys and have returned before this loop.
    for (int i = 0; i < 10; ++i)
        if (key == kShiftedDigits[i])
            return static_cast<unsigned short>(u'0' + i);
    if (key == Qt::Key_Asterisk)
        return u'8';
    // An unmapped key gives VK_PROCESSKEY, not 0, so a caller cannot detect it by testing for
    // zero.
    return VK_PROCESSKEY;
}

int QtKeyFromVk(unsigned short vk)
{
    if (vk >= u'0' && vk <= u'9')
        return Qt::Key_0 + (vk - u'0');
    if (vk >= u'A' && vk <= u'Z')
        return Qt::Key_A + (vk - u'A');
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    // Keypad digits come back as plain Key_0 to Key_9. The caller must add Qt::KeypadModifier to
    // keep the difference, as SendKeyTo does.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    for (const KeyPair& p : kNamedKeys)
        if (p.vk == vk)
            return p.qt;
    return Qt::Key_unknown;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier)
        s << ssShift;
    if (mods & Qt::ControlModifier)
        s << ssCtrl;
    if (mods & Qt::AltModifier)
        s << ssAlt;
    if (buttons & Qt::LeftButton)
        s << ssLeft;
    if (buttons & Qt::RightButton)
        s << ssRight;
    if (buttons & Qt::MiddleButton)
        s << ssMiddle;
    return s;
}

// Mouse button members of the set are dropped, since Qt's keyboard modifiers have no place for
// them. The way through ShiftFromQt and back therefore keeps only Shift, Ctrl and Alt.
Qt::KeyboardModifiers QtModsFromShift(TShiftState shift)
{
    Qt::KeyboardModifiers m;
    if (shift.Contains(ssShift))
        m |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl))
        m |= Qt::ControlModifier;
    if (shift.Contains(ssAlt))
        m |= Qt::AltModifier;
    return m;
}

// Returns 0 when the key gives no character. The keys in the switch are decided by key code, so
// their result does not depend on the text the event carries.
char16_t CharFromKeyEvent(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Delete: return 0;
    default: break;
    }
    // Only a single UTF-16 unit fits the result. Empty text, and a character outside the BMP with
    // its two units, both give 0.
    const QString text = e->text();
    if (text.size() != 1)
        return 0;
    char16_t c = text.at(0).unicode();
    if (c == 0x7F)
        return 0;
    // Control characters count only while Ctrl is held: Ctrl+C with the text U+0003 gives 3, and
    // the same text without Ctrl gives 0.
    if (c < 0x20 && !(e->modifiers() & Qt::ControlModifier))
        return 0;
    return c;
}

// Sets both key and mods on every path, so callers need not initialise them. Letters share one Qt
// key for both cases: 'a' is Key_A alone, 'A' is Key_A with Shift.
void KeyForChar(char16_t ch, int& key, Qt::KeyboardModifiers& mods)
{
    mods = Qt::NoModifier;
    if (ch >= u'0' && ch <= u'9') {
        key = Qt::Key_0 + (ch - u'0');
        return;
    }
    if (ch >= u'a' && ch <= u'z') {
        key = Qt::Key_A + (ch - u'a');
        return;
    }
    if (ch >= u'A' && ch <= u'Z') {
        key = Qt::Key_A + (ch - u'A');
        mods = Qt::ShiftModifier;
        return;
    }
    switch (ch) {
    case u'\r': key = Qt::Key_Return; return;
    case u'\n': key = Qt::Key_Return; return;
    case u'\t': key = Qt::Key_Tab; return;
    case u'\b': key = Qt::Key_Backspace; return;
    case 27: key = Qt::Key_Escape; return;
    case u' ': key = Qt::Key_Space; return;
    default: break;
    }
    if (ch > 0x20 && ch < 0x7F) {
        // Qt names printable ASCII keys by their character.
        key = ch;
        // The printable characters that need Shift on a US keyboard: '?' gets the modifier, '/'
        // does not.
        static const char16_t shifted[] = u"~!@#$%^&*()_+{}|:\"<>?";
        for (const char16_t* p = shifted; *p; ++p)
            if (*p == ch)
                mods = Qt::ShiftModifier;
        return;
    }
    // Characters beyond ASCII, such as kana, have no key here. SendCharTo still delivers them,
    // because the event's text holds the character.
    key = Qt::Key_unknown;
}

// Made-up events carry their own clock, so a repeated stack address is
// never taken for an event travelling up the widget tree.
static quint64 NextStamp()
{
    // One counter serves SendCharTo and SendKeyTo, so a press and its release differ too. The
    // first stamp handed out is 2.
    static quint64 stamp = 1;
    return ++stamp;
}

void SendCharTo(QWidget* target, char16_t ch)
{
    if (!target)
        return;
    int key = 0;
    Qt::KeyboardModifiers mods;
    KeyForChar(ch, key, mods);
    const QString text(QChar(ch == u'\n' ? u'\r' : ch));
    // The press may run a handler that destroys the target. The guard then turns null and the
    // release is not sent to a dead widget.
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    press.setTimestamp(NextStamp());
    QCoreApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    release.setTimestamp(NextStamp());
    QCoreApplication::sendEvent(target, &release);
}

void SendKeyTo(QWidget* target, unsigned short vk, TShiftState shift)
{
    if (!target)
        return;
    int key = QtKeyFromVk(vk);
    Qt::KeyboardModifiers mods = QtModsFromShift(shift);
    // The range covers the keypad digits and the operators up to VK_DIVIDE. It restores the
    // modifier that QtKeyFromVk cannot express.
    if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE)
        mods |= Qt::KeypadModifier;
    QString text;
    switch (vk) {
    case VK_RETURN: text = QStringLiteral("\r"); break;
    case VK_ESCAPE: text = QString(QChar(27)); break;
    case VK_BACK: text = QStringLiteral("\b"); break;
    case VK_TAB: text = QStringLiteral("\t"); break;
    case VK_SPACE: text = QStringLiteral(" "); break;
    default:
        if ((vk >= u'A' && vk <= u'Z') || (vk >= u'0' && vk <= u'9')) {
            char16_t c = vk;
            // Builds the text a keyboard would send with the letter. Ctrl+C is 'C' - 'A' + 1 = 3,
            // which CharFromKeyEvent lets through because Ctrl is set; without Ctrl or Shift, 'C'
            // becomes 'c'.
            if (shift.Contains(ssCtrl) && vk >= u'A' && vk <= u'Z')
                c = static_cast<char16_t>(vk - u'A' + 1);
            else if (vk >= u'A' && !shift.Contains(ssShift))
                c = static_cast<char16_t>(vk - u'A' + u'a');
            text = QString(QChar(c));
        } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
            text = QString(QChar(u'0' + (vk - VK_NUMPAD0)));
        }
        break;
    }
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    press.setTimestamp(NextStamp());
    QCoreApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    release.setTimestamp(NextStamp());
    QCoreApplication::sendEvent(target, &release);
}

} // namespace vcl::impl
