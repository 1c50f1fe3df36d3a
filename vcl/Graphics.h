#pragma once
// Colours, fonts and the canvas that owner-drawn cells paint on.
#include <cstdint>
#include <functional>
#include <memory>
#include "platform/UnicodeString.h"
#include "vcl/Types.h"

class QPainter;

namespace vcl {

// 0x00BBGGRR as in VCL; system colours carry the high byte 0xFF.
using TColor = std::int32_t;

constexpr TColor RGB(int r, int g, int b)
{
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c)
{
    return c & 0xFF;
}
constexpr int GetGValue(TColor c)
{
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c)
{
    return (c >> 16) & 0xFF;
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clSystemColor = TColor(0xFF000000u);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;

// The plain RGB value of a colour, system colours resolved to the classic
// Windows scheme the designs were drawn in.
TColor ColorToRGB(TColor color);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

// Size is in points at 96 dpi; Height is the VCL pixel height (negative:
// character height), kept in step with Size.
class TFont {
public:
    TFont();
    TFont(const TFont& other);
    TFont& operator=(const TFont& other); // values only; OnChange stays
    void Assign(const TFont& other) { *this = other; }

    const UnicodeString& Name() const { return m_name; }
    void SetName(UnicodeStringView name);
    int Size() const { return m_size; }
    void SetSize(int points);
    int Height() const;
    void SetHeight(int pixels);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    int Charset() const { return m_charset; }
    void SetCharset(int charset) { m_charset = charset; }

    bool SameValues(const TFont& other) const;
    std::function<void()> OnChange;

private:
    void Changed();
    UnicodeString m_name;
    int m_size = 9;
    TColor m_color = clWindowText;
    TFontStyles m_style;
    int m_charset = 128; // SHIFTJIS_CHARSET
};

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psClear };

class TBrush {
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c)
    {
        m_color = c;
        m_style = bsSolid;
    }
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle s) { m_style = s; }

private:
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
};

class TPen {
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    int Width() const { return m_width; }
    void SetWidth(int w) { m_width = w < 0 ? 0 : w; }
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle s) { m_style = s; }

private:
    TColor m_color = clBlack;
    int m_width = 1;
    TPenStyle m_style = psSolid;
};

// Drawing surface of owner-drawn controls. Outside a paint it still
// measures text with its font; drawing then does nothing.
class TCanvas {
public:
    TCanvas();
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush& Brush() { return m_brush; }
    TFont& Font() { return m_font; }
    TPen& Pen() { return m_pen; }

    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void TextOut(int x, int y, UnicodeStringView text);
    // Text clipped to `rect`, its top-left at (x, y).
    void TextRect(const TRect& rect, int x, int y, UnicodeStringView text);
    int TextWidth(UnicodeStringView text) const;
    int TextHeight(UnicodeStringView text) const;
    TPoint PenPos() const { return m_penPos; }

    // The layer binds a painter for the length of one paint.
    void BeginPaint(QPainter* painter);
    void EndPaint();
    bool Painting() const { return m_painter != nullptr; }

private:
    void ApplyPen();
    TBrush m_brush;
    TFont m_font;
    TPen m_pen;
    TPoint m_penPos;
    QPainter* m_painter = nullptr;
};

// An image loaded from a file (BMP, PNG, JPEG, GIF as Qt reads them).
// The path is a system path ("\SHELVXGYO\SXI\infoken.bmp",
// "C:\SX41LENV\x.bmp") resolved through plat::ResolvePath, or a Linux one.
class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // As in VCL, a failure throws and keeps the picture shown before:
    // EFOpenError for a missing, unreadable or oversized file (or anything
    // but a regular file), EInvalidGraphic for a file that is no picture. A
    // handler that lets it through shows the message (the one catch of
    // TApplication::HandleException) and the program goes on.
    void LoadFromFile(UnicodeStringView path);
    // The same without the exception: false on failure, the picture kept.
    bool TryLoadFromFile(UnicodeStringView path, UnicodeString* error = nullptr);
    static constexpr std::int64_t kMaxFileBytes = 64 * 1024 * 1024;
    void Clear();
    bool Empty() const;
    int Width() const;
    int Height() const;
    std::function<void()> OnChange;

    struct Impl;
    Impl& Data() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace vcl
