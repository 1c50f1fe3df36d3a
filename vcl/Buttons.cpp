#include "vcl/Buttons.h"

#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include "vcl/impl/Bridge.h"
#include "vcl/impl/Picture.h"

namespace vcl {

using impl::ToQ;

// ---- TBitBtn

TBitBtn::TBitBtn(TWinControl* parent, UnicodeStringView name) : TButton(parent, name) {
    m_glyph.OnChange = [this] { GlyphChanged(); };
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    struct KindInfo {
        const char16_t* caption;
        TModalResult result;
    };
    // The captions a Japanese system gives the kinds.
    static const KindInfo kinds[] = {
        {u"", mrNone},           {u"OK", mrOk},         {u"キャンセル", mrCancel},
        {u"ヘルプ(&H)", mrNone}, {u"はい(&Y)", mrYes},  {u"いいえ(&N)", mrNo},
        {u"閉じる(&C)", mrNone}, {u"中止", mrAbort},    {u"再試行(&R)", mrRetry},
        {u"無視(&I)", mrIgnore}, {u"すべて(&A)", mrAll},
    };
    m_kind = kind;
    if (kind == bkCustom) return;
    const KindInfo& info = kinds[kind];
    if (Caption().empty()) SetCaption(info.caption);
    SetModalResult(info.result);
    if (kind == bkOK || kind == bkYes) SetDefault(true);
    if (kind == bkCancel || kind == bkNo) SetCancel(true);
}

void TBitBtn::Click() {
    if (m_kind == bkClose) {
        if (TForm* form = ParentForm()) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

void TBitBtn::GlyphChanged() {
    auto* b = static_cast<QPushButton*>(Handle());
    if (m_glyph.Empty()) b->setIcon(QIcon());
    else b->setIcon(QIcon(QPixmap::fromImage(m_glyph.Data().image)));
}

// ---- TSpeedButton

TSpeedButton::TSpeedButton(TWinControl* parent, UnicodeStringView name) : TControl(parent, name) {
    m_glyph.OnChange = [this] { GlyphChanged(); };
    auto* w = new QToolButton;
    w->setFocusPolicy(Qt::NoFocus);
    w->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetBounds(0, 0, 23, 22);
    AttachWidget(w);
    QObject::connect(w, &QToolButton::clicked, w, [this] { Click(); });
}

UnicodeString TSpeedButton::AccessibleText() const { return m_caption; }

void TSpeedButton::SetCaption(UnicodeStringView caption) {
    m_caption = UnicodeString(caption);
    static_cast<QToolButton*>(Handle())->setText(ToQ(caption));
    UpdateAccessibleName();
}

void TSpeedButton::Push() {
    auto* w = static_cast<QToolButton*>(Handle());
    QSignalBlocker block(w);
    w->setCheckable(m_groupIndex != 0);
    w->setChecked(m_down);
}

void TSpeedButton::SetGroupIndex(int index) {
    m_groupIndex = index;
    if (index == 0) m_down = false;
    Push();
}

void TSpeedButton::SetDown(bool down) {
    if (m_groupIndex == 0) down = false;
    if (down == m_down) {
        Push();   // Qt may have toggled the face already
        return;
    }
    if (!down && !m_allowAllUp) {
        // The last button down of a group stays down unless AllowAllUp.
        bool otherDown = false;
        if (TWinControl* p = Parent())
            for (int i = 0; i < p->ControlCount(); ++i)
                if (auto* b = dynamic_cast<TSpeedButton*>(p->Controls(i)); b && b != this &&
                    b->m_groupIndex == m_groupIndex && b->m_down)
                    otherDown = true;
        if (!otherDown) {
            Push();
            return;
        }
    }
    m_down = down;
    if (down && Parent()) {
        TWinControl* p = Parent();
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TSpeedButton*>(p->Controls(i)); b && b != this &&
                b->m_groupIndex == m_groupIndex && b->m_down) {
                b->m_down = false;
                b->Push();
            }
    }
    Push();
}

void TSpeedButton::SetFlat(bool flat) {
    m_flat = flat;
    static_cast<QToolButton*>(Handle())->setAutoRaise(flat);
}

void TSpeedButton::Click() {
    if (m_groupIndex != 0) SetDown(m_allowAllUp ? !m_down : true);
    TControl::Click();
}

void TSpeedButton::GlyphChanged() {
    auto* b = static_cast<QToolButton*>(Handle());
    if (m_glyph.Empty()) b->setIcon(QIcon());
    else b->setIcon(QIcon(QPixmap::fromImage(m_glyph.Data().image)));
}

} // namespace vcl
