#pragma once
// The floating toolbar window: a form that hosts one torn-off toolbar at a fixed inset and
// draws a thin border. The toolbar makes it frameless and stay-on-top, which for a window
// owned by a form is a tool window above that form only (not above other programs). Dragging an edge does not scale
// anything: each step changes the number of rows the toolbar wraps its items into (its FloatingRows), and the window
// takes the toolbar's new size.
//
// Edge bands are 5 pixels wide; a press picks the first band in the order right, bottom,
// left, top. A step needs more than 5 pixels of movement, a further step of the same kind
// more than 2 (3 inwards); moving back over the previous size undoes a step. A right or
// bottom step keeps the window's left and top, a left or top step its right and bottom.
// A system close hides the toolbar (it stays floating).
//
// The window shows without taking the activation, so a drag that tears a toolbar off goes
// on. The toolbar frees its window; a window freed first (with its owner) takes the toolbar
// with it, as any parent does, and tells it so first.
//
// Error model: nothing here raises. Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

class TVodCustomToolBar;

enum TResizingClip : quint8 { rcLeft, rcTop, rcRight, rcBottom };

class TFloatingWindow : public TCustomForm {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TFloatingWindow, TCustomForm)
public:
    // The form's constructor: BorderWidth 2, BorderColor $6D6D6D.
    TFloatingWindow(TComponent* AOwner, int Dummy);
    explicit TFloatingWindow(TComponent* AOwner);
    ~TFloatingWindow() override;

    TVodCustomToolBar* VodCustomToolBar() const { return FVodCustomToolBar; }
    void SetVodCustomToolBar(TVodCustomToolBar* Value) { FVodCustomToolBar = Value; }
    // Border pen width and the toolbar's inset; a change re-sizes the window.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    // clNone draws no border.
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { FBorderColor = Value; }
    // Window := toolbar + 2 x BorderWidth + 2 each way; toolbar at (BorderWidth + 1) both ways.
    // Nothing without a toolbar.
    void SetWindowSize();

    bool Resizing() const { return FResizing; }
    TResizingClip ResizingClip() const { return FResizingClip; }

    void Loaded() override;

protected:
    void PaintWindow(HDC dc) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One step of an edge drag with the pointer at (X, Y).
    void ResizeTo(int X, int Y);

    TVodCustomToolBar* FVodCustomToolBar = nullptr;
    TComponent* FOwner = nullptr;
    int FBorderWidth = 2;
    TColor FBorderColor = TColor(0x6D6D6D);
    TCursor FOldCursor = crDefault;
    bool FResizing = false;
    TResizingClip FResizingClip = rcRight;
    int FResizingDir = 0;
    int FMouseX = 0;
    int FMouseY = 0;
};

// Registers the published properties of TFloatingWindow.
void RegisterVodFloatingWindowClasses();
