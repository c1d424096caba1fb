#pragma once
// The extra controls the forms use: the panel, the image and the scroll box, and the PNG
// graphic class pictures load PNG files with.
//
// TPanel paints itself: its Color over the whole client area, the outer and inner bevels,
// and the Caption centred vertically and placed by Alignment. Linux has no visual styles,
// so ParentBackground does not change the painting (the panel always fills with Color).
//
// TImage draws its Picture at (0, 0), centred (Center), stretched to the client area
// (Stretch), or scaled keeping its aspect (Proportional: only shrinks unless Stretch is set).
//
// TScrollBox keeps its children in a content area that scrolls under the client area: a
// child's Left and Top are its place in the content. The scroll bars' Range follows the
// children's extent (right and bottom edges); a bar shows when its Range exceeds the
// visible size, and Position runs from 0 to Range minus the visible size.
//
// Error model: nothing raises except picture loading (EInvalidGraphic, file errors).
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <memory>

class QScrollBar;
class QWidget;

// ---------------------------------------------------------------------------------------
// PNG graphic
// ---------------------------------------------------------------------------------------

// A PNG image as a picture graphic: loaded from PNG data (any colour type and bit depth),
// drawn with its alpha, saved as the bytes it was loaded from. Registered for ".png" and
// PNG data by RegisterExtCtrlsClasses.
class TPngImage : public TGraphic {
    WL_CLASS(TPngImage, TGraphic)
public:
    TPngImage();
    ~TPngImage() override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int value) override { SetSize(value, Height()); }
    void SetHeight(int value) override { SetSize(Width(), value); }
    void SetSize(int width, int height) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    // Reads the PNG's chunks up to IEND and leaves the stream after it. Raises EInvalidGraphic
    // "PNG image is not valid" for data that is not a PNG image and leaves the image and the
    // stream's position as they were.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // Also reads the program's embedded resources (names starting with ":/"). Raises
    // EFOpenError "Cannot open file "<name>". <reason>" for a file that cannot be read.
    void LoadFromFile(const QString& fileName) override;
    void Assign(const TPersistent* source) override;

    // The pixels as a 32-bit bitmap with alpha.
    TBitmap* Bitmap() const { return FBitmap.get(); }

private:
    std::unique_ptr<TBitmap> FBitmap;
    QByteArray FData; // the PNG bytes loaded
};

// ---------------------------------------------------------------------------------------
// TPanel
// ---------------------------------------------------------------------------------------

class TPanel : public TCustomControl {
    Q_OBJECT
    WL_CLASS(TPanel, TCustomControl)
public:
    explicit TPanel(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    // The space between the bevels, filled with Color.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    // bsSingle draws a one-pixel window frame around everything (other values: none).
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value) { FParentBackground = value; }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);

    void Paint() override;
    // Aligned children share the area inside the border and the bevels.
    void AdjustClientRect(TRect& rect) override;

private:
    void Changed();

    TAlignment FAlignment = taCenter;
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    bool FParentBackground = true;
    bool FShowCaption = true;
};

// ---------------------------------------------------------------------------------------
// TImage
// ---------------------------------------------------------------------------------------

class TImage : public TGraphicControl {
    Q_OBJECT
    WL_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    // The picture shown (owned); a change repaints (and sizes the control with AutoSize).
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    // The control takes the picture's size.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // Draws the graphic with its transparency (the graphic's Transparent).
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // Where the picture is drawn, in client coordinates.
    TRect DestRect() const;
    void Paint() override;

private:
    void PictureChanged();

    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FProportional = false;
    bool FCenter = false;
    bool FAutoSize = false;
    bool FTransparent = false;
};

// ---------------------------------------------------------------------------------------
// TShape
// ---------------------------------------------------------------------------------------

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A geometric shape drawn with Pen (outline) and Brush (fill) inside the control: the
// outline lies inside the bounds whatever the pen's width; the square kinds take the
// smaller side, centred.
class TShape : public TGraphicControl {
    Q_OBJECT
    WL_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;

    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType value);
    // Owned; changing them repaints.
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* value);
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* value);

    void Paint() override;

private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// ---------------------------------------------------------------------------------------
// TScrollBox
// ---------------------------------------------------------------------------------------

class TScrollBox;

enum TScrollBarKind { sbHorizontal, sbVertical };

// One scroll bar of a scroll box.
class TControlScrollBar : public TPersistent {
    WL_CLASS(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(TScrollBox* control, TScrollBarKind kind) : FControl(control), FKind(kind) {}

    TScrollBarKind Kind() const { return FKind; }
    // The scrolled distance, 0 .. Range - visible size (clamped).
    int Position() const { return FPosition; }
    void SetPosition(int value);
    // The content's extent; follows the children while the box has AutoScroll.
    int Range() const { return FRange; }
    void SetRange(int value);
    // False never shows the bar (the content can still be scrolled from code).
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // One step of the bar's arrows.
    int Increment() const { return FIncrement; }
    void SetIncrement(int value);
    bool IsScrollBarVisible() const;
    // The largest Position.
    int MaxPosition() const;

private:
    friend class TScrollBox;
    TScrollBox* FControl;
    TScrollBarKind FKind;
    int FPosition = 0;
    int FRange = 0;
    bool FVisible = true;
    int FIncrement = 8;
};

class TScrollBox : public TWinControl {
    Q_OBJECT
    WL_CLASS(TScrollBox, TWinControl)
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    // The ranges follow the children (true by default).
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    // bsSingle (the default) draws a sunken edge; bsNone none.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // Scrolls so that control (a child) is wholly visible, or its top-left when it is larger.
    void ScrollInView(TControl* control);

    // The widget the children live in (moved by the scroll positions).
    QWidget* ContentWidget() const { return FContent; }
    // The visible part of the content, in client coordinates.
    TRect ViewportRect() const;

    void AdjustClientRect(TRect& rect) override;
    void PaintWindow(HDC dc) override;
    void CMControlChange(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    void WMSize(TMessage& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TControlScrollBar;
    void UpdateScrollBars();
    void PlaceContent();
    int BorderSize() const { return FBorderStyle == bsSingle ? 2 : 0; }

    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
    QWidget* FViewport = nullptr;
    QWidget* FContent = nullptr;
    QScrollBar* FHorzBar = nullptr;
    QScrollBar* FVertBar = nullptr;
    bool FAutoScroll = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FUpdating = false;
    const TControl* FLeaving = nullptr; // a child being removed
};

// Registers the panel, image, shape and scroll box with the property registry, and the PNG
// graphic class with the picture class (".png" files and PNG data).
void RegisterExtCtrlsClasses();
