/*
 * Implements a drawing canvas that holds its own fill, stroke and font and hands the actual
 * drawing to a context, either the registered native one or the general one, chosen when the
 * canvas is built. Changes travel two ways: a setter updates the context and then the canvas's own
 * copy, while an edit made directly on that copy comes back through its change handler to the same
 * setter, with a shared guard stopping the loop. Shapes are filled first and outlined after, each
 * step skipped when its fill or stroke is invisible. Texts are measured and drawn either by the
 * context or, when they hold markup, by a markup renderer that runs once to measure and once to
 * draw. The base part of the context, which flattens curves for contexts that cannot take them, is
 * here too.
 */
#include "ui/base/VodGraphics.h"

#include "ui/base/PictureContainer.h"
#include "ui/base/VodGraphics.General.h"
#include "ui/base/VodGraphicsHTMLEngine.h"
#include "ui/base/VodUtils.h"

#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <cmath>

// These shared colours start at 0, which is black, and keep that value until other code assigns
// them.
TColor GraphicsGlyphColor = 0;
TColor ButtonNormalStrokeColor = 0;
TColor ButtonNormalFillColor = 0;
TColor ButtonFocusedStrokeColor = 0;
TColor ButtonFocusedFillColor = 0;
TColor ButtonDisabledStrokeColor = 0;
TColor ButtonDisabledFillColor = 0;

namespace {

// Null until SetNativeContextClass is called; while it is null, a canvas asked to be native gets
// the general context instead.
TVodGraphicsContextClass NativeClass = nullptr;
// While this is empty, RunMarkupText falls back to RenderMarkupTextCall.
TVodMarkupTextRenderer MarkupRenderer;

// Runs one setter's update with the canvas's update guard raised, lowering it again also when
// the update raises; while it is raised, nested setter calls do nothing.
template <typename TUpdate>
void Guarded(int& counter, const TUpdate& update)
{
    // Without this test a setter would recurse: its Assign on the canvas's copy fires OnChanged,
    // whose handler calls the setter again. The setters share one counter, so a call to a
    // different setter from inside an update is dropped as well, not queued.
    if (counter > 0)
        return;
    // The prefix increment yields the counter itself, so the reference binds to the caller's
    // variable and the destructor lowers the same integer that was just raised.
    struct TLowerOnExit {
        int& Counter;
        ~TLowerOnExit() { --Counter; }
    } lower{++counter};
    update();
}

// A text counts as markup when it has a closing or self-closing tag or a line break.
bool IsMarkup(const QString& text)
{
    // Only the break tag holds letters, so it alone needs the upper-cased copy: "a<br>b" counts as
    // markup. "<b>bold" without an end tag is plain text, whereas any text containing "/>" counts,
    // "<br/>" included.
    return text.contains(QLatin1String("</")) || text.contains(QLatin1String("/>")) ||
           text.toUpper().contains(QLatin1String("<BR>"));
}

// Written in upper case because the search runs on an upper-cased text. The order matters: an
// earlier entry wins wherever it stands in the text.
const QStringList& LineBreakTags()
{
    static const QStringList tags{QStringLiteral("<BR>"), QStringLiteral("<BR/>")};
    return tags;
}

// The line-break tag that splits a text in line-by-line mode: its position and length, or
// false when the text has none.
bool FindLineBreakTag(const QString& text, int& position, int& length)
{
    const QString upper = text.toUpper();
    // Tags are tried in list order, not in order of appearance. In "a<br/>b<br>c" the answer is
    // "<br>" at position 7 with length 4, although "<br/>" comes first; the piece "a<br/>b" then
    // stays whole and is handled as markup. When no tag is found, both outputs keep the caller's
    // values.
    for (const QString& tag : LineBreakTags()) {
        const int p = upper.indexOf(tag);
        if (p >= 0) {
            position = p;
            length = int(tag.size());
            return true;
        }
    }
    return false;
}

// Splits on the separator exactly as written, case included. Callers pass the tag cut from the
// text itself, so "a<br>b<BR>c" splits at "<br>" into "a" and "b<BR>c".
QStringList SplitOnSeparator(const QString& text, const QString& separator)
{
    QStringList lines = text.split(separator);
    // A string list drops the empty line after a trailing line break.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    // At most one empty line is dropped from the end: "a<br><br>" splits into "a", "" and "", and
    // comes back as "a" and "". Empty lines in the middle stay.
    return lines;
}

} // namespace

// ---- Context ------------------------------------------------------------------------------------

TVodGraphicsContext::TVodGraphicsContext(TVodGraphics* AGraphics) : FGraphics(AGraphics) {}

TVodGraphicsContext::~TVodGraphicsContext() = default;

// Null for a context made without a canvas object.
TCanvas* TVodGraphicsContext::Canvas() const { return FGraphics ? FGraphics->Canvas() : nullptr; }

// Lets a context outline a path using just its polygon and polyline calls: the curves are turned
// into line points with a flatness of 0.25, and the path mode picks the call. Whatever is not
// pdmPolygon is drawn as a polyline.
void TVodGraphicsContext::DrawFlattenedPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath& APath,
                                            TVodGraphicsPathDrawMode APathMode)
{
    TVodGraphicsPathPolygon polygon;
    APath.FlattenToPolygon(polygon, 0.25f);
    if (APathMode == pdmPolygon)
        DrawPolygon(AStroke, polygon);
    else
        DrawPolyline(AStroke, polygon);
}

// The filling counterpart of DrawFlattenedPath. Both use the same 0.25 flatness, so fill and
// outline of one path follow the same points; changing it in one place alone would let the edges
// drift apart.
void TVodGraphicsContext::FillFlattenedPath(const TVodGraphicsFill* AFill, const TVodGraphicsPath& APath,
                                            TVodGraphicsPathDrawMode APathMode)
{
    TVodGraphicsPathPolygon polygon;
    APath.FlattenToPolygon(polygon, 0.25f);
    if (APathMode == pdmPolygon)
        FillPolygon(AFill, polygon);
    else
        FillPolyline(AFill, polygon);
}

// Answering false tells ConvertToPath to break the curve into lines itself. An override that
// answers true must have added the whole curve up to its end point, because ConvertToPath then
// skips its three records.
bool TVodGraphicsContext::PathCurveTo(void*, const TPointF&, const TPointF&, const TPointF&)
{
    return false;
}

// Builds a native path by replaying the stored records through the context's own Path calls, so it
// works for whichever path type CreatePath returns. The path is handed to the caller, who has to
// free it as that type.
void* TVodGraphicsContext::ConvertToPath(const TVodGraphicsPath* APath, float Flatness)
{
    void* native = CreatePath();
    // Tested after CreatePath, so a null or empty path still gives the caller a native path
    // object, just one without points.
    if (!APath || APath->Count() == 0)
        return native;
    // Puts a floor of 0.05 under the flatness, so zero or a negative value cannot ask for an
    // unbounded number of segments. A NaN fails the comparison and also ends up as 0.05.
    const float flatness = Flatness > 0.05f ? Flatness : 0.05f;
    const TVodGraphicsPathPoints& points = APath->PathData();
    // The end of the last move, line or curve. A curve's records hold its two control points and
    // its end but not its start, so the start has to be carried along here.
    TPointF current;
    for (size_t i = 0; i < points.size(); ++i) {
        const TVodGraphicsPathPoint& point = points[i];
        switch (point.Kind) {
        // PathOpen comes before the first point, and again for each further move, so a path with
        // several figures opens each of them.
        case gppMoveTo:
            PathOpen(native);
            PathMoveTo(native, point.Point);
            current = point.Point;
            break;
        case gppLineTo:
            PathLineTo(native, point.Point);
            current = point.Point;
            break;
        case gppClose:
            PathClose(native);
            break;
        // A curve fills three consecutive records: first control point, second control point, end.
        // Adding 2 here plus the loop's own step moves past them; a curve at records 1 to 3 takes
        // i from 1 to 3, and the loop goes on at 4.
        case gppCurveTo: {
            // Fewer than two records follow, so the curve is cut short. With 4 records and a curve
            // starting at index 2, 2 + 2 >= 4 holds, and a line to the last stored point takes its
            // place. Setting i to the size ends the loop and keeps the reads below inside the
            // array.
            if (i + 2 >= points.size()) {
                PathLineTo(native, points.back().Point);
                i = points.size();
                break;
            }
            // A context that takes curves itself gets the exact control points, and the flatness
            // then plays no part for this curve.
            if (PathCurveTo(native, point.Point, points[i + 1].Point, points[i + 2].Point)) {
                current = points[i + 2].Point;
                i += 2;
                break;
            }
            const TVodGraphicsPathCubicBezier curve{current, point.Point, points[i + 1].Point, points[i + 2].Point};
            const int n = TVodGraphicsPath::CurveSegments(curve, flatness);
            // Below two segments the curve is as good as straight at this flatness, so one line to
            // its end point replaces it.
            if (n >= 2)
                for (const TPointF& p : TVodGraphicsPath::CreateBezier(curve, n))
                    PathLineTo(native, p);
            else
                PathLineTo(native, curve[3]);
            // Set to the exact end point rather than to the last generated one, so a following
            // curve starts where this one is defined to stop.
            current = curve[3];
            i += 2;
            break;
        }
        }
    }
    return native;
}

// Takes effect for canvases built afterwards. Setup reads the class once, so existing canvases
// keep the context they have.
void SetNativeContextClass(TVodGraphicsContextClass AClass) { NativeClass = AClass; }

TVodGraphicsContextClass NativeContextClass() { return NativeClass; }

// Replaces the renderer for all canvases at once, as it is looked up at each call. Passing an
// empty one brings back the built-in rendering.
void SetVodMarkupTextRenderer(TVodMarkupTextRenderer ARenderer) { MarkupRenderer = std::move(ARenderer); }

// ---- Construction -------------------------------------------------------------------------------

TVodGraphics::TVodGraphics(TCanvas* ACanvas, bool ANative)
{
    // Draws on a canvas that belongs to the caller and must outlive this object. The context
    // starts out with a size of 1 by 1.
    Setup(ACanvas, ANative, 1, 1);
    // Colours keep red in the lowest byte, so 0xFF0000 is full blue, not red.
    FHighlightColor = 0xFF0000;
    FHighlightTextColor = 0xFFFFFF;
    FHighlightFontStyles = 0;
    FURLColor = 0xFF0000;
    FURLUnderline = true;
    // Setup makes the fill, stroke and font after the context and connects their handlers last, so
    // their starting values have not reached the context yet. These calls pass them on; the
    // objects are then assigned to themselves, which the guard keeps from looping.
    SetFill(FFill.get());
    SetStroke(FStroke.get());
    SetFont(FFont.get());
}

TVodGraphics::TVodGraphics(int AWidth, int AHeight, bool ANative, bool)
{
    // The bitmap has to exist before Setup, which receives the bitmap's own canvas as the target.
    // It belongs to this object and is freed by the destructor.
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->SetPixelFormat(pf32bit);
    // Negative sizes become 0, giving an empty bitmap.
    FBitmap->SetSize(std::max(AWidth, 0), std::max(AHeight, 0));
    Setup(FBitmap->Canvas(), ANative, float(AWidth), float(AHeight));
    FURLColor = 0xFF0000;
    FURLUnderline = true;
    SetFill(FFill.get());
    SetStroke(FStroke.get());
    SetFont(FFont.get());
}

TVodGraphics* TVodGraphics::CreateBitmapCanvas(int AWidth, int AHeight, bool ANative, bool AHighDPI)
{
    // The caller owns the returned canvas, and the bitmap goes with it. AHighDPI is accepted, but
    // the constructor it is passed to ignores it.
    return new TVodGraphics(AWidth, AHeight, ANative, AHighDPI);
}

void TVodGraphics::Setup(TCanvas* ACanvas, bool ANative, float AWidth, float AHeight)
{
    // Set before a context is made, because the context receives this object and can ask it for
    // the canvas while it is being built or sized.
    FActiveCanvas = ACanvas;
    // Wanting a native canvas is not enough, a class must be registered too. The result decides
    // which of the two context pointers is filled; the other stays null.
    FNative = ANative && NativeClass;
    if (FNative) {
        FContextNative.reset(NativeClass(this));
        FContextNative->SetSize(AWidth, AHeight);
    } else {
        FContextGeneral = std::make_unique<TVodGraphicsContextGeneral>(this);
        FContextGeneral->SetSize(AWidth, AHeight);
    }
    // The defaults are a solid white fill and a solid light grey stroke.
    FFill = std::make_unique<TVodGraphicsFill>(gfkSolid, 0xFFFFFF);
    FStroke = std::make_unique<TVodGraphicsStroke>(gskSolid, 0xC0C0C0);
    FFont = std::make_unique<TVodGraphicsFont>();
    // With these handlers a caller can edit the fill, stroke or font object directly and the
    // context still hears of it. They capture this object, so they must not fire once it is being
    // torn down.
    FFill->OnChanged = [this](TObject* sender) { FillChanged(sender); };
    FStroke->OnChanged = [this](TObject* sender) { StrokeChanged(sender); };
    FFont->OnChanged = [this](TObject* sender) { FontChanged(sender); };
}

TVodGraphics::~TVodGraphics()
{
    // The contexts go first: the native one may still render a pending scene while it is
    // destroyed, and that needs the canvas. For a bitmap canvas this is the canvas of FBitmap,
    // which is why the bitmap is released last.
    FContextNative.reset();
    FContextGeneral.reset();
    FFont.reset();
    // The handlers are cut before the objects go; a late notification would call a setter whose
    // context no longer exists.
    FFill->OnChanged = nullptr;
    FStroke->OnChanged = nullptr;
    FFill.reset();
    FStroke.reset();
    FPictureContainer = nullptr;
    FImageList = nullptr;
    FBitmap.reset();
}

// Reached when the fill object was edited from outside, and then pushes it to the context. When
// the change comes from one of the setters here, the guard is already raised and the call does
// nothing.
void TVodGraphics::FillChanged(TObject*) { SetFill(FFill.get()); }
void TVodGraphics::StrokeChanged(TObject*) { SetStroke(FStroke.get()); }
void TVodGraphics::FontChanged(TObject*) { SetFont(FFont.get()); }

// ---- State --------------------------------------------------------------------------------------

TVodGraphicsMatrix TVodGraphics::GetMatrix() { return Context()->GetMatrix(); }

// Maps the clip rectangle from device coordinates back into drawing coordinates. Under a rotation
// the corners change places, so all four are transformed and the box around them is returned. This
// can cover more than the clip: a 100 by 100 clip under a 45 degree turn gives a box about 141 on
// each side.
TRectF TVodGraphics::VisibleRect()
{
    const TRect clip = Canvas()->ClipRect();
    const TVodGraphicsMatrix inverse = InvertMatrix(GetMatrix());
    const TPointF a = TransformPoint(TPointF{float(clip.Left), float(clip.Top)}, inverse);
    const TPointF b = TransformPoint(TPointF{float(clip.Right), float(clip.Top)}, inverse);
    const TPointF c = TransformPoint(TPointF{float(clip.Left), float(clip.Bottom)}, inverse);
    const TPointF d = TransformPoint(TPointF{float(clip.Right), float(clip.Bottom)}, inverse);
    return TRectF{std::min({a.X, b.X, c.X, d.X}), std::min({a.Y, b.Y, c.Y, d.Y}), std::max({a.X, b.X, c.X, d.X}),
                  std::max({a.Y, b.Y, c.Y, d.Y})};
}
void TVodGraphics::BeginScene() { Context()->BeginScene(); }
void TVodGraphics::EndScene() { Context()->EndScene(); }
void TVodGraphics::SetMatrix(const TVodGraphicsMatrix& AMatrix) { Context()->SetMatrix(AMatrix); }
void TVodGraphics::StartSpecialPen() { Context()->StartSpecialPen(); }
void TVodGraphics::StopSpecialPen() { Context()->StopSpecialPen(); }
void TVodGraphics::ClipRect(const TRectF& ARect) { Context()->ClipRect(ARect); }
void TVodGraphics::ClipRect(const TRect& ARect) { ClipRect(RectFFromRect(ARect)); }

void TVodGraphics::Assign(const TVodGraphics* Source)
{
    // A null source leaves the canvas as it is. What gets copied is the fill, stroke and font; the
    // matrix, clip, highlight colours and link colours are not touched. The copies go into the
    // owned objects, so the context learns of them through the OnChanged handlers.
    if (!Source)
        return;
    FFill->BeginUpdate();
    FFill->Assign(Source->Fill());
    FFill->EndUpdate();
    FStroke->BeginUpdate();
    FStroke->Assign(Source->Stroke());
    FStroke->EndUpdate();
    FFont->BeginUpdate();
    FFont->AssignSource(Source->Font());
    FFont->EndUpdate();
}

// The context is updated first, then the canvas's own copy, whose change notification is swallowed
// by the guard. AFill may be FFill itself: FillChanged and the constructors call it that way.
// SetStroke and SetFont follow the same pattern.
void TVodGraphics::SetFill(const TVodGraphicsFill* AFill)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFill(AFill);
        FFill->Assign(AFill);
    });
}

void TVodGraphics::SetStroke(const TVodGraphicsStroke* AStroke)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetStroke(AStroke);
        FStroke->Assign(AStroke);
    });
}

void TVodGraphics::SetFont(const TVodGraphicsFont* AFont)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFont(AFont);
        FFont->AssignSource(AFont);
    });
}

// The single-property setters change the same property on both sides. The two must stay in step,
// because the shape methods decide from FFill and FStroke whether to draw, while the context keeps
// state of its own.
void TVodGraphics::SetFillKind(TVodGraphicsFillKind AKind)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFillKind(AKind);
        FFill->SetKind(AKind);
    });
}

void TVodGraphics::SetFillColor(TColor AColor)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFillColor(AColor);
        FFill->SetColor(AColor);
    });
}

// Choosing gskNone makes StrokeVisible false, so the shapes drawn afterwards skip their outline
// altogether.
void TVodGraphics::SetStrokeKind(TVodGraphicsStrokeKind AKind)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetStrokeKind(AKind);
        FStroke->SetKind(AKind);
    });
}

void TVodGraphics::SetStrokeColor(TColor AColor)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetStrokeColor(AColor);
        FStroke->SetColor(AColor);
    });
}

// The width has no say in StrokeVisible: a stroke of width 0 is still passed to the context, which
// decides what to draw.
void TVodGraphics::SetStrokeWidth(float AWidth)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetStrokeWidth(AWidth);
        FStroke->SetWidth(AWidth);
    });
}

// DrawMarkupAwareText reads this colour back from FFont and lends it to the context as its fill
// colour while a text is drawn.
void TVodGraphics::SetFontColor(TColor AColor)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFontColor(AColor);
        FFont->SetColor(AColor);
    });
}

void TVodGraphics::SetFontName(const QString& AName)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFontName(AName);
        FFont->SetName(AName);
    });
}

void TVodGraphics::SetFontSize(int ASize)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFontSize(ASize);
        FFont->SetSize(ASize);
    });
}

void TVodGraphics::SetFontStyles(TFontStyles AStyle)
{
    Guarded(FBlockUpdate, [&] {
        Context()->SetFontStyles(AStyle);
        FFont->SetStyle(AStyle);
    });
}

// Returns a state object that the caller owns and should give back to RestoreState, which frees
// it. With ACanvasOnly the fill, stroke and font are left out; ANative adds the context's own
// state and is remembered in the object, so RestoreState knows whether there is one to put back.
TVodGraphicsSaveState* TVodGraphics::SaveState(bool ACanvasOnly, bool ANative)
{
    // Held by a smart pointer until the end, so the state is freed if one of the copies or the
    // context raises.
    auto state = std::make_unique<TVodGraphicsSaveState>();
    if (!ACanvasOnly) {
        state->Fill()->Assign(FFill.get());
        state->Stroke()->Assign(FStroke.get());
        state->Font()->AssignSource(FFont.get());
    }
    state->SetNativeSaved(ANative);
    if (ANative)
        Context()->SaveState(state.get());
    return state.release();
}

// Takes ownership of AState, so the pointer is dead after the call and cannot be restored twice.
// ACanvasOnly should match the value given to SaveState: false for a state saved with true would
// install a fill, stroke and font that were not copied from the canvas.
void TVodGraphics::RestoreState(TVodGraphicsSaveState* AState, bool ACanvasOnly)
{
    if (!AState)
        return;
    std::unique_ptr<TVodGraphicsSaveState> state(AState);
    if (!ACanvasOnly) {
        // Goes through the setters rather than the owned objects, so context and canvas change
        // together.
        SetFill(state->Fill());
        SetStroke(state->Stroke());
        SetFont(state->Font());
    }
    if (state->NativeSaved())
        Context()->RestoreState(state.get());
}

// ---- Shapes -------------------------------------------------------------------------------------

bool TVodGraphics::FillVisible() const
{
    // A texture needs no colour, so it counts as visible even when the fill colour is gcNull. A
    // solid fill with gcNull does not, and gfkNone hides the fill whatever its colour.
    return (FFill->Color() != gcNull && FFill->Kind() != gfkNone) || FFill->Kind() == gfkTexture;
}

bool TVodGraphics::StrokeVisible() const { return FStroke->Color() != gcNull && FStroke->Kind() != gskNone; }

void TVodGraphics::DrawLine(const TPoint& AFromPoint, const TPoint& AToPoint, TVodGraphicsModifyPointMode AModifyPointModeFrom,
                            TVodGraphicsModifyPointMode AModifyPointModeTo)
{
    DrawLine(PointFFromPoint(AFromPoint), PointFFromPoint(AToPoint), AModifyPointModeFrom, AModifyPointModeTo);
}

void TVodGraphics::DrawLine(const TPointF& AFromPoint, const TPointF& AToPoint,
                            TVodGraphicsModifyPointMode AModifyPointModeFrom, TVodGraphicsModifyPointMode AModifyPointModeTo)
{
    // Unlike the closed shapes, a line has no fill step, so with an invisible stroke nothing
    // happens at all.
    if (StrokeVisible())
        Context()->DrawLine(FStroke.get(), AFromPoint, AToPoint, AModifyPointModeFrom, AModifyPointModeTo);
}

void TVodGraphics::DrawFocusRectangle(int ALeft, int ATop, int ARight, int ABottom, TColor AColor,
                                      TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawFocusRectangle(RectFFromEdges(ALeft, ATop, ARight, ABottom), AColor, AModifyRectMode);
}

void TVodGraphics::DrawFocusRectangle(const TRect& ARect, TColor AColor, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawFocusRectangle(RectFFromRect(ARect), AColor, AModifyRectMode);
}

void TVodGraphics::DrawFocusRectangle(double ALeft, double ATop, double ARight, double ABottom, TColor AColor,
                                      TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawFocusRectangle(RectFFromEdges(ALeft, ATop, ARight, ABottom), AColor, AModifyRectMode);
}

void TVodGraphics::DrawFocusRectangle(const TRectF& ARect, TColor AColor, TVodGraphicsModifyRectMode AModifyRectMode)
{
    // The focus frame does not ask StrokeVisible, so it is requested even when the current stroke
    // is gskNone; its colour comes from the caller. DrawFocusPath works the same way.
    Context()->DrawFocusRectangle(FStroke.get(), ARect, AColor, AModifyRectMode);
}

void TVodGraphics::DrawFocusPath(const TVodGraphicsPath* APath, TColor AColor)
{
    Context()->DrawFocusPath(FStroke.get(), APath, AColor);
}

void TVodGraphics::DrawPolygon(const TVodGraphicsPathPolygon& APolygon)
{
    if (APolygon.empty())
        return;
    // The fill comes before the outline, so the stroke lies on top of the filled area. The other
    // shape methods keep this order too.
    if (FillVisible()) {
        // Textures go through DrawTexture, which is given just the bounding rectangle. For a
        // triangle (0,0), (10,0), (0,10) that is the square from 0 to 10, not the triangle's
        // outline.
        if (FFill->Kind() == gfkTexture) {
            TVodGraphicsPath path;
            path.AddPolygon(APolygon);
            DrawTexture(path.GetBounds(), FFill->Texture(), FFill->TextureMode());
        } else {
            Context()->FillPolygon(FFill.get(), APolygon);
        }
    }
    if (StrokeVisible())
        Context()->DrawPolygon(FStroke.get(), APolygon);
}

void TVodGraphics::DrawPolyline(const TVodGraphicsPathPolygon& APolyline)
{
    if (APolyline.empty())
        return;
    // The line is open, yet its area is filled while the fill is visible. A caller who wants the
    // bare line sets the fill kind to gfkNone first.
    if (FillVisible())
        Context()->FillPolyline(FFill.get(), APolyline);
    if (StrokeVisible())
        Context()->DrawPolyline(FStroke.get(), APolyline);
}

void TVodGraphics::DrawPath(const TVodGraphicsPath* APath, TVodGraphicsPathDrawMode APathMode)
{
    // A missing path draws nothing, texture fills included.
    if (!APath)
        return;
    // As with polygons, a texture gets the path's bounds, while other fills get the path itself
    // together with the mode that says how to treat it.
    if (FillVisible()) {
        if (FFill->Kind() == gfkTexture)
            DrawTexture(APath->GetBounds(), FFill->Texture(), FFill->TextureMode());
        else
            Context()->FillPath(FFill.get(), APath, APathMode);
    }
    if (StrokeVisible())
        Context()->DrawPath(FStroke.get(), APath, APathMode);
}

void TVodGraphics::DrawArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle)
{
    if (FFill->Color() != gcNull && FFill->Kind() != gfkNone) {
        if (FFill->Kind() == gfkTexture) {
            // This path exists only to find the bounds of the arc for the texture; the normal fill
            // and the outline pass the arc's own values to the context.
            TVodGraphicsPath path;
            path.AddArc(Center, Radius, StartAngle, SweepAngle);
            DrawTexture(path.GetBounds(), FFill->Texture(), FFill->TextureMode());
        } else {
            Context()->FillArc(FFill.get(), Center, Radius, StartAngle, SweepAngle);
        }
    }
    if (StrokeVisible())
        Context()->DrawArc(FStroke.get(), Center, Radius, StartAngle, SweepAngle);
}

void TVodGraphics::DrawArc(const TPoint& Center, const TPoint& Radius, int StartAngle, int SweepAngle)
{
    DrawArc(PointFFromPoint(Center), PointFFromPoint(Radius), float(StartAngle), float(SweepAngle));
}

void TVodGraphics::DrawRectangle(double ALeft, double ATop, double ARight, double ABottom,
                                 TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawRectangle(ALeft, ATop, ARight, ABottom, AllGraphicsSides, AModifyRectMode);
}

// The other DrawRectangle overloads all end up here, so this is the place to change how rectangles
// are drawn.
void TVodGraphics::DrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TVodGraphicsSides ASides,
                                 TVodGraphicsModifyRectMode AModifyRectMode)
{
    const TRectF r = RectFFromEdges(ALeft, ATop, ARight, ABottom);
    if (FillVisible()) {
        if (FFill->Kind() == gfkTexture)
            DrawTexture(r, FFill->Texture(), FFill->TextureMode());
        else
            Context()->FillRect(FFill.get(), r, AModifyRectMode);
    }
    // ASides limits the outline alone; the fill above covers the whole rectangle whichever sides
    // are chosen.
    if (StrokeVisible())
        Context()->DrawRect(FStroke.get(), r, ASides, AModifyRectMode);
}

void TVodGraphics::DrawRectangle(const TRectF& ARect, TVodGraphicsModifyRectMode AModifyRectMode)
{
    // The float edges reach the double overload without casts, because float to double is a
    // promotion and wins over a conversion to int.
    DrawRectangle(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, AllGraphicsSides, AModifyRectMode);
}

void TVodGraphics::DrawRectangle(const TRectF& ARect, TVodGraphicsSides ASides, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawRectangle(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), ASides, AModifyRectMode);
}

void TVodGraphics::DrawRectangle(int ALeft, int ATop, int ARight, int ABottom, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawRectangle(double(ALeft), double(ATop), double(ARight), double(ABottom), AllGraphicsSides, AModifyRectMode);
}

void TVodGraphics::DrawRectangle(int ALeft, int ATop, int ARight, int ABottom, TVodGraphicsSides ASides,
                                 TVodGraphicsModifyRectMode AModifyRectMode)
{
    // The casts pick the double overload. Plain integers would match this same overload best, and
    // the method would call itself without end.
    DrawRectangle(double(ALeft), double(ATop), double(ARight), double(ABottom), ASides, AModifyRectMode);
}

void TVodGraphics::DrawRectangle(const TRect& ARect, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawRectangle(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), AllGraphicsSides, AModifyRectMode);
}

void TVodGraphics::DrawRectangle(const TRect& ARect, TVodGraphicsSides ASides, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawRectangle(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), ASides, AModifyRectMode);
}

void TVodGraphics::DrawRoundRectangle(double ALeft, double ATop, double ARight, double ABottom, float ARounding,
                                      TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode AModifyRectMode)
{
    const TRectF r = RectFFromEdges(ALeft, ATop, ARight, ABottom);
    if (FillVisible()) {
        // A texture gets the plain rectangle, so the rounding and the choice of corners act on the
        // context's fill and on the outline.
        if (FFill->Kind() == gfkTexture)
            DrawTexture(r, FFill->Texture(), FFill->TextureMode());
        else
            Context()->FillRoundRect(FFill.get(), r, ARounding, ACorners, AModifyRectMode);
    }
    if (StrokeVisible())
        Context()->DrawRoundRect(FStroke.get(), r, ARounding, ACorners, AModifyRectMode);
}

void TVodGraphics::DrawRoundRectangle(const TRectF& ARect, float ARounding, TVodGraphicsCorners ACorners,
                                      TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawRoundRectangle(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), ARounding, ACorners, AModifyRectMode);
}

void TVodGraphics::DrawRoundRectangle(int ALeft, int ATop, int ARight, int ABottom, int ARounding,
                                      TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode AModifyRectMode)
{
    // Here too the casts select the double overload; the integer edges would otherwise lead back
    // to this method.
    DrawRoundRectangle(double(ALeft), double(ATop), double(ARight), double(ABottom), float(ARounding), ACorners, AModifyRectMode);
}

void TVodGraphics::DrawRoundRectangle(const TRect& ARect, int ARounding, TVodGraphicsCorners ACorners,
                                      TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawRoundRectangle(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), float(ARounding), ACorners,
                       AModifyRectMode);
}

// The remaining DrawEllipse overloads convert their edges and end here. The rectangle is the box
// around the ellipse, and a texture is given that box.
void TVodGraphics::DrawEllipse(double ALeft, double ATop, double ARight, double ABottom,
                               TVodGraphicsModifyRectMode AModifyRectMode)
{
    const TRectF r = RectFFromEdges(ALeft, ATop, ARight, ABottom);
    if (FillVisible()) {
        if (FFill->Kind() == gfkTexture)
            DrawTexture(r, FFill->Texture(), FFill->TextureMode());
        else
            Context()->FillEllipse(FFill.get(), r, AModifyRectMode);
    }
    if (StrokeVisible())
        Context()->DrawEllipse(FStroke.get(), r, AModifyRectMode);
}

void TVodGraphics::DrawEllipse(int ALeft, int ATop, int ARight, int ABottom, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawEllipse(double(ALeft), double(ATop), double(ARight), double(ABottom), AModifyRectMode);
}

void TVodGraphics::DrawEllipse(const TRectF& ARect, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawEllipse(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), AModifyRectMode);
}

void TVodGraphics::DrawEllipse(const TRect& ARect, TVodGraphicsModifyRectMode AModifyRectMode)
{
    DrawEllipse(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), AModifyRectMode);
}

// ---- Hit tests and colours ----------------------------------------------------------------------

bool TVodGraphics::PointInPath(const TPointF& APoint, const TVodGraphicsPath* APath)
{
    // A null path contains no point; the test on the left keeps it from being dereferenced.
    return APath && APath->IsPointVisible(APoint);
}

bool TVodGraphics::PointInPath(const TPoint& APoint, const TVodGraphicsPath* APath)
{
    return PointInPath(PointFFromPoint(APoint), APath);
}

bool TVodGraphics::PointInPolygon(const TPointF& APoint, const TVodGraphicsPathPolygon& APolygon)
{
    return PolygonContainsPoint(APoint, APolygon);
}

bool TVodGraphics::PointInPolygon(const TPoint& APoint, const TVodGraphicsPathPolygon& APolygon)
{
    return PointInPolygon(PointFFromPoint(APoint), APolygon);
}

bool TVodGraphics::PointInRect(const TPointF& APoint, const TRectF& ARect)
{
    // Left and top belong to the rectangle, right and bottom do not: for 0 to 10, x = 0 hits and x
    // = 10 misses. Neighbours sharing an edge therefore do not both claim a point on it, and an
    // empty rectangle contains none.
    return APoint.X >= ARect.Left && APoint.X < ARect.Right && APoint.Y >= ARect.Top && APoint.Y < ARect.Bottom;
}

bool TVodGraphics::PointInRect(const TPoint& APoint, const TRect& ARect)
{
    return PointInRect(PointFFromPoint(APoint), RectFFromRect(ARect));
}

// Colours hold red in the low byte, then green, then blue, so 0x336699 has red 0x99, green 0x66
// and blue 0x33. ColorToRGB runs first, so that the bytes are taken from an actual colour value
// and not from a symbolic system colour.
quint8 TVodGraphics::GetColorRed(TColor AColor) { return quint8(quint32(ColorToRGB(AColor)) & 0xFF); }
quint8 TVodGraphics::GetColorGreen(TColor AColor) { return quint8((quint32(ColorToRGB(AColor)) >> 8) & 0xFF); }
quint8 TVodGraphics::GetColorBlue(TColor AColor) { return quint8((quint32(ColorToRGB(AColor)) >> 16) & 0xFF); }

QString TVodGraphics::ColorToHTML(TColor AColor)
{
    // Writes red first, the reverse of the byte order in TColor: 0x336699 becomes "#996633". Each
    // part is padded to two digits with a zero, otherwise a component below 16 would shift the
    // ones after it.
    return QStringLiteral("#%1%2%3")
        .arg(GetColorRed(AColor), 2, 16, QLatin1Char('0'))
        .arg(GetColorGreen(AColor), 2, 16, QLatin1Char('0'))
        .arg(GetColorBlue(AColor), 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColor TVodGraphics::HTMLToColor(const QString& AHTML)
{
    // Digits go through the "$" integer conversion, so bad digits raise its EConvertError.
    auto component = [](const QString& digits) { return StrToInt(QLatin1Char('$') + digits) & 0xFF; };
    int r, g, b;
    // The short form doubles each digit: "#F80" is read as FF, 88 and 00, giving 255 + 136 * 256 +
    // 0 * 65536 = 35071, or 0x0088FF. The first character is skipped without being checked.
    if (AHTML.size() == 4) {
        r = component(QString(2, AHTML[1]));
        g = component(QString(2, AHTML[2]));
        b = component(QString(2, AHTML[3]));
    } else {
        // Texts of other lengths are read as the six-digit form, and characters after the seventh
        // are ignored. "#996633" gives 153 + 102 * 256 + 51 * 65536 = 0x336699, the value
        // ColorToHTML started from.
        r = component(AHTML.mid(1, 2));
        g = component(AHTML.mid(3, 2));
        b = component(AHTML.mid(5, 2));
    }
    return r + g * 256 + b * 65536;
}

TColor TVodGraphics::TextToColor(const QString& AText)
{
    // The lookup name is lower case and without its prefix, so "clRed" and "gcRed" both become
    // "red".
    QString name = AText.toLower();
    if (name.startsWith(QLatin1String("cl")))
        name.remove(0, 2);
    if (name.startsWith(QLatin1String("cla")))
        name.remove(0, 3);
    if (name.startsWith(QLatin1String("gc")))
        name.remove(0, 2);
    TColor color = 0;
    if (FindGraphicsColor(name, color))
        return color;
    // An unknown name gives 0, the same value as black, so a caller cannot tell the two apart from
    // the result.
    return 0;
}

QString TVodGraphics::ApplyHilight(const QString& AText, const QString& AHilight, const QString& ATag, bool ADoCase)
{
    return HighlightMarkupText(AText, AHilight, ATag, ADoCase);
}

// ---- Text ---------------------------------------------------------------------------------------

void TVodGraphics::RunMarkupText(TVodMarkupTextCall& ACall)
{
    // Measuring and drawing both pass through here, so the two cannot end up with different
    // renderers. The chosen renderer writes its results, such as size, line count and anchor, into
    // ACall.
    if (MarkupRenderer)
        MarkupRenderer(this, ACall);
    else
        RenderMarkupTextCall(this, ACall);
}

// Measures one text without splitting it at line breaks. The result keeps the top-left corner of
// ARect; the lower and right edges depend on which of the cases below applies.
TRectF TVodGraphics::CalculateMarkupAwareText(const QString& AText, const TRectF& ARect, bool AWordWrapping,
                                              bool ASupportHTML)
{
    TRectF result = ARect;
    // Rounded first, so a width of 0.4 counts as no room. The left and right edges are kept and
    // the height becomes 0.
    if (Round(ARect.Right - ARect.Left) <= 0) {
        result.Bottom = result.Top;
        return result;
    }
    // An empty text gives a rectangle of zero width and height at the top-left corner, without
    // asking the context.
    if (AText.isEmpty())
        return {ARect.Left, ARect.Top, ARect.Left, ARect.Top};
    if (!ASupportHTML || !IsMarkup(AText)) {
        result = Context()->CalculateText(AText, ARect, AWordWrapping);
        // One unit is added below the measured text. The markup branch adds the same, and
        // DrawMarkupAwareText does so again when it works out its target, so the three have to
        // change together.
        result.Bottom += 1;
        return result;
    }
    TVodMarkupTextCall call;
    call.Text = AText;
    call.Rect = ARect;
    call.WordWrap = AWordWrapping;
    call.MeasureOnly = true;
    RunMarkupText(call);
    result.Right = ARect.Left + call.Width;
    result.Bottom = ARect.Top + call.Height + 1;
    return result;
}

// Draws one text without splitting it, or tests it for an anchor, and returns the anchor that was
// hit, else an empty string. Markup is measured first, since alignment needs its size, and then
// drawn or tested in a second pass; plain text goes straight to the context. The three control
// outputs are written for markup alone; with plain text they keep the caller's values.
QString TVodGraphics::DrawMarkupAwareText(const TRectF& ARect, const QString& AText, QString& AControlID,
                                          QString& AControlValue, QString& AControlType, bool AWordWrapping,
                                          TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                                          TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth,
                                          float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    TVodGraphicsContext* context = Context();
    // The font colour is lent to the context as its fill colour for the length of this call. Going
    // to the context directly, not through SetFillColor, leaves FFill alone, so the canvas's own
    // fill does not change.
    const TColor oldFillColor = context->GetFillColor();
    context->SetFillColor(FFont->Color());

    TRectF rect = ARect;
    // A minimum of -1 means there is none. A larger minimum moves the right or bottom edge and
    // keeps the top-left corner: a rectangle 50 wide with a minimum of 80 ends at its left edge
    // plus 80.
    if (AMinHeight > -1 && AMinHeight > rect.Height())
        rect.Bottom = rect.Top + AMinHeight;
    if (AMinWidth > -1 && AMinWidth > rect.Width())
        rect.Right = rect.Left + AMinWidth;

    // From here on r replaces the caller's rectangle, because the context may return a different
    // one to suit the angle. The same AAngle must go to ResetTextAngle afterwards.
    const TRectF r = context->SetTextAngle(rect, AAngle);
    // The text angle and the fill colour are put back however the drawing ends.
    auto restore = qScopeGuard([&] {
        context->ResetTextAngle(AAngle);
        context->SetFillColor(oldFillColor);
    });

    QString result;
    if (IsMarkup(AText) && ASupportHTML) {
        TVodMarkupTextCall measure;
        measure.Text = AText;
        measure.Rect = r;
        measure.WordWrap = AWordWrapping;
        measure.MeasureOnly = true;
        RunMarkupText(measure);
        const float width = measure.Width;
        // Includes the extra unit that CalculateMarkupAwareText adds, so a text is placed with the
        // height that callers measured for it.
        const float height = measure.Height + 1;
        TRectF target = r;
        // Unwrapped or one-line markup is moved as a block. In a rectangle 200 wide, a text 80
        // wide starts at 0 when leading, at (200 - 80) / 2 = 60 when centred and at 120 when
        // trailing. Wrapped markup of two or more lines keeps the whole of r, so the alignment
        // arguments do not move it.
        if (!AWordWrapping || measure.LineCount < 2) {
            float x = r.Left;
            float y = r.Top;
            switch (AHorizontalAlign) {
            case gtaLeading: x = r.Left; break;
            case gtaCenter: x = r.Left + (r.Right - r.Left - width) / 2; break;
            case gtaTrailing: x = r.Left + (r.Right - r.Left) - width; break;
            }
            switch (AVerticalAlign) {
            case gtaLeading: y = r.Top; break;
            case gtaCenter: y = (r.Bottom - r.Top - height) / 2 + r.Top; break;
            case gtaTrailing: y = r.Bottom - height; break;
            }
            target = {x, y, x + width, y + height};
        }

        // Saves the canvas state without fill, stroke and font, as the clip set below should not
        // outlast this text.
        TVodGraphicsSaveState* state = SaveState(true);
        // Scope guards run in reverse order, so the state is restored before the angle and the
        // fill colour. The guard also frees the state when the renderer raises.
        auto restoreState = qScopeGuard([&] { RestoreState(state, true); });
        ClipRect(r);
        TVodMarkupTextCall draw;
        draw.Text = AText;
        draw.Rect = target;
        draw.WordWrap = AWordWrapping;
        draw.TestAnchor = ATestAnchor;
        // The test point, clamped to the int range.
        draw.X = int(Round(std::clamp(double(AX), double(INT_MIN), double(INT_MAX))));
        draw.Y = int(Round(std::clamp(double(AY), double(INT_MIN), double(INT_MAX))));
        RunMarkupText(draw);
        AControlID = draw.ControlID;
        AControlValue = draw.ControlValue;
        AControlType = draw.ControlType;
        // The anchor is returned just when the renderer reports a hit; otherwise the result stays
        // empty.
        if (draw.AnchorHit)
            result = draw.Anchor;
    } else if (!ATestAnchor) {
        // A plain text has no anchors, so an anchor test skips this call and draws nothing.
        // Alignment, trimming and wrapping are left to the context here.
        context->DrawText(AText, r, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle);
    }
    return result;
}

// The DrawText overloads all lead here. In the optimized mode an HTML text with a break tag is cut
// into lines that are measured and drawn one below the other; other texts are drawn in one go.
QString TVodGraphics::DrawText(const TRectF& ARect, const QString& AText, QString& AControlID, QString& AControlValue,
                               QString& AControlType, bool AWordWrapping, TVodGraphicsTextAlign AHorizontalAlign,
                               TVodGraphicsTextAlign AVerticalAlign, TVodGraphicsTextTrimming ATrimming, float AAngle,
                               float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    int position = 0;
    int length = 0;
    // Anchor tests stay out of the line-by-line mode, because that branch returns an empty string
    // whatever the lines report.
    if (!ATestAnchor && FOptimizedHTMLDrawing && TVodUtils::IsHTML(AText) && FindLineBreakTag(AText, position, length)) {
        const QStringList lines = SplitOnSeparator(AText, AText.mid(position, length));
        TRectF layout = ARect;
        for (const QString& line : lines) {
            // The line is measured in the room that is left and then drawn in its own measured
            // box, made one unit wider, not in the caller's rectangle.
            const TRectF r = CalculateText(line, layout, AWordWrapping, ASupportHTML);
            DrawMarkupAwareText(TRectF{r.Left, r.Top, r.Right + 1, r.Bottom}, line, AControlID, AControlValue,
                                AControlType, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle,
                                AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
            // The next line starts where this one ended: lines measuring 21 high are placed at
            // offsets 0, 21 and 42. An empty line measures 0, so it does not move the top.
            layout.Top += r.Bottom - r.Top;
        }
        return {};
    }
    return DrawMarkupAwareText(ARect, AText, AControlID, AControlValue, AControlType, AWordWrapping, AHorizontalAlign,
                               AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX,
                               AY);
}

QString TVodGraphics::DrawText(const TPointF& APoint, const QString& AText, float AAngle, bool ASupportHTML,
                               bool ATestAnchor, float AX, float AY)
{
    QString id, value, type;
    // A box of 10000 by 10000 stands in for unlimited room. With leading alignment and no wrapping
    // the text starts exactly at the point, and the two -1 values switch the minimum sizes off.
    return DrawText(TRectF{APoint.X, APoint.Y, APoint.X + 10000, APoint.Y + 10000}, AText, id, value, type, false,
                    gtaLeading, gtaLeading, gttNone, AAngle, -1, -1, ASupportHTML, ATestAnchor, AX, AY);
}

QString TVodGraphics::DrawText(const TRectF& ARect, const QString& AText, bool AWordWrapping,
                               TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                               TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                               bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    // Receives the control data of the markup and discards it, for callers who want just the
    // anchor.
    QString id, value, type;
    return DrawText(ARect, AText, id, value, type, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle,
                    AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

QString TVodGraphics::DrawText(double ALeft, double ATop, double ARight, double ABottom, const QString& AText,
                               bool AWordWrapping, TVodGraphicsTextAlign AHorizontalAlign,
                               TVodGraphicsTextAlign AVerticalAlign, TVodGraphicsTextTrimming ATrimming, float AAngle,
                               float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(RectFFromEdges(ALeft, ATop, ARight, ABottom), AText, AWordWrapping, AHorizontalAlign, AVerticalAlign,
                    ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

QString TVodGraphics::DrawText(const TRect& ARect, const QString& AText, bool AWordWrapping,
                               TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                               TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                               bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(RectFFromRect(ARect), AText, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle,
                    AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

QString TVodGraphics::DrawText(int ALeft, int ATop, int ARight, int ABottom, const QString& AText, bool AWordWrapping,
                               TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                               TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                               bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(RectFFromEdges(ALeft, ATop, ARight, ABottom), AText, AWordWrapping, AHorizontalAlign, AVerticalAlign,
                    ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

QString TVodGraphics::DrawText(double ALeft, double ATop, double ARight, double ABottom, const QString& AText,
                               QString& AControlID, QString& AControlValue, QString& AControlType, bool AWordWrapping,
                               TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                               TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                               bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    // Converts the edges and passes the caller's three strings through by reference, so the
    // control data found in the markup gets back to them.
    return DrawText(RectFFromEdges(ALeft, ATop, ARight, ABottom), AText, AControlID, AControlValue, AControlType, AWordWrapping,
                    AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML,
                    ATestAnchor, AX, AY);
}

QString TVodGraphics::DrawText(const TRect& ARect, const QString& AText, QString& AControlID, QString& AControlValue,
                               QString& AControlType, bool AWordWrapping, TVodGraphicsTextAlign AHorizontalAlign,
                               TVodGraphicsTextAlign AVerticalAlign, TVodGraphicsTextTrimming ATrimming, float AAngle,
                               float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(RectFFromRect(ARect), AText, AControlID, AControlValue, AControlType, AWordWrapping,
                    AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML,
                    ATestAnchor, AX, AY);
}

QString TVodGraphics::DrawText(int ALeft, int ATop, int ARight, int ABottom, const QString& AText, QString& AControlID,
                               QString& AControlValue, QString& AControlType, bool AWordWrapping,
                               TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                               TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                               bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    return DrawText(RectFFromEdges(ALeft, ATop, ARight, ABottom), AText, AControlID, AControlValue, AControlType, AWordWrapping,
                    AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML,
                    ATestAnchor, AX, AY);
}

// The measuring counterpart of DrawText. It must choose and split lines under the same conditions,
// otherwise the measured height would not fit what is drawn.
TRectF TVodGraphics::CalculateText(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML)
{
    int position = 0;
    int length = 0;
    if (FOptimizedHTMLDrawing && TVodUtils::IsHTML(AText) && FindLineBreakTag(AText, position, length)) {
        // Starts with no height and keeps the left and right edges of ARect, so in this mode the
        // height alone is measured. Three lines of 21 give a height of 63.
        TRectF result = ARect;
        result.Bottom = result.Top;
        for (const QString& line : SplitOnSeparator(AText, AText.mid(position, length))) {
            const TRectF r = CalculateMarkupAwareText(line, ARect, AWordWrapping, ASupportHTML);
            result.Bottom += r.Bottom - r.Top;
        }
        return result;
    }
    return CalculateMarkupAwareText(AText, ARect, AWordWrapping, ASupportHTML);
}

TSizeF TVodGraphics::CalculateTextSize(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML)
{
    // Size, width and height are all taken from the edges of CalculateText, so its special cases
    // carry over: an empty text gives 0 by 0.
    const TRectF r = CalculateText(AText, ARect, AWordWrapping, ASupportHTML);
    return {r.Right - r.Left, r.Bottom - r.Top};
}

float TVodGraphics::CalculateTextWidth(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML)
{
    const TRectF r = CalculateText(AText, ARect, AWordWrapping, ASupportHTML);
    return r.Right - r.Left;
}

float TVodGraphics::CalculateTextHeight(const QString& AText, const TRectF& ARect, bool AWordWrapping, bool ASupportHTML)
{
    const TRectF r = CalculateText(AText, ARect, AWordWrapping, ASupportHTML);
    return r.Bottom - r.Top;
}

// Measures without wrapping in a 10000 by 10000 box, with markup understood. The box starts at 0,
// so the right and bottom edges of the result are also its width and height.
TRectF TVodGraphics::CalculateText(const QString& AText) { return CalculateText(AText, TRectF{0, 0, 10000, 10000}, false, true); }
TSizeF TVodGraphics::CalculateTextSize(const QString& AText) { return CalculateTextSize(AText, TRectF{0, 0, 10000, 10000}, false, true); }
float TVodGraphics::CalculateTextWidth(const QString& AText) { return CalculateTextWidth(AText, TRectF{0, 0, 10000, 10000}, false, true); }
float TVodGraphics::CalculateTextHeight(const QString& AText) { return CalculateTextHeight(AText, TRectF{0, 0, 10000, 10000}, false, true); }

TRect TVodGraphics::CalculateText(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    return RectFToRect(CalculateText(AText, RectFFromRect(ARect), AWordWrapping, ASupportHTML));
}

TSize TVodGraphics::CalculateTextSize(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    return SizeFToSize(CalculateTextSize(AText, RectFFromRect(ARect), AWordWrapping, ASupportHTML));
}

int TVodGraphics::CalculateTextWidth(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    // Rounded rather than rounded up, so the integer can be a little less than the real width:
    // 20.3 becomes 20.
    return int(Round(CalculateTextWidth(AText, RectFFromRect(ARect), AWordWrapping, ASupportHTML)));
}

int TVodGraphics::CalculateTextHeight(const QString& AText, const TRect& ARect, bool AWordWrapping, bool ASupportHTML)
{
    return int(Round(CalculateTextHeight(AText, RectFFromRect(ARect), AWordWrapping, ASupportHTML)));
}

// These carry their own names because C++ cannot overload on the return type alone, and the
// versions taking just a text already return floating-point results.
TRect TVodGraphics::CalculateTextInt(const QString& AText) { return RectFToRect(CalculateText(AText)); }
TSize TVodGraphics::CalculateTextSizeInt(const QString& AText) { return SizeFToSize(CalculateTextSize(AText)); }
int TVodGraphics::CalculateTextWidthInt(const QString& AText) { return int(Round(CalculateTextWidth(AText))); }
int TVodGraphics::CalculateTextHeightInt(const QString& AText) { return int(Round(CalculateTextHeight(AText))); }
