#include "platform/gui/Controls.h"

#include "platform/core/Application.h"

TControl::TControl(TComponent* owner) : QWidget(nullptr), TComponent(owner)
{
}

TControl::~TControl()
{
    // Owned components go while this widget is still whole.
    DestroyComponents();
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    FParent = parent;
    const QRect bounds = geometry();
    setParent(parent);
    setGeometry(bounds);
    if (parent && FVisible)
        show();
}

int TControl::Left() const
{
    return x();
}

int TControl::Top() const
{
    return y();
}

int TControl::Width() const
{
    return width();
}

int TControl::Height() const
{
    return height();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // For a window, Left and Top place its frame and Width and Height size its client area:
    // a window manager's frame is unknown until the window is mapped, and this keeps stored
    // positions and sizes stable across runs.
    move(left, top);
    resize(std::max(0, width), std::max(0, height));
}

void TControl::SetVisible(bool value)
{
    FVisible = value;
    if (isWindow() || FParent)
        setVisible(value);
}

void TControl::SetCaption(const QString& value)
{
    FCaption = value;
    if (isWindow())
        setWindowTitle(value);
    update();
}

void TControl::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    update();
}

void TControl::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

bool TControl::event(QEvent* event)
{
    bool result = false;
    Application->GuardedCall([&] { result = QWidget::event(event); });
    return result;
}
