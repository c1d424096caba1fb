#pragma once
// The floating toolbar window: a frameless tool window above its form (the form is its
// transient parent; it does not stay above other programs) that hosts one torn-off toolbar
// at a fixed inset and draws a thin border. Dragging an edge does not scale anything: each
// step changes the number of rows the toolbar wraps its items into (its FloatingRows), and
// the window takes the toolbar's new size.
//
// Edge bands are 5 pixels wide; a press picks the first band in the order right, bottom,
// left, top. A system close hides the toolbar (it stays floating).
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

    TVodCustomToolBar* VodCustomToolBar() const { return FVodCustomToolBar; }
    void SetVodCustomToolBar(TVodCustomToolBar* Value) { FVodCustomToolBar = Value; }
    // Border pen width and the toolbar's inset; a change re-sizes the window.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    // clNone draws no border.
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { FBorderColor = Value; }
    // Window := toolbar + 2 x BorderWidth + 2 each way; toolbar at (BorderWidth + 1) both ways.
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
