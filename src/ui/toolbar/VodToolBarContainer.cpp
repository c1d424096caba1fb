// The toolbar container: the parent's painting behind it, the etched frame with its caption
// gap, the margin rule and the hand-over of its toolbar to the controls inside it.
#include "ui/toolbar/VodToolBarContainer.h"

#include "platform/core/Properties.h"
#include "ui/base/VodHintInfo.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QPointer>

// Hosts controls inside a toolbar and draws an optional etched frame with a caption around them.
// The toolbar reference is the shared state: it is set directly or taken from the parent in
// Loaded, handed to the children, and cleared when the toolbar is removed. Keyboard hooks, child
// styling and the styler's frame settings all depend on it. Layout runs separately, with the
// inherited alignment first and a pass that pushes children inside the margins after it.
TVodToolBarContainer::TVodToolBarContainer(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FColor(std::make_unique<TGradientBackground>())
    , FOfficeHint(std::make_unique<TVodHintInfo>())
{
    // Without csOpaque the parent's surface counts as visible behind the container, which fits
    // Paint starting from the parent's background.
    SetControlStyle((ControlStyle() & ~csOpaque) | csAcceptsControls);
    // Capturing this is sound because FColor is owned by the container and is destroyed with it.
    FColor->OnChange = [this](TObject* sender) { ColorChanged(sender); };
}

// Defaulted here because unique_ptr needs the complete member types to delete them.
TVodToolBarContainer::~TVodToolBarContainer() = default;

void TVodToolBarContainer::SetVodToolBar(TVodCustomToolBar* Value)
{
    // An unchanged toolbar ends here, so children are not handed the same reference again.
    if (!SetNotifiedField(FVodToolBar, Value))
        return;
    for (int index = 0; index < ControlCount(); ++index) {
        if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(Controls(index)))
            item->SetVodToolBarField(FVodToolBar);
        if (auto* button = dynamic_cast<TVodCustomGlowButton*>(Controls(index)))
            HookGlowButtonKeys(button);
    }
    Invalidate();
}

void TVodToolBarContainer::HookGlowButtonKeys(TVodCustomGlowButton* Button)
{
    // A button inserted before the toolbar is known gets no handler yet; the loop in SetVodToolBar
    // hooks it later.
    if (!FVodToolBar)
        return;
    // The toolbar's keys: on a ribbon group the arrows move on across the groups, Escape and
    // Up give the focus back to the pager and typed key tips reach the page.
    Button->OnInternalKeyDown = [toolBar = QPointer<TVodCustomToolBar>(FVodToolBar)](
                                    TObject* Sender, WORD& Key, TShiftState Shift) {
        // The QPointer turns null when the toolbar is destroyed, so a button that outlives it does
        // nothing here. Key travels by reference, letting the toolbar change it for the caller.
        if (toolBar)
            toolBar->InternalControlKeyDown(Sender, Key, Shift);
    };
}

void TVodToolBarContainer::SetColor(const TGradientBackground* Value)
{
    FColor->Assign(Value);
    Invalidate();
}

void TVodToolBarContainer::ColorChanged(TObject*)
{
    // The qualified call is needed because this class's own SetColor takes a gradient and hides
    // the inherited one.
    TCustomControl::SetColor(FColor->Color());
    Invalidate();
}

void TVodToolBarContainer::SetOfficeHint(const TVodHintInfo* Value)
{
    // No repaint follows, since Paint does not use the hint.
    FOfficeHint->Assign(Value);
}

void TVodToolBarContainer::SetLineColor(TColor Value)
{
    if (Value == FLineColor)
        return;
    FLineColor = Value;
    Invalidate();
}

void TVodToolBarContainer::SetLine3D(bool Value)
{
    if (Value == FLine3D)
        return;
    FLine3D = Value;
    Invalidate();
}

void TVodToolBarContainer::SetParentStyler(bool Value)
{
    if (Value == FParentStyler)
        return;
    // The container's own LineColor and Line3D are kept, so turning this off brings them back.
    FParentStyler = Value;
    Invalidate();
}

void TVodToolBarContainer::SetMargins(int Value)
{
    // Values outside 0 to 14 are ignored, not clamped: setting 15 while the margin is 4 leaves 4.
    if (Value == FMargins || Value < 0 || Value > 14)
        return;
    FMargins = Value;
    Realign();
}

void TVodToolBarContainer::ApplyStyler()
{
    if (!FVodToolBar)
        return;
    TCustomVodToolBarStyler* styler = FVodToolBar->CurrentToolBarStyler();
    const auto* styled = dynamic_cast<IVodStyle*>(styler);
    const TVodStyle style = styler->FNewRUZStyle;
    for (int index = 0; index < ControlCount(); ++index) {
        TControl* control = Controls(index);
        // A glow button takes the styler's appearance and then, as every styled child, the
        // styler's style.
        if (auto* button = dynamic_cast<TVodGlowButton*>(control))
            button->Appearance()->Assign(styler->GlowButtonAppearance());
        // With tsCustom the children's styles are left alone, and a glow button keeps the
        // appearance just assigned.
        if (styled && style != tsCustom)
            if (auto* child = dynamic_cast<IVodStyle*>(control))
                child->SetComponentStyle(style);
    }
}

void TVodToolBarContainer::Loaded()
{
    TCustomControl::Loaded();
    // A container read from a form belongs to the toolbar it was placed on.
    if (!FVodToolBar)
        if (auto* toolBar = dynamic_cast<TVodToolBar*>(Parent()))
            SetVodToolBar(toolBar);
    // Has to follow the toolbar lookup, because ApplyStyler returns at once without a toolbar.
    ApplyStyler();
    Invalidate();
}

void TVodToolBarContainer::AdjustClientRect(TRect& Rect)
{
    TCustomControl::AdjustClientRect(Rect);
    // Negative amounts shrink the rectangle: with margins of 5, (0, 0, 100, 40) becomes (5, 5, 95,
    // 35).
    InflateRect(Rect, -FMargins, -FMargins);
}

void TVodToolBarContainer::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
    KeepChildrenInMargins();
}

void TVodToolBarContainer::AlignControl(TControl* AControl)
{
    // Every child's move is checked against the margins, not only aligned children's.
    AlignChildren(AControl);
}

void TVodToolBarContainer::KeepChildrenInMargins()
{
    // Moving a child can start another alignment that leads back here through AlignControls; the
    // flag stops that recursion. Left and top are the sides enforced: with margins of 5, a child
    // at Left 2 moves to 5 and one at 8 stays.
    if (FInternalUpdating)
        return;
    FInternalUpdating = true;
    for (int index = 0; index < ControlCount(); ++index) {
        TControl* control = Controls(index);
        if (control->Left() < FMargins)
            control->SetLeft(FMargins);
        if (control->Top() < FMargins)
            control->SetTop(FMargins);
    }
    FInternalUpdating = false;
}

void TVodToolBarContainer::CMMouseEnter(TMessage& Message)
{
    TCustomControl::CMMouseEnter(Message);
    Invalidate();
}

void TVodToolBarContainer::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    Invalidate();
}

void TVodToolBarContainer::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
    // A zero LParam marks a removal, which needs no hook or placement.
    if (Message.LParam == 0)
        return;
    auto* inserted = reinterpret_cast<TControl*>(Message.WParam);
    if (auto* button = dynamic_cast<TVodCustomGlowButton*>(inserted))
        HookGlowButtonKeys(button);
    if (!IsDesigning())
        return;
    // A control dropped in by the designer goes to the right of the others.
    int right = 0;
    for (int index = 0; index < ControlCount(); ++index) {
        TControl* control = Controls(index);
        if (control != inserted)
            right = std::max(right, control->Left() + control->Width());
    }
    // Others ending at 30 and 75 put the new control at 75 in a container 200 wide. In one 60 wide
    // it keeps its position, as 75 would lie outside.
    if (right > 0 && right < Width())
        inserted->SetLeft(right);
}

void TVodToolBarContainer::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Clearing the reference lets the null checks elsewhere hold after the toolbar is gone.
    if (Operation == opRemove && AComponent == FVodToolBar)
        FVodToolBar = nullptr;
}

void TVodToolBarContainer::Paint()
{
    TCanvas* canvas = Canvas();
    PaintParentBackground(canvas->Handle());

    TColor lineColor = FLineColor;
    bool line3D = FLine3D;
    if (FParentStyler && FVodToolBar) {
        const TContainerAppearance* appearance = FVodToolBar->CurrentToolBarStyler()->ContainerAppearance();
        lineColor = appearance->LineColor();
        line3D = appearance->Line3D();
    }
    // clNone suppresses the caption along with the frame, leaving just the parent's background.
    if (lineColor == clNone)
        return;

    const TRect client = ClientRect();
    // m comes from FMargin, the frame's inset, which is a different field from the FMargins that
    // bounds the children.
    const int L = client.Left, T = client.Top, R = client.Right, B = client.Bottom, m = FMargin;
    const int top = T + m + 2;
    canvas->Brush()->SetStyle(bsClear);
    // The top line's pieces: a caption leaves a gap from L + 9 to the end of its text + 1.
    int gapStart = -1, gapEnd = -1;
    if (!Caption().isEmpty()) {
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(clBlack);
        QString caption = Caption();
        TRect text {L + 10, T, R, B};
        // With tfCalcRect the call measures and draws nothing, shrinking the rectangle to the
        // text. It is therefore reset before the drawing call.
        canvas->TextRect(text, caption, TextFormatBit(tfSingleLine) | TextFormatBit(tfCalcRect));
        const int w = text.Width();
        text = TRect {L + 10, T, R, B};
        canvas->TextRect(text, caption, TextFormatBit(tfSingleLine));
        // With L at 0 and text 40 wide, the gap runs from 9 to 51.
        gapStart = L + 9;
        gapEnd = L + 10 + w + 1;
    }
    auto topLine = [&](int y) {
        if (gapStart < 0) {
            canvas->MoveTo(L, y);
            canvas->LineTo(R - m, y);
            return;
        }
        canvas->MoveTo(L, y);
        canvas->LineTo(gapStart, y);
        canvas->MoveTo(gapEnd, y);
        canvas->LineTo(R - m, y);
    };

    canvas->Pen()->SetColor(lineColor);
    topLine(top);
    canvas->MoveTo(L, top);
    canvas->LineTo(L, B - m);
    canvas->LineTo(R - m, B - m);
    canvas->LineTo(R - m, top);
    if (!line3D)
        return;
    // The white pass sits one pixel right and down of the first, which gives the etched look: with
    // R at 100 and m at 3, the right sides fall at 97 and 98.
    canvas->Pen()->SetColor(clWhite);
    topLine(T + m + 3);
    canvas->MoveTo(L + 1, T + m + 3);
    canvas->LineTo(L + 1, B - m);
    canvas->MoveTo(L + 1, B - m + 1);
    canvas->LineTo(R - m + 1, B - m + 1);
    canvas->LineTo(R - m + 1, T + m + 2);
}

void RegisterVodToolBarContainerClasses()
{
    using C = TVodToolBarContainer;
    // The toolbar reference is not published; Loaded finds it through the parent.
    auto r = RegisterClass<C, TCustomControl>();
    r.Component();
    r.Enum("Align", "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, &C::Align,
         &C::SetAlign)
        .Default(int(alNone));
    r.Property("Caption", &C::Caption, &C::SetCaption);
    r.Object("Color", "TGradientBackground", &C::Color, &C::SetColor);
    r.Object("OfficeHint", "TVodHintInfo", &C::OfficeHint, &C::SetOfficeHint);
    r.Color("LineColor", &C::LineColor, &C::SetLineColor);
    r.Property("ParentStyler", &C::ParentStyler, &C::SetParentStyler).Default(true);
    r.Property("Line3D", &C::Line3D, &C::SetLine3D);
    r.Property("Margins", &C::Margins, &C::SetMargins).Default(0);
}
