/*
 * Draws on a canvas's device context through GDI+ (libgdiplus). SetSize makes the native graphics
 * and saves its untouched state; nearly all drawing and state methods do nothing until that
 * graphics exists, and again once Render has released it. Font, fill and stroke live in three
 * property objects whose change handlers only mark the native font, brush or pen stale, and
 * GPFont, Brush and Pen rebuild them on demand. Shapes therefore paint with the context's own fill
 * and stroke, not with the ones passed in. Paths go either to a native path or, flattened, through
 * the polygon methods, with FActivePath telling FillPolygon what a gradient must span.
 */
#include "ui/base/VodGraphics.Win.h"

#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/PictureDrawing.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodUtils.h"

#include <QImage>
#include <cstring>
#include <vector>

namespace Gp = VodGDIPlusClasses;

namespace {

// Turns a TColor, which holds red in its lowest byte, into ARGB, which holds blue there, so red
// and blue swap places. Red 0x0000FF at opacity 1 gives 0xFFFF0000; at opacity 0.5 the alpha is
// 128. The opacity must lie between 0 and 1, because only the low byte of the scaled value is
// kept.
Gp::ARGB ToGPColor(TColor AColor, float AOpacity)
{
    const TColor rgb = ColorToRGB(AColor);
    const auto alpha = Gp::ARGB(Round(double(AOpacity) * 255) & 0xFF);
    return alpha << 24 | Gp::ARGB(rgb & 0xFF) << 16 | Gp::ARGB((rgb >> 8) & 0xFF) << 8 | Gp::ARGB((rgb >> 16) & 0xFF);
}

// Edges become position and size: {10, 20, 110, 70} gives X 10, Y 20, width 100, height 50.
Gp::TGPRectF ToGPRect(const TRectF& r)
{
    return Gp::TGPRectF{r.Left, r.Top, r.Width(), r.Height()};
}

std::vector<Gp::TGPPointF> ToGPPoints(const TVodGraphicsPathPolygon& polygon)
{
    std::vector<Gp::TGPPointF> points;
    points.reserve(polygon.size());
    for (const TPointF& p : polygon)
        points.push_back(Gp::TGPPointF{p.X, p.Y});
    return points;
}

// An empty name or "default" in any letter case falls back to Arial, and a size of 0 to 8. The
// size is passed in points, so the pixel height follows the resolution of the device drawn on.
std::unique_ptr<Gp::TGPFont> CreateGPFont(const TVodGraphicsFont* AFont)
{
    QString name = AFont->Name();
    if (name.isEmpty() || name.toUpper() == QStringLiteral("DEFAULT"))
        name = QStringLiteral("Arial");
    float size = float(AFont->Size());
    if (size == 0)
        size = 8;
    const TFontStyles styles = AFont->Style();
    // The native style is a bit set, so styles add up: bold with underline is 1 | 4 = 5.
    const int style = (HasFontStyle(styles, fsBold) ? 1 : 0) | (HasFontStyle(styles, fsItalic) ? 2 : 0)
        | (HasFontStyle(styles, fsUnderline) ? 4 : 0) | (HasFontStyle(styles, fsStrikeOut) ? 8 : 0);
    return std::make_unique<Gp::TGPFont>(name, size, style, Gp::UnitPoint, nullptr);
}

// Makes a new pen that the caller owns. Colour, opacity, width and dash are copied in, so a later
// change to the stroke needs a new pen, which is what FPenStale brings about.
std::unique_ptr<Gp::TGPPen> CreateGPPen(const TVodGraphicsStroke* AStroke)
{
    auto pen = std::make_unique<Gp::TGPPen>(ToGPColor(AStroke->Color(), AStroke->Opacity()), AStroke->Width());
    switch (AStroke->Kind()) {
    case gskSolid: pen->SetDashStyle(Gp::DashStyleSolid); break;
    case gskDash: pen->SetDashStyle(Gp::DashStyleDash); break;
    case gskDot: pen->SetDashStyle(Gp::DashStyleDot); break;
    case gskDashDot: pen->SetDashStyle(Gp::DashStyleDashDot); break;
    case gskDashDotDot: pen->SetDashStyle(Gp::DashStyleDashDotDot); break;
    // Sets no dash style, so the pen keeps the one it was created with.
    case gskNone: break;
    }
    return pen;
}

// ARect matters to a gradient alone; the other kinds ignore it. A caller that fills a gradient
// must therefore pass the bounds of the shape about to be painted.
std::unique_ptr<Gp::TGPBrush> CreateGPBrush(const TVodGraphicsFill* AFill, const TRectF& ARect)
{
    switch (AFill->Kind()) {
    case gfkSolid: return std::make_unique<Gp::TGPSolidBrush>(ToGPColor(AFill->Color(), AFill->Opacity()));
    case gfkGradient: {
        // Along the rectangle grown by 1, from two points (see the header).
        const float left = ARect.Left - 1, top = ARect.Top - 1;
        // For {0, 0, 100, 50} a horizontal gradient runs from (-1, -1) to (101, -1). A linear
        // gradient repeats beyond its end points, so without the margin the outermost pixels could
        // take the colour of the opposite end.
        const float width = ARect.Width() + 2, height = ARect.Height() + 2;
        const Gp::TGPPointF from{left, top};
        const Gp::TGPPointF to = AFill->Orientation() == gfoHorizontal ? Gp::TGPPointF{left + width, top}
                                                                        : Gp::TGPPointF{left, top + height};
        return std::make_unique<Gp::TGPLinearGradientBrush>(from, to, ToGPColor(AFill->Color(), AFill->Opacity()),
                                                            ToGPColor(AFill->ColorTo(), AFill->Opacity()));
    }
    case gfkNone:
    case gfkTexture: break;
    }
    // A fill of no kind or a texture gets a fully transparent brush rather than a null one, so
    // callers can pass the result on to the native fill calls unchecked.
    return std::make_unique<Gp::TGPSolidBrush>(ToGPColor(gcNull, 0));
}

Gp::StringAlignment ToStringAlignment(TVodGraphicsTextAlign AAlign)
{
    switch (AAlign) {
    case gtaCenter: return Gp::StringAlignmentCenter;
    case gtaLeading: return Gp::StringAlignmentNear;
    case gtaTrailing: return Gp::StringAlignmentFar;
    }
    return Gp::StringAlignmentNear;
}

// Builds the one text layout that measuring and drawing share, so that CalculateText and DrawText
// agree on wrapping and on accelerator characters.
std::unique_ptr<Gp::TGPStringFormat> CreateGPStringFormat(TVodGraphicsTextAlign AHorizontalAlign,
                                                          TVodGraphicsTextAlign AVerticalAlign, bool AWordWrapping,
                                                          bool AShowAcceleratorChar, TVodGraphicsTextTrimming ATrimming)
{
    auto format = std::make_unique<Gp::TGPStringFormat>(0, 0);
    format->SetAlignment(ToStringAlignment(AHorizontalAlign));
    format->SetLineAlignment(ToStringAlignment(AVerticalAlign));
    // Both values share the bit 0x4000; text that may not wrap gets 0x1000 as well.
    format->SetFormatFlags(AWordWrapping ? 0x4000 : 0x5000);
    // With gttNone the format keeps the trimming it was created with.
    if (ATrimming == gttCharacter)
        format->SetTrimming(Gp::StringTrimmingCharacter);
    else if (ATrimming == gttWord)
        format->SetTrimming(Gp::StringTrimmingWord);
    format->SetHotkeyPrefix(AShowAcceleratorChar ? Gp::HotkeyPrefixShow : Gp::HotkeyPrefixNone);
    return format;
}

// Traces the outline from the bottom left corner up the left side, along the top and down the
// right side. A rounded corner adds a quarter arc between two straight edges, a square one its
// corner point. The rounding is not limited here, so it should not exceed half of the shorter
// side.
void AddRoundedPath(TVodGraphicsPath& path, float L, float T, float R, float B, float r, TVodGraphicsCorners corners)
{
    const bool bottomLeft = corners & CornerBit(gcBottomLeft);
    if (bottomLeft) {
        path.MoveTo({L + r, B});
        // With L 0, B 50 and r 10 the centre is (10, 40). Angles grow clockwise because Y points
        // down, so -270 is the point (10, 50), where the path starts, and the sweep of 90 ends at
        // (0, 40) on the left edge.
        path.AddArc({L + r, B - r}, {r, r}, -270, 90);
        path.LineTo({L, B - r});
    } else {
        path.MoveTo({L, B});
    }
    if (corners & CornerBit(gcTopLeft)) {
        path.LineTo({L, T + r});
        path.AddArc({L + r, T + r}, {r, r}, -180, 90);
        path.LineTo({L + r, T});
    } else {
        path.LineTo({L, T});
    }
    if (corners & CornerBit(gcTopRight)) {
        path.LineTo({R - r, T});
        path.AddArc({R - r, T + r}, {r, r}, -90, 90);
        path.LineTo({R, T + r});
    } else {
        path.LineTo({R, T});
    }
    if (corners & CornerBit(gcBottomRight)) {
        path.LineTo({R, B - r});
        path.AddArc({R - r, B - r}, {r, r}, 0, 90);
        path.LineTo({R - r, B});
    } else {
        path.LineTo({R, B});
    }
    // Leads back along the bottom edge to the very point the figure began with, which depends on
    // whether the bottom left corner is round.
    path.LineTo(bottomLeft ? TPointF{L + r, B} : TPointF{L, B});
    path.ClosePath();
}

// The same outline as a native path with true arcs: the flattened polygon of the form above
// costs libgdiplus several times the time of four arcs, for the same pixels. Without a
// positive rounding every corner is square, as in the form above: the native library refuses
// an arc of no size and would leave out the corner's point.
void AddRoundedPath(Gp::TGPGraphicsPath& path, float L, float T, float R, float B, float r, TVodGraphicsCorners corners)
{
    // Native arcs are given by the box of their whole ellipse, hence the diameter. With r 10 the
    // top left arc lies in a 20 by 20 box at (L, T) and runs from angle 180, the point (L, T +
    // 10), to 270, the point (L + 10, T).
    const float d = 2 * r;
    // Written as a negation so that a rounding that is not a number also ends up with square
    // corners. The argument is a copy, so the caller's corner set stays as it was.
    if (!(r > 0))
        corners = 0;
    path.StartFigure();
    // The straight edges are never added themselves: the native path joins each piece to the end
    // of the one before, and CloseFigure draws the last edge. That is why a square corner needs
    // its zero-length line, which puts the corner point into the path, and why the four corners
    // must keep this order.
    if (corners & CornerBit(gcBottomLeft))
        path.AddArc(L, B - d, d, d, 90, 90);
    else
        path.AddLine(L, B, L, B);
    if (corners & CornerBit(gcTopLeft))
        path.AddArc(L, T, d, d, 180, 90);
    else
        path.AddLine(L, T, L, T);
    if (corners & CornerBit(gcTopRight))
        path.AddArc(R - d, T, d, d, 270, 90);
    else
        path.AddLine(R, T, R, T);
    if (corners & CornerBit(gcBottomRight))
        path.AddArc(R - d, B - d, d, d, 0, 90);
    else
        path.AddLine(R, B, R, B);
    path.CloseFigure();
}

TVodGraphicsMatrix IdentityMatrix()
{
    TVodGraphicsMatrix m;
    m.m11 = m.m22 = m.m33 = 1;
    return m;
}

} // namespace

// The context class is a pointer to a factory function, so a caller can create this context
// without knowing its type.
TVodGraphicsContextClass GetNativeContextClass()
{
    return &MakeVodGraphicsContext<TVodGraphicsContextWin>;
}

// ---- Construction -------------------------------------------------------------------------------

TVodGraphicsContextWin::TVodGraphicsContextWin(TVodGraphics* AGraphics)
    : TVodGraphicsContext(AGraphics), FScale(TVodUtils::GetDPIScale(nullptr)),
      FFont(std::make_unique<TVodGraphicsFont>()), FFill(std::make_unique<TVodGraphicsFill>(gfkSolid, 0xFFFFFF)),
      FStroke(std::make_unique<TVodGraphicsStroke>(gskSolid, 0xC0C0C0))
{
    // The handlers capture this and only set stale flags. The destructor detaches them before the
    // members they touch go away.
    FFont->OnChanged = [this](TObject* sender) { FontChanged(sender); };
    FStroke->OnChanged = [this](TObject* sender) { StrokeChanged(sender); };
    FFill->OnChanged = [this](TObject* sender) { FillChanged(sender); };
}

// Render releases the graphics only if rendering is pending, so ReleaseNativeObjects is called
// again at the end for the other case. After a release it finds no graphics and returns, so the
// two calls do not clash.
TVodGraphicsContextWin::~TVodGraphicsContextWin()
{
    Render();
    FFont->OnChanged = nullptr;
    FStroke->OnChanged = nullptr;
    FFill->OnChanged = nullptr;
    FTextMatrix.reset();
    FGPPen.reset();
    FGPBrush.reset();
    FGPFont.reset();
    ReleaseNativeObjects();
}

// A change marks the native object stale; it is rebuilt at its next use, so a run of
// property changes builds it once.
void TVodGraphicsContextWin::FontChanged(TObject*)
{
    FFontStale = true;
}

void TVodGraphicsContextWin::StrokeChanged(TObject*)
{
    FPenStale = true;
}

void TVodGraphicsContextWin::FillChanged(TObject*)
{
    FBrushStale = true;
}

// Builds the brush for the current fill, with a gradient laid over ARect. Shapes that know their
// bounds call this right before Brush(), even if the fill has not changed, because a gradient made
// for the previous shape would lie in the wrong place.
void TVodGraphicsContextWin::UpdateBrush(const TRectF& ARect)
{
    // Cleared first so that the Brush() call that follows returns this brush instead of rebuilding
    // it over the whole context.
    FBrushStale = false;
    // A fill set back to the colour of the solid brush at hand (as drawing elements one
    // after another does) keeps that brush.
    if (FFill->Kind() == gfkSolid) {
        const Gp::ARGB color = ToGPColor(FFill->Color(), FFill->Opacity());
        // Compares the final ARGB value, so a change of opacity also makes a new brush. Going from
        // red to blue and back to red with no drawing in between keeps the red brush.
        if (FGPBrush && FSolidBrushColor == color)
            return;
        FGPBrush = std::make_unique<Gp::TGPSolidBrush>(color);
        FSolidBrushColor = color;
        return;
    }
    FGPBrush = CreateGPBrush(FFill.get(), ARect);
    // Forgets the solid colour, since the brush at hand is no longer solid. Otherwise a later
    // solid fill of the old colour would match and keep painting with the gradient.
    FSolidBrushColor.reset();
}

Gp::TGPFont* TVodGraphicsContextWin::GPFont()
{
    if (FFontStale) {
        FGPFont = CreateGPFont(FFont.get());
        FFontStale = false;
    }
    return FGPFont.get();
}

// The context owns the pen. The pointer holds only until the stroke changes and the next call
// builds another, so it should be fetched anew for each drawing call.
Gp::TGPPen* TVodGraphicsContextWin::Pen()
{
    if (FPenStale) {
        FGPPen = CreateGPPen(FStroke.get());
        FPenStale = false;
    }
    return FGPPen.get();
}

// Without a more exact rectangle from UpdateBrush, a stale gradient is laid over the whole context
// from (0, 0) to the size given to SetSize.
Gp::TGPBrush* TVodGraphicsContextWin::Brush()
{
    if (FBrushStale)
        UpdateBrush(TRectF{0, 0, FContextSize.cx, FContextSize.cy});
    return FGPBrush.get();
}

// Takes the graphics back to the state saved when it was made before destroying it. With no
// graphics it returns at once, so repeated calls do no harm.
void TVodGraphicsContextWin::ReleaseNativeObjects()
{
    if (!FGPGraphics)
        return;
    Native()->Restore(FSaveGP);
    FGPGraphics.reset();
}

// Runs draw with smoothing switched off if the pen is dashed, and sets the former mode again
// afterwards; a solid pen draws in the mode in force. The former mode sits in a member, so draw
// must not call WithDashRule itself: the inner call would overwrite it with the default mode.
template <class Draw>
void TVodGraphicsContextWin::WithDashRule(Draw draw)
{
    const bool dashed = Pen() && Pen()->GetDashStyle() != Gp::DashStyleSolid;
    if (dashed) {
        FSmoothingMode = Native()->GetSmoothingMode();
        Native()->SetSmoothingMode(Gp::SmoothingModeDefault);
    }
    draw();
    if (dashed)
        Native()->SetSmoothingMode(FSmoothingMode);
}

// ---- State --------------------------------------------------------------------------------------

void* TVodGraphicsContextWin::GetNativeDrawingObject()
{
    return Native();
}

// The caller owns the path and must cast it back to TGPGraphicsPath to delete it, as ClipPath,
// DrawPath and FillPath do through a unique_ptr. The alternate fill mode leaves a hole where one
// figure lies inside another.
void* TVodGraphicsContextWin::CreatePath()
{
    return new Gp::TGPGraphicsPath(Gp::FillModeAlternate);
}

TColor TVodGraphicsContextWin::GetFillColor()
{
    return Graphics() ? Graphics()->Fill()->Color() : FFill->Color();
}

// Measures with leading alignment on both axes, so the box starts at the top left of ARect
// wherever the text will later be aligned. Without a graphics the result is an empty rectangle.
TRectF TVodGraphicsContextWin::CalculateText(const QString& AText, const TRectF& ARect, bool AWordWrapping)
{
    if (!FGPGraphics)
        return TRectF{};
    const auto format = CreateGPStringFormat(gtaLeading, gtaLeading, AWordWrapping, FShowAcceleratorChar, gttNone);
    // libgdiplus pads no text box, where GDI+ adds a sixth of an em on each side: trailing
    // spaces are measured instead, so that text drawn run by run keeps its spaces.
    format->SetFormatFlags(format->GetFormatFlags() | Gp::StringFormatFlagsMeasureTrailingSpaces);
    Gp::TGPRectF box{};
    Native()->MeasureString(AText, Gp::INT(AText.size()), GPFont(), ToGPRect(ARect), format.get(), box);
    return TRectF{box.X, box.Y, box.X + box.Width, box.Y + box.Height};
}

// Turns the coordinate system about the centre of ARect and returns the rectangle to draw the text
// in, now centred on the origin. The transform in force is kept in FTextMatrix, so each call needs
// a ResetTextAngle with the same angle before the next one. For angle 0 both methods do nothing.
TRectF TVodGraphicsContextWin::SetTextAngle(const TRectF& ARect, float AAngle)
{
    if (AAngle == 0 || !FGPGraphics)
        return ARect;
    FTextMatrix = std::make_unique<Gp::TGPMatrix>();
    Native()->GetTransform(FTextMatrix.get());
    const float width = ARect.Width(), height = ARect.Height();
    {
        Gp::TGPMatrix rotation;
        // Each step is prepended, so a point is first rotated about the origin and then moved to
        // the centre of the rectangle. For {0, 0, 100, 20} the move is (50, 10).
        rotation.Translate(ARect.Left + width / 2, ARect.Top + height / 2, Gp::MatrixOrderPrepend);
        rotation.Rotate(AAngle, Gp::MatrixOrderPrepend);
        Native()->MultiplyTransform(&rotation, Gp::MatrixOrderPrepend);
    }
    // The text runs along the longer side: both {0, 0, 100, 20} and {0, 0, 20, 100} give {-50,
    // -10, 50, 10}. For the tall one, a turn by 90 degrees makes that box cover the original
    // rectangle.
    if (height <= width)
        return TRectF{-width / 2, -height / 2, width / 2, height / 2};
    return TRectF{-height / 2, -width / 2, height / 2, width / 2};
}

// The native matrix has six elements, the last two being the translation; the third column stays
// that of the identity. SetMatrix takes the same six back, so a matrix read here can be set again
// unchanged.
TVodGraphicsMatrix TVodGraphicsContextWin::GetMatrix()
{
    TVodGraphicsMatrix result = IdentityMatrix();
    if (!FGPGraphics)
        return result;
    Gp::TGPMatrix matrix;
    Native()->GetTransform(&matrix);
    Gp::TMatrixArray elements{1, 0, 0, 1, 0, 0};
    matrix.GetElements(elements);
    result.m11 = elements[0];
    result.m12 = elements[1];
    result.m21 = elements[2];
    result.m22 = elements[3];
    result.m31 = elements[4];
    result.m32 = elements[5];
    return result;
}

// Clears the flag before releasing, so a second call does nothing. Afterwards there is no
// graphics, and drawing has no effect until SetSize makes one.
void TVodGraphicsContextWin::Render()
{
    if (!FNeedsRendering)
        return;
    FNeedsRendering = false;
    ReleaseNativeObjects();
}

void TVodGraphicsContextWin::PathOpen(void* APath)
{
    if (APath)
        static_cast<Gp::TGPGraphicsPath*>(APath)->StartFigure();
}

// Adds nothing to the native path, which has no current point that can be set; it only records
// where the next line or curve starts.
void TVodGraphicsContextWin::PathMoveTo(void*, const TPointF& APoint)
{
    FMovePoint = APoint;
}

// After a move to (0, 0), lines to (10, 0) and (10, 5) add the segments (0, 0)-(10, 0) and (10,
// 0)-(10, 5). The end point is recorded even without a path.
void TVodGraphicsContextWin::PathLineTo(void* APath, const TPointF& APoint)
{
    if (APath)
        static_cast<Gp::TGPGraphicsPath*>(APath)->AddLine(FMovePoint.X, FMovePoint.Y, APoint.X, APoint.Y);
    FMovePoint = APoint;
}

// Adds a true Bezier curve from the recorded point, so the curve is not broken into lines here. It
// returns true in each case, a null path included.
bool TVodGraphicsContextWin::PathCurveTo(void* APath, const TPointF& AControl1, const TPointF& AControl2,
                                         const TPointF& AEnd)
{
    if (APath)
        static_cast<Gp::TGPGraphicsPath*>(APath)->AddBezier(FMovePoint.X, FMovePoint.Y, AControl1.X, AControl1.Y,
                                                            AControl2.X, AControl2.Y, AEnd.X, AEnd.Y);
    FMovePoint = AEnd;
    return true;
}

void TVodGraphicsContextWin::SetScale(float AScale)
{
    FScale = AScale;
}

void TVodGraphicsContextWin::PathClose(void* APath)
{
    if (APath)
        static_cast<Gp::TGPGraphicsPath*>(APath)->CloseFigure();
}

void TVodGraphicsContextWin::ResetClip()
{
    if (FGPGraphics)
        Native()->ResetClip();
}

// Goes back to the saved base state, which undoes not only the transform but also the clip and
// every other setting made since. Restoring uses up the saved state, so it is saved again at once
// for the next reset. States that SaveState took in between are dropped with it and can no longer
// be restored.
void TVodGraphicsContextWin::ResetTransform()
{
    if (!FGPGraphics)
        return;
    Native()->Restore(FSaveGP);
    FSaveGP = Native()->Save();
}

// Prepended, as are rotation and translation, so the newest transform acts on a point first. After
// a translation by (10, 0), a scale of 2 takes (1, 1) to (2, 2) and then to (12, 2).
void TVodGraphicsContextWin::ScaleTransform(float AX, float AY)
{
    if (FGPGraphics)
        Native()->ScaleTransform(AX, AY, Gp::MatrixOrderPrepend);
}

void TVodGraphicsContextWin::RotateTransform(float AAngle)
{
    if (FGPGraphics)
        Native()->RotateTransform(AAngle, Gp::MatrixOrderPrepend);
}

void TVodGraphicsContextWin::TranslateTransform(float AX, float AY)
{
    if (FGPGraphics)
        Native()->TranslateTransform(AX, AY, Gp::MatrixOrderPrepend);
}

// Makes the setting part of the base state, so it outlasts ResetTransform, and a smoothing mode
// set earlier through SetAntiAliasing is kept. The step back to the base state discards the
// current transform and clip, so quality must be chosen before either is set.
void TVodGraphicsContextWin::SetTextQuality(TVodGraphicsTextQuality ATextQuality)
{
    if (!FGPGraphics)
        return;
    Native()->Restore(FSaveGP);
    switch (ATextQuality) {
    case gtqDefault: Native()->SetTextRenderingHint(Gp::TextRenderingHintSystemDefault); break;
    case gtqAntiAliasing: Native()->SetTextRenderingHint(Gp::TextRenderingHintAntiAlias); break;
    case gtqClearType: Native()->SetTextRenderingHint(Gp::TextRenderingHintClearTypeGridFit); break;
    }
    FSaveGP = Native()->Save();
}

// Follows the same restore, change and save order as SetTextQuality, with the same effect on the
// transform and clip.
void TVodGraphicsContextWin::SetAntiAliasing(bool AAntiAliasing)
{
    if (!FGPGraphics)
        return;
    Native()->Restore(FSaveGP);
    Native()->SetSmoothingMode(AAntiAliasing ? Gp::SmoothingModeAntiAlias : Gp::SmoothingModeDefault);
    FSaveGP = Native()->Save();
}

void TVodGraphicsContextWin::SetShowAcceleratorChar(bool AShowAcceleratorChar)
{
    if (FGPGraphics)
        FShowAcceleratorChar = AShowAcceleratorChar;
}

// Must come before any drawing, as it makes the native graphics. The size is stored first, even if
// the graphics at hand is kept, because Brush lays gradients over it. Without a canvas the context
// is left with no graphics.
void TVodGraphicsContextWin::SetSize(float AWidth, float AHeight)
{
    FContextSize = TSizeF{AWidth, AHeight};
    TCanvas* canvas = Canvas();
    // A graphics not used since it was made on the same, unchanged device context is what a
    // new one would be: it stays (a canvas makes its graphics when created and again when
    // sized, and each costs libgdiplus a drawing context and a large state stack).
    if (FGraphicsFresh && FGPGraphics && canvas
        && GdiPlus::IsGraphicsCurrentOnHDC(Gp::NativeOf(FGPGraphics.get()), canvas->Handle()))
        return;
    ReleaseNativeObjects();
    if (!canvas)
        return;
    FGPGraphics = std::make_unique<Gp::TGPGraphics>(canvas->Handle());
    // This is the base state that ResetTransform, the quality setters and ReleaseNativeObjects
    // return to, so it is saved before anything else changes the graphics.
    FSaveGP = Native()->Save();
    FGraphicsFresh = true;
}

// Puts the transform kept by SetTextAngle back as a whole, so transforms made in between are lost
// as well. The kept matrix is then dropped, which turns a second call into a no-op.
void TVodGraphicsContextWin::ResetTextAngle(float AAngle)
{
    if (!FGPGraphics || AAngle == 0 || !FTextMatrix)
        return;
    Native()->SetTransform(FTextMatrix.get());
    FTextMatrix.reset();
}

void TVodGraphicsContextWin::BeginScene() {}

void TVodGraphicsContextWin::EndScene()
{
    if (FGPGraphics)
        Render();
}

void TVodGraphicsContextWin::StartSpecialPen() {}

void TVodGraphicsContextWin::StopSpecialPen() {}

// The token of the native state travels in the state object as an int. The native stack drops
// every state saved after the restored one, so nested saves must be undone from the innermost
// outwards.
void TVodGraphicsContextWin::RestoreState(TVodGraphicsSaveState* AState)
{
    if (FGPGraphics && AState)
        Native()->Restore(unsigned(AState->CustomSaveDC()));
}

void TVodGraphicsContextWin::SaveState(TVodGraphicsSaveState* AState)
{
    if (FGPGraphics && AState)
        AState->SetCustomSaveDC(int(Native()->Save()));
}

// Like the other font, fill and stroke setters, it is ignored while there is no graphics, so these
// properties must be set after SetSize. The native font is not touched here; it is rebuilt at its
// next use.
void TVodGraphicsContextWin::SetFontSize(int ASize)
{
    if (FGPGraphics)
        FFont->SetSize(ASize);
}

// The colour is no part of the native font: DrawText reads it from FFont when it makes its brush.
void TVodGraphicsContextWin::SetFontColor(TColor AColor)
{
    if (FGPGraphics)
        FFont->SetColor(AColor);
}

void TVodGraphicsContextWin::SetFontName(const QString& AName)
{
    if (FGPGraphics)
        FFont->SetName(AName);
}

void TVodGraphicsContextWin::SetFont(const TVodGraphicsFont* AFont)
{
    if (FGPGraphics && AFont)
        FFont->Assign(AFont);
}

void TVodGraphicsContextWin::SetFontStyles(TFontStyles AStyle)
{
    if (FGPGraphics)
        FFont->SetStyle(AStyle);
}

// Replaces the whole transform instead of adding to it. The third column of the matrix is not
// used.
void TVodGraphicsContextWin::SetMatrix(const TVodGraphicsMatrix& AMatrix)
{
    if (!FGPGraphics)
        return;
    Gp::TGPMatrix matrix(AMatrix.m11, AMatrix.m12, AMatrix.m21, AMatrix.m22, AMatrix.m31, AMatrix.m32);
    Native()->SetTransform(&matrix);
}

void TVodGraphicsContextWin::SetFill(const TVodGraphicsFill* AFill)
{
    if (FGPGraphics && AFill)
        FFill->Assign(AFill);
}

void TVodGraphicsContextWin::SetFillKind(TVodGraphicsFillKind AKind)
{
    if (FGPGraphics)
        FFill->SetKind(AKind);
}

void TVodGraphicsContextWin::SetFillColor(TColor AColor)
{
    if (FGPGraphics)
        FFill->SetColor(AColor);
}

void TVodGraphicsContextWin::SetStroke(const TVodGraphicsStroke* AStroke)
{
    if (FGPGraphics && AStroke)
        FStroke->Assign(AStroke);
}

void TVodGraphicsContextWin::SetStrokeKind(TVodGraphicsStrokeKind AKind)
{
    if (FGPGraphics)
        FStroke->SetKind(AKind);
}

void TVodGraphicsContextWin::SetStrokeColor(TColor AColor)
{
    if (FGPGraphics)
        FStroke->SetColor(AColor);
}

void TVodGraphicsContextWin::SetStrokeWidth(float AWidth)
{
    if (FGPGraphics)
        FStroke->SetWidth(AWidth);
}

// ---- Shapes -------------------------------------------------------------------------------------

void TVodGraphicsContextWin::DrawLine(const TVodGraphicsStroke*, const TPointF& AFromPoint, const TPointF& AToPoint,
                                      TVodGraphicsModifyPointMode, TVodGraphicsModifyPointMode)
{
    if (!FGPGraphics)
        return;
    WithDashRule([&] { Native()->DrawLine(Pen(), AFromPoint.X, AFromPoint.Y, AToPoint.X, AToPoint.Y); });
}

// The native call joins the last point to the first, so the polygon need not repeat its starting
// point. DrawPolyline leaves the line open.
void TVodGraphicsContextWin::DrawPolygon(const TVodGraphicsStroke*, const TVodGraphicsPathPolygon& APolygon)
{
    if (!FGPGraphics || APolygon.empty())
        return;
    const auto points = ToGPPoints(APolygon);
    WithDashRule([&] { Native()->DrawPolygon(Pen(), points.data(), Gp::INT(points.size())); });
}

void TVodGraphicsContextWin::FillPolygon(const TVodGraphicsFill*, const TVodGraphicsPathPolygon& APolygon)
{
    if (!FGPGraphics || APolygon.empty())
        return;
    // While a path is being painted, the gradient spans the bounds of the whole path, not of this
    // polygon, so a path of several figures shows one continuous gradient. Outside a path, Brush
    // falls back to the size of the context.
    if (FActivePath)
        UpdateBrush(FActivePath->GetBounds());
    const auto points = ToGPPoints(APolygon);
    Native()->FillPolygon(Brush(), points.data(), Gp::INT(points.size()));
}

void TVodGraphicsContextWin::DrawPolyline(const TVodGraphicsStroke*, const TVodGraphicsPathPolygon& APolyline)
{
    if (!FGPGraphics || APolyline.empty())
        return;
    const auto points = ToGPPoints(APolyline);
    WithDashRule([&] { Native()->DrawLines(Pen(), points.data(), Gp::INT(points.size())); });
}

void TVodGraphicsContextWin::FillPolyline(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& APolyline)
{
    FillPolygon(AFill, APolyline);
}

void TVodGraphicsContextWin::FillArc(const TVodGraphicsFill*, const TPointF& ACenter, const TPointF& ARadius,
                                     float AStartAngle, float ASweepAngle)
{
    if (!FGPGraphics)
        return;
    Gp::TGPGraphicsPath path(Gp::FillModeAlternate);
    // Centre and radii become the box of the full ellipse: centre (50, 50) with radii (20, 10)
    // gives a box at (30, 40), 40 wide and 20 high. Filling closes the open arc with its chord.
    path.AddArc(ACenter.X - ARadius.X, ACenter.Y - ARadius.Y, 2 * ARadius.X, 2 * ARadius.Y, AStartAngle, ASweepAngle);
    Gp::TGPRectF bounds{};
    path.GetBounds(bounds);
    // A gradient spans the bounds of the arc itself, not those of the full ellipse.
    UpdateBrush(TRectF{bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height});
    Native()->FillPath(Brush(), &path);
}

void TVodGraphicsContextWin::DrawArc(const TVodGraphicsStroke*, const TPointF& ACenter, const TPointF& ARadius,
                                     float AStartAngle, float ASweepAngle)
{
    if (!FGPGraphics)
        return;
    WithDashRule([&] {
        Native()->DrawArc(Pen(), ACenter.X - ARadius.X, ACenter.Y - ARadius.Y, 2 * ARadius.X, 2 * ARadius.Y,
                             AStartAngle, ASweepAngle);
    });
}

void TVodGraphicsContextWin::FillRect(const TVodGraphicsFill*, const TRectF& ARect, TVodGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    // Called for each rectangle so that a gradient starts and ends at its edges. For a solid fill
    // of the same colour this keeps the brush.
    UpdateBrush(ARect);
    Native()->FillRectangle(Brush(), ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

void TVodGraphicsContextWin::DrawRect(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TVodGraphicsSides ASides,
                                      TVodGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    // A one-pixel line on the right or bottom edge itself would fall outside the rectangle. For
    // {0, 0, 100, 50} the sides lie at x 99 and y 49, the last pixels that FillRect covers.
    const float right = ARect.Right - 1, bottom = ARect.Bottom - 1;
    if (ASides & SideBit(gsTop))
        DrawLine(AStroke, {ARect.Left, ARect.Top}, {right, ARect.Top}, gcpmRightDown, gcpmRightDown);
    if (ASides & SideBit(gsLeft))
        DrawLine(AStroke, {ARect.Left, ARect.Top}, {ARect.Left, bottom}, gcpmRightDown, gcpmRightDown);
    if (ASides & SideBit(gsBottom))
        DrawLine(AStroke, {ARect.Left, bottom}, {right, bottom}, gcpmRightDown, gcpmRightDown);
    if (ASides & SideBit(gsRight))
        DrawLine(AStroke, {right, ARect.Top}, {right, bottom}, gcpmRightDown, gcpmRightDown);
}

// The polygon mode makes FillPath set FActivePath, so a gradient spans the whole rounded
// rectangle. The full edges are used here, while DrawRoundRect pulls right and bottom in by 1 to
// keep its line inside the filled area.
void TVodGraphicsContextWin::FillRoundRect(const TVodGraphicsFill*, const TRectF& ARect, float ARounding,
                                           TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode)
{
    TVodGraphicsPath path;
    AddRoundedPath(path, ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, ARounding, ACorners);
    FillPath(FFill.get(), &path, pdmPolygon);
}

void TVodGraphicsContextWin::DrawRoundRect(const TVodGraphicsStroke*, const TRectF& ARect, float ARounding,
                                           TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    Gp::TGPGraphicsPath path(Gp::FillModeAlternate);
    AddRoundedPath(path, ARect.Left, ARect.Top, ARect.Right - 1, ARect.Bottom - 1, ARounding, ACorners);
    WithDashRule([&] { Native()->DrawPath(Pen(), &path); });
}

void TVodGraphicsContextWin::FillEllipse(const TVodGraphicsFill*, const TRectF& ARect, TVodGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    UpdateBrush(ARect);
    Native()->FillEllipse(Brush(), ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

void TVodGraphicsContextWin::DrawEllipse(const TVodGraphicsStroke*, const TRectF& ARect, TVodGraphicsModifyRectMode)
{
    if (!FGPGraphics)
        return;
    const TRectF r{ARect.Left, ARect.Top, ARect.Right - 1, ARect.Bottom - 1};
    WithDashRule([&] { Native()->DrawEllipse(Pen(), r.Left, r.Top, r.Width(), r.Height()); });
}

void TVodGraphicsContextWin::DrawBitmap(TGraphic* ABitmap, const TRectF&, const TRectF& ADstRect, float)
{
    if (!FGPGraphics || !ABitmap || ABitmap->Empty())
        return;
    // Every graphic draws from the image kept with it, rather than from a copy made from it
    // (and its edges padded) for every draw.
    if (const GdiPlus::KeptImage* kept = KeptPictureImage(ABitmap))
        kept->Draw(Gp::NativeOf(Native()), ADstRect.Left, ADstRect.Top, ADstRect.Width(), ADstRect.Height());
}

// Replaces the current clip rather than intersecting with it. The rectangle is taken in the
// coordinates of the transform in force.
void TVodGraphicsContextWin::ClipRect(const TRectF& ARect)
{
    if (FGPGraphics)
        Native()->SetClip(ToGPRect(ARect), Gp::CombineModeReplace);
}

void TVodGraphicsContextWin::ClipPath(const TVodGraphicsPath* APath)
{
    if (!FGPGraphics)
        return;
    // The converted path belongs to this method. The native clip keeps its own copy of the shape,
    // so the path may be freed on return.
    std::unique_ptr<Gp::TGPGraphicsPath> path(static_cast<Gp::TGPGraphicsPath*>(ConvertToPath(APath, 0.25f)));
    Native()->SetClip(path.get(), Gp::CombineModeReplace);
}

// Borrows the native pen for a dotted line one pixel wide, then puts width, dash and colour back.
// FStroke is left alone on purpose: a change there would mark the pen stale, and the next Pen()
// call would build a new one without the dotted style.
void TVodGraphicsContextWin::DrawFocusPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath, TColor AColor)
{
    if (!FGPGraphics || !Pen())
        return;
    // Kept in a local variable because the drawing below passes through WithDashRule, which
    // overwrites FSmoothingMode.
    const Gp::INT smoothing = Native()->GetSmoothingMode();
    Native()->SetSmoothingMode(Gp::SmoothingModeDefault);
    const Gp::DashStyle dash = Pen()->GetDashStyle();
    const float width = Pen()->GetWidth();
    Gp::ARGB color = 0;
    Pen()->GetColor(color);
    Pen()->SetDashStyle(Gp::DashStyleDot);
    Pen()->SetWidth(1);
    Pen()->SetColor(ToGPColor(AColor, 1));
    DrawPath(AStroke, APath, pdmPolygon);
    Pen()->SetWidth(width);
    Pen()->SetDashStyle(dash);
    Pen()->SetColor(color);
    Native()->SetSmoothingMode(smoothing);
}

void TVodGraphicsContextWin::DrawFocusRectangle(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TColor AColor,
                                                TVodGraphicsModifyRectMode AModifyRectMode)
{
    if (!FGPGraphics || !Pen())
        return;
    const Gp::INT smoothing = Native()->GetSmoothingMode();
    Native()->SetSmoothingMode(Gp::SmoothingModeDefault);
    const Gp::DashStyle dash = Pen()->GetDashStyle();
    const float width = Pen()->GetWidth();
    Gp::ARGB color = 0;
    Pen()->GetColor(color);
    Pen()->SetDashStyle(Gp::DashStyleDot);
    Pen()->SetWidth(1);
    Pen()->SetColor(ToGPColor(AColor, 1));
    // Goes through DrawRect, so the dotted frame has all four sides and stays inside the
    // rectangle. Each side fetches the pen again and gets the altered one, since nothing has
    // marked it stale.
    DrawRect(AStroke, ARect, AllGraphicsSides, AModifyRectMode);
    Pen()->SetWidth(width);
    Pen()->SetDashStyle(dash);
    Pen()->SetColor(color);
    Native()->SetSmoothingMode(smoothing);
}

// The angle is not used here: turned text is drawn between SetTextAngle and ResetTextAngle, which
// rotate the whole coordinate system.
void TVodGraphicsContextWin::DrawText(const QString& AText, const TRectF& ARect, bool AWordWrapping,
                                      TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                                      TVodGraphicsTextTrimming ATrimming, float)
{
    if (!FGPGraphics)
        return;
    const auto format =
        CreateGPStringFormat(AHorizontalAlign, AVerticalAlign, AWordWrapping, FShowAcceleratorChar, ATrimming);
    Gp::TGPRectF layout = ToGPRect(ARect);
    if (!AWordWrapping && ATrimming != gttNone) {
        // libgdiplus trims nothing on a line that may not wrap: the text goes into a box one
        // line high, placed as the vertical alignment says, where whole lines only are shown.
        Gp::TGPRectF line{};
        // A layout of zero size sets no limit, so this gives the height of the text as if it had
        // all the room it needs.
        Native()->MeasureString(AText, Gp::INT(AText.size()), GPFont(), Gp::TGPRectF{0, 0, 0, 0}, format.get(), line);
        const float lineHeight = line.Height;
        // With a height of 40 and a line of 16, centred text moves down by 12 and trailing text by
        // 24. A line higher than the rectangle gives a negative shift, so it sticks out evenly
        // when centred. If nothing was measured, the layout stays as it is.
        if (lineHeight > 0) {
            if (AVerticalAlign == gtaCenter)
                layout.Y += (layout.Height - lineHeight) / 2;
            else if (AVerticalAlign == gtaTrailing)
                layout.Y += layout.Height - lineHeight;
            layout.Height = lineHeight;
            // Replaces the flags instead of adding to them, which takes the no-wrap bit away. The
            // text may now wrap, but the box has room for one whole line, so the rest is trimmed.
            format->SetFormatFlags(Gp::StringFormatFlagsNoClip | Gp::StringFormatFlagsLineLimit);
        }
    }
    Gp::TGPSolidBrush brush(ToGPColor(FFont->Color(), 1));
    Native()->DrawString(AText, GPFont(), layout, format.get(), &brush);
}

void TVodGraphicsContextWin::DrawPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath,
                                      TVodGraphicsPathDrawMode APathMode)
{
    if (!APath)
        return;
    // This mode hands the native library a converted path to stroke in one call. The other modes
    // go through the flattened form and need no check here, as the polygon methods make their own.
    if (APathMode == pdmPath) {
        if (!FGPGraphics)
            return;
        std::unique_ptr<Gp::TGPGraphicsPath> path(static_cast<Gp::TGPGraphicsPath*>(ConvertToPath(APath, 0.25f)));
        WithDashRule([&] { Native()->DrawPath(Pen(), path.get()); });
        return;
    }
    // Set only while the path is being drawn. The pointer is not owned and the path may live on
    // the caller's stack, as in FillRoundRect, so it must be cleared before returning.
    FActivePath = APath;
    DrawFlattenedPath(AStroke, *APath, APathMode);
    FActivePath = nullptr;
}

void TVodGraphicsContextWin::FillPath(const TVodGraphicsFill* AFill, const TVodGraphicsPath* APath,
                                      TVodGraphicsPathDrawMode APathMode)
{
    if (!APath)
        return;
    if (APathMode == pdmPath) {
        if (!FGPGraphics)
            return;
        std::unique_ptr<Gp::TGPGraphicsPath> path(static_cast<Gp::TGPGraphicsPath*>(ConvertToPath(APath, 0.25f)));
        // Only a gradient spans the path's bounds; another brush is rebuilt only when its fill
        // changed.
        if (FFill->Kind() == gfkGradient) {
            Gp::TGPRectF bounds{};
            path->GetBounds(bounds);
            UpdateBrush(TRectF{bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height});
        }
        Native()->FillPath(Brush(), path.get());
        return;
    }
    // FillPolygon reads this to lay the brush over the bounds of the whole path, so it must be set
    // before the flattened path is filled.
    FActivePath = APath;
    FillFlattenedPath(AFill, *APath, APathMode);
    FActivePath = nullptr;
}
