/*
 * Supplies the value types of the graphics layer: font, fill and stroke objects that report
 * changes, a path of move, line, curve and close points, row-vector matrices, colour helpers and a
 * gradient painter. Setters and Assign end in Changed, which raises OnChanged only while no
 * BeginUpdate is open. Path builders all go through Append; hit tests first flatten the curves
 * into a polygon with FlattenToPolygon and then use the polygon routines. The named colours live
 * in one list shared by the whole program, which InitializeVodGraphicsTypes builds and
 * FinalizeVodGraphicsTypes frees, and look-ups fail outside that span.
 */
#include "ui/base/VodGraphicsTypes.h"

#include "platform/core/Properties.h"
#include "ui/base/VodUtils.h"

#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The colour setters' mapping of the platform's special values.
TColor StoredColor(TColor value)
{
    // Stored colours use gcNull for "no colour" and a concrete clBtnFace for the default.
    // Constructors and setters both map through here, so the colour fields do not hold clNone or
    // clDefault by those routes.
    if (value == clNone)
        return gcNull;
    if (value == clDefault)
        return clBtnFace;
    return value;
}

// The tolerance is inclusive and absolute, not relative to the size of the values. A NaN on either
// side compares as different.
bool SameSingle(float a, float b, float epsilon = 0.001f) { return std::fabs(a - b) <= epsilon; }

} // namespace

// ---- Font ---------------------------------------------------------------------------------------

TVodGraphicsFont::TVodGraphicsFont() = default;

void TVodGraphicsFont::AssignSource(const TPersistent* Source) { Assign(Source); }

// Calls may be nested. Each needs its EndUpdate, because OnChanged is raised only at a count of
// exactly 0; one missing or extra call silences the object.
void TVodGraphicsFont::BeginUpdate() { ++FUpdateCount; }

void TVodGraphicsFont::EndUpdate()
{
    // The count drops first, so the outermost EndUpdate raises OnChanged. It does so even if
    // nothing was changed in between.
    --FUpdateCount;
    Changed();
}

void TVodGraphicsFont::Assign(const TPersistent* source)
{
    // The platform's assignment notifies by itself; this font raises OnChanged once.
    ++FUpdateCount;
    // If the platform's assignment throws, the count has to come down again, or this font would
    // never notify afterwards.
    try {
        TFont::Assign(source);
    } catch (...) {
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
    Changed();
}

void TVodGraphicsFont::Changed()
{
    // The platform's own notification runs on every change, even inside an update; only OnChanged
    // is held back.
    TFont::Changed();
    if (FUpdateCount == 0 && OnChanged)
        OnChanged(this);
}

// ---- Fill ---------------------------------------------------------------------------------------

TVodCustomGraphicsFill::TVodCustomGraphicsFill(TVodGraphicsFillKind AKind, TColor AColor)
    : FKind(AKind), FColor(StoredColor(AColor)), FTexture(std::make_unique<TVodBitmap>())
{
    // Edits made directly to the texture bitmap reach the fill's OnChanged through this hook. It
    // captures this, which is why the destructor has to unhook it.
    FTexture->OnChange = [this](TObject* sender) { TextureChanged(sender); };
}

// Unhooked before the members are destroyed, so a late change of the bitmap cannot call into a
// fill that is half gone.
TVodCustomGraphicsFill::~TVodCustomGraphicsFill() { FTexture->OnChange = nullptr; }

// Copies another fill completely, or becomes a solid fill in the colour of a stroke. Any other
// source, null included, copies nothing but still ends in Changed.
void TVodCustomGraphicsFill::Assign(const TPersistent* Source)
{
    if (const auto* fill = dynamic_cast<const TVodCustomGraphicsFill*>(Source)) {
        if (fill == this)
            return;
        // Assigning the texture can fire TextureChanged. The raised count swallows that call, so
        // the copy is reported once, by the Changed at the end.
        ++FUpdateCount;
        FColor = fill->FColor;
        FColorTo = fill->FColorTo;
        FColorMirror = fill->FColorMirror;
        FColorMirrorTo = fill->FColorMirrorTo;
        FKind = fill->FKind;
        FOrientation = fill->FOrientation;
        FOpacity = fill->FOpacity;
        FTexture->Assign(fill->FTexture.get());
        FTextureMode = fill->FTextureMode;
        --FUpdateCount;
    } else if (const auto* stroke = dynamic_cast<const TVodCustomGraphicsStroke*>(Source)) {
        // The texture and its mode are left alone; with the kind set to solid they are merely kept
        // for later.
        FColor = stroke->Color();
        FColorTo = gcNull;
        FColorMirror = gcNull;
        FColorMirrorTo = gcNull;
        FKind = gfkSolid;
        FOrientation = gfoVertical;
        FOpacity = 1;
    }
    Changed();
}

void TVodCustomGraphicsFill::BeginUpdate() { ++FUpdateCount; }

// Works like the font's EndUpdate: the outermost call notifies, whether or not a setter ran.
void TVodCustomGraphicsFill::EndUpdate()
{
    --FUpdateCount;
    Changed();
}

void TVodCustomGraphicsFill::Changed()
{
    if (FUpdateCount == 0 && OnChanged)
        OnChanged(this);
}

void TVodCustomGraphicsFill::TextureChanged(TObject*) { Changed(); }

void TVodCustomGraphicsFill::SetKind(TVodGraphicsFillKind Value)
{
    if (FKind == Value)
        return;
    FKind = Value;
    Changed();
}

void TVodCustomGraphicsFill::SetOrientation(TVodGraphicsFillOrientation Value)
{
    if (FOrientation == Value)
        return;
    FOrientation = Value;
    Changed();
}

// The comparison uses the value before mapping. Setting clNone on a colour already stored as
// gcNull therefore passes the test and notifies again. The other colour setters behave the same
// way.
void TVodCustomGraphicsFill::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = StoredColor(Value);
    Changed();
}

void TVodCustomGraphicsFill::SetColorTo(TColor Value)
{
    if (FColorTo == Value)
        return;
    FColorTo = StoredColor(Value);
    Changed();
}

void TVodCustomGraphicsFill::SetColorMirror(TColor Value)
{
    if (FColorMirror == Value)
        return;
    FColorMirror = StoredColor(Value);
    Changed();
}

void TVodCustomGraphicsFill::SetColorMirrorTo(TColor Value)
{
    if (FColorMirrorTo == Value)
        return;
    FColorMirrorTo = StoredColor(Value);
    Changed();
}

// The value is stored as given, without limiting it to a range.
void TVodCustomGraphicsFill::SetOpacity(float Value)
{
    if (FOpacity == Value)
        return;
    FOpacity = Value;
    Changed();
}

void TVodCustomGraphicsFill::SetTexture(const TPersistent* Value)
{
    // Assigning the fill's own texture to itself is a no-op. There is no Changed call here, since
    // the notification comes from the texture's OnChange hook.
    if (Value == FTexture.get())
        return;
    FTexture->Assign(Value);
}

void TVodCustomGraphicsFill::SetTextureMode(TVodGraphicsTextureMode Value)
{
    if (FTextureMode == Value)
        return;
    FTextureMode = Value;
    Changed();
}

// ---- Stroke -------------------------------------------------------------------------------------

TVodCustomGraphicsStroke::TVodCustomGraphicsStroke(TVodGraphicsStrokeKind AKind, TColor AColor)
    : FKind(AKind), FColor(StoredColor(AColor))
{
}

// The counterpart of the fill's Assign: a fill turns into a solid stroke of width 1 and full
// opacity in its main colour. Fields are written directly instead of through setters, so one
// Changed covers them all.
void TVodCustomGraphicsStroke::Assign(const TPersistent* Source)
{
    if (const auto* stroke = dynamic_cast<const TVodCustomGraphicsStroke*>(Source)) {
        if (stroke == this)
            return;
        FColor = stroke->FColor;
        FKind = stroke->FKind;
        FOpacity = stroke->FOpacity;
        FWidth = stroke->FWidth;
    } else if (const auto* fill = dynamic_cast<const TVodCustomGraphicsFill*>(Source)) {
        FColor = fill->Color();
        FKind = gskSolid;
        FOpacity = 1;
        FWidth = 1;
    }
    Changed();
}

void TVodCustomGraphicsStroke::BeginUpdate() { ++FUpdateCount; }

void TVodCustomGraphicsStroke::EndUpdate()
{
    --FUpdateCount;
    Changed();
}

// Same gate as in the fill. Setters called between BeginUpdate and EndUpdate change the fields at
// once and only delay the event.
void TVodCustomGraphicsStroke::Changed()
{
    if (FUpdateCount == 0 && OnChanged)
        OnChanged(this);
}

void TVodCustomGraphicsStroke::SetKind(TVodGraphicsStrokeKind Value)
{
    if (FKind == Value)
        return;
    FKind = Value;
    Changed();
}

void TVodCustomGraphicsStroke::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = StoredColor(Value);
    Changed();
}

// An exact comparison, so even a tiny difference counts as a change. The width is not checked
// against a range.
void TVodCustomGraphicsStroke::SetWidth(float Value)
{
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed();
}

void TVodCustomGraphicsStroke::SetOpacity(float Value)
{
    if (FOpacity == Value)
        return;
    FOpacity = Value;
    Changed();
}

// ---- Save state ---------------------------------------------------------------------------------

TVodGraphicsSaveState::TVodGraphicsSaveState()
    : FFont(std::make_unique<TVodGraphicsFont>()),
      FStroke(std::make_unique<TVodGraphicsStroke>(gskSolid, 0xC0C0C0)),
      FFill(std::make_unique<TVodGraphicsFill>(gfkSolid, 0xFFFFFF))
{
}

TVodGraphicsSaveState::~TVodGraphicsSaveState() = default;

// ---- Path ---------------------------------------------------------------------------------------

void TVodGraphicsPath::Assign(const TPersistent* Source)
{
    // Assigning a path to itself is accepted and does nothing. Sources that are not paths go to
    // the base class.
    if (const auto* path = dynamic_cast<const TVodGraphicsPath*>(Source)) {
        if (path != this)
            FPoints = path->FPoints;
        return;
    }
    TPersistent::Assign(Source);
}

// Every builder ends up here. A curve occupies three consecutive gppCurveTo points, two controls
// and the end, and the flattening code reads them in threes, so they must never be appended
// singly.
void TVodGraphicsPath::Append(TVodGraphicsPathPointKind Kind, const TPointF& P)
{
    TVodGraphicsPathPoint point;
    point.Kind = Kind;
    point.Point = P;
    FPoints.push_back(point);
}

void TVodGraphicsPath::MoveTo(const TPointF& P)
{
    Append(gppMoveTo, P);
    // Remembered as the point ClosePath returns to and against which LineTo recognises a closed
    // figure.
    FStartPoint = P;
}

void TVodGraphicsPath::LineTo(const TPointF& P)
{
    Append(gppLineTo, P);
    // A line that returns exactly to the start closes the figure without a close marker, which
    // makes the path usable for clipping.
    if (P == FStartPoint)
        FClippable = true;
}

void TVodGraphicsPath::CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint)
{
    Append(gppCurveTo, ControlPoint1);
    Append(gppCurveTo, ControlPoint2);
    Append(gppCurveTo, EndPoint);
}

// Converts a quadratic curve to the equal cubic one by placing each control two thirds of the way
// from an end to the quadratic control. From (0,0) with control (3,6) to (6,0) the controls are
// (2,4) and (4,4).
void TVodGraphicsPath::QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint)
{
    const TPointF l = LastPoint();
    const TPointF c1{l.X / 3 + ControlPoint.X * 2 / 3, l.Y / 3 + ControlPoint.Y * 2 / 3};
    const TPointF c2{ControlPoint.X * 2 / 3 + EndPoint.X / 3, ControlPoint.Y * 2 / 3 + EndPoint.Y / 3};
    CurveTo(c1, c2, EndPoint);
}

void TVodGraphicsPath::SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint)
{
    // With fewer than three points no curve can precede this one, so there is no control to mirror
    // and the given control is used twice.
    if (Count() < 3) {
        CurveTo(ControlPoint2, ControlPoint2, EndPoint);
        return;
    }
    const TPointF l = FPoints[FPoints.size() - 1].Point;
    const TPointF q = FPoints[FPoints.size() - 2].Point;
    // Mirrors the point before the last one about the last point, so the tangent runs on smoothly.
    // With the last point (10,0) and the control (8,-2) the new control is (12,2).
    CurveTo(TPointF{l.X + (l.X - q.X), l.Y + (l.Y - q.Y)}, ControlPoint2, EndPoint);
}

void TVodGraphicsPath::ClosePath()
{
    // The marker carries the start point, so LastPoint gives the right position for whatever is
    // added after closing.
    Append(gppClose, FStartPoint);
    FClippable = true;
}

void TVodGraphicsPath::AddPath(const TVodGraphicsPath* APath)
{
    if (!APath)
        return;
    // The copy allows a path to be added to itself; inserting a vector's own range into it would
    // use iterators that the insertion invalidates.
    const TVodGraphicsPathPoints points = APath->FPoints;
    FPoints.insert(FPoints.end(), points.begin(), points.end());
}

void TVodGraphicsPath::AddPolygon(const TVodGraphicsPathPolygon& APolygon)
{
    // There is no MoveTo, so the polygon is joined to the current figure.
    for (const TPointF& p : APolygon)
        LineTo(p);
}

void TVodGraphicsPath::AddLine(const TPointF& StartPoint, const TPointF& EndPoint)
{
    // On a path that already has points the line is connected to them; only an empty path gets a
    // new figure.
    if (Count() > 0)
        LineTo(StartPoint);
    else
        MoveTo(StartPoint);
    LineTo(EndPoint);
}

void TVodGraphicsPath::AddRectangle(const TRectF& ARect)
{
    MoveTo({ARect.Left, ARect.Top});
    LineTo({ARect.Right, ARect.Top});
    LineTo({ARect.Right, ARect.Bottom});
    LineTo({ARect.Left, ARect.Bottom});
    ClosePath();
    FClippable = true;
}

// Builds the ellipse from four curves, starting at the left and running over the top, the right
// and the bottom back to the left. k is the distance of a control from its curve end as a share of
// the half axis: in a rectangle 200 wide kx is about 55.2.
void TVodGraphicsPath::AddEllipse(const TRectF& ARect)
{
    const float k = 0.5522848f;
    const float cx = (ARect.Left + ARect.Right) / 2;
    const float cy = (ARect.Top + ARect.Bottom) / 2;
    const float kx = (ARect.Right - ARect.Left) / 2 * k;
    const float ky = (ARect.Bottom - ARect.Top) / 2 * k;
    MoveTo({ARect.Left, cy});
    CurveTo({ARect.Left, cy - ky}, {cx - kx, ARect.Top}, {cx, ARect.Top});
    CurveTo({cx + kx, ARect.Top}, {ARect.Right, cy - ky}, {ARect.Right, cy});
    CurveTo({ARect.Right, cy + ky}, {cx + kx, ARect.Bottom}, {cx, ARect.Bottom});
    CurveTo({cx - kx, ARect.Bottom}, {ARect.Left, cy + ky}, {ARect.Left, cy});
    // The last curve ends at the start point, but CurveTo does not look for that as LineTo does,
    // so the flag is set by hand.
    FClippable = true;
}

// Approximates one arc by one cubic curve. Angles are in radians. The curve is built on the unit
// circle, symmetric about the x axis, then rotated to the middle of the arc and stretched by the
// radii.
void TVodGraphicsPath::AddArcSegment(const TPointF& Center, const TPointF& Radius, float Start, float Angle,
                                     bool First)
{
    const double c = std::cos(Angle / 2.0);
    // n is divided by two lines below, so the angle must not be 0. AddArc returns early for tiny
    // sweeps and keeps its last piece from becoming a sliver.
    const double n = std::sin(Angle / 2.0);
    const double d = 4.0 / 3.0 * (1 - c);
    // With this d the middle of the curve touches the circle, and e puts the controls on the
    // tangents at both ends. For a quarter circle c and n are about 0.707, d 0.391 and e 0.317.
    const double e = n - c * d / n;
    const double rotation = Start + Angle / 2.0;
    const double cr = std::cos(rotation);
    const double sr = std::sin(rotation);
    auto map = [&](double x, double y) {
        const double xr = x * cr - y * sr;
        const double yr = x * sr + y * cr;
        // The radii are applied after the rotation, so the axes of the ellipse stay parallel to x
        // and y.
        return TPointF{float(Center.X + Radius.X * xr), float(Center.Y + Radius.Y * yr)};
    };
    const TPointF p0 = map(c, -n);
    // Only the first piece of an arc connects to the path: by a line if there is something before
    // it, otherwise by a new start. Later pieces begin where the previous one ended.
    if (First) {
        if (Count() > 0)
            LineTo(p0);
        else
            MoveTo(p0);
    }
    CurveTo(map(c + d, -e), map(c + d, e), map(c, n));
}

// Angles come in degrees, and the sign of the sweep gives the direction. The arc is cut into
// quarter turns plus a remainder, each drawn by AddArcSegment: a sweep of 200 becomes 90, 90 and
// 20.
void TVodGraphicsPath::AddArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle)
{
    const double twoPi = 2 * M_PI;
    double start = StartAngle * M_PI / 180.0;
    double sweep = SweepAngle * M_PI / 180.0;
    // Whole turns are removed from the start and the sign is kept: 450 degrees becomes 90 and -450
    // becomes -90.
    start -= twoPi * std::trunc(start / twoPi);
    // More than one full turn would only draw over itself, so the sweep is held to a single turn,
    // which makes four pieces.
    if (sweep >= twoPi)
        sweep = 6.2831855f;
    else if (sweep <= -twoPi)
        sweep = -6.2831855f;
    if (std::fabs(sweep) < 1e-10)
        return;
    double total = 0;
    double s = start;
    bool first = true;
    for (;;) {
        double piece;
        bool last = false;
        if (sweep > 0) {
            // The margin of 0.01 lets the last piece be slightly longer than a quarter turn
            // instead of leaving a tiny rest. A sweep of 90.3 degrees is drawn as one piece.
            if (total + M_PI_2 < sweep - 0.01) {
                piece = M_PI_2;
                total += M_PI_2;
            } else {
                piece = sweep - total;
                last = true;
            }
        } else {
            if (total - M_PI_2 > sweep + 0.01) {
                piece = -M_PI_2;
                total -= M_PI_2;
            } else {
                // The last piece is the exact difference, so the arc ends at the requested angle
                // whatever was added up before.
                piece = sweep - total;
                last = true;
            }
        }
        AddArcSegment(Center, Radius, float(s), float(piece), first);
        first = false;
        s += piece;
        if (last)
            break;
    }
}

TPointF TVodGraphicsPath::LastPoint() const { return FPoints.empty() ? TPointF{} : FPoints.back().Point; }

// The box around all stored points, curve controls included, so it can be larger than the curve
// that is drawn. An empty path gives a default rectangle.
TRectF TVodGraphicsPath::GetBounds() const
{
    if (FPoints.empty())
        return {};
    TRectF r{65535, 65535, -65535, -65535};
    for (const TVodGraphicsPathPoint& point : FPoints) {
        // Close markers only repeat a start point and do not take part.
        if (point.Kind == gppClose)
            continue;
        r.Left = std::min(r.Left, point.Point.X);
        r.Top = std::min(r.Top, point.Point.Y);
        r.Right = std::max(r.Right, point.Point.X);
        r.Bottom = std::max(r.Bottom, point.Point.Y);
    }
    // A vertical line has no width, so its box is widened a little: x = 10 gives 10 to 10.001. A
    // horizontal line gets the same treatment below.
    if (SameSingle(r.Right - r.Left, 0))
        r.Right = r.Left + 0.001f;
    if (SameSingle(r.Bottom - r.Top, 0))
        r.Bottom = r.Top + 0.001f;
    return r;
}

void TVodGraphicsPath::ApplyMatrix(const TVodGraphicsMatrix& AMatrix)
{
    for (TVodGraphicsPathPoint& point : FPoints)
        if (point.Kind != gppClose)
            point.Point = TransformPoint(point.Point, AMatrix);
}

namespace {

// The segment count of a curve for the flatness: its 6-point chord length over the flatness.
void AppendPolygonPoint(TVodGraphicsPathPolygon& polygon, const TPointF& p)
{
    // Drops a point that lies within 0.001 of the previous one on both axes, so curve starts are
    // not stored twice. Only the neighbour is compared, and a closing point equal to the first one
    // is kept.
    if (!polygon.empty() && SameSingle(polygon.back().X, p.X) && SameSingle(polygon.back().Y, p.Y))
        return;
    polygon.push_back(p);
}

} // namespace

// Replaces every curve in this path by lines. Smaller Flatness values give more lines; anything up
// to 0.05, including negative values and NaN, counts as 0.05.
void TVodGraphicsPath::Flatten(float Flatness)
{
    if (FPoints.empty())
        return;
    const float flatness = Flatness > 0.05f ? Flatness : 0.05f;
    // The path is rebuilt through MoveTo, LineTo and ClosePath, so the loop has to read from a
    // copy. Going through them also brings the start point up to date for each figure.
    const TVodGraphicsPathPoints points = FPoints;
    FPoints.clear();
    TPointF current;
    for (size_t i = 0; i < points.size(); ++i) {
        const TVodGraphicsPathPoint& point = points[i];
        switch (point.Kind) {
        case gppMoveTo:
            MoveTo(point.Point);
            current = point.Point;
            break;
        case gppLineTo:
            LineTo(point.Point);
            current = point.Point;
            break;
        case gppClose:
            ClosePath();
            break;
        case gppCurveTo: {
            // A curve with fewer than three points left is replaced by a line to the very last
            // point, and setting i to the size ends the loop.
            if (i + 2 >= points.size()) {
                LineTo(points.back().Point);
                current = points.back().Point;
                i = points.size();
                break;
            }
            const TVodGraphicsPathCubicBezier curve{current, points[i].Point, points[i + 1].Point, points[i + 2].Point};
            const int n = TVodGraphicsPath::CurveSegments(curve, flatness);
            // n is the number of points, the curve's start included. With a single point only the
            // start would come out, so below 2 a straight line to the end is drawn instead.
            if (n >= 2)
                for (const TPointF& p : CreateBezier(curve, n))
                    LineTo(p);
            else
                LineTo(curve[3]);
            current = curve[3];
            // Skips the curve's other two points; the loop itself steps over the first.
            i += 2;
            break;
        }
        }
    }
}

// The read-only sibling of Flatten, used for hit tests. All figures are written one after another
// into a single point list without separators.
void TVodGraphicsPath::FlattenToPolygon(TVodGraphicsPathPolygon& Polygon, float Flatness) const
{
    Polygon.clear();
    if (FPoints.empty())
        return;
    const float flatness = Flatness > 0.05f ? Flatness : 0.05f;
    TPointF current;
    TPointF figureStart;
    for (size_t i = 0; i < FPoints.size(); ++i) {
        const TVodGraphicsPathPoint& point = FPoints[i];
        switch (point.Kind) {
        case gppMoveTo:
            // The start is noted so that a close marker can lead back to it; the point itself is
            // then added like any line point.
            figureStart = point.Point;
            [[fallthrough]];
        case gppLineTo:
            AppendPolygonPoint(Polygon, point.Point);
            current = point.Point;
            break;
        case gppClose:
            AppendPolygonPoint(Polygon, figureStart);
            break;
        case gppCurveTo: {
            if (i + 2 >= FPoints.size()) {
                AppendPolygonPoint(Polygon, FPoints.back().Point);
                i = FPoints.size();
                break;
            }
            const TVodGraphicsPathCubicBezier curve{current, FPoints[i].Point, FPoints[i + 1].Point,
                                                    FPoints[i + 2].Point};
            const int n = TVodGraphicsPath::CurveSegments(curve, flatness);
            if (n >= 2) {
                for (const TPointF& p : CreateBezier(curve, n))
                    AppendPolygonPoint(Polygon, p);
            } else {
                // The current point is added too, so a curve without a preceding move still has a
                // start. After a move or line AppendPolygonPoint drops the repeat.
                AppendPolygonPoint(Polygon, current);
                AppendPolygonPoint(Polygon, curve[3]);
            }
            current = curve[3];
            i += 2;
            break;
        }
        }
    }
}

// Estimates the length of the curve from five straight chords and divides it by the flatness: a
// length of 50 at 0.25 gives 200. The callers hold Flatness to at least 0.05, so the division is
// not by zero.
int TVodGraphicsPath::CurveSegments(const TVodGraphicsPathCubicBezier& Bezier, float Flatness)
{
    const TVodGraphicsPathPolygon probe = CreateBezier(Bezier, 6);
    float length = 0;
    for (size_t i = 1; i < probe.size(); ++i)
        length += PointFLength(TPointF{probe[i].X - probe[i - 1].X, probe[i].Y - probe[i - 1].Y});
    // At most MaxCurveSegments lines per curve: a curve thousands of pixels long (or placed or
    // sized far past the int range) would otherwise cost unbounded work and overflow the count.
    constexpr double MaxCurveSegments = 1024;
    const double segments = double(length) / double(Flatness);
    // Infinite or NaN coordinates give 0, which the callers treat as a straight line. The limit is
    // applied before the conversion to int.
    return std::isfinite(segments) ? int(Round(std::min(segments, MaxCurveSegments))) : 0;
}

// Returns PointCount points evenly spaced in the curve parameter, not in length. Five points lie
// at 0, 0.25, 0.5, 0.75 and 1; a single point is the start alone.
TVodGraphicsPathPolygon TVodGraphicsPath::CreateBezier(const TVodGraphicsPathCubicBezier& Bezier, int PointCount)
{
    TVodGraphicsPathPolygon result;
    if (PointCount <= 0)
        return result;
    // The coefficients and the points in doubles: in Singles a curve billions of pixels long
    // loses more than the curve's own width to rounding near its far end, and its last lines
    // then run across what lies beside its start.
    const double x0 = Bezier[0].X, y0 = Bezier[0].Y;
    // Turns the four points into polynomial coefficients. At parameter 1 their sum plus the start
    // value gives the end point.
    const double cx = 3 * (double(Bezier[1].X) - x0);
    const double bx = 3 * (double(Bezier[2].X) - Bezier[1].X) - cx;
    const double ax = Bezier[3].X - x0 - cx - bx;
    const double cy = 3 * (double(Bezier[1].Y) - y0);
    const double by = 3 * (double(Bezier[2].Y) - Bezier[1].Y) - cy;
    const double ay = Bezier[3].Y - y0 - cy - by;
    const float step = PointCount > 1 ? 1.0f / float(PointCount - 1) : 0.0f;
    float t = 0;
    result.reserve(size_t(PointCount));
    for (int i = 0; i < PointCount; ++i) {
        const double T = t;
        result.push_back(TPointF{float(((ax * T + bx) * T + cx) * T + x0), float(((ay * T + by) * T + cy) * T + y0)});
        // The step is added up in single precision, so the last parameter can differ from 1 by
        // rounding and the last point slightly from the curve's end.
        t += step;
    }
    return result;
}

// Evaluates the curve polynomial at T from ready coefficients for the third, second and first
// power. T = 0 gives StartPoint.
TPointF TVodGraphicsPath::PointOnBezier(const TPointF& StartPoint, float AX, float BX, float CX, float AY, float BY,
                                        float CY, float T)
{
    const float t2 = T * T;
    const float t3 = t2 * T;
    return {AX * t3 + BX * t2 + CX * T + StartPoint.X, AY * t3 + BY * t2 + CY * T + StartPoint.Y};
}

// Tests against the flattened outline, so points near a curve are judged with the accuracy of the
// 0.25 flatness. The polygon is built anew on every call.
bool TVodGraphicsPath::IsPointVisible(const TPointF& P) const
{
    TVodGraphicsPathPolygon polygon;
    FlattenToPolygon(polygon, 0.25f);
    return PointInPolygon(P, polygon);
}

bool TVodGraphicsPath::IsRectVisible(const TRectF& R) const
{
    TVodGraphicsPathPolygon polygon;
    FlattenToPolygon(polygon, 0.25f);
    return PolygonTouchesRect(polygon, R);
}

// ---- Matrix routines ----------------------------------------------------------------------------

TVodGraphicsMatrix MakeIdentityMatrix()
{
    // Relies on a new matrix starting with zeros, as only the diagonal is written. The rotation,
    // scale and translation makers build on this one.
    TVodGraphicsMatrix m;
    m.m11 = m.m22 = m.m33 = 1;
    return m;
}

TVodGraphicsMatrix MakeZeroMatrix() { return {}; }

bool IsZeroMatrix(const TVodGraphicsMatrix& M)
{
    // One index runs over all nine entries: 5 is row 1, column 2. The comparison is exact, so tiny
    // values count as not zero.
    for (int i = 0; i < 9; ++i)
        if (M.M(i / 3, i % 3) != 0)
            return false;
    return true;
}

// The angle is in radians. Points are row vectors, so a quarter turn takes (1,0) to (0,1), which
// is clockwise where y points down.
TVodGraphicsMatrix MakeRotationMatrix(float Angle)
{
    TVodGraphicsMatrix m = MakeIdentityMatrix();
    m.m11 = std::cos(Angle);
    m.m12 = std::sin(Angle);
    m.m21 = -std::sin(Angle);
    m.m22 = std::cos(Angle);
    return m;
}

TVodGraphicsMatrix MakeScaleMatrix(float X, float Y)
{
    TVodGraphicsMatrix m = MakeIdentityMatrix();
    m.m11 = X;
    m.m22 = Y;
    return m;
}

TVodGraphicsMatrix MakeTranslationMatrix(float X, float Y)
{
    TVodGraphicsMatrix m = MakeIdentityMatrix();
    // The offsets go into the third row, where TransformPoint reads them.
    m.m31 = X;
    m.m32 = Y;
    return m;
}

// With row vectors the product applies A first and B second. Translating by 10 and then scaling by
// 2 takes x = 1 to 22; the other order gives 12.
TVodGraphicsMatrix MultiplyMatrix(const TVodGraphicsMatrix& A, const TVodGraphicsMatrix& B)
{
    TVodGraphicsMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.M(i, j) = A.M(i, 0) * B.M(0, j) + A.M(i, 1) * B.M(1, j) + A.M(i, 2) * B.M(2, j);
    return r;
}

// The third column is not used, so perspective entries have no effect.
TPointF TransformPoint(const TPointF& P, const TVodGraphicsMatrix& M)
{
    return {P.X * M.m11 + P.Y * M.m21 + M.m31, P.X * M.m12 + P.Y * M.m22 + M.m32};
}

TVodGraphicsMatrix ScaleMatrixEntries(const TVodGraphicsMatrix& M, float F)
{
    TVodGraphicsMatrix r = M;
    for (int i = 0; i < 9; ++i)
        r.M(i / 3, i % 3) *= F;
    return r;
}

float MatrixDeterminant(const TVodGraphicsMatrix& M)
{
    return M.m11 * (M.m22 * M.m33 - M.m23 * M.m32) - M.m12 * (M.m21 * M.m33 - M.m23 * M.m31) +
           M.m13 * (M.m21 * M.m32 - M.m22 * M.m31);
}

// The transposed matrix of cofactors. Divided by the determinant it is the inverse, which is how
// InvertMatrix uses it.
TVodGraphicsMatrix MatrixAdjugate(const TVodGraphicsMatrix& M)
{
    TVodGraphicsMatrix r;
    r.m11 = M.m22 * M.m33 - M.m23 * M.m32;
    r.m12 = -(M.m12 * M.m33 - M.m13 * M.m32);
    r.m13 = M.m12 * M.m23 - M.m13 * M.m22;
    r.m21 = -(M.m21 * M.m33 - M.m23 * M.m31);
    r.m22 = M.m11 * M.m33 - M.m13 * M.m31;
    r.m23 = -(M.m11 * M.m23 - M.m13 * M.m21);
    r.m31 = M.m21 * M.m32 - M.m22 * M.m31;
    r.m32 = -(M.m11 * M.m32 - M.m12 * M.m31);
    r.m33 = M.m11 * M.m22 - M.m12 * M.m21;
    return r;
}

TVodGraphicsMatrix InvertMatrix(const TVodGraphicsMatrix& M)
{
    // For a scale of 2 and 4 the determinant is 8 and the adjugate's diagonal is 4, 2, 8, which
    // gives 0.5, 0.25 and 1. A matrix that cannot be inverted gives the identity, so a caller that
    // cares has to check the determinant itself.
    const float det = MatrixDeterminant(M);
    if (std::fabs(det) < 1e-40f)
        return MakeIdentityMatrix();
    return ScaleMatrixEntries(MatrixAdjugate(M), 1.0f / det);
}

// ---- Colour and polygon routines ----------------------------------------------------------------

TColor MakeRGB(quint8 R, quint8 G, quint8 B) { return TColor(R) + TColor(G) * 256 + TColor(B) * 65536; }

// Moves each channel the given share of its way to 255: 55 at 50 percent gives 55 + 100 = 155. At
// 0 the colour is unchanged and at 100 it is white.
TColor LightenColor(TColor Color, int Percent)
{
    const int percent = std::clamp(Percent, 0, 100);
    // Resolves system colours to real ones first, as the channels are taken apart by shifting.
    const quint32 rgb = quint32(ColorToRGB(Color));
    auto lighten = [percent](int c) { return c + std::min(255, TVodUtils::MulDivInt(255 - c, percent, 100)); };
    return MakeRGB(quint8(lighten(int(rgb & 0xFF))), quint8(lighten(int((rgb >> 8) & 0xFF))),
                   quint8(lighten(int((rgb >> 16) & 0xFF))));
}

// Counts how many edges lie to the right of the point; an odd number means inside. Where outlines
// overlap, areas covered twice therefore count as outside.
bool PointInPolygon(const TPointF& P, const TVodGraphicsPathPolygon& Polygon)
{
    if (Polygon.empty())
        return false;
    float left = Polygon[0].X, right = Polygon[0].X, top = Polygon[0].Y, bottom = Polygon[0].Y;
    for (const TPointF& v : Polygon) {
        left = std::min(left, v.X);
        right = std::max(right, v.X);
        top = std::min(top, v.Y);
        bottom = std::max(bottom, v.Y);
    }
    // A cheap test against the bounding box spares the edge loop for points that are clearly
    // outside.
    if (P.X < left || P.X > right || P.Y < top || P.Y > bottom)
        return false;
    bool result = false;
    // j trails i by one and starts at the last vertex, so the edge from the last point to the
    // first is included without a closing point.
    size_t j = Polygon.size() - 1;
    for (size_t i = 0; i < Polygon.size(); j = i++) {
        const TPointF& vi = Polygon[i];
        const TPointF& vj = Polygon[j];
        // Using <= on both ends lets a vertex at the height of P belong to only one side, so
        // passing through a corner is not counted twice. Horizontal edges fail this test and never
        // reach the division.
        if ((vi.Y <= P.Y) != (vj.Y <= P.Y) && vj.Y - vi.Y != 0 &&
            P.X < vi.X + (P.Y - vi.Y) * (vj.X - vi.X) / (vj.Y - vi.Y))
            result = !result;
    }
    return result;
}

bool PolygonTouchesRect(const TVodGraphicsPathPolygon& Polygon, const TRectF& R)
{
    // One vertex inside the rectangle is enough. Only vertices are compared, not the edges between
    // them.
    for (const TPointF& v : Polygon)
        if (PointInRectF(R, v))
            return true;
    return false;
}

// ---- Named colours ------------------------------------------------------------------------------

namespace {

// Null until InitializeVodGraphicsTypes has run and again after FinalizeVodGraphicsTypes. The
// attached colour objects are freed by hand there.
TStringList* ColorList = nullptr;

struct NamedColor {
    // Must be in lower case, because FindGraphicsColor lowers the name before searching.
    const char* Name;
    // TColor has red in the lowest byte instead, so the value is taken apart and rebuilt on
    // loading: 0xFFA500 becomes 0x00A5FF.
    quint32 Rgb; // 0xRRGGBB
};

// The SVG colour keywords but "yellow", "white", "silver" and "teal", then the 17 basic
// keywords; sorting afterwards leaves thirteen names twice with equal colours.
constexpr NamedColor NamedColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969},
    {"dimgrey", 0x696969}, {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"grey", 0x808080}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6}, {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371}, {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC}, {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080}, {"oldlace", 0xFDF5E6}, {"olive", 0x808000}, {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500}, {"orangered", 0xFF4500}, {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090}, {"slategrey", 0x708090},
    {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4}, {"violet", 0xEE82EE},
    {"thistle", 0xD8BFD8}, {"tan", 0xD2B48C}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0},
    {"wheat", 0xF5DEB3}, {"whitesmoke", 0xF5F5F5}, {"yellowgreen", 0x9ACD32},
    // The basic keywords.
    {"red", 0xFF0000}, {"black", 0x000000}, {"blue", 0x0000FF}, {"green", 0x008000}, {"aqua", 0x00FFFF},
    {"yellow", 0xFFFF00}, {"fuchsia", 0xFF00FF}, {"white", 0xFFFFFF}, {"lime", 0x00FF00},
    {"silver", 0xC0C0C0}, {"gray", 0x808080}, {"olive", 0x808000}, {"navy", 0x000080}, {"purple", 0x800080},
    {"teal", 0x008080}, {"orange", 0xFFA500}, {"maroon", 0x800000},
};

// Describes the classes and their published properties to the platform, each base class before the
// class derived from it. A Default belongs to the property named just before it. The texture goes
// through a lambda because SetTexture takes a general TPersistent.
void RegisterGraphicsTypeClasses()
{
    RegisterClass<TVodGraphicsFont, TFont>().Persistent();
    RegisterClass<TVodCustomGraphicsFill, TPersistent>();
    RegisterClass<TVodGraphicsFill, TVodCustomGraphicsFill>()
        .Persistent()
        .Event("OnChanged", "TNotifyEvent")
        .Enum("Kind", "TVodGraphicsFillKind", {"gfkNone", "gfkSolid", "gfkGradient", "gfkTexture"},
              &TVodGraphicsFill::Kind, &TVodGraphicsFill::SetKind)
        .Default(int(gfkSolid))
        .Enum("Orientation", "TVodGraphicsFillOrientation", {"gfoHorizontal", "gfoVertical"},
              &TVodGraphicsFill::Orientation, &TVodGraphicsFill::SetOrientation)
        .Default(int(gfoVertical))
        .Color("Color", &TVodGraphicsFill::Color, &TVodGraphicsFill::SetColor)
        .Default(0xFFFFFF)
        .Color("ColorTo", &TVodGraphicsFill::ColorTo, &TVodGraphicsFill::SetColorTo)
        .Default(0x808080)
        .Color("ColorMirror", &TVodGraphicsFill::ColorMirror, &TVodGraphicsFill::SetColorMirror)
        .Default(gcNull)
        .Color("ColorMirrorTo", &TVodGraphicsFill::ColorMirrorTo, &TVodGraphicsFill::SetColorMirrorTo)
        .Default(gcNull)
        .Enum("TextureMode", "TVodGraphicsTextureMode", {"gtmOriginal", "gtmFit", "gtmStretch", "gtmCenter", "gtmTile"},
              &TVodGraphicsFill::TextureMode, &TVodGraphicsFill::SetTextureMode)
        .Default(int(gtmStretch))
        .Object("Texture", "TVodBitmap", &TVodGraphicsFill::Texture,
                [](TVodGraphicsFill* fill, TVodBitmap* value) { fill->SetTexture(value); });
    RegisterClass<TVodCustomGraphicsStroke, TPersistent>();
    RegisterClass<TVodGraphicsStroke, TVodCustomGraphicsStroke>()
        .Persistent()
        .Event("OnChanged", "TNotifyEvent")
        .Enum("Kind", "TVodGraphicsStrokeKind", {"gskNone", "gskSolid", "gskDash", "gskDot", "gskDashDot", "gskDashDotDot"},
              &TVodGraphicsStroke::Kind, &TVodGraphicsStroke::SetKind)
        .Default(int(gskSolid))
        .Color("Color", &TVodGraphicsStroke::Color, &TVodGraphicsStroke::SetColor)
        .Default(0xC0C0C0)
        .Property("Width", &TVodGraphicsStroke::Width, &TVodGraphicsStroke::SetWidth)
        .Default(1.0);
    RegisterClass<TVodGraphicsColorObject, TObject>();
}

} // namespace

// Both functions return the same list, which stays owned here, and null outside the initialised
// span.
TStringList* GraphicsColorNames() { return ColorList; }
TStringList* GraphicsColorList() { return ColorList; }

// Looks a colour name up without regard to case. On false AColor is left untouched, so a caller
// may preset a fallback. Names listed twice have equal colours, so it does not matter which entry
// is found.
bool FindGraphicsColor(const QString& AName, TColor& AColor)
{
    if (!ColorList)
        return false;
    const int index = ColorList->IndexOf(AName.toLower());
    if (index < 0)
        return false;
    const auto* object = dynamic_cast<TVodGraphicsColorObject*>(ColorList->Objects(index));
    if (!object)
        return false;
    AColor = object->Color();
    return true;
}

void InitializeVodGraphicsTypes()
{
    RegisterGraphicsTypeClasses();
    // A second call keeps the existing list instead of replacing it, which would lose the old one
    // and its objects.
    if (ColorList)
        return;
    ColorList = new TStringList;
    for (const NamedColor& color : NamedColors) {
        const quint32 rgb = color.Rgb;
        // The shifts pick red, green and blue from the top down; the casts cut each to its byte.
        ColorList->AddObject(QString::fromLatin1(color.Name),
                             new TVodGraphicsColorObject(MakeRGB(quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb))));
    }
    ColorList->Sort();
}

// Deletes the attached objects first, while the list can still hand them out, and then the list.
// Clearing the pointer makes a repeated call harmless and lets the list be built again.
void FinalizeVodGraphicsTypes()
{
    if (!ColorList)
        return;
    for (int i = 0; i < ColorList->Count(); ++i)
        delete ColorList->Objects(i);
    delete ColorList;
    ColorList = nullptr;
}

// ---- Routines of the GDI context ------------------------------------------------------------

TRectF AdjustRectForMode(const TRectF& ARect, TVodGraphicsModifyRectMode) { return ARect; }

// Paints the gradient as a row of one-pixel bands, columns if horizontal and rows otherwise,
// shortening the bands near rounded corners. It works in the canvas's own pen and brush, whose
// colour and style are saved first and put back at the end.
void DrawGradientRect(TCanvas* ACanvas, TColor AColor, TColor AColorTo, bool AHorizontal, TVodGraphicsCorners ACorners,
                      float ARounding, const TRect& ARect)
{
    if (!ACanvas)
        return;
    // In 64 bits: a rectangle may span more than an int holds, and a band's sides move past
    // its ends near the int range's.
    const qint64 extent = AHorizontal ? qint64(ARect.Right) - ARect.Left : qint64(ARect.Bottom) - ARect.Top;
    // The band counter is 16 bits wide; an inverted rectangle paints nothing.
    if (extent < 0)
        return;
    // An empty extent still counts as one band, which also keeps the divisions below from dividing
    // by zero.
    const int n = int(std::min<qint64>(extent == 0 ? 1 : extent, 65535));
    const quint32 from = quint32(ColorToRGB(AColor));
    const quint32 to = quint32(ColorToRGB(AColorTo));
    const int r0 = int(from & 0xFF), g0 = int((from >> 8) & 0xFF), b0 = int((from >> 16) & 0xFF);
    // Channel change per band. Dividing by n means the last band stops one step short of the
    // target: from 0 to 200 in 100 bands it ends at 198.
    const float rs = (int(to & 0xFF) - r0) / float(n);
    const float gs = (int((to >> 8) & 0xFF) - g0) / float(n);
    const float bs = (int((to >> 16) & 0xFF) - b0) / float(n);

    TBrush* brush = ACanvas->Brush();
    TPen* pen = ACanvas->Pen();
    const TColor brushColor = brush->Color();
    const TBrushStyle brushStyle = brush->Style();
    const TColor penColor = pen->Color();
    const TPenStyle penStyle = pen->Style();
    pen->SetStyle(psSolid);
    brush->SetStyle(bsSolid);

    const double rounding = ARounding;
    // How much a band at distance i from the edge loses to the corner circle. With a rounding of
    // 10, band 0 loses 10, band 4 loses 10 - 8 = 2 and band 10 loses nothing.
    auto cut = [rounding](int i) {
        const double d = std::sqrt(std::max(0.0, rounding * rounding - (rounding - i) * (rounding - i)));
        // A rounding past any band's length cuts the band away whole; held to the int range.
        return int(Round(std::min(rounding - d, double(INT_MAX))));
    };
    for (int i = 0; i < n; ++i) {
        // Each colour is computed from the start colour and i, so rounding errors do not build up
        // along the gradient.
        const TColor color = MakeRGB(quint8(r0 + Round(i * rs)), quint8(g0 + Round(i * gs)), quint8(b0 + Round(i * bs)));
        // The pen gets the band's colour too, since the rectangle's outline is drawn with it.
        pen->SetColor(color);
        brush->SetColor(color);
        qint64 left = 0, top = 0, right = 0, bottom = 0;
        int startCut = 0, endCut = 0; // towards the band's start (top/left) and end (bottom/right)
        bool nearStart = false;
        bool nearEnd = false;
        // The start is tested first. If the rounding is more than half the extent, the overlapping
        // bands belong to the start corners: with 10 bands and a rounding of 8, bands 0 to 8 are
        // near the start and only 9 is near the end.
        if (i <= rounding) {
            nearStart = true;
        } else if (i >= n - rounding) {
            nearEnd = true;
        }
        // Columns: the first ones touch the two left corners and the last ones the two right
        // corners, and the cuts shorten them at the top and the bottom.
        if (AHorizontal) {
            left = qint64(ARect.Left) + i;
            top = ARect.Top;
            right = left + 1;
            bottom = ARect.Bottom;
            if (nearStart) {
                const int c = cut(i);
                if (ACorners & CornerBit(gcTopLeft))
                    startCut = c;
                if (ACorners & CornerBit(gcBottomLeft))
                    endCut = c;
            } else if (nearEnd) {
                // Measured from the far edge, so the final band has distance 1.
                const int c = cut(n - i);
                if (ACorners & CornerBit(gcTopRight))
                    startCut = c;
                if (ACorners & CornerBit(gcBottomRight))
                    endCut = c;
            }
            top += startCut;
            bottom -= endCut;
        } else {
            // Rows: here the near corners are the two at the top, and the cuts act on the left and
            // right sides.
            left = ARect.Left;
            top = qint64(ARect.Top) + i;
            right = ARect.Right;
            bottom = top + 1;
            if (nearStart) {
                const int c = cut(i);
                if (ACorners & CornerBit(gcTopLeft))
                    startCut = c;
                if (ACorners & CornerBit(gcTopRight))
                    endCut = c;
            } else if (nearEnd) {
                const int c = cut(n - i);
                if (ACorners & CornerBit(gcBottomLeft))
                    startCut = c;
                if (ACorners & CornerBit(gcBottomRight))
                    endCut = c;
            }
            left += startCut;
            right -= endCut;
        }
        // A band past the int range lies beyond any bitmap.
        auto held = [](qint64 value) { return int(std::clamp<qint64>(value, INT_MIN, INT_MAX)); };
        const TRect band{held(left), held(top), held(right), held(bottom)};
        // Two cuts can use up a whole band, and an inverted cross side leaves nothing either; such
        // bands are skipped.
        if (band.Right > band.Left && band.Bottom > band.Top)
            ACanvas->Rectangle(band);
    }

    // Returns the canvas to the caller with the pen and brush as they were before the bands
    // changed them.
    pen->SetColor(penColor);
    pen->SetStyle(penStyle);
    brush->SetColor(brushColor);
    brush->SetStyle(brushStyle);
}
