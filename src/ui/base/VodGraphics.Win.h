#pragma once
// VodGraphics.Win: the drawing context of native canvases, over the run-time GDI+ binding
// (VodGDIPlusClasses). It keeps its own copies of fill, stroke and font and rebuilds its
// GDI+ pen, brush and font only after they changed (at their next use); the brush is rebuilt for the bounds of each
// filled shape, so gradients span the shape (grown by 1 on every side, made from two points:
// libgdiplus's rectangle gradients repeat every size + 1 and stretch on long shapes).
//
// The GDI+ graphics object is made by SetSize on the canvas's device context (the DC's
// origin and clip are read then) and freed by the first Render (EndScene): afterwards every
// operation that needs it does nothing until a further SetSize. SetAntiAliasing,
// SetTextQuality and ResetTransform return to the base state saved at SetSize, so each drops
// the transforms and clips set since. Dashed and dotted lines are drawn without
// anti-aliasing. The modify modes, the special pen, DrawBitmap's source rectangle and
// opacity, and the scale are the GDI context's business; this one ignores them.
//
// Bitmaps (TBitmap) are taken through their pixels as they draw on a canvas: alpha kept, the
// transparent colour keyed out when the bitmap is Transparent. Other graphics are decoded
// from the stream they write.
//
// Error model: nothing raises; GDI+ statuses are not examined (a failing call draws nothing).
// Thread-safety: the thread that paints.
#include "ui/base/VodGraphics.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace VodGDIPlusClasses {
class TGPBrush;
class TGPFont;
class TGPGraphics;
class TGPMatrix;
class TGPPen;
} // namespace VodGDIPlusClasses

class TVodGraphicsContextWin : public TVodGraphicsContext {
    WL_CLASS(TVodGraphicsContextWin, TVodGraphicsContext)
public:
    explicit TVodGraphicsContextWin(TVodGraphics* AGraphics);
    // Renders a pending scene, then frees everything.
    ~TVodGraphicsContextWin() override;

    // The GDI+ graphics object (VodGDIPlusClasses::TGPGraphics*), nullptr without one.
    void* GetNativeDrawingObject() override;
    // A new VodGDIPlusClasses::TGPGraphicsPath; the caller deletes it as that class.
    void* CreatePath() override;
    TColor GetFillColor() override;
    TRectF CalculateText(const QString& AText, const TRectF& ARect, bool AWordWrapping) override;
    TRectF SetTextAngle(const TRectF& ARect, float AAngle) override;
    // The identity without a graphics object.
    TVodGraphicsMatrix GetMatrix() override;
    void Render() override;
    void PathOpen(void* APath) override;
    void PathMoveTo(void* APath, const TPointF& APoint) override;
    void PathLineTo(void* APath, const TPointF& APoint) override;
    // Curves go to GDI+ as Bezier curves: its rasteriser flattens them at device resolution,
    // far fewer segments than flattening them here into lines.
    bool PathCurveTo(void* APath, const TPointF& AControl1, const TPointF& AControl2, const TPointF& AEnd) override;
    void SetScale(float AScale) override;
    void PathClose(void* APath) override;
    void ResetClip() override;
    void ResetTransform() override;
    void ScaleTransform(float AX, float AY) override;
    void RotateTransform(float AAngle) override;
    void TranslateTransform(float AX, float AY) override;
    void SetTextQuality(TVodGraphicsTextQuality ATextQuality) override;
    void SetAntiAliasing(bool AAntiAliasing) override;
    void SetShowAcceleratorChar(bool AShowAcceleratorChar) override;
    void SetSize(float AWidth, float AHeight) override;
    void ResetTextAngle(float AAngle) override;
    void BeginScene() override;
    void EndScene() override;
    void StartSpecialPen() override;
    void StopSpecialPen() override;
    void RestoreState(TVodGraphicsSaveState* AState) override;
    void SaveState(TVodGraphicsSaveState* AState) override;
    void SetFontSize(int ASize) override;
    void SetFontColor(TColor AColor) override;
    void SetFontName(const QString& AName) override;
    void SetFont(const TVodGraphicsFont* AFont) override;
    void SetFontStyles(TFontStyles AStyle) override;
    // Does nothing without a graphics object.
    void SetMatrix(const TVodGraphicsMatrix& AMatrix) override;
    void SetFill(const TVodGraphicsFill* AFill) override;
    void SetFillKind(TVodGraphicsFillKind AKind) override;
    void SetFillColor(TColor AColor) override;
    void SetStroke(const TVodGraphicsStroke* AStroke) override;
    void SetStrokeKind(TVodGraphicsStrokeKind AKind) override;
    void SetStrokeColor(TColor AColor) override;
    void SetStrokeWidth(float AWidth) override;
    void DrawLine(const TVodGraphicsStroke* AStroke, const TPointF& AFromPoint, const TPointF& AToPoint,
                  TVodGraphicsModifyPointMode AModifyPointModeFrom, TVodGraphicsModifyPointMode AModifyPointModeTo) override;
    void DrawPolygon(const TVodGraphicsStroke* AStroke, const TVodGraphicsPathPolygon& APolygon) override;
    void FillPolygon(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& APolygon) override;
    void DrawPolyline(const TVodGraphicsStroke* AStroke, const TVodGraphicsPathPolygon& APolyline) override;
    void FillPolyline(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& APolyline) override;
    void FillArc(const TVodGraphicsFill* AFill, const TPointF& ACenter, const TPointF& ARadius, float AStartAngle,
                 float ASweepAngle) override;
    void DrawArc(const TVodGraphicsStroke* AStroke, const TPointF& ACenter, const TPointF& ARadius, float AStartAngle,
                 float ASweepAngle) override;
    void FillRect(const TVodGraphicsFill* AFill, const TRectF& ARect, TVodGraphicsModifyRectMode AModifyRectMode) override;
    void DrawRect(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TVodGraphicsSides ASides,
                  TVodGraphicsModifyRectMode AModifyRectMode) override;
    void FillRoundRect(const TVodGraphicsFill* AFill, const TRectF& ARect, float ARounding, TVodGraphicsCorners ACorners,
                       TVodGraphicsModifyRectMode AModifyRectMode) override;
    void DrawRoundRect(const TVodGraphicsStroke* AStroke, const TRectF& ARect, float ARounding,
                       TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode AModifyRectMode) override;
    void FillEllipse(const TVodGraphicsFill* AFill, const TRectF& ARect, TVodGraphicsModifyRectMode AModifyRectMode) override;
    void DrawEllipse(const TVodGraphicsStroke* AStroke, const TRectF& ARect,
                     TVodGraphicsModifyRectMode AModifyRectMode) override;
    void DrawBitmap(TGraphic* ABitmap, const TRectF& ASrcRect, const TRectF& ADstRect, float AOpacity) override;
    void ClipRect(const TRectF& ARect) override;
    void ClipPath(const TVodGraphicsPath* APath) override;
    void DrawFocusPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath, TColor AColor) override;
    void DrawFocusRectangle(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TColor AColor,
                            TVodGraphicsModifyRectMode AModifyRectMode) override;
    void DrawText(const QString& AText, const TRectF& ARect, bool AWordWrapping, TVodGraphicsTextAlign AHorizontalAlign,
                  TVodGraphicsTextAlign AVerticalAlign, TVodGraphicsTextTrimming ATrimming, float AAngle) override;
    void DrawPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath, TVodGraphicsPathDrawMode APathMode) override;
    void FillPath(const TVodGraphicsFill* AFill, const TVodGraphicsPath* APath, TVodGraphicsPathDrawMode APathMode) override;

    bool ShowAcceleratorChar() const { return FShowAcceleratorChar; }
    float Scale() const { return FScale; }

private:
    void FontChanged(TObject* Sender);
    void StrokeChanged(TObject* Sender);
    void FillChanged(TObject* Sender);
    void UpdateBrush(const TRectF& ARect);
    // The native font, pen and brush, rebuilt first when their source changed.
    VodGDIPlusClasses::TGPFont* GPFont();
    VodGDIPlusClasses::TGPPen* Pen();
    VodGDIPlusClasses::TGPBrush* Brush();
    void ReleaseNativeObjects();
    // The graphics for a call that may draw or change its state (no longer fresh).
    VodGDIPlusClasses::TGPGraphics* Native()
    {
        FGraphicsFresh = false;
        return FGPGraphics.get();
    }
    // The dash rule around one outline call.
    template <class Draw>
    void WithDashRule(Draw draw);

    bool FShowAcceleratorChar = false;
    std::unique_ptr<VodGDIPlusClasses::TGPMatrix> FTextMatrix;
    int FSmoothingMode = 0;
    unsigned FSaveGP = 0;
    const TVodGraphicsPath* FActivePath = nullptr;
    float FScale = 1;
    TPointF FMovePoint;
    bool FNeedsRendering = true;
    std::unique_ptr<TVodGraphicsFont> FFont;
    std::unique_ptr<TVodGraphicsFill> FFill;
    std::unique_ptr<TVodGraphicsStroke> FStroke;
    std::unique_ptr<VodGDIPlusClasses::TGPFont> FGPFont;
    TSizeF FContextSize;
    std::unique_ptr<VodGDIPlusClasses::TGPBrush> FGPBrush;
    // The colour FGPBrush was made with while it is a plain solid brush.
    std::optional<std::uint32_t> FSolidBrushColor;
    std::unique_ptr<VodGDIPlusClasses::TGPPen> FGPPen;
    std::unique_ptr<VodGDIPlusClasses::TGPGraphics> FGPGraphics;
    // True while the graphics is as SetSize made it: nothing has used it since.
    bool FGraphicsFresh = false;
    bool FFontStale = false;
    bool FPenStale = false;
    bool FBrushStale = false;
};

// The context class native canvases use (SetNativeContextClass takes it at start-up).
TVodGraphicsContextClass GetNativeContextClass();
