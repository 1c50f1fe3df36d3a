/*
 * Supplies the plain values that handlers and the layer pass to each other: integer geometry, a
 * bit set over an enumeration, and named numbers for keys, cursors, dialog results and gestures.
 * TSet keeps an item as the bit at the item's own value, so the order of an enumeration decides
 * which bits its sets hold. The enumerations are unscoped: their members share this namespace and
 * convert to int, so a new member must not repeat a name used by another enumeration. Nothing here
 * owns a resource, and values are copied freely.
 */
#pragma once
// Plain VCL value types shared by every unit of the layer: geometry, sets,
// the enumerations behind properties, key and message-box constants.
// No Qt here: forms and logic include this freely.
#include <cstdint>
#include <initializer_list>
#include "platform/MessageFlags.h"

namespace vcl {

// Y grows downward, which the gesture code relies on when it reads a negative Y difference as a
// move up.
struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Right and Bottom lie just outside the rectangle. With Left 10 and Right 15 the width is 5, and
// Contains accepts X from 10 to 14.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    // Nothing swaps the edges: Right below Left gives a negative width, and such a rectangle
    // contains no point.
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool operator==(const TRect&) const = default;
};

inline TPoint Point(int x, int y)
{
    return TPoint{x, y};
}
// Takes the four edges; Bounds below takes a corner and a size.
inline TRect Rect(int left, int top, int right, int bottom)
{
    return TRect{left, top, right, bottom};
}
// Turns a size into edges: Bounds(10, 20, 30, 40) has Right 40 and Bottom 60.
inline TRect Bounds(int left, int top, int width, int height)
{
    return TRect{left, top, left + width, top + height};
}

// VCL's small sets: `shift.Contains(ssShift)`, `styles << fsBold`.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    // Items are joined by OR, so a repeated item counts once and their order does not matter.
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E e : items)
            m_bits |= Bit(e);
    }
    constexpr bool Contains(E e) const { return (m_bits & Bit(e)) != 0; }
    // Adds in place and returns the set itself, so calls can be chained. Adding an item already
    // present changes nothing.
    constexpr TSet& operator<<(E e)
    {
        m_bits |= Bit(e);
        return *this;
    }
    // Removes in place; an item that is not in the set is ignored.
    constexpr TSet& operator>>(E e)
    {
        m_bits &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr void Clear() { m_bits = 0; }
    // Union as a new set; both operands stay as they were.
    constexpr TSet operator+(TSet o) const
    {
        TSet r;
        r.m_bits = m_bits | o.m_bits;
        return r;
    }
    // Intersection: {ssShift, ssCtrl} * {ssCtrl, ssAlt} leaves {ssCtrl}.
    constexpr TSet operator*(TSet o) const
    {
        TSet r;
        r.m_bits = m_bits & o.m_bits;
        return r;
    }
    // Difference: the items of the left set that are missing from the right one.
    constexpr TSet operator-(TSet o) const
    {
        TSet r;
        r.m_bits = m_bits & ~o.m_bits;
        return r;
    }
    constexpr bool operator==(const TSet&) const = default;
    // The raw mask. {ssShift, ssCtrl} has values 0 and 2, so bits 1 and 4, and gives 5.
    constexpr std::uint32_t Bits() const { return m_bits; }

private:
    // The item's value must lie between 0 and 31, since a shift by 32 or more is undefined for a
    // 32-bit word. An enumeration used with TSet therefore cannot have values outside that range.
    static constexpr std::uint32_t Bit(E e) { return std::uint32_t(1) << static_cast<int>(e); }
    std::uint32_t m_bits = 0;
};

// Values 0 to 6 become the bits of TShiftState; moving a member changes what Bits() returns.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// As in VCL, a panel's border style is the first two of the form's.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
// When the window system minimises or restores a form's window, the bridge brings the form's state
// into line with these values, except under a script.
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
// Zero is kept apart from the answers. From mrOk to mrNo the numbers equal those of Windows' IDOK
// (1) to IDNO (7).
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

using TCursor = int;
inline constexpr TCursor crDefault = 0;
// Every cursor but crDefault is negative, and the numbers have gaps, so one cannot be computed
// from its neighbour.
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// Message boxes: the flags and answers of the Windows call the forms were
// written against. One definition of each lives in platform/MessageFlags.h,
// shared with the logic code; the layer adds only the masks and modality
// flags the dialog service reads.
using plat::MB_ABORTRETRYIGNORE;
using plat::MB_APPLMODAL;
using plat::MB_DEFBUTTON1;
using plat::MB_DEFBUTTON2;
using plat::MB_DEFBUTTON3;
using plat::MB_DEFMASK;
using plat::MB_ICONASTERISK;
using plat::MB_ICONERROR;
using plat::MB_ICONEXCLAMATION;
using plat::MB_ICONHAND;
using plat::MB_ICONINFORMATION;
using plat::MB_ICONMASK;
using plat::MB_ICONQUESTION;
using plat::MB_ICONSTOP;
using plat::MB_ICONWARNING;
using plat::MB_OK;
using plat::MB_OKCANCEL;
using plat::MB_RETRYCANCEL;
using plat::MB_SETFOREGROUND;
using plat::MB_SYSTEMMODAL;
using plat::MB_TASKMODAL;
using plat::MB_TOPMOST;
using plat::MB_TYPEMASK;
using plat::MB_YESNO;
using plat::MB_YESNOCANCEL;

using plat::IDABORT;
using plat::IDCANCEL;
using plat::IDIGNORE;
using plat::IDNO;
using plat::IDOK;
using plat::IDRETRY;
using plat::IDYES;

// Virtual key codes as the handlers compare them.
inline constexpr unsigned short VK_BACK = 0x08;
// The bridge uses a Tab without Ctrl or Alt to move the focus before OnKeyDown runs, unless the
// control asks for tabs.
inline constexpr unsigned short VK_TAB = 0x09;
inline constexpr unsigned short VK_CLEAR = 0x0C;
inline constexpr unsigned short VK_RETURN = 0x0D;
inline constexpr unsigned short VK_SHIFT = 0x10;
inline constexpr unsigned short VK_CONTROL = 0x11;
// VK_MENU is the Alt key. Pressed by themselves, Shift, Ctrl and Alt are not looked up as
// shortcuts.
inline constexpr unsigned short VK_MENU = 0x12;
inline constexpr unsigned short VK_PAUSE = 0x13;
inline constexpr unsigned short VK_CAPITAL = 0x14;
inline constexpr unsigned short VK_KANA = 0x15;
inline constexpr unsigned short VK_KANJI = 0x19;
inline constexpr unsigned short VK_ESCAPE = 0x1B;
inline constexpr unsigned short VK_CONVERT = 0x1C;
inline constexpr unsigned short VK_NONCONVERT = 0x1D;
inline constexpr unsigned short VK_SPACE = 0x20;
inline constexpr unsigned short VK_PRIOR = 0x21;
inline constexpr unsigned short VK_NEXT = 0x22;
inline constexpr unsigned short VK_END = 0x23;
inline constexpr unsigned short VK_HOME = 0x24;
inline constexpr unsigned short VK_LEFT = 0x25;
inline constexpr unsigned short VK_UP = 0x26;
inline constexpr unsigned short VK_RIGHT = 0x27;
inline constexpr unsigned short VK_DOWN = 0x28;
inline constexpr unsigned short VK_SNAPSHOT = 0x2C;
inline constexpr unsigned short VK_INSERT = 0x2D;
inline constexpr unsigned short VK_DELETE = 0x2E;
// The digits are consecutive, so digit n is VK_NUMPAD0 + n: 7 gives 0x67.
inline constexpr unsigned short VK_NUMPAD0 = 0x60;
inline constexpr unsigned short VK_NUMPAD1 = 0x61;
inline constexpr unsigned short VK_NUMPAD2 = 0x62;
inline constexpr unsigned short VK_NUMPAD3 = 0x63;
inline constexpr unsigned short VK_NUMPAD4 = 0x64;
inline constexpr unsigned short VK_NUMPAD5 = 0x65;
inline constexpr unsigned short VK_NUMPAD6 = 0x66;
inline constexpr unsigned short VK_NUMPAD7 = 0x67;
inline constexpr unsigned short VK_NUMPAD8 = 0x68;
inline constexpr unsigned short VK_NUMPAD9 = 0x69;
inline constexpr unsigned short VK_MULTIPLY = 0x6A;
inline constexpr unsigned short VK_ADD = 0x6B;
inline constexpr unsigned short VK_SEPARATOR = 0x6C;
inline constexpr unsigned short VK_SUBTRACT = 0x6D;
inline constexpr unsigned short VK_DECIMAL = 0x6E;
inline constexpr unsigned short VK_DIVIDE = 0x6F;
// The function keys are consecutive too: Fn is VK_F1 + n - 1, so F5 is 0x74.
inline constexpr unsigned short VK_F1 = 0x70;
inline constexpr unsigned short VK_F2 = 0x71;
inline constexpr unsigned short VK_F3 = 0x72;
inline constexpr unsigned short VK_F4 = 0x73;
inline constexpr unsigned short VK_F5 = 0x74;
inline constexpr unsigned short VK_F6 = 0x75;
inline constexpr unsigned short VK_F7 = 0x76;
inline constexpr unsigned short VK_F8 = 0x77;
inline constexpr unsigned short VK_F9 = 0x78;
inline constexpr unsigned short VK_F10 = 0x79;
inline constexpr unsigned short VK_F11 = 0x7A;
inline constexpr unsigned short VK_F12 = 0x7B;
inline constexpr unsigned short VK_NUMLOCK = 0x90;
inline constexpr unsigned short VK_SCROLL = 0x91;
// The VK_OEM codes name keys whose characters depend on the keyboard layout. Text belongs in
// OnKeyPress, which gets the character, and not in a comparison with these.
inline constexpr unsigned short VK_OEM_1 = 0xBA; // ; :
inline constexpr unsigned short VK_OEM_PLUS = 0xBB;
inline constexpr unsigned short VK_OEM_COMMA = 0xBC;
inline constexpr unsigned short VK_OEM_MINUS = 0xBD;
inline constexpr unsigned short VK_OEM_PERIOD = 0xBE;
inline constexpr unsigned short VK_OEM_2 = 0xBF;      // / ?
inline constexpr unsigned short VK_OEM_3 = 0xC0;      // @ `
inline constexpr unsigned short VK_OEM_4 = 0xDB;      // [
inline constexpr unsigned short VK_OEM_5 = 0xDC;      // yen / backslash
inline constexpr unsigned short VK_OEM_6 = 0xDD;      // ]
inline constexpr unsigned short VK_OEM_7 = 0xDE;      // ^ '
inline constexpr unsigned short VK_OEM_102 = 0xE2;    // _ backslash
inline constexpr unsigned short VK_PROCESSKEY = 0xE5; // a key the input method took

// Gesture identifiers with VCL's numbers: the standard gestures 1 to 34
// (check 24, semicircles 29 and 30, chevrons 31 to 34) and the interactive
// ones from 256 up, as handlers compare them.
enum TGestureID {
    // ClassifyStroke returns this for a stroke it does not recognise, and OnGesture is then not
    // called.
    sgiNoGesture = 0,
    sgiLeft = 1,
    // From here the values count up from sgiLeft, so a member put in between would shift all later
    // numbers up to sgiLast.
    sgiRight,
    sgiUp,
    sgiDown,
    sgiUpLeft,
    sgiUpRight,
    sgiDownLeft,
    sgiDownRight,
    sgiLeftUp,
    sgiLeftDown,
    sgiRightUp,
    sgiRightDown,
    sgiUpDown,
    sgiDownUp,
    sgiLeftRight,
    sgiRightLeft,
    sgiUpLeftLong,
    sgiUpRightLong,
    sgiDownLeftLong,
    sgiDownRightLong,
    sgiScratchout,
    sgiTriangle,
    sgiSquare,
    sgiCheck,
    sgiCurlicue,
    sgiDoubleCurlicue,
    sgiCircle,
    sgiDoubleCircle,
    sgiSemiCircleLeft,
    sgiSemiCircleRight,
    sgiChevronUp,
    sgiChevronDown,
    sgiChevronLeft,
    sgiChevronRight,
    // The two aliases mark the ends of the standard range, 1 and 34, and add no gesture of their
    // own.
    sgiFirst = sgiLeft,
    sgiLast = sgiChevronRight,
    // Marks the start of the interactive range and is no gesture itself. The count goes on from
    // igiBegin at 257, which makes igiPressAndTap 263.
    igiFirst = 256,
    igiBegin = igiFirst + 1,
    igiEnd,
    igiZoom,
    igiPan,
    igiRotate,
    igiTwoFingerTap,
    igiPressAndTap,
    igiLongTap,
    igiDoubleTap,
    igiLast = 511
};
// Stops the build when a member added or removed before these shifts the numbers that handlers
// compare.
static_assert(sgiCheck == 24 && sgiSemiCircleLeft == 29 && sgiSemiCircleRight == 30 && sgiChevronDown == 32);
struct TGestureEventInfo {
    TGestureID GestureID = sgiNoGesture;
    TPoint Location; // in the control's coordinates
};

// The input method of a text control (VCL's TImeMode). See TWinControl::SetImeMode.
enum TImeMode {
    // imDisable, imClose and imSAlpha are the modes for which the bridge turns the widget's input
    // method off.
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel
};

} // namespace vcl
