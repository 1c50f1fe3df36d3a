/*
 * Implements the fonts, canvas and pictures that controls draw with, on top of Qt. Colours stay
 * packed in a TColor until ToQColor resolves them, and a TFont becomes a QFont only for one
 * drawing or measuring call. TCanvas borrows a QPainter between BeginPaint and EndPaint; outside
 * that span its drawing calls paint nothing, while text can still be measured. TFont and TPicture
 * report changes through OnChange, called once the new value is in place. The impl functions at
 * the end convert between these types and Qt's.
 */
#include "vcl/Graphics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include "vcl/impl/Bridge.h"
#include "vcl/impl/Picture.h"
#include "platform/FileIO.h"
#include "vcl/SysUtils.h"

namespace vcl {

namespace {

constexpr TColor Rgb(int r, int g, int b)
{
    return RGB(r, g, b);
}

// Windows 10's default scheme, the one the designs were drawn against.
TColor SystemColor(int index)
{
    // An index without a case, such as 25 or anything above 26, falls to the default and gives
    // black.
    switch (index) {
    case 0: return Rgb(0xC8, 0xC8, 0xC8);
    case 1: return Rgb(0, 0, 0);
    case 2: return Rgb(0x99, 0xB4, 0xD1);
    case 3: return Rgb(0xBF, 0xCD, 0xDB);
    case 4: return Rgb(0xF0, 0xF0, 0xF0);
    case 5: return Rgb(0xFF, 0xFF, 0xFF);
    case 6: return Rgb(0x64, 0x64, 0x64);
    case 7: return Rgb(0, 0, 0);
    case 8: return Rgb(0, 0, 0);
    case 9: return Rgb(0, 0, 0);
    case 10: return Rgb(0xB4, 0xB4, 0xB4);
    case 11: return Rgb(0xF4, 0xF7, 0xFC);
    case 12: return Rgb(0xAB, 0xAB, 0xAB);
    case 13: return Rgb(0x00, 0x78, 0xD7);
    case 14: return Rgb(0xFF, 0xFF, 0xFF);
    case 15: return Rgb(0xF0, 0xF0, 0xF0);
    case 16: return Rgb(0xA0, 0xA0, 0xA0);
    case 17: return Rgb(0x6D, 0x6D, 0x6D);
    case 18: return Rgb(0, 0, 0);
    case 19: return Rgb(0, 0, 0);
    case 20: return Rgb(0xFF, 0xFF, 0xFF);
    case 21: return Rgb(0x69, 0x69, 0x69);
    case 22: return Rgb(0xE3, 0xE3, 0xE3);
    case 23: return Rgb(0, 0, 0);
    case 24: return Rgb(0xFF, 0xFF, 0xE1);
    case 26: return Rgb(0x00, 0x66, 0xCC);
    default: return Rgb(0, 0, 0);
    }
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // clDefault is 0x20000000, so the mask at the end would turn it into 0, which is black. It is
    // caught here and given the window colour instead.
    if (color == clDefault)
        return SystemColor(5);
    // The whole high byte has to be 0xFF, not just some of its bits. clBtnFace is 0xFF00000F, so
    // it passes and gives index 15.
    if ((color & clSystemColor) == clSystemColor)
        return SystemColor(color & 0xFF);
    return color & 0x00FFFFFF;
}

// ---- TFont

TFont::TFont() : m_name(u"ＭＳ Ｐゴシック") {}

// OnChange is not copied: the hook belongs to whoever owns the other font, and the copy starts
// without one.
TFont::TFont(const TFont& other)
    : m_name(other.m_name), m_size(other.m_size), m_color(other.m_color), m_style(other.m_style),
      m_charset(other.m_charset)
{}

TFont& TFont::operator=(const TFont& other)
{
    // Equal values return early, so an assignment that changes nothing does not fire OnChange.
    // Otherwise all five values are set first and the hook runs once, not once per value.
    if (this == &other || SameValues(other))
        return *this;
    m_name = other.m_name;
    m_size = other.m_size;
    m_color = other.m_color;
    m_style = other.m_style;
    m_charset = other.m_charset;
    Changed();
    return *this;
}

bool TFont::SameValues(const TFont& o) const
{
    return m_name == o.m_name && m_size == o.m_size && m_color == o.m_color && m_style == o.m_style &&
           m_charset == o.m_charset;
}

void TFont::SetName(UnicodeStringView name)
{
    if (name.empty() || m_name == name)
        return;
    m_name = UnicodeString(name);
    Changed();
}

void TFont::SetSize(int points)
{
    if (points <= 0 || points == m_size)
        return;
    m_size = points;
    Changed();
}

int TFont::Height() const
{
    // A point is 1/72 inch and the scale is fixed at 96 dpi, so 9 points give 12 pixels, returned
    // as -12.
    return -static_cast<int>(std::lround(m_size * 96.0 / 72.0));
}

void TFont::SetHeight(int pixels)
{
    if (pixels == 0)
        return;
    // A negative height is the character height; a positive one includes
    // the internal leading, about a fifth of it.
    double px = pixels < 0 ? -pixels : pixels * 0.8;
    // Both -12 and 15 lead to 9 points, as 15 * 0.8 is 12 pixels. Only whole points are kept, so a
    // height may come back changed: -10 gives 7.5, rounded to 8 points, which Height reports as
    // -11.
    SetSize(std::max(1, static_cast<int>(std::lround(px * 72.0 / 96.0))));
}

void TFont::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == m_style)
        return;
    m_style = style;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}

// ---- TCanvas

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::BeginPaint(QPainter* painter)
{
    // The painter is borrowed, not owned, and must stay alive until EndPaint clears the pointer.
    m_painter = painter;
}
void TCanvas::EndPaint()
{
    m_painter = nullptr;
}

static QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

void TCanvas::FillRect(const TRect& rect)
{
    if (!m_painter || m_brush.Style() == bsClear)
        return;
    m_painter->fillRect(ToQRect(rect), impl::ToQColor(m_brush.Color()));
}

void TCanvas::FrameRect(const TRect& rect)
{
    if (!m_painter || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    m_painter->save();
    m_painter->setPen(QPen(impl::ToQColor(m_brush.Color()), 1));
    m_painter->setBrush(Qt::NoBrush);
    // A one pixel pen makes drawRect cover one pixel more than the size it is given, so 1 is taken
    // off: a frame 10 wide is passed as 9 and covers Left to Left + 9.
    m_painter->drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
    m_painter->restore();
}

// Sets the painter's pen from m_pen without testing m_painter or restoring the old pen. Callers
// check the pointer and wrap the call in save and restore.
void TCanvas::ApplyPen()
{
    // Qt draws a pen of width 0 as a one pixel line, so a zero width has to become NoPen to draw
    // nothing.
    if (m_pen.Style() == psClear || m_pen.Width() == 0) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    Qt::PenStyle style = Qt::SolidLine;
    switch (m_pen.Style()) {
    case psDash: style = Qt::DashLine; break;
    case psDot: style = Qt::DotLine; break;
    case psDashDot: style = Qt::DashDotLine; break;
    default: break;
    }
    m_painter->setPen(QPen(impl::ToQColor(m_pen.Color()), m_pen.Width(), style));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_painter)
        return;
    m_painter->save();
    ApplyPen();
    if (m_brush.Style() == bsClear)
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(impl::ToQColor(m_brush.Color()));
    m_painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    m_painter->restore();
}

void TCanvas::MoveTo(int x, int y)
{
    m_penPos = TPoint{x, y};
}

void TCanvas::LineTo(int x, int y)
{
    if (m_painter) {
        m_painter->save();
        ApplyPen();
        m_painter->drawLine(m_penPos.X, m_penPos.Y, x, y);
        m_painter->restore();
    }
    m_penPos = TPoint{x, y};
}

void TCanvas::TextOut(int x, int y, UnicodeStringView text)
{
    // Measured before the painter test, since the pen position moves past the text even when
    // nothing is drawn.
    int w = TextWidth(text);
    if (m_painter) {
        QFont font = impl::ToQFont(m_font);
        QFontMetrics fm(font);
        if (m_brush.Style() != bsClear)
            m_painter->fillRect(QRect(x, y, w, fm.height()), impl::ToQColor(m_brush.Color()));
        m_painter->save();
        m_painter->setFont(font);
        m_painter->setPen(impl::ToQColor(m_font.Color()));
        // drawText takes the baseline, while y is the top of the text, so the ascent is added.
        m_painter->drawText(QPoint(x, y + fm.ascent()), impl::ToQ(text));
        m_painter->restore();
    }
    m_penPos = TPoint{x + w, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, UnicodeStringView text)
{
    if (!m_painter)
        return;
    // VCL's TextRect is opaque with a solid brush: the whole rectangle takes it.
    if (m_brush.Style() != bsClear)
        m_painter->fillRect(ToQRect(rect), impl::ToQColor(m_brush.Color()));
    QFont font = impl::ToQFont(m_font);
    QFontMetrics fm(font);
    m_painter->save();
    // IntersectClip narrows a clip the caller has set, such as the one PaintCells sets for each
    // cell. Replacing it would let a wide rect draw outside that cell.
    m_painter->setClipRect(ToQRect(rect), Qt::IntersectClip);
    m_painter->setFont(font);
    m_painter->setPen(impl::ToQColor(m_font.Color()));
    m_painter->drawText(QPoint(x, y + fm.ascent()), impl::ToQ(text));
    m_painter->restore();
}

int TCanvas::TextWidth(UnicodeStringView text) const
{
    return QFontMetrics(impl::ToQFont(m_font)).horizontalAdvance(impl::ToQ(text));
}

int TCanvas::TextHeight(UnicodeStringView) const
{
    return QFontMetrics(impl::ToQFont(m_font)).height();
}

// ---- TPicture

TPicture::TPicture() : m_impl(std::make_unique<Impl>()) {}
TPicture::~TPicture() = default;

namespace {

enum class LoadFailure { None, Open, Format };

// Reads and decodes into image and tells which of the two stages failed. Callers pass a local
// image and store it only on success, so a failure leaves the picture on show alone and fires no
// OnChange.
LoadFailure ReadImage(UnicodeStringView path, QImage& image)
{
    // The shared folder may hold anything: only a regular file of a sane
    // size is read, and it is read whole through the one file layer.
    const std::optional<std::int64_t> size = plat::FileExists(path) ? plat::FileSize(path) : std::nullopt;
    // An empty size covers both a missing file and a size that could not be read. The limit of
    // 67,108,864 bytes also fits an int, which the cast below needs.
    if (path.empty() || !size || *size > TPicture::kMaxFileBytes)
        return LoadFailure::Open;
    std::string bytes;
    if (plat::ReadWholeFile(path, bytes) != 0)
        return LoadFailure::Open;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        return LoadFailure::Format;
    return LoadFailure::None;
}

UnicodeString FailureText(LoadFailure failure, UnicodeStringView path)
{
    if (failure == LoadFailure::Open)
        return u"ファイル " + UnicodeString(path) + u" を開けません。";
    return u"ファイル " + UnicodeString(path) + u" は読み込める画像ではありません。";
}

} // namespace

void TPicture::LoadFromFile(UnicodeStringView path)
{
    QImage image;
    const LoadFailure failure = ReadImage(path, image);
    if (failure == LoadFailure::Open)
        throw EFOpenError(FailureText(failure, path));
    if (failure == LoadFailure::Format)
        throw EInvalidGraphic(FailureText(failure, path));
    m_impl->image = image;
    if (OnChange)
        OnChange();
}

bool TPicture::TryLoadFromFile(UnicodeStringView path, UnicodeString* error)
{
    QImage image;
    const LoadFailure failure = ReadImage(path, image);
    if (failure != LoadFailure::None) {
        if (error)
            *error = FailureText(failure, path);
        return false;
    }
    m_impl->image = image;
    if (OnChange)
        OnChange();
    return true;
}

void TPicture::Clear()
{
    m_impl->image = QImage();
    if (OnChange)
        OnChange();
}

bool TPicture::Empty() const
{
    return m_impl->image.isNull();
}
int TPicture::Width() const
{
    return m_impl->image.width();
}
int TPicture::Height() const
{
    return m_impl->image.height();
}

// ---- Qt conversions

namespace impl {

QColor ToQColor(TColor color)
{
    // This test must come before ColorToRGB, which would mask clNone to 0xFFFFFF, white.
    if (color == clNone)
        return QColor(Qt::transparent);
    TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Chooses a family for a design's face name. Mincho faces try the serif font, then the sans one.
// The listed Windows faces go to the sans font even when the face itself is installed, and other
// names are kept if installed. With neither Noto font present the name comes back unchanged.
QString MapFontFamily(UnicodeStringView name)
{
    // Built on the first call and kept, so a font added to the application later is not seen.
    // QFontDatabase needs a QGuiApplication, so that call must not come before one exists.
    static const QSet<QString> families = [] {
        const QStringList list = QFontDatabase::families();
        return QSet<QString>(list.begin(), list.end());
    }();
    static const QString sans = QStringLiteral("Noto Sans CJK JP");
    static const QString serif = QStringLiteral("Noto Serif CJK JP");
    QString n = ToQ(name);
    // The Japanese Windows faces of the designs and the Western UI faces
    // they fall back to on a Japanese system.
    static const QStringList windowsFaces = {
        QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Pゴシック"),
        QStringLiteral("MS ゴシック"),     QStringLiteral("MS UI Gothic"),  QStringLiteral("MS PGothic"),
        QStringLiteral("MS Gothic"),       QStringLiteral("メイリオ"),      QStringLiteral("Meiryo"),
        QStringLiteral("Meiryo UI"),       QStringLiteral("游ゴシック"),    QStringLiteral("Yu Gothic"),
        QStringLiteral("Yu Gothic UI"),    QStringLiteral("Tahoma"),        QStringLiteral("MS Sans Serif"),
        QStringLiteral("Segoe UI"),        QStringLiteral("Arial"),         QStringLiteral("HG丸ｺﾞｼｯｸM-PRO")};
    static const QStringList minchoFaces = {QStringLiteral("ＭＳ 明朝"), QStringLiteral("ＭＳ Ｐ明朝"),
                                            QStringLiteral("MS Mincho"), QStringLiteral("MS PMincho"),
                                            QStringLiteral("游明朝"),    QStringLiteral("Yu Mincho")};
    bool haveSans = families.contains(sans);
    if (minchoFaces.contains(n)) {
        if (families.contains(serif))
            return serif;
        return haveSans ? sans : n;
    }
    if (windowsFaces.contains(n) && haveSans)
        return sans;
    if (families.contains(n))
        return n;
    return haveSans ? sans : n;
}

QFont ToQFont(const TFont& font)
{
    QFont f(MapFontFamily(font.Name()));
    // The size is set in pixels, so it does not vary with the screen's dpi.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size() * 96.0 / 72.0))));
    f.setBold(font.Style().Contains(fsBold));
    f.setItalic(font.Style().Contains(fsItalic));
    f.setUnderline(font.Style().Contains(fsUnderline));
    f.setStrikeOut(font.Style().Contains(fsStrikeOut));
    return f;
}

// Colour and charset are left as they are. Name, size and style go through separate setters, so
// OnChange may fire up to three times.
void FromQFont(const QFont& q, TFont& font)
{
    font.SetName(FromQ(q.family()));
    // pixelSize is -1 for a font set in points, so the point size is converted first: 10.5 points
    // give 14 pixels, which lead back to 10.5 and are rounded to 11.
    int px = q.pixelSize() > 0 ? q.pixelSize() : static_cast<int>(std::lround(q.pointSizeF() * 96.0 / 72.0));
    font.SetSize(std::max(1, static_cast<int>(std::lround(px * 72.0 / 96.0))));
    TFontStyles s;
    if (q.bold())
        s << fsBold;
    if (q.italic())
        s << fsItalic;
    if (q.underline())
        s << fsUnderline;
    if (q.strikeOut())
        s << fsStrikeOut;
    font.SetStyle(s);
}

QString StripAccel(UnicodeStringView caption)
{
    QString out;
    out.reserve(static_cast<qsizetype>(caption.size()));
    for (size_t i = 0; i < caption.size(); ++i) {
        char16_t c = caption[i];
        // "&File" becomes "File" and "A && B" becomes "A & B". The second mark of a pair is
        // skipped, so "&&&X" gives "&X"; a single mark at the end is dropped.
        if (c == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out.append(QChar(u'&'));
                ++i;
            }
            continue;
        }
        out.append(QChar(c));
    }
    return out;
}

Qt::CursorShape ToQtCursor(TCursor cursor)
{
    switch (cursor) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    // Qt names the diagonals by slash: BDiag runs like /, from north-east to south-west, and FDiag
    // the other way.
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace impl
} // namespace vcl
