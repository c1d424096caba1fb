#pragma once
// VodGraphics.General: the drawing context that draws through plain GDI on the canvas's
// TCanvas: integer coordinates (rounded; arcs take the floor), no anti-aliasing, no
// transforms, no opacity. Fill, stroke and font live in the canvas's brush, pen and font.
// Gradients and rounded fills are painted in one-pixel bands (DrawGradientRect); paths are
// drawn as flattened polygons or through the device context's path bracket.
//
// Error model: nothing raises; a path operation without a path does nothing.
//
// Thread-safety: the thread that paints (UI thread).
#include "ui/base/VodGraphics.h"

class TVodGraphicsContextGeneral : public TVodGraphicsContext {
    WL_CLASS(TVodGraphicsContextGeneral, TVodGraphicsContext)
public:
    explicit TVodGraphicsContextGeneral(TVodGraphics* AGraphics);
    ~TVodGraphicsContextGeneral() override;

    void* GetNativeDrawingObject() override;
    void* CreatePath() override;
    TColor GetFillColor() override;
    TRectF CalculateText(const QString& AText, const TRectF& ARect, bool AWordWrapping) override;
    TRectF SetTextAngle(const TRectF& ARect, float AAngle) override;
    TVodGraphicsMatrix GetMatrix() override;
    void Render() override;
    void PathOpen(void* APath) override;
    void PathMoveTo(void* APath, const TPointF& APoint) override;
    void PathLineTo(void* APath, const TPointF& APoint) override;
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
    // Selects a cosmetic every-other-pixel pen of the pen's colour until StopSpecialPen.
    void StartSpecialPen() override;
    void StopSpecialPen() override;
    void RestoreState(TVodGraphicsSaveState* AState) override;
    void SaveState(TVodGraphicsSaveState* AState) override;
    void SetFontSize(int ASize) override;
    void SetFontColor(TColor AColor) override;
    void SetFontName(const QString& AName) override;
    void SetFont(const TVodGraphicsFont* AFont) override;
    void SetFontStyles(TFontStyles AStyle) override;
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
    // Fills the polygon the polyline encloses.
    void FillPolyline(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& APolyline) override;
    // Fills the segment between the arc and its chord.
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
    void DrawPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath,
                  TVodGraphicsPathDrawMode APathMode) override;
    void FillPath(const TVodGraphicsFill* AFill, const TVodGraphicsPath* APath, TVodGraphicsPathDrawMode APathMode) override;

private:
    // Puts the path into the device context's path bracket, then strokes or fills it with
    // AOperation (StrokePath or FillPath).
    void PaintPathOnDC(const TVodGraphicsPath* APath, BOOL (*AOperation)(HDC));
    void DrawRotatedText(const QString& AText, const TRect& ARect, TVodGraphicsTextAlign AHorizontalAlign,
                         TVodGraphicsTextAlign AVerticalAlign, float AAngle);
    // Hands the path figure gathered by PathMoveTo, PathLineTo and PathClose to the device
    // context, cut to the coordinates it takes.
    void EndPathFigure();

    bool FShowAcceleratorChar = false;
    HGDIOBJ FOldPenHandle = nullptr;
    HPEN FSpecialPen = nullptr;
    // The path figure being gathered, and whether the path is filled (else stroked).
    std::vector<TPointF> FFigure;
    bool FFigureClosed = false;
    bool FPathFilled = false;
};
