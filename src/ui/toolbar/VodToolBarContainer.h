#pragma once
// The toolbar container: a windowed control that lets a toolbar hold ordinary controls (edits,
// combo boxes, glow buttons, toolbar items) as one toolbar item. It paints no face of its own:
// it shows its parent's painting behind it (the toolbar's gradient shows through) and draws an
// etched group frame, with an optional caption, in the line colour of its toolbar's styler.
//
// The container hands its toolbar to the toolbar items and glow buttons placed in it, so they
// take the toolbar's images, styler and keyboard handling. A container read from a form takes
// a toolbar parent as its toolbar when loading ends; otherwise the toolbar is set through
// SetVodToolBar.
//
// Error model: nothing here raises. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"

#include <memory>

class TGradientBackground;
class TVodCustomGlowButton;
class TVodCustomToolBar;
class TVodHintInfo;

class TVodToolBarContainer : public TCustomControl {
    Q_OBJECT
    WL_CLASS(TVodToolBarContainer, TCustomControl)
public:
    explicit TVodToolBarContainer(TComponent* AOwner);
    ~TVodToolBarContainer() override;

    // The toolbar the container belongs to (nullptr when none). Setting a different one hands
    // it to every toolbar item among the children (stored without registering them with the
    // toolbar) and its key handling to every glow button among them, then repaints. A glow
    // button inserted later gets the key handling too. A freed toolbar clears it.
    TVodCustomToolBar* VodToolBar() const { return FVodToolBar; }
    void SetVodToolBar(TVodCustomToolBar* Value);

    // The gradient only feeds the control's plain colour (its Color is copied there on every
    // change); the container never paints it. The setter copies Value in.
    TGradientBackground* Color() const { return FColor.get(); }
    void SetColor(const TGradientBackground* Value);
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* Value);
    // The frame's colour and etching when ParentStyler is off or no styler reaches the
    // container; clNone draws nothing of the container's own.
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    bool Line3D() const { return FLine3D; }
    void SetLine3D(bool Value);
    // On: the frame takes its toolbar's styler's ContainerAppearance.
    bool ParentStyler() const { return FParentStyler; }
    void SetParentStyler(bool Value);
    // The inset of the client area on every side; values outside 0..14 are ignored. A change
    // moves the children inside the new margins.
    int Margins() const { return FMargins; }
    void SetMargins(int Value);

    // Copies the styler's glow-button appearance into the glow buttons among the children,
    // then gives every styled child (glow buttons too) the styler's style when the styler has
    // one other than tsCustom. Nothing without a toolbar.
    void ApplyStyler();

    void Loaded() override;
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void AlignControl(TControl* AControl) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMControlChange(TMessage& Message) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ColorChanged(TObject* Sender);
    // Binds Button's internal key-down to the toolbar's key handling (nothing without a toolbar).
    void HookGlowButtonKeys(TVodCustomGlowButton* Button);
    // Moves every child whose Left or Top lies inside the margins onto them.
    void KeepChildrenInMargins();

    TVodCustomToolBar* FVodToolBar = nullptr;
    std::unique_ptr<TGradientBackground> FColor;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
    TColor FLineColor = clBtnShadow;
    bool FLine3D = true;
    bool FParentStyler = true;
    int FMargins = 0;
    // The gap of the frame lines from the edges.
    int FMargin = 2;
    bool FInternalUpdating = false;
};

// Registers the container's published properties.
void RegisterVodToolBarContainerClasses();
