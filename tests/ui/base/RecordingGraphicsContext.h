/*
 * Stands in for the native drawing backend so that tests can check what a canvas asks for without
 * a device. Drawing and state calls end up as text in one list, in the order they arrive, while
 * queries answer with fixed or remembered values so the calling code can carry on. The scope class
 * swaps the native context factory when it is built and restores it when destroyed; a canvas must
 * get its context in between to be recorded. Only what is written into the text can be checked,
 * and several parameters are left out of it.
 */
#pragma once
// A drawing context that draws nothing and records every operation a canvas sends it, as
// one text per call ("FillRect 0,0,10,10"), so canvas rules can be checked call by call.
// Install it as the native context class to get canvases that record.
#include "ui/base/VodGraphics.h"

#include <QStringList>

class TRecordingGraphicsContext : public TVodGraphicsContext {
public:
    explicit TRecordingGraphicsContext(TVodGraphics* AGraphics) : TVodGraphicsContext(AGraphics) {}

    // Nothing here empties the list, so entries from setup stay in front of later ones until a
    // test clears it.
    QStringList Calls;
    // The colour last given to SetFill or SetFillColor, handed back by GetFillColor. A fill passed
    // straight to FillRect or FillEllipse does not change it.
    TColor FillColor = 0;
    // Metrics of CalculateText: 6 units per character, 13 high.
    float CharWidth = 6;
    float LineHeight = 13;

    // Uses QString's default format, six significant digits with a point whatever the locale: 10
    // gives "10", 0.5 gives "0.5", 1234567 gives "1.23457e+06".
    static QString N(float v) { return QString::number(double(v)); }
    // Prints the four edges, not a width and height: a 30 x 40 rectangle at (10, 20) is
    // "10,20,40,60".
    static QString Rc(const TRectF& r) { return N(r.Left) + "," + N(r.Top) + "," + N(r.Right) + "," + N(r.Bottom); }
    static QString Pt(const TPointF& p) { return N(p.X) + "," + N(p.Y); }
    void Log(const QString& call) { Calls << call; }
    // The calls whose text starts with the prefix.
    QStringList Matching(const QString& prefix) const
    {
        // Matching is by plain prefix, so "SetFill" also finds SetFillKind and SetFillColor;
        // "SetFill " with the space finds SetFill alone. An empty prefix returns the whole list.
        QStringList result;
        for (const QString& call : Calls)
            if (call.startsWith(prefix))
                result << call;
        return result;
    }

    void* GetNativeDrawingObject() override { return nullptr; }
    // Path handles are null here, which works because the path overrides below never look at the
    // handle.
    void* CreatePath() override { return nullptr; }
    TColor GetFillColor() override { return FillColor; }
    TRectF CalculateText(const QString& AText, const TRectF& ARect, bool) override
    {
        Log("CalculateText " + AText);
        // The size depends only on the text length: "abc" at (10, 20) gives 10,20,28,33. The right
        // and bottom of ARect are ignored, so nothing wraps or is cut to fit.
        return {ARect.Left, ARect.Top, ARect.Left + CharWidth * float(AText.size()), ARect.Top + LineHeight};
    }
    TRectF SetTextAngle(const TRectF& ARect, float AAngle) override
    {
        Log("SetTextAngle " + N(AAngle));
        // The rectangle comes back unrotated, whatever the angle.
        return ARect;
    }
    // Stays the identity even after SetMatrix, which is logged but not stored.
    TVodGraphicsMatrix GetMatrix() override { return MakeIdentityMatrix(); }
    void Render() override { Log("Render"); }
    void PathOpen(void*) override { Log("PathOpen"); }
    void PathMoveTo(void*, const TPointF& APoint) override { Log("PathMoveTo " + Pt(APoint)); }
    void PathLineTo(void*, const TPointF& APoint) override { Log("PathLineTo " + Pt(APoint)); }
    // Leaves no entry, as do the other overrides with empty bodies below, so tests cannot observe
    // these settings.
    void SetScale(float) override {}
    void PathClose(void*) override { Log("PathClose"); }
    void ResetClip() override { Log("ResetClip"); }
    void ResetTransform() override { Log("ResetTransform"); }
    void ScaleTransform(float, float) override {}
    void RotateTransform(float) override {}
    void TranslateTransform(float, float) override {}
    void SetTextQuality(TVodGraphicsTextQuality) override {}
    void SetAntiAliasing(bool) override {}
    void SetShowAcceleratorChar(bool) override {}
    void SetSize(float AWidth, float AHeight) override { Log("SetSize " + N(AWidth) + "," + N(AHeight)); }
    void ResetTextAngle(float AAngle) override { Log("ResetTextAngle " + N(AAngle)); }
    void BeginScene() override { Log("BeginScene"); }
    void EndScene() override { Log("EndScene"); }
    void StartSpecialPen() override { Log("StartSpecialPen"); }
    void StopSpecialPen() override { Log("StopSpecialPen"); }
    // The state object is not touched: the log shows the order of saves and restores, but no
    // setting is brought back.
    void RestoreState(TVodGraphicsSaveState*) override { Log("RestoreState"); }
    void SaveState(TVodGraphicsSaveState*) override { Log("SaveState"); }
    void SetFontSize(int ASize) override { Log("SetFontSize " + QString::number(ASize)); }
    // Colours are logged in hexadecimal without prefix or padding, so 0x0000FF reads "ff".
    void SetFontColor(TColor AColor) override { Log("SetFontColor " + QString::number(AColor, 16)); }
    void SetFontName(const QString& AName) override { Log("SetFontName " + AName); }
    // AFont is dereferenced and must not be null. Only the name is logged, so a change of size or
    // style alone gives the same entry.
    void SetFont(const TVodGraphicsFont* AFont) override { Log("SetFont " + AFont->Name()); }
    void SetFontStyles(TFontStyles) override { Log("SetFontStyles"); }
    void SetMatrix(const TVodGraphicsMatrix&) override { Log("SetMatrix"); }
    void SetFill(const TVodGraphicsFill* AFill) override
    {
        // Remembered as well as logged, so that GetFillColor agrees with the fill just set.
        FillColor = AFill->Color();
        Log("SetFill " + QString::number(AFill->Color(), 16));
    }
    void SetFillKind(TVodGraphicsFillKind AKind) override { Log("SetFillKind " + QString::number(AKind)); }
    void SetFillColor(TColor AColor) override
    {
        FillColor = AColor;
        Log("SetFillColor " + QString::number(AColor, 16));
    }
    void SetStroke(const TVodGraphicsStroke* AStroke) override { Log("SetStroke " + QString::number(AStroke->Color(), 16)); }
    void SetStrokeKind(TVodGraphicsStrokeKind AKind) override { Log("SetStrokeKind " + QString::number(AKind)); }
    void SetStrokeColor(TColor AColor) override { Log("SetStrokeColor " + QString::number(AColor, 16)); }
    void SetStrokeWidth(float AWidth) override { Log("SetStrokeWidth " + N(AWidth)); }
    void DrawLine(const TVodGraphicsStroke*, const TPointF& AFrom, const TPointF& ATo, TVodGraphicsModifyPointMode,
                  TVodGraphicsModifyPointMode) override
    {
        // The point modes are not logged, so two lines that differ only in them look the same.
        Log("DrawLine " + Pt(AFrom) + "," + Pt(ATo));
    }
    void DrawPolygon(const TVodGraphicsStroke*, const TVodGraphicsPathPolygon& P) override
    {
        // Only the number of points is logged; their coordinates cannot be checked from this
        // entry.
        Log("DrawPolygon " + QString::number(P.size()));
    }
    void FillPolygon(const TVodGraphicsFill*, const TVodGraphicsPathPolygon& P) override
    {
        Log("FillPolygon " + QString::number(P.size()));
    }
    void DrawPolyline(const TVodGraphicsStroke*, const TVodGraphicsPathPolygon& P) override
    {
        Log("DrawPolyline " + QString::number(P.size()));
    }
    void FillPolyline(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& P) override
    {
        // Also logs the fill kind as its enum number, unlike FillPolygon.
        Log("FillPolyline " + QString::number(P.size()) + " kind " + QString::number(AFill->Kind()));
    }
    void FillArc(const TVodGraphicsFill*, const TPointF&, const TPointF&, float, float) override { Log("FillArc"); }
    void DrawArc(const TVodGraphicsStroke*, const TPointF&, const TPointF&, float, float) override { Log("DrawArc"); }
    void FillRect(const TVodGraphicsFill* AFill, const TRectF& ARect, TVodGraphicsModifyRectMode) override
    {
        // The colour follows the edges, as in "FillRect 0,0,10,10 ff", so an expected text without
        // it matches only as a prefix.
        Log("FillRect " + Rc(ARect) + " " + QString::number(AFill->Color(), 16));
    }
    void DrawRect(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TVodGraphicsSides ASides,
                  TVodGraphicsModifyRectMode) override
    {
        // The set of sides is logged as its integer value, before the stroke colour.
        Log("DrawRect " + Rc(ARect) + " sides " + QString::number(ASides) + " " + QString::number(AStroke->Color(), 16));
    }
    void FillRoundRect(const TVodGraphicsFill*, const TRectF& ARect, float, TVodGraphicsCorners,
                       TVodGraphicsModifyRectMode) override
    {
        // Radius and corners are not part of the text.
        Log("FillRoundRect " + Rc(ARect));
    }
    void DrawRoundRect(const TVodGraphicsStroke*, const TRectF& ARect, float, TVodGraphicsCorners,
                       TVodGraphicsModifyRectMode) override
    {
        Log("DrawRoundRect " + Rc(ARect));
    }
    void FillEllipse(const TVodGraphicsFill* AFill, const TRectF& ARect, TVodGraphicsModifyRectMode) override
    {
        Log("FillEllipse " + Rc(ARect) + " " + QString::number(AFill->Color(), 16));
    }
    void DrawEllipse(const TVodGraphicsStroke*, const TRectF& ARect, TVodGraphicsModifyRectMode) override
    {
        Log("DrawEllipse " + Rc(ARect));
    }
    void DrawBitmap(TGraphic* ABitmap, const TRectF& ASrc, const TRectF& ADst, float) override
    {
        // A null bitmap is logged as -1x-1, which keeps it apart from an empty one of 0x0.
        Log("DrawBitmap " + QString::number(ABitmap ? ABitmap->Width() : -1) + "x" +
            QString::number(ABitmap ? ABitmap->Height() : -1) + " src " + Rc(ASrc) + " dst " + Rc(ADst));
    }
    void ClipRect(const TRectF& ARect) override { Log("ClipRect " + Rc(ARect)); }
    void ClipPath(const TVodGraphicsPath*) override { Log("ClipPath"); }
    void DrawFocusPath(const TVodGraphicsStroke*, const TVodGraphicsPath*, TColor) override { Log("DrawFocusPath"); }
    void DrawFocusRectangle(const TVodGraphicsStroke*, const TRectF& ARect, TColor, TVodGraphicsModifyRectMode) override
    {
        Log("DrawFocusRectangle " + Rc(ARect));
    }
    void DrawText(const QString& AText, const TRectF& ARect, bool, TVodGraphicsTextAlign, TVodGraphicsTextAlign,
                  TVodGraphicsTextTrimming, float) override
    {
        Log("DrawText " + AText + " in " + Rc(ARect));
    }
    void DrawPath(const TVodGraphicsStroke*, const TVodGraphicsPath*, TVodGraphicsPathDrawMode) override { Log("DrawPath"); }
    void FillPath(const TVodGraphicsFill*, const TVodGraphicsPath*, TVodGraphicsPathDrawMode) override { Log("FillPath"); }
};

// Makes native canvases record while it lives; the previous native class is put back.
class TRecordingContextScope {
public:
    // The old class is read in the initialiser list, before the body replaces it. Scopes can nest:
    // an inner one puts back the outer one's class.
    TRecordingContextScope() : FPrevious(NativeContextClass())
    {
        SetNativeContextClass(&MakeVodGraphicsContext<TRecordingGraphicsContext>);
    }
    ~TRecordingContextScope() { SetNativeContextClass(FPrevious); }
    static TRecordingGraphicsContext* Of(TVodGraphics& canvas)
    {
        // The cast is unchecked, so the canvas must have got its context while a scope was active.
        return static_cast<TRecordingGraphicsContext*>(canvas.Context());
    }

private:
    TVodGraphicsContextClass FPrevious;
};
