#pragma once
// Three small buttons of the ribbon:
// - TVodGlowMenuButton: a glow button that always drops its menu (ribbon groups and the quick
//   access toolbar);
// - TVodPageScrollButton: the left and right scroll buttons of a ribbon page and of the
//   pager's tab row, with auto-repeat (a click 400 ms after the press, then every 100 ms, and
//   one on release);
// - TVodVistaButton: a light graphic button, the quick access toolbar's customize and
//   overflow buttons; its owner may hold it Down.
//
// Files: VodRibbonButtons.cpp (behaviour, registration), VodRibbonButtons_Paint.cpp (faces
// and arrows).
//
// Error model: an exception of a click from the repeat timer stops the timer and goes to the
// control base's guard. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "ui/controls/VodGlowButton.h"

#include <memory>

class TTimer;
class TGlowButtonAppearance;

// The arrow a scroll or Vista button shows.
enum TScrollArrow : quint8 { saLeft, saTop, saRight, saBottom, saNone };
// How a Vista button draws a right arrow (single, double) or the customize glyph (with line).
enum TArrowStyle : quint8 { asSingle, asDouble, asWithLine };

// A glow button whose key-tip and dialog-key action always drops its menu: DropDownButton
// on, Width 32.
class TVodGlowMenuButton : public TVodCustomGlowButton {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodGlowMenuButton, TVodCustomGlowButton)
public:
    explicit TVodGlowMenuButton(TComponent* AOwner);
    bool IsMenuDropDown() override { return true; }
};

class TVodPageScrollButton : public TCustomControl {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodPageScrollButton, TCustomControl)
public:
    // Bounds (0, 0, 22, 23), control style exactly csCaptureMouse and csDoubleClicks,
    // font "Tahoma", no hint.
    explicit TVodPageScrollButton(TComponent* AOwner);
    ~TVodPageScrollButton() override;

    // Face colours (owned; a change repaints); the setter copies.
    TGlowButtonAppearance* Appearance() const { return FAppearance.get(); }
    void SetAppearance(const TGlowButtonAppearance* Value);
    // The parent shows through while idle.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Which corners are rounded; the setter only stores.
    TButtonPosition ButtonPosition() const { return FButtonPosition; }
    void SetButtonPosition(TButtonPosition Value) { FButtonPosition = Value; }
    // Stores and repaints.
    TScrollArrow ScrollArrow() const { return FScrollArrow; }
    void SetScrollArrow(TScrollArrow Value);
    bool RepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool Value) { FRepeatClick = Value; }
    int InitRepeatPause() const { return FInitRepeatPause; }
    void SetInitRepeatPause(int Value) { FInitRepeatPause = Value; }
    int RepeatPause() const { return FRepeatPause; }
    void SetRepeatPause(int Value) { FRepeatPause = Value; }
    // The repeat timer, made on the first press (tests fire its ticks).
    TTimer* RepeatTimer() const { return FRepeatTimer; }
    bool MouseInside() const { return FMouseEnter; }
    bool MousePressed() const { return FMouseDown; }

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;

private:
    void RepeatTimerTick(TObject* Sender);
    void AppearanceChanged(TObject* Sender);

    std::unique_ptr<TGlowButtonAppearance> FAppearance;
    bool FTransparent = false;
    TButtonPosition FButtonPosition = bpStandalone;
    TScrollArrow FScrollArrow = saLeft;
    bool FMouseEnter = false;
    bool FMouseDown = false;
    TTimer* FRepeatTimer = nullptr;
    int FInitRepeatPause = 400;
    int FRepeatPause = 100;
    bool FRepeatClick = true;
};

class TVodVistaButton : public TGraphicControl {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodVistaButton, TGraphicControl)
public:
    // As the page scroll button: bounds (0, 0, 22, 23), font "Tahoma", no hint.
    explicit TVodVistaButton(TComponent* AOwner);
    ~TVodVistaButton() override;

    TGlowButtonAppearance* Appearance() const { return FAppearance.get(); }
    void SetAppearance(const TGlowButtonAppearance* Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TButtonPosition ButtonPosition() const { return FButtonPosition; }
    void SetButtonPosition(TButtonPosition Value) { FButtonPosition = Value; }
    // Stores and repaints (always).
    TScrollArrow ScrollArrow() const { return FScrollArrow; }
    void SetScrollArrow(TScrollArrow Value);
    // Store and repaint when changed.
    TArrowStyle ArrowStyle() const { return FArrowStyle; }
    void SetArrowStyle(TArrowStyle Value);
    // Held down from outside (the quick access toolbar while its popup or menu is open).
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool MouseInside() const { return FMouseEnter; }
    // The parent quick access toolbar's glass flag, else tab glass with the scenic look.
    bool UsesGlassArrows() const;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    void AppearanceChanged(TObject* Sender);
    // Two solid right-pointing triangles (asDouble).
    void PaintDoubleArrow();
    // The customize glyph (saBottom): a bar over a down-pointing triangle.
    void PaintCustomizeGlyph();

    std::unique_ptr<TGlowButtonAppearance> FAppearance;
    bool FTransparent = false;
    TButtonPosition FButtonPosition = bpStandalone;
    TScrollArrow FScrollArrow = saLeft;
    TArrowStyle FArrowStyle = asSingle;
    bool FMouseEnter = false;
    bool FMouseDown = false;
    bool FDown = false;
    // The DPI scale at which the face was last painted (an idle button at that scale paints
    // no face).
    float FDPIScale = 1.0f;
};

// Registers TVodGlowMenuButton's published properties and the two button classes.
void RegisterVodRibbonButtonClasses();
