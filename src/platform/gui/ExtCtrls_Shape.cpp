/*
 * Draws one of six outlines with the control's own pen and brush, whose change handlers ask for a
 * repaint. Paint copies both to the canvas on each pass and works out one rectangle that the
 * selected shape is then drawn in.
 */
#include "platform/gui/ExtCtrls.h"

TShape::TShape(TComponent* owner) : TGraphicControl(owner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    SetBounds(Left(), Top(), 65, 65);
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape()
{
    // The handlers capture this, so they are cleared before the object starts to come apart.
    FPen->OnChange = nullptr;
    FBrush->OnChange = nullptr;
}

void TShape::SetShape(TShapeType value)
{
    if (value == FShape)
        return;
    FShape = value;
    Invalidate();
}

void TShape::SetPen(TPen* value)
{
    FPen->Assign(value);
}

void TShape::SetBrush(TBrush* value)
{
    FBrush->Assign(value);
}

void TShape::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Pen()->Assign(FPen.get());
    canvas->Brush()->Assign(FBrush.get());
    // A wide pen is centred on the outline: keep all of it inside the bounds.
    const int penWidth = FPen->Width();
    // With a width of 65 and a pen of 3, x is 1 and w is 63, so the shape runs from 1 to 64.
    int x = penWidth / 2;
    int y = x;
    int w = Width() - penWidth + 1;
    int h = Height() - penWidth + 1;
    if (penWidth == 0) {
        --w;
        --h;
    }
    const int side = std::min(w, h);
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = side;
        h = side;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare: canvas->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: canvas->RoundRect(x, y, x + w, y + h, side / 4, side / 4); break;
    case stEllipse:
    case stCircle: canvas->Ellipse(x, y, x + w, y + h); break;
    }
}
