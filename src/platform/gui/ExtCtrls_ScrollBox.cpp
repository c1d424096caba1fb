// The scroll box: its children live in a content widget inside a clipping viewport, moved
// by the positions of two scroll bars.
#include "platform/gui/ExtCtrls.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace {

// The content widget: paints the box's colour, so children that show their parent's
// background through (PaintParentBackground) find it here.
class TScrollContent : public QWidget {
public:
    TScrollContent(QWidget* parent, TScrollBox* box) : QWidget(parent), FBox(box) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QtColorOf(FBox->Color()));
    }

private:
    TScrollBox* FBox;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TControlScrollBar
// ---------------------------------------------------------------------------------------

int TControlScrollBar::MaxPosition() const
{
    const TRect view = FControl->ViewportRect();
    const int visible = FKind == sbHorizontal ? view.Width() : view.Height();
    return std::max(0, FRange - visible);
}

void TControlScrollBar::SetPosition(int value)
{
    value = std::clamp(value, 0, MaxPosition());
    if (value == FPosition)
        return;
    FPosition = value;
    FControl->PlaceContent();
}

void TControlScrollBar::SetRange(int value)
{
    FRange = std::max(0, value);
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool value)
{
    FVisible = value;
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetIncrement(int value)
{
    FIncrement = std::max(1, value);
    FControl->UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    const QScrollBar* bar = FKind == sbHorizontal ? FControl->FHorzBar : FControl->FVertBar;
    return !bar->isHidden();
}

// ---------------------------------------------------------------------------------------
// TScrollBox
// ---------------------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner), FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical))
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
    FViewport = new QWidget(this);
    FContent = new TScrollContent(FViewport, this);
    FHorzBar = new QScrollBar(Qt::Horizontal, this);
    FVertBar = new QScrollBar(Qt::Vertical, this);
    FHorzBar->hide();
    FVertBar->hide();
    QObject::connect(FHorzBar, &QScrollBar::valueChanged, this,
                     [this](int value) { Application->GuardedCall([&] { FHorzScrollBar->SetPosition(value); }); });
    QObject::connect(FVertBar, &QScrollBar::valueChanged, this,
                     [this](int value) { Application->GuardedCall([&] { FVertScrollBar->SetPosition(value); }); });
    SetBounds(Left(), Top(), 185, 41);
    UpdateScrollBars();
}

TScrollBox::~TScrollBox()
{
    FHorzBar->disconnect(this);
    FVertBar->disconnect(this);
    for (int index = 0; index < ControlCount(); ++index)
        Controls(index)->removeEventFilter(this);
    FUpdating = true; // children leaving during destruction need no new ranges
}

void TScrollBox::SetAutoScroll(bool value)
{
    FAutoScroll = value;
    UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value == bsSingle ? bsSingle : bsNone;
    UpdateScrollBars();
    Invalidate();
}

TRect TScrollBox::ViewportRect() const
{
    const QRect geometry = FViewport->geometry();
    return Rect(geometry.x(), geometry.y(), geometry.x() + geometry.width(), geometry.y() + geometry.height());
}

void TScrollBox::AdjustClientRect(TRect& rect)
{
    // Aligned children fill the visible part of the content.
    const TRect view = ViewportRect();
    rect = Rect(0, 0, view.Width(), view.Height());
}

void TScrollBox::ScrollInView(TControl* control)
{
    if (!control || control->Parent() != this)
        return;
    const TRect view = ViewportRect();
    auto scroll = [](TControlScrollBar* bar, int start, int size, int visible) {
        const int position = bar->Position();
        if (start < position)
            bar->SetPosition(start);
        else if (start + size > position + visible)
            bar->SetPosition(std::min(start, start + size - visible));
    };
    scroll(FHorzScrollBar.get(), control->Left(), control->Width(), view.Width());
    scroll(FVertScrollBar.get(), control->Top(), control->Height(), view.Height());
}

void TScrollBox::UpdateScrollBars()
{
    if (FUpdating)
        return;
    FUpdating = true;
    if (FAutoScroll) {
        int right = 0;
        int bottom = 0;
        for (int index = 0; index < ControlCount(); ++index) {
            const TControl* control = Controls(index);
            if (!control->Visible() || control == FLeaving)
                continue;
            right = std::max(right, control->Left() + control->Width());
            bottom = std::max(bottom, control->Top() + control->Height());
        }
        FHorzScrollBar->FRange = right;
        FVertScrollBar->FRange = bottom;
    }
    // Which bars show depends on each other: a bar takes room from the other direction.
    const int border = BorderSize();
    const int innerWidth = std::max(0, width() - 2 * border);
    const int innerHeight = std::max(0, height() - 2 * border);
    const int barWidth = FVertBar->sizeHint().width();
    const int barHeight = FHorzBar->sizeHint().height();
    bool horizontal = false;
    bool vertical = false;
    for (int pass = 0; pass < 2; ++pass) {
        horizontal = FHorzScrollBar->FVisible && FHorzScrollBar->FRange > innerWidth - (vertical ? barWidth : 0);
        vertical = FVertScrollBar->FVisible && FVertScrollBar->FRange > innerHeight - (horizontal ? barHeight : 0);
    }
    const int viewWidth = std::max(0, innerWidth - (vertical ? barWidth : 0));
    const int viewHeight = std::max(0, innerHeight - (horizontal ? barHeight : 0));
    FViewport->setGeometry(border, border, viewWidth, viewHeight);
    FHorzBar->setGeometry(border, border + viewHeight, viewWidth, barHeight);
    FVertBar->setGeometry(border + viewWidth, border, barWidth, viewHeight);
    FHorzBar->setVisible(horizontal);
    FVertBar->setVisible(vertical);
    const QSignalBlocker blockHorizontal(FHorzBar);
    const QSignalBlocker blockVertical(FVertBar);
    FHorzBar->setRange(0, FHorzScrollBar->MaxPosition());
    FHorzBar->setPageStep(std::max(1, viewWidth));
    FHorzBar->setSingleStep(FHorzScrollBar->FIncrement);
    FVertBar->setRange(0, FVertScrollBar->MaxPosition());
    FVertBar->setPageStep(std::max(1, viewHeight));
    FVertBar->setSingleStep(FVertScrollBar->FIncrement);
    FHorzScrollBar->FPosition = std::clamp(FHorzScrollBar->FPosition, 0, FHorzScrollBar->MaxPosition());
    FVertScrollBar->FPosition = std::clamp(FVertScrollBar->FPosition, 0, FVertScrollBar->MaxPosition());
    FUpdating = false;
    PlaceContent();
}

void TScrollBox::PlaceContent()
{
    const TRect view = ViewportRect();
    const int contentWidth = std::max(view.Width(), FHorzScrollBar->FRange);
    const int contentHeight = std::max(view.Height(), FVertScrollBar->FRange);
    FContent->setGeometry(-FHorzScrollBar->FPosition, -FVertScrollBar->FPosition, contentWidth, contentHeight);
    const QSignalBlocker blockHorizontal(FHorzBar);
    const QSignalBlocker blockVertical(FVertBar);
    FHorzBar->setValue(FHorzScrollBar->FPosition);
    FVertBar->setValue(FVertScrollBar->FPosition);
}

void TScrollBox::PaintWindow(HDC dc)
{
    if (FBorderStyle != bsSingle)
        return;
    TRect rect = ClientRect();
    DrawEdge(dc, rect, EDGE_SUNKEN, BF_RECT);
}

void TScrollBox::CMControlChange(TMessage& message)
{
    TWinControl::CMControlChange(message);
    auto* control = reinterpret_cast<TControl*>(message.WParam);
    if (!control)
        return;
    if (message.LParam != 0) {
        // The child's widget moves into the content; its Left and Top are content places.
        const QRect bounds = control->geometry();
        control->setParent(FContent);
        control->setGeometry(bounds);
        control->installEventFilter(this);
        UpdateScrollBars();
    } else {
        // The child is still in the list while it leaves.
        control->removeEventFilter(this);
        FLeaving = control;
        UpdateScrollBars();
        FLeaving = nullptr;
    }
}

void TScrollBox::CMColorChanged(TMessage& message)
{
    TWinControl::CMColorChanged(message);
    FContent->update();
}

void TScrollBox::WMSize(TMessage& message)
{
    UpdateScrollBars();
    TWinControl::WMSize(message);
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched->parent() == FContent)
            Application->GuardedCall([this] { UpdateScrollBars(); });
        break;
    default: break;
    }
    return TWinControl::eventFilter(watched, event);
}

void RegisterScrollBoxClasses()
{
    RegisterClass<TScrollBox, TWinControl>()
        .Component()
        .Property("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll)
        .Default(true)
        .Enum("BorderStyle", "TBorderStyle", {"bsNone", "bsSingle"}, &TScrollBox::BorderStyle,
              &TScrollBox::SetBorderStyle)
        .Default(int(bsSingle))
        .Color("Color", &TControl::Color, &TControl::SetColor);
}
