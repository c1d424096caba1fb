#pragma once
// The control base: every control is a QWidget and a TComponent. This header holds the part
// that forms need now: position and size in the class library's terms, visibility, enabling,
// caption and colour. Painting, mouse and key translation build on it.
//
// Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include <QWidget>

using TColor = qint32;

class TWinControl;

class TControl : public QWidget, public TComponent {
    Q_OBJECT
    WL_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // Places the control; a window's Left and Top are its frame's, Width and Height its
    // client area's.
    virtual void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const { return QRect(Left(), Top(), Width(), Height()); }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    bool Enabled() const { return isEnabled(); }
    virtual void SetEnabled(bool value) { setEnabled(value); }
    QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString& value);
    TColor Color() const { return FColor; }
    virtual void SetColor(TColor value);

    void SetName(const QString& name) override;

protected:
    bool event(QEvent* event) override;
    void SetVisibleFlag(bool value) { FVisible = value; }

private:
    TWinControl* FParent = nullptr;
    bool FVisible = true;
    QString FCaption;
    TColor FColor = 0x0F | int(0xFF000000); // clBtnFace
};

class TWinControl : public TControl {
    Q_OBJECT
    WL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
};
