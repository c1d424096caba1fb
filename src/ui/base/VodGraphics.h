#pragma once
// VodGraphics: the vector layer's device-independent canvas and the contract of its drawing
// contexts.
//
//  - TVodGraphicsContext: the abstract drawing context. A canvas keeps fill, stroke and font
//    state and forwards every primitive to one context: the GDI+ context (native) or the GDI
//    context (VodGraphics.General.h). A context class is made through its class reference
//    (TVodGraphicsContextClass), which takes the owning canvas.
//  - TVodGraphics: the canvas on a TCanvas or on a bitmap of its own. Shapes fill first and
//    then outline; a texture fill is painted by the canvas itself into the shape's bounds.
//    Text may be plain or the markup of the graphics mini-HTML renderer
//    (VodGraphicsHTMLEngine.h). Bitmaps are placed with aspect, stretch, centre and cropping
//    rules; named and scaled bitmaps come from a picture container. Standard controls
//    (buttons, check boxes, progress bar) are drawn with the canvas's own primitives.
//
// Coordinates are Singles; the Integer, TRect and TPoint overloads convert to Singles and
// call the floating-point form. Colours are TColor; gcNull (-1) is not painted.
//
// A native canvas needs the native context class, which the run-time GDI+ binding registers
// with SetNativeContextClass at start-up; until then a canvas asked to be native draws
// through the GDI context and reports Native() False.
//
// Error model: drawing raises nothing of its own; HTMLToColor raises EConvertError for digits
// that are not hexadecimal; a state setter's exception propagates and leaves the canvas
// usable. The JSON members pass persistence errors on.
//
// Thread-safety: a canvas and its context are used by the thread that paints (UI thread).
#include "ui/base/VodGraphicsTypes.h"

#include <QString>
#include <functional>
#include <memory>

class TCustomImageList;
class TPictureContainer;
class TVodGraphics;

// ---- Drawing context --------------------------------------------------------------------------

class TVodGraphicsContext : public TObject {
    WL_CLASS(TVodGraphicsContext, TObject)
public:
    // Stores the owning canvas (not owned; may be nullptr).
    explicit TVodGraphicsContext(TVodGraphics* AGraphics);
    ~TVodGraphicsContext() override;
    TVodGraphicsContext(const TVodGraphicsContext&) = delete;
    TVodGraphicsContext& operator=(const TVodGraphicsContext&) = delete;

    TVodGraphics* Graphics() const { return FGraphics; }
    // The owning canvas's target canvas; nullptr without an owner.
    TCanvas* Canvas() const;
    void* NativeCanvas() { return GetNativeDrawingObject(); }

    // The operations, in slot order. Paths handed around as void* are the context's own
    // native paths (from CreatePath or ConvertToPath; the caller frees them through the
    // context that made them).
    virtual void* GetNativeDrawingObject() = 0;
    virtual void* CreatePath() = 0;
    virtual TColor GetFillColor() = 0;
    virtual TRectF CalculateText(const QString& AText, const TRectF& ARect, bool AWordWrapping) = 0;
    // Prepares rotated text; returns the rectangle to draw in (ARect for angle 0).
    virtual TRectF SetTextAngle(const TRectF& ARect, float AAngle) = 0;
    // The world transform; the identity while the context has no target (before SetSize,
    // after Render). SetMatrix then does nothing.
    virtual TVodGraphicsMatrix GetMatrix() = 0;
    // Completes pending drawing on the target.
    virtual void Render() = 0;
    virtual void PathOpen(void* APath) = 0;
    virtual void PathMoveTo(void* APath, const TPointF& APoint) = 0;
    virtual void PathLineTo(void* APath, const TPointF& APoint) = 0;
    virtual void SetScale(float AScale) = 0;
    virtual void PathClose(void* APath) = 0;
    virtual void ResetClip() = 0;
    virtual void ResetTransform() = 0;
    virtual void ScaleTransform(float AX, float AY) = 0;
    // Degrees.
    virtual void RotateTransform(float AAngle) = 0;
    virtual void TranslateTransform(float AX, float AY) = 0;
    virtual void SetTextQuality(TVodGraphicsTextQuality ATextQuality) = 0;
    virtual void SetAntiAliasing(bool AAntiAliasing) = 0;
    virtual void SetShowAcceleratorChar(bool AShowAcceleratorChar) = 0;
    // Attaches the context to its target of that size.
    virtual void SetSize(float AWidth, float AHeight) = 0;
    virtual void ResetTextAngle(float AAngle) = 0;
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void StartSpecialPen() = 0;
    virtual void StopSpecialPen() = 0;
    virtual void RestoreState(TVodGraphicsSaveState* AState) = 0;
    virtual void SaveState(TVodGraphicsSaveState* AState) = 0;
    virtual void SetFontSize(int ASize) = 0;
    virtual void SetFontColor(TColor AColor) = 0;
    virtual void SetFontName(const QString& AName) = 0;
    virtual void SetFont(const TVodGraphicsFont* AFont) = 0;
    virtual void SetFontStyles(TFontStyles AStyle) = 0;
    virtual void SetMatrix(const TVodGraphicsMatrix& AMatrix) = 0;
    virtual void SetFill(const TVodGraphicsFill* AFill) = 0;
    virtual void SetFillKind(TVodGraphicsFillKind AKind) = 0;
    virtual void SetFillColor(TColor AColor) = 0;
    virtual void SetStroke(const TVodGraphicsStroke* AStroke) = 0;
    virtual void SetStrokeKind(TVodGraphicsStrokeKind AKind) = 0;
    virtual void SetStrokeColor(TColor AColor) = 0;
    virtual void SetStrokeWidth(float AWidth) = 0;
    virtual void DrawLine(const TVodGraphicsStroke* AStroke, const TPointF& AFromPoint, const TPointF& AToPoint,
                          TVodGraphicsModifyPointMode AModifyPointModeFrom,
                          TVodGraphicsModifyPointMode AModifyPointModeTo) = 0;
    virtual void DrawPolygon(const TVodGraphicsStroke* AStroke, const TVodGraphicsPathPolygon& APolygon) = 0;
    virtual void FillPolygon(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& APolygon) = 0;
    virtual void DrawPolyline(const TVodGraphicsStroke* AStroke, const TVodGraphicsPathPolygon& APolyline) = 0;
    virtual void FillPolyline(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& APolyline) = 0;
    virtual void FillArc(const TVodGraphicsFill* AFill, const TPointF& ACenter, const TPointF& ARadius, float AStartAngle,
                         float ASweepAngle) = 0;
    virtual void DrawArc(const TVodGraphicsStroke* AStroke, const TPointF& ACenter, const TPointF& ARadius,
                         float AStartAngle, float ASweepAngle) = 0;
    virtual void FillRect(const TVodGraphicsFill* AFill, const TRectF& ARect, TVodGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawRect(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TVodGraphicsSides ASides,
                          TVodGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void FillRoundRect(const TVodGraphicsFill* AFill, const TRectF& ARect, float ARounding,
                               TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawRoundRect(const TVodGraphicsStroke* AStroke, const TRectF& ARect, float ARounding,
                               TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void FillEllipse(const TVodGraphicsFill* AFill, const TRectF& ARect,
                             TVodGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawEllipse(const TVodGraphicsStroke* AStroke, const TRectF& ARect,
                             TVodGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawBitmap(TGraphic* ABitmap, const TRectF& ASrcRect, const TRectF& ADstRect, float AOpacity) = 0;
    virtual void ClipRect(const TRectF& ARect) = 0;
    virtual void ClipPath(const TVodGraphicsPath* APath) = 0;
    virtual void DrawFocusPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath, TColor AColor) = 0;
    virtual void DrawFocusRectangle(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TColor AColor,
                                    TVodGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawText(const QString& AText, const TRectF& ARect, bool AWordWrapping,
                          TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                          TVodGraphicsTextTrimming ATrimming, float AAngle) = 0;
    virtual void DrawPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath, TVodGraphicsPathDrawMode APathMode) = 0;
    virtual void FillPath(const TVodGraphicsFill* AFill, const TVodGraphicsPath* APath, TVodGraphicsPathDrawMode APathMode) = 0;

    // A native path for this context built through PathOpen, PathMoveTo, PathLineTo,
    // PathCurveTo and PathClose; curves that PathCurveTo does not take are flattened
    // (tolerance never below 0.05). The caller frees it.
    void* ConvertToPath(const TVodGraphicsPath* APath, float Flatness);

    VOD_JSON_MEMBERS

protected:
    // Adds a cubic curve from the current point to a native path as the native library's
    // own curve, which it flattens to its device resolution; false (the default) when the
    // context has none, and ConvertToPath then flattens the curve into lines.
    virtual bool PathCurveTo(void* APath, const TPointF& AControl1, const TPointF& AControl2, const TPointF& AEnd);
    // The path flattened (tolerance 0.25) and drawn or filled as a polygon (pdmPolygon) or a
    // polyline (otherwise): DrawPath and FillPath in their modes without a native path.
    void DrawFlattenedPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath& APath,
                           TVodGraphicsPathDrawMode APathMode);
    void FillFlattenedPath(const TVodGraphicsFill* AFill, const TVodGraphicsPath& APath,
                           TVodGraphicsPathDrawMode APathMode);

private:
    TVodGraphics* FGraphics;
};

// The class reference of a context: makes a context of the class for the canvas.
using TVodGraphicsContextClass = TVodGraphicsContext* (*)(TVodGraphics* AGraphics);
template <class TContext>
TVodGraphicsContext* MakeVodGraphicsContext(TVodGraphics* AGraphics)
{
    return new TContext(AGraphics);
}

// The context class of native canvases (nullptr: none registered, native canvases draw
// through the GDI context).
void SetNativeContextClass(TVodGraphicsContextClass AClass);
TVodGraphicsContextClass NativeContextClass();

// ---- Markup renderer seam -------------------------------------------------------------------------

// One call of the markup renderer as the canvas makes it: inputs, then results.
struct TVodMarkupTextCall {
    QString Text;
    TRectF Rect;
    bool WordWrap = false;
    bool MeasureOnly = false;
    bool TestAnchor = false;
    int X = -1;
    int Y = -1;

    float Width = 0;
    float Height = 0;
    int LineCount = 0;
    bool AnchorHit = false;
    QString Anchor;
    QString ControlID;
    QString ControlValue;
    QString ControlType;
};
// The renderer the canvas calls for markup; the graphics mini-HTML renderer by default.
using TVodMarkupTextRenderer = std::function<void(TVodGraphics* AGraphics, TVodMarkupTextCall& ACall)>;
// Replaces the renderer (tests); an empty function restores the default.
void SetVodMarkupTextRenderer(TVodMarkupTextRenderer ARenderer);

// ---- Canvas -------------------------------------------------------------------------------------

class TVodGraphics : public TObject {
    WL_CLASS(TVodGraphics, TObject)
public:
    // A canvas on ACanvas (not owned); ANative draws through the native context. The context
    // is sized 1 x 1.
    TVodGraphics(TCanvas* ACanvas, bool ANative);
    static TVodGraphics* CreateNative(TCanvas* ACanvas) { return new TVodGraphics(ACanvas, true); }
    // A canvas on a new bitmap of its own of that size (the context sized to it). The
    // highlight colours start at 0 and [].
    static TVodGraphics* CreateBitmapCanvas(int AWidth, int AHeight, bool ANative, bool AHighDPI);
    static TVodGraphics* CreateNativeBitmapCanvas(int AWidth, int AHeight)
    {
        return CreateBitmapCanvas(AWidth, AHeight, true, true);
    }
    // Frees the contexts first (a pending native scene is completed), then font, fill,
    // stroke and the own bitmap.
    ~TVodGraphics() override;
    TVodGraphics(const TVodGraphics&) = delete;
    TVodGraphics& operator=(const TVodGraphics&) = delete;

    // ---- State ----
    TVodGraphicsFill* Fill() const { return FFill.get(); }
    TVodGraphicsStroke* Stroke() const { return FStroke.get(); }
    TVodGraphicsFont* Font() const { return FFont.get(); }
    TCanvas* Canvas() const { return FActiveCanvas; }
    TVodGraphicsContext* Context() const { return FNative ? FContextNative.get() : FContextGeneral.get(); }
    bool Native() const { return FNative; }
    TBitmap* Bitmap() const { return FBitmap.get(); }
    bool OptimizedHTMLDrawing() const { return FOptimizedHTMLDrawing; }
    void SetOptimizedHTMLDrawing(bool Value) { FOptimizedHTMLDrawing = Value; }
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    TColor HighlightTextColor() const { return FHighlightTextColor; }
    void SetHighlightTextColor(TColor Value) { FHighlightTextColor = Value; }
    TFontStyles HighlightFontStyle() const { return FHighlightFontStyles; }
    void SetHighlightFontStyle(TFontStyles Value) { FHighlightFontStyles = Value; }
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value) { FImageList = Value; }
    TPictureContainer* PictureContainer() const { return FPictureContainer; }
    void SetPictureContainer(TPictureContainer* Value) { FPictureContainer = Value; }
    TColor URLColor() const { return FURLColor; }
    void SetURLColor(TColor Value) { FURLColor = Value; }
    bool URLUnderline() const { return FURLUnderline; }
    void SetURLUnderline(bool Value) { FURLUnderline = Value; }

    virtual TVodGraphicsMatrix GetMatrix();
    // The part of the plane that can show: the canvas's clip box taken back through the world
    // transform. Tiling stops at it, so a far or huge area costs only the tiles that show.
    TRectF VisibleRect();
    virtual void BeginScene();
    virtual void EndScene();
    virtual void SetMatrix(const TVodGraphicsMatrix& AMatrix);
    // Copies Source's fill, stroke and font (each change reaches the context once).
    virtual void Assign(const TVodGraphics* Source);
    // Each setter passes the value to the context and then to the canvas's own object; a
    // setter called while another runs is ignored.
    virtual void SetFill(const TVodGraphicsFill* AFill);
    virtual void SetStroke(const TVodGraphicsStroke* AStroke);
    // Unless ACanvasOnly, AState's fill, stroke and font become current; then the context's
    // native state is restored when it was saved. AState is freed.
    virtual void RestoreState(TVodGraphicsSaveState* AState, bool ACanvasOnly = false);
    virtual void SetFillKind(TVodGraphicsFillKind AKind);
    virtual void SetFillColor(TColor AColor);
    virtual void SetFontColor(TColor AColor);
    virtual void SetFontName(const QString& AName);
    virtual void SetFont(const TVodGraphicsFont* AFont);
    virtual void SetFontSize(int ASize);
    virtual void SetFontStyles(TFontStyles AStyle);
    virtual void SetStrokeKind(TVodGraphicsStrokeKind AKind);
    virtual void SetStrokeColor(TColor AColor);
    virtual void SetStrokeWidth(float AWidth);

    // ---- Shapes ----
    virtual void DrawLine(const TPoint& AFromPoint, const TPoint& AToPoint,
                          TVodGraphicsModifyPointMode AModifyPointModeFrom = gcpmRightDown,
                          TVodGraphicsModifyPointMode AModifyPointModeTo = gcpmRightDown);
    virtual void DrawLine(const TPointF& AFromPoint, const TPointF& AToPoint,
                          TVodGraphicsModifyPointMode AModifyPointModeFrom = gcpmRightDown,
                          TVodGraphicsModifyPointMode AModifyPointModeTo = gcpmRightDown);
    virtual void DrawFocusRectangle(int ALeft, int ATop, int ARight, int ABottom, TColor AColor = clBlack,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawFocusRectangle(const TRect& ARect, TColor AColor = clBlack,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawFocusRectangle(double ALeft, double ATop, double ARight, double ABottom, TColor AColor = clBlack,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawFocusRectangle(const TRectF& ARect, TColor AColor = clBlack,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawFocusPath(const TVodGraphicsPath* APath, TColor AColor = clBlack);
    virtual void DrawPolygon(const TVodGraphicsPathPolygon& APolygon);
    virtual void DrawPolyline(const TVodGraphicsPathPolygon& APolyline);
    virtual void DrawPath(const TVodGraphicsPath* APath, TVodGraphicsPathDrawMode APathMode = pdmPolygon);
    virtual void DrawArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle);
    virtual void DrawArc(const TPoint& Center, const TPoint& Radius, int StartAngle, int SweepAngle);
    virtual void DrawRectangle(double ALeft, double ATop, double ARight, double ABottom,
                               TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TVodGraphicsSides ASides,
                               TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawEllipse(double ALeft, double ATop, double ARight, double ABottom,
                             TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRectangle(const TRectF& ARect, TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRectangle(const TRectF& ARect, TVodGraphicsSides ASides,
                               TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRectangle(int ALeft, int ATop, int ARight, int ABottom,
                               TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRectangle(int ALeft, int ATop, int ARight, int ABottom, TVodGraphicsSides ASides,
                               TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawEllipse(int ALeft, int ATop, int ARight, int ABottom,
                             TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRectangle(const TRect& ARect, TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRectangle(const TRect& ARect, TVodGraphicsSides ASides,
                               TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRoundRectangle(double ALeft, double ATop, double ARight, double ABottom, float ARounding,
                                    TVodGraphicsCorners ACorners = AllGraphicsCorners,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRoundRectangle(const TRectF& ARect, float ARounding, TVodGraphicsCorners ACorners = AllGraphicsCorners,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRoundRectangle(int ALeft, int ATop, int ARight, int ABottom, int ARounding,
                                    TVodGraphicsCorners ACorners = AllGraphicsCorners,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawRoundRectangle(const TRect& ARect, int ARounding, TVodGraphicsCorners ACorners = AllGraphicsCorners,
                                    TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawEllipse(const TRectF& ARect, TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);

    // ---- Bitmaps ----
    virtual void DrawBitmapPart(double ASourceLeft, double ASourceTop, double ASourceRight, double ASourceBottom,
                                double ADestinationLeft, double ADestinationTop, double ADestinationRight,
                                double ADestinationBottom, TPicture* ABitmap, bool AAspectRatio = true,
                                bool AStretch = false, bool ACenter = true, bool ACropping = false);
    virtual void DrawBitmapPart(const TRectF& ASourceRect, const TRectF& ADestinationRect, TPicture* ABitmap,
                                bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
                                bool ACropping = false);
    virtual void DrawBitmap(double ALeft, double ATop, double ARight, double ABottom, TPicture* ABitmap,
                            bool AAspectRatio = true, bool AStretch = false, bool ACenter = true, bool ACropping = false);
    virtual void DrawBitmap(const TRectF& ARect, TPicture* ABitmap, bool AAspectRatio = true, bool AStretch = false,
                            bool ACenter = true, bool ACropping = false);
    virtual void DrawEllipse(const TRect& ARect, TVodGraphicsModifyRectMode AModifyRectMode = gcrmShrinkAll);
    virtual void DrawBitmapPart(int ASourceLeft, int ASourceTop, int ASourceRight, int ASourceBottom,
                                int ADestinationLeft, int ADestinationTop, int ADestinationRight,
                                int ADestinationBottom, TPicture* ABitmap, bool AAspectRatio = true,
                                bool AStretch = false, bool ACenter = true, bool ACropping = false);
    virtual void DrawBitmapPart(const TRect& ASourceRect, const TRect& ADestinationRect, TPicture* ABitmap,
                                bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
                                bool ACropping = false);
    virtual void DrawBitmap(int ALeft, int ATop, int ARight, int ABottom, TPicture* ABitmap, bool AAspectRatio = true,
                            bool AStretch = false, bool ACenter = true, bool ACropping = false);
    virtual void DrawBitmap(const TRect& ARect, TPicture* ABitmap, bool AAspectRatio = true, bool AStretch = false,
                            bool ACenter = true, bool ACropping = false);
    // The picture at its own size from (ALeft, ATop).
    virtual void DrawBitmap(int ALeft, int ATop, TPicture* ABitmap);
    virtual void DrawBitmap(float ALeft, float ATop, TPicture* ABitmap);

    // ---- Drawn controls ----
    virtual void DrawCheckBox(const TRectF& ARect, bool AChecked, bool AFocused, bool AEnabled);
    virtual void DrawButton(const TRectF& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle);
    virtual void DrawCloseButton(const TRectF& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle);
    virtual void DrawExpanderButton(const TRectF& ARect, TVodGraphicsExpanderState AState, bool ADown, bool AFocused,
                                    bool AEnabled, bool AAdaptToStyle);
    virtual void DrawCompactButton(const TRectF& ARect, TVodGraphicsCompactState AState, bool ADown, bool AFocused,
                                   bool AEnabled, bool AAdaptToStyle);
    virtual void DrawDropDownButton(const TRectF& ARect, bool ADown, bool AFocused, bool AEnabled, bool ACenter,
                                    bool AAdaptToStyle);
    virtual void DrawRadioButton(const TRectF& ARect, bool AChecked, bool AFocused, bool AEnabled);
    virtual void DrawProgressBar(const TRectF& ARect, float AValue, const QString& AFormat, float AMax, TColor AColor,
                                 TColor ATextColor, bool AShowText, bool AEnabled);
    virtual void DrawCheckBox(const TRect& ARect, bool AChecked, bool AFocused, bool AEnabled);
    virtual void DrawButton(const TRect& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle);
    virtual void DrawCloseButton(const TRect& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle);
    virtual void DrawExpanderButton(const TRect& ARect, TVodGraphicsExpanderState AState, bool ADown, bool AFocused,
                                    bool AEnabled, bool AAdaptToStyle);
    virtual void DrawCompactButton(const TRect& ARect, TVodGraphicsCompactState AState, bool ADown, bool AFocused,
                                   bool AEnabled, bool AAdaptToStyle);
    virtual void DrawDropDownButton(const TRect& ARect, bool ADown, bool AFocused, bool AEnabled, bool ACenter,
                                    bool AAdaptToStyle);
    virtual void DrawRadioButton(const TRect& ARect, bool AChecked, bool AFocused, bool AEnabled);
    virtual void DrawProgressBar(const TRect& ARect, float AValue, const QString& AFormat, float AMax, TColor AColor,
                                 TColor ATextColor, bool AShowText, bool AEnabled);

    // ---- Named and scaled bitmaps ----
    virtual void DrawBitmapWithName(double ALeft, double ATop, double ARight, double ABottom, const QString& ABitmapName,
                                    bool AApplyScale = false, float AScale = 1, bool AAspectRatio = true,
                                    bool AStretch = false, bool ACenter = true, bool ACropping = false);
    virtual void DrawBitmapWithName(const TRectF& ARect, const QString& ABitmapName, bool AApplyScale = false,
                                    float AScale = 1, bool AAspectRatio = true, bool AStretch = false,
                                    bool ACenter = true, bool ACropping = false);
    virtual void DrawScaledBitmap(const TRectF& ARect, TVodScaledBitmaps* ABitmaps, float AScale = 1,
                                  bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
                                  bool ACropping = false);
    virtual void DrawScaledBitmap(double ALeft, double ATop, double ARight, double ABottom, TVodScaledBitmaps* ABitmaps,
                                  float AScale = 1, bool AAspectRatio = true, bool AStretch = false,
                                  bool ACenter = true, bool ACropping = false);
    virtual void DrawBitmapWithName(int ALeft, int ATop, int ARight, int ABottom, const QString& ABitmapName,
                                    bool AApplyScale = false, float AScale = 1, bool AAspectRatio = true,
                                    bool AStretch = false, bool ACenter = true, bool ACropping = false);
    virtual void DrawBitmapWithName(const TRect& ARect, const QString& ABitmapName, bool AApplyScale = false,
                                    float AScale = 1, bool AAspectRatio = true, bool AStretch = false,
                                    bool ACenter = true, bool ACropping = false);
    virtual void DrawScaledBitmap(const TRect& ARect, TVodScaledBitmaps* ABitmaps, float AScale = 1,
                                  bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
                                  bool ACropping = false);
    virtual void DrawScaledBitmap(int ALeft, int ATop, int ARight, int ABottom, TVodScaledBitmaps* ABitmaps,
                                  float AScale = 1, bool AAspectRatio = true, bool AStretch = false,
                                  bool ACenter = true, bool ACropping = false);
    virtual TRectF GetBitmapDrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TPicture* ABitmap,
                                          bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
                                          bool ACropping = false);
    virtual TRectF GetBitmapDrawRectangle(const TRectF& ARect, TPicture* ABitmap, bool AAspectRatio = true,
                                          bool AStretch = false, bool ACenter = true, bool ACropping = false);
    virtual TRect GetBitmapDrawRectangle(int ALeft, int ATop, int ARight, int ABottom, TPicture* ABitmap,
                                         bool AAspectRatio = true, bool AStretch = false, bool ACenter = true,
                                         bool ACropping = false);
    virtual TRect GetBitmapDrawRectangle(const TRect& ARect, TPicture* ABitmap, bool AAspectRatio = true,
                                         bool AStretch = false, bool ACenter = true, bool ACropping = false);

    // ---- Clipping and text ----
    virtual void ClipRect(const TRectF& ARect);
    virtual TSizeF CalculateTextSize(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML = true);
    virtual float CalculateTextWidth(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML = true);
    virtual float CalculateTextHeight(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML = true);
    // The measuring master: the text's box laid out in ARect.
    virtual TRectF CalculateText(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML = true);
    // Measured in (0, 0, 10000, 10000), no wrapping, markup supported.
    virtual TSizeF CalculateTextSize(const QString& AText);
    virtual float CalculateTextWidth(const QString& AText);
    virtual float CalculateTextHeight(const QString& AText);
    virtual TRectF CalculateText(const QString& AText);
    virtual void ClipRect(const TRect& ARect);
    virtual TSize CalculateTextSize(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML = true);
    virtual int CalculateTextWidth(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML = true);
    virtual int CalculateTextHeight(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML = true);
    virtual TRect CalculateText(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML = true);
    virtual TSize CalculateTextSizeInt(const QString& AText);
    virtual int CalculateTextWidthInt(const QString& AText);
    virtual int CalculateTextHeightInt(const QString& AText);
    virtual TRect CalculateTextInt(const QString& AText);

    // Text drawing; each returns the anchor hit at (AX, AY) when ATestAnchor, else "".
    virtual QString DrawText(const TPointF& APoint, const QString& AText, float AAngle = 0, bool ASupportHTML = true,
                             bool ATestAnchor = false, float AX = -1, float AY = -1);
    virtual QString DrawText(const TRectF& ARect, const QString& AText, bool AWordWrapping = false,
                             TVodGraphicsTextAlign AHorizontalAlign = gtaLeading,
                             TVodGraphicsTextAlign AVerticalAlign = gtaCenter,
                             TVodGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
                             float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false,
                             float AX = -1, float AY = -1);
    virtual QString DrawText(double ALeft, double ATop, double ARight, double ABottom, const QString& AText,
                             bool AWordWrapping = false, TVodGraphicsTextAlign AHorizontalAlign = gtaLeading,
                             TVodGraphicsTextAlign AVerticalAlign = gtaCenter,
                             TVodGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
                             float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false,
                             float AX = -1, float AY = -1);
    virtual QString DrawText(const TRect& ARect, const QString& AText, bool AWordWrapping = false,
                             TVodGraphicsTextAlign AHorizontalAlign = gtaLeading,
                             TVodGraphicsTextAlign AVerticalAlign = gtaCenter,
                             TVodGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
                             float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false,
                             float AX = -1, float AY = -1);
    virtual QString DrawText(int ALeft, int ATop, int ARight, int ABottom, const QString& AText,
                             bool AWordWrapping = false, TVodGraphicsTextAlign AHorizontalAlign = gtaLeading,
                             TVodGraphicsTextAlign AVerticalAlign = gtaCenter,
                             TVodGraphicsTextTrimming ATrimming = gttNone, float AAngle = 0, float AMinWidth = -1,
                             float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false,
                             float AX = -1, float AY = -1);
    // The drawing master: with the control outputs of a form-control tag.
    virtual QString DrawText(const TRectF& ARect, const QString& AText, QString& AControlID, QString& AControlValue,
                             QString& AControlType, bool AWordWrapping, TVodGraphicsTextAlign AHorizontalAlign,
                             TVodGraphicsTextAlign AVerticalAlign, TVodGraphicsTextTrimming ATrimming, float AAngle,
                             float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX,
                             float AY);
    virtual QString DrawText(double ALeft, double ATop, double ARight, double ABottom, const QString& AText,
                             QString& AControlID, QString& AControlValue, QString& AControlType, bool AWordWrapping,
                             TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                             TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                             bool ASupportHTML, bool ATestAnchor, float AX, float AY);
    virtual QString DrawText(const TRect& ARect, const QString& AText, QString& AControlID, QString& AControlValue,
                             QString& AControlType, bool AWordWrapping, TVodGraphicsTextAlign AHorizontalAlign,
                             TVodGraphicsTextAlign AVerticalAlign, TVodGraphicsTextTrimming ATrimming, float AAngle,
                             float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX,
                             float AY);
    virtual QString DrawText(int ALeft, int ATop, int ARight, int ABottom, const QString& AText, QString& AControlID,
                             QString& AControlValue, QString& AControlType, bool AWordWrapping,
                             TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                             TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                             bool ASupportHTML, bool ATestAnchor, float AX, float AY);

    // Unless ACanvasOnly, the state holds copies of fill, stroke and font; the context saves
    // its native state into it unless ANative is false (for a caller that leaves the native
    // state as it found it). The caller owns the state (RestoreState frees it).
    virtual TVodGraphicsSaveState* SaveState(bool ACanvasOnly = false, bool ANative = true);

    // ---- Class methods ----
    // The container's picture of AName (with AApplyScale first AName + "_" + scale).
    static TPicture* GetBitmapFromPictureContainer(TPictureContainer* APictureContainer, const QString& AName,
                                                     bool AApplyScale, float AScale);
    static void GetAspectSize(float& AWidth, float& AHeight, float AOriginalWidth, float AOriginalHeight,
                              float ANewWidth, float ANewHeight, bool AAspectRatio, bool AStretch, bool ACropping);
    // A swatch: gradient rectangle with "Sample" centred, drawn through a GDI canvas.
    static void DrawSample(TCanvas* ACanvas, const TRectF& ARect);
    // The style colours of the drawn controls.
    static void SetDefaultGraphicColors();
    static bool PointInPath(const TPointF& APoint, const TVodGraphicsPath* APath);
    static bool PointInPath(const TPoint& APoint, const TVodGraphicsPath* APath);
    static bool PointInPolygon(const TPointF& APoint, const TVodGraphicsPathPolygon& APolygon);
    static bool PointInPolygon(const TPoint& APoint, const TVodGraphicsPathPolygon& APolygon);
    // Left <= X < Right and Top <= Y < Bottom.
    static bool PointInRect(const TPointF& APoint, const TRectF& ARect);
    static bool PointInRect(const TPoint& APoint, const TRect& ARect);
    static quint8 GetColorRed(TColor AColor);
    static quint8 GetColorGreen(TColor AColor);
    static quint8 GetColorBlue(TColor AColor);
    // "#RRGGBB" of the resolved colour.
    static QString ColorToHTML(TColor AColor);
    // "#RGB" or "#RRGGBB" (the first character is skipped whatever it is); EConvertError for
    // digits that are not hexadecimal.
    static TColor HTMLToColor(const QString& AHTML);
    // A colour name ("red", "clRed", "gcRed", "claRed"), 0 when not in the named-colour list.
    static TColor TextToColor(const QString& AText);
    static QString ApplyHilight(const QString& AText, const QString& AHilight, const QString& ATag, bool ADoCase);
    // The bitmap of the list for the scale (AScale <= 0: the display scale).
    static TPicture* GetScaledBitmap(TVodScaledBitmaps* ABitmaps, float AScale, TPictureContainer* APictureContainer);

    void StartSpecialPen();
    void StopSpecialPen();

    VOD_JSON_MEMBERS

protected:
    // Bitmap canvas: a new bitmap of that size as target.
    TVodGraphics(int AWidth, int AHeight, bool ANative, bool AHighDPI);

    virtual TRectF CalculateMarkupAwareText(const QString& AText, const TRectF& ARect, bool AWordWrapping,
                                            bool ASupportHTML);
    virtual QString DrawMarkupAwareText(const TRectF& ARect, const QString& AText, QString& AControlID,
                                        QString& AControlValue, QString& AControlType, bool AWordWrapping,
                                        TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                                        TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth,
                                        float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY);

private:
    void Setup(TCanvas* ACanvas, bool ANative, float AWidth, float AHeight);
    void FillChanged(TObject* Sender);
    void StrokeChanged(TObject* Sender);
    void FontChanged(TObject* Sender);
    // True when a fill of the current state is to be painted by the shape operations.
    bool FillVisible() const;
    bool StrokeVisible() const;
    void DrawTexture(const TRectF& ARect, TVodBitmap* ATexture, TVodGraphicsTextureMode AMode);
    // Runs the markup renderer (measure or draw) with the canvas's settings.
    void RunMarkupText(TVodMarkupTextCall& ACall);

    TCanvas* FActiveCanvas = nullptr;
    int FBlockUpdate = 0;
    bool FNative = false;
    std::unique_ptr<TVodGraphicsContext> FContextNative;
    std::unique_ptr<TVodGraphicsContext> FContextGeneral;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TVodGraphicsFill> FFill;
    std::unique_ptr<TVodGraphicsStroke> FStroke;
    std::unique_ptr<TVodGraphicsFont> FFont;
    TColor FHighlightColor = 0;
    bool FOptimizedHTMLDrawing = false;
    TColor FHighlightTextColor = 0;
    TFontStyles FHighlightFontStyles = 0;
    bool FURLUnderline = true;
    TColor FURLColor = 0xFF0000;
    TPictureContainer* FPictureContainer = nullptr;
    TCustomImageList* FImageList = nullptr;
};

// The style colours of the drawn controls: 0 until SetDefaultGraphicColors.
extern TColor GraphicsGlyphColor;
extern TColor ButtonNormalStrokeColor;
extern TColor ButtonNormalFillColor;
extern TColor ButtonFocusedStrokeColor;
extern TColor ButtonFocusedFillColor;
extern TColor ButtonDisabledStrokeColor;
extern TColor ButtonDisabledFillColor;
