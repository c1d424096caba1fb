// SVG rendering onto the vector canvas: view transform, element drawing, GenerateBitmap.
#include "ui/base/VodGraphicsSVGEngine.h"

#include "ui/base/VodGraphics.h"
#include "ui/base/VodUtils.h"

#include <cmath>

namespace {

// Font sizes above this many units draw at it: a glyph thousands of pixels high takes
// seconds to rasterise and shows nothing of use in a picture.
constexpr float MaxFontSize = 512;

// Text longer than this many characters is drawn cut here: no picture is wide enough to
// show more glyphs, and laying out a megabyte of text takes seconds.
constexpr qsizetype MaxTextLength = TVodGraphicsSVGImport::MaxBitmapSide;

QString DrawnText(const QString& text)
{
    if (text.size() <= MaxTextLength)
        return text;
    // Keeps a surrogate pair whole. When the last kept unit is a high surrogate, its low half sits
    // just past the cut, so the cut moves back by one and the result has MaxTextLength - 1 units.
    qsizetype cut = MaxTextLength;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut);
}

bool FiniteMatrix(const TVodGraphicsMatrix& m)
{
    // Reads the matrix as nine consecutive floats starting at m11, so this depends on the members
    // staying contiguous and of one type.
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite((&m.m11)[i]))
            return false;
    return true;
}

// These kinds pass their matrix down to descendants in ElementTransform, and DrawElements descends
// into them. A kind added here changes both.
bool IsTransformAncestorKind(TVodGraphicsSVGElementType type)
{
    return type == etContainer || type == etText || type == etTextSpan || type == etTextPath;
}

// The outline of a shape element's own geometry; nullptr for kinds without one.
std::unique_ptr<TVodGraphicsPath> ShapePath(TVodGraphicsSVGElement* K)
{
    // Made before the switch, so a kind without geometry yields an empty path. The callers
    // dereference the result without a null check.
    auto path = std::make_unique<TVodGraphicsPath>();
    switch (K->FType) {
    case etRect:
        path->AddRectangle({K->FX, K->FY, K->FX + K->FWidth, K->FY + K->FHeight});
        break;
    case etLine:
        // For a line, FWidth and FHeight hold the end point, not a size: a line from (10, 20) to
        // (50, 20) has FWidth 50, not 40.
        path->MoveTo({K->FX, K->FY});
        path->LineTo({K->FWidth, K->FHeight});
        break;
    case etCircle:
    case etEllipse:
        // The bounding box comes from centre and radii: FX 50 with FRx 20 spans 30 to 70.
        path->AddEllipse({K->FX - K->FRx, K->FY - K->FRy, K->FX + K->FRx, K->FY + K->FRy});
        path->ClosePath();
        break;
    case etPolyline:
    case etPolygon:
    case etPath:
        if (K->HasPaths())
            path->AddPath(K->CombinedPath());
        break;
    default:
        break;
    }
    return path;
}

// The path with every figure closed: a clip is the area a fill would cover, and the GDI+
// context makes no clip area of an open figure.
std::unique_ptr<TVodGraphicsPath> ClosedFigures(const TVodGraphicsPath& path)
{
    auto closed = std::make_unique<TVodGraphicsPath>();
    const TVodGraphicsPathPoints& points = path.PathData();
    bool open = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const TVodGraphicsPathPoint& point = points[i];
        switch (point.Kind) {
        // A new figure starts here, so one still open is closed first. After an explicit close the
        // flag is already false and no second close is added.
        case gppMoveTo:
            if (open)
                closed->ClosePath();
            closed->MoveTo(point.Point);
            open = true;
            break;
        case gppLineTo:
            closed->LineTo(point.Point);
            break;
        case gppCurveTo:
            // A curve takes three consecutive points: two controls and the end. One starting at
            // index 4 uses 4, 5 and 6, and the loop resumes at 7. A curve cut short at the end of
            // the data is dropped rather than read past it.
            if (i + 2 < points.size()) {
                closed->CurveTo(point.Point, points[i + 1].Point, points[i + 2].Point);
                i += 2;
            }
            break;
        case gppClose:
            closed->ClosePath();
            open = false;
            break;
        }
    }
    // The last figure has no following move to close it.
    if (open)
        closed->ClosePath();
    return closed;
}

// The element that decides one property: walking up from N while the value is "default".
template <typename Value>
const TVodGraphicsSVGElement* Decider(const TVodGraphicsSVGElement* N, Value value)
{
    // The walk stops at the root even if its value is still "default", so callers must handle that
    // result. A "default" rectangle inside a red group yields the group.
    const TVodGraphicsSVGElement* D = N;
    // The tree's depth is bounded by the load, so the walk is too.
    while (D->FParent && value(D) == QLatin1String("default"))
        D = D->FParent;
    return D;
}

// True when every point of the path is finite (a transform can overflow the Single range).
bool FinitePath(const TVodGraphicsPath& path)
{
    for (const TVodGraphicsPathPoint& point : path.PathData())
        if (!std::isfinite(point.Point.X) || !std::isfinite(point.Point.Y))
            return false;
    return true;
}

} // namespace

TVodGraphicsMatrix TVodGraphicsSVGImport::ElementTransform(const TVodGraphicsSVGElement* AElement) const
{
    // Factors are appended from the inside out: the element's own matrix applies first, then its
    // parent's, and so on up to the first ancestor that is not a transform kind.
    TVodGraphicsMatrix m = MakeIdentityMatrix();
    const bool ownInPoints = AElement->FType == etPath || AElement->FType == etPolyline || AElement->FType == etPolygon;
    // An all-zero matrix means no transform was given; multiplying by it would collapse the
    // drawing. Path, polyline and polygon skip their own matrix because their points already
    // include it.
    if (!ownInPoints && !IsZeroMatrix(AElement->FMatrix))
        m = MultiplyMatrix(m, AElement->FMatrix);
    for (const TVodGraphicsSVGElement* ancestor = AElement->FParent; ancestor && IsTransformAncestorKind(ancestor->FType);
         ancestor = ancestor->FParent)
        if (!IsZeroMatrix(ancestor->FMatrix))
            m = MultiplyMatrix(m, ancestor->FMatrix);
    return m;
}

bool TVodGraphicsSVGImport::PrepareView(const TRectF& ARect)
{
    const TRectF& V = FViewRect;
    // Written as !(x > 0) so that a NaN size is rejected along with zero and negative ones.
    if (!HasElements() || !(V.Width() > 0) || !(V.Height() > 0))
        return false;
    // The axes scale independently, so the picture stretches to fill ARect: a view 100 wide drawn
    // into 200 gives sx = 2.
    const float sx = ARect.Width() / V.Width();
    const float sy = ARect.Height() / V.Height();
    // Must precede the divisions below, which would otherwise divide by zero for an empty ARect.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
        return false;
    // The translation applies before the scale, so the offset is expressed in view units. With
    // Left 30 and sx 2 it is floor(15) - 0.5 = 14.5, which lands at 29 on the canvas.
    const float tx = std::floor(ARect.Left / sx) - 0.5f;
    const float ty = std::floor(ARect.Top / sy) - 0.5f;
    FMatrix = MultiplyMatrix(MakeTranslationMatrix(tx, ty), MakeScaleMatrix(sx, sy));
    return FiniteMatrix(FMatrix);
}

void TVodGraphicsSVGImport::Draw(TCanvas* ACanvas, const TRectF& ARect, bool ANative)
{
    if (!ACanvas || !PrepareView(ARect))
        return;
    std::unique_ptr<TVodGraphics> G(new TVodGraphics(ACanvas, ANative));
    if (ANative) {
        G->Context()->SetSize(ARect.Width(), ARect.Height());
        G->Context()->SetAntiAliasing(true);
        G->BeginScene();
    }
    bool completed = false;
    try {
        DrawElements(FElementList, G.get());
        completed = true;
    } catch (...) {
        // An exception still renders the context before it passes on to the caller, but EndScene
        // is skipped.
        if (ANative)
            G->Context()->Render();
        throw;
    }
    if (ANative) {
        if (completed)
            G->EndScene();
        G->Context()->Render();
    }
}

void TVodGraphicsSVGImport::Draw(TVodGraphics* AGraphics, const TRectF& ARect, bool ANative, bool ARecreateGraphics)
{
    if (!AGraphics || (ARecreateGraphics && !AGraphics->Canvas()) || !PrepareView(ARect))
        return;
    const bool own = ANative && ARecreateGraphics;
    // Carries the caller's current matrix over to the new context. It has to follow PrepareView,
    // which overwrites FMatrix.
    if (own)
        FMatrix = MultiplyMatrix(FMatrix, AGraphics->Context()->GetMatrix());
    std::unique_ptr<TVodGraphics> created;
    TVodGraphics* G = AGraphics;
    // Without ARecreateGraphics the drawing goes into the caller's object, and beginning and
    // ending the scene stays with the caller. A recreated object is owned by this call and gets
    // its own scene only when native.
    if (ARecreateGraphics) {
        created.reset(new TVodGraphics(AGraphics->Canvas(), ANative));
        G = created.get();
    }
    if (own) {
        G->Context()->SetSize(ARect.Width(), ARect.Height());
        G->Context()->SetAntiAliasing(true);
        G->BeginScene();
    }
    try {
        DrawElements(FElementList, G);
    } catch (...) {
        if (own)
            G->Context()->Render();
        throw;
    }
    if (own) {
        G->EndScene();
        G->Context()->Render();
    }
}

TVodBitmap* TVodGraphicsSVGImport::GenerateBitmap(float AWidth, float AHeight)
{
    if (!HasElements())
        return nullptr;
    // The bitmap belongs to this object, so callers must not delete the returned pointer, and the
    // next call invalidates it. Sizes rejected below still return this new bitmap, with nothing
    // assigned to it.
    FCachedBitmap = std::make_unique<TVodBitmap>();
    TRectF R = FViewRect;
    if (R.Width() > 0 && R.Height() > 0 && R.Left != 2147483648.0f && R.Top != 2147483648.0f) {
        // Both sizes must be above -1 to replace the view rectangle; giving just one has no
        // effect. A size of 0 is accepted here but stopped by the limit check below.
        if (AWidth > -1 && AHeight > -1)
            R = {0, 0, AWidth, AHeight};
        const float width = std::round(R.Right);
        const float height = std::round(R.Bottom);
        // A bitmap above the side limit (or of no size) is not made: it would only exhaust memory.
        if (width >= 1 && height >= 1 && width <= MaxBitmapSide && height <= MaxBitmapSide) {
            std::unique_ptr<TVodGraphics> B(TVodGraphics::CreateBitmapCanvas(int(width), int(height), false, true));
            B->BeginScene();
            Draw(B.get(), R, false, true);
            FCachedBitmap->Assign(B->Bitmap());
            B->EndScene();
        }
    }
    return FCachedBitmap.get();
}

void TVodGraphicsSVGImport::DrawElements(const TVodGraphicsSVGElementList& AList, TVodGraphics* G)
{
    for (const auto& elementPointer : AList) {
        TVodGraphicsSVGElement* E = elementPointer.get();
        // The kinds listed here are skipped together with their children, since the recursion sits
        // at the end of the loop body.
        switch (E->FType) {
        case etSwitch:
        case etDefs:
        case etUse:
        case etClipPath:
        case etLinearGradient:
        case etRadialGradient:
        case etStyle:
        case etPattern:
        case etUnknown:
            continue;
        default:
            break;
        }
        // Inside an element the context's own state changes only through a clip (images
        // and text set their matrix back themselves), so only a clipping element saves it.
        TVodGraphicsSaveState* state = G->SaveState(false, E->FClipPathRef != nullptr);
        // The destructor restores the state on continue and on exceptions too. It runs after the
        // recursion below, so a container's clip also covers its children.
        struct TRestore {
            TVodGraphics* G;
            TVodGraphicsSaveState* State;
            ~TRestore() { G->RestoreState(State, false); }
        } restore{G, state};

        // Maps element coordinates to the canvas: element and ancestor transforms first, then the
        // view matrix from PrepareView.
        const TVodGraphicsMatrix AM = MultiplyMatrix(ElementTransform(E), FMatrix);
        if (!FiniteMatrix(AM))
            continue;

        // With a class reference, the four style lookups below start from that element and climb
        // its parents instead of E's.
        const TVodGraphicsSVGElement* N = E->FClassRef ? E->FClassRef : E;
        const TVodGraphicsSVGElement* fill = Decider(N, [](const TVodGraphicsSVGElement* e) { return e->FFillColorValue; });
        TColor fillColor = fill->FFillColor;
        // Three outcomes: a colour fills solid, another explicit value without a colour means no
        // fill, and "default" all the way up means black, the initial SVG fill.
        if (fill->HasFillColor()) {
            G->Fill()->SetKind(gfkSolid);
        } else if (fill->FFillColorValue != QLatin1String("default")) {
            G->Fill()->SetKind(gfkNone);
        } else {
            G->Fill()->SetKind(gfkSolid);
            fillColor = 0;
        }
        const TVodGraphicsSVGElement* stroke =
            Decider(N, [](const TVodGraphicsSVGElement* e) { return e->FStrokeColorValue; });
        TColor strokeColor = stroke->FStrokeColor;
        G->Stroke()->SetKind(stroke->HasStrokeColor() ? gskSolid : gskNone);
        const TVodGraphicsSVGElement* width =
            Decider(N, [](const TVodGraphicsSVGElement* e) { return e->FStrokeWidthValue; });
        // A missing or non-finite width falls back to 1, the SVG initial value.
        G->Stroke()->SetWidth(width->HasStrokeWidth() && std::isfinite(width->FStrokeWidth) ? width->FStrokeWidth : 1);
        const TVodGraphicsSVGElement* opacity =
            Decider(N, [](const TVodGraphicsSVGElement* e) { return e->FOpacityValue; });
        // The nearest explicit opacity wins and group values are not multiplied: 0.5 inside a 0.5
        // group draws at 0.5, not 0.25.
        const float alpha = opacity->HasOpacity() ? opacity->FOpacity : 1;
        G->Fill()->SetOpacity(alpha);
        G->Stroke()->SetOpacity(alpha);
        if (GrayScale()) {
            fillColor = GrayScaleColor(fillColor);
            strokeColor = GrayScaleColor(strokeColor);
        }
        G->Fill()->SetColor(fillColor);
        G->Stroke()->SetColor(strokeColor);

        if (E->FClipPathRef) {
            std::unique_ptr<TVodGraphicsPath> clip = ClosedFigures(*ShapePath(E->FClipPathRef));
            // The clip shape is taken in the coordinates of the element that uses it, hence the
            // same matrix. If it overflows, the element is drawn unclipped.
            clip->ApplyMatrix(AM);
            if (FinitePath(*clip))
                G->Context()->ClipPath(clip.get());
        }

        switch (E->FType) {
        case etPolyline:
        case etPolygon:
        case etPath:
            if (E->HasPaths()) {
                // Works on a local path so that the transform does not alter the element's stored
                // geometry, which later draws need again.
                TVodGraphicsPath path;
                path.AddPath(E->CombinedPath());
                path.ApplyMatrix(AM);
                if (FinitePath(path))
                    G->DrawPath(&path, pdmPath);
            }
            break;
        case etRect:
        case etLine:
        case etCircle:
        case etEllipse: {
            std::unique_ptr<TVodGraphicsPath> path = ShapePath(E);
            path->ApplyMatrix(AM);
            if (FinitePath(*path))
                G->DrawPath(path.get(), pdmPath);
            break;
        }
        case etImage:
            if (E->HasBitmap()) {
                const TVodGraphicsMatrix saved = G->GetMatrix();
                G->SetMatrix(AM);
                G->DrawBitmap(TRectF{E->FX, E->FY, E->FX + E->FWidth, E->FY + E->FHeight}, E->Bitmap(), true, false, true,
                              false);
                G->SetMatrix(saved);
            }
            break;
        default:
            break;
        }

        if (IsTransformAncestorKind(E->FType) || E->FType == etTextSpanChild) {
            // The font is set on the shared graphics object at the text element, so spans drawn by
            // the recursion use it as well.
            if (E->FType == etText) {
                G->Font()->SetName(E->FFontFamily.isEmpty() ? QStringLiteral("Arial") : E->FFontFamily);
                // Zero, missing or non-finite sizes become 12. The sign survives the clamp: -600
                // becomes -512.
                const float size = E->FFontSize != 0 && E->HasFontSize() && std::isfinite(E->FFontSize)
                    ? std::clamp(E->FFontSize, -MaxFontSize, MaxFontSize) : 12.0f;
                TVodUtils::SetFontSize(G->Font(), size);
                G->Font()->SetStyle(E->FFontStyle);
            }
            if (E->FType != etContainer && !E->FText.isEmpty()) {
                const TVodGraphicsMatrix saved = G->GetMatrix();
                G->SetMatrix(MultiplyMatrix(AM, FTextMatrix));
                const QString text = DrawnText(E->FText);
                const float h = G->CalculateTextHeight(text);
                // A span child takes its position from the enclosing span when there is one. FY
                // marks the bottom of the text, so the height is subtracted: FY 100 with height 14
                // draws from 86.
                const TVodGraphicsSVGElement* P =
                    E->FType == etTextSpanChild && E->FParent && E->FParent->FType == etTextSpan ? E->FParent : E;
                G->DrawText(TPointF{P->FX, P->FY - h}, text, 0, true, false, -1, -1);
                G->SetMatrix(saved);
            }
            // Children come after the element's own text and so paint over it.
            if (E->HasElements())
                DrawElements(E->Elements(), G);
        }
    }
}
