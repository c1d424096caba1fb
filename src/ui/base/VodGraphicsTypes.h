#pragma once
// VodGraphicsTypes: the value types with which the vector drawing layer says what to draw.
//
//  - TVodGraphicsFill, TVodGraphicsStroke, TVodGraphicsFont: the current fill, outline and
//    font of a canvas or drawing context; each raises OnChanged after an effective change,
//    held back between BeginUpdate and EndUpdate (EndUpdate raises once).
//  - TVodGraphicsSaveState: a saved drawing state (own fill, stroke and font, native tokens).
//  - TVodGraphicsPath: move, line, cubic-curve and close points, with flattening and hit
//    tests. Angles are in degrees, clockwise on the screen (Y grows downwards).
//  - TVodGraphicsMatrix and its routines: 3 x 3 Singles mapping row vectors
//    (x' = x*m11 + y*m21 + m31, y' = x*m12 + y*m22 + m32).
//  - Colour routines and the process-wide list of named colours (CSS colour keywords).
//
// Colours are TColor ($BBGGRR); gcNull (-1) means no colour. The fill's and stroke's colour
// setters store clNone as gcNull and clDefault as clBtnFace.
//
// Error model: nothing here raises, except the JSON members (persistence errors pass on).
//
// Thread-safety: UI thread only. The named-colour list is built by InitializeVodGraphicsTypes
// at start-up and freed by FinalizeVodGraphicsTypes; nothing locks it.
#include "platform/gdi/Graphics.h"
#include "platform/rtl/Classes.h"
#include "ui/base/VodTypes.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class TVodGraphics;

inline constexpr TColor gcNull = -1;

enum TVodGraphicsStrokeKind : quint8 { gskNone, gskSolid, gskDash, gskDot, gskDashDot, gskDashDotDot };
enum TVodGraphicsTextureMode : quint8 { gtmOriginal, gtmFit, gtmStretch, gtmCenter, gtmTile };
enum TVodGraphicsFillKind : quint8 { gfkNone, gfkSolid, gfkGradient, gfkTexture };
enum TVodGraphicsFillOrientation : quint8 { gfoHorizontal, gfoVertical };
enum TVodGraphicsTextAlign : quint8 { gtaCenter, gtaLeading, gtaTrailing };
enum TVodGraphicsTextTrimming : quint8 { gttNone, gttCharacter, gttWord };
enum TVodGraphicsSide : quint8 { gsLeft, gsTop, gsRight, gsBottom };
enum TVodGraphicsTextQuality : quint8 { gtqDefault, gtqAntiAliasing, gtqClearType };
enum TVodGraphicsPathPointKind : quint8 { gppMoveTo, gppLineTo, gppCurveTo, gppClose };
enum TVodGraphicsPathDrawMode : quint8 { pdmPolygon, pdmPolyline, pdmPath };
enum TVodGraphicsModifyRectMode : quint8 {
    gcrmNone, gcrmExpandAll, gcrmShrinkAll, gcrmShiftRightAndExpandHeight, gcrmShiftDownAndExpandWidth,
    gcrmShiftRightAndShrinkHeight, gcrmShiftRightDown, gcrmShiftRightUp, gcrmShiftLeftUp, gcrmShiftLeftDown,
    gcrmShiftUpAndExpandWidth, gcrmShiftLeftAndExpandHeight
};
enum TVodGraphicsModifyPointMode : quint8 { gcpmNone, gcpmLeftUp, gcpmRightDown, gcpmLeftDown, gcpmRightUp };
enum TVodGraphicsExpanderState : quint8 { gesCollapsed, gesExpanded };
enum TVodGraphicsCompactState : quint8 { gcsCollapsed, gcsExpanded };
enum TVodGraphicsCorner : quint8 { gcTopLeft, gcTopRight, gcBottomLeft, gcBottomRight };

// Sets as bit masks: bit n = element n (gcTopLeft 1, gcTopRight 2, gcBottomLeft 4, gcBottomRight 8).
using TVodGraphicsSides = quint8;
using TVodGraphicsCorners = quint8;
constexpr TVodGraphicsSides SideBit(TVodGraphicsSide side) { return TVodGraphicsSides(1u << unsigned(side)); }
constexpr TVodGraphicsCorners CornerBit(TVodGraphicsCorner corner) { return TVodGraphicsCorners(1u << unsigned(corner)); }
inline constexpr TVodGraphicsSides AllGraphicsSides = 0x0F;
inline constexpr TVodGraphicsCorners AllGraphicsCorners = 0x0F;

// ---- Records ----------------------------------------------------------------------------------

struct TVodGraphicsVector {
    float X = 0;
    float Y = 0;
    float W = 0;
    float& V(int i) { return i == 0 ? X : i == 1 ? Y : W; }
    float V(int i) const { return i == 0 ? X : i == 1 ? Y : W; }
};

struct TVodGraphicsMatrix {
    float m11 = 0, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 0, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 0;
    // Entry (row, column), both 0..2.
    float& M(int row, int column) { return (&m11)[row * 3 + column]; }
    float M(int row, int column) const { return (&m11)[row * 3 + column]; }
    friend bool operator==(const TVodGraphicsMatrix&, const TVodGraphicsMatrix&) = default;
};

struct TVodGraphicsPathPoint {
    TVodGraphicsPathPointKind Kind = gppMoveTo;
    bool Dummy = false;
    TPointF Point;
};

using TVodGraphicsPathPolygon = std::vector<TPointF>;
using TVodGraphicsPathPoints = std::vector<TVodGraphicsPathPoint>;
using TVodGraphicsPathCubicBezier = std::array<TPointF, 4>;

// ---- Font, fill, stroke -------------------------------------------------------------------------

class TVodGraphicsFont : public TFont {
    WL_CLASS(TVodGraphicsFont, TFont)
public:
    TVodGraphicsFont();
    // Copies the font (Assign).
    void AssignSource(const TPersistent* Source);
    void BeginUpdate();
    void EndUpdate();
    // The platform font's assignment, then OnChanged.
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChanged;

protected:
    void Changed() override;

private:
    int FUpdateCount = 0;
};

class TVodCustomGraphicsFill : public TPersistent {
    WL_CLASS(TVodCustomGraphicsFill, TPersistent)
public:
    TVodCustomGraphicsFill(TVodGraphicsFillKind AKind = gfkSolid, TColor AColor = 0xFFFFFF);
    ~TVodCustomGraphicsFill() override;
    TVodCustomGraphicsFill(const TVodCustomGraphicsFill&) = delete;
    TVodCustomGraphicsFill& operator=(const TVodCustomGraphicsFill&) = delete;

    // From a fill: every property (the texture by its own Assign); from a stroke: a solid
    // vertical fill of the stroke's colour; anything else only raises OnChanged.
    void Assign(const TPersistent* Source) override;
    virtual void BeginUpdate();
    virtual void EndUpdate();

    TVodGraphicsFillKind Kind() const { return FKind; }
    void SetKind(TVodGraphicsFillKind Value);
    TVodGraphicsFillOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TVodGraphicsFillOrientation Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value);
    TColor ColorMirror() const { return FColorMirror; }
    void SetColorMirror(TColor Value);
    TColor ColorMirrorTo() const { return FColorMirrorTo; }
    void SetColorMirrorTo(TColor Value);
    float Opacity() const { return FOpacity; }
    void SetOpacity(float Value);
    // The texture picture (owned, never replaced): SetTexture assigns Value into it.
    TVodBitmap* Texture() const { return FTexture.get(); }
    void SetTexture(const TPersistent* Value);
    TVodGraphicsTextureMode TextureMode() const { return FTextureMode; }
    void SetTextureMode(TVodGraphicsTextureMode Value);

    TNotifyEvent OnChanged;

protected:
    void Changed();
    void TextureChanged(TObject* Sender);

private:
    int FUpdateCount = 0;
    TVodGraphicsFillOrientation FOrientation = gfoVertical;
    TVodGraphicsFillKind FKind = gfkSolid;
    TColor FColor = 0xFFFFFF;
    TColor FColorTo = 0x808080;
    TColor FColorMirror = gcNull;
    TColor FColorMirrorTo = gcNull;
    float FOpacity = 1;
    std::unique_ptr<TVodBitmap> FTexture;
    TVodGraphicsTextureMode FTextureMode = gtmStretch;
};

class TVodGraphicsFill : public TVodCustomGraphicsFill {
    WL_CLASS(TVodGraphicsFill, TVodCustomGraphicsFill)
public:
    using TVodCustomGraphicsFill::TVodCustomGraphicsFill;
};

class TVodCustomGraphicsStroke : public TPersistent {
    WL_CLASS(TVodCustomGraphicsStroke, TPersistent)
public:
    TVodCustomGraphicsStroke(TVodGraphicsStrokeKind AKind = gskSolid, TColor AColor = 0xC0C0C0);

    // From a stroke: colour, kind, opacity and width; from a fill: a solid stroke of its
    // colour, width and opacity 1; anything else only raises OnChanged.
    void Assign(const TPersistent* Source) override;
    virtual void BeginUpdate();
    virtual void EndUpdate();

    TVodGraphicsStrokeKind Kind() const { return FKind; }
    void SetKind(TVodGraphicsStrokeKind Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    float Width() const { return FWidth; }
    void SetWidth(float Value);
    float Opacity() const { return FOpacity; }
    void SetOpacity(float Value);

    TNotifyEvent OnChanged;

protected:
    void Changed();

private:
    int FUpdateCount = 0;
    TVodGraphicsStrokeKind FKind = gskSolid;
    TColor FColor = 0xC0C0C0;
    float FWidth = 1;
    float FOpacity = 1;
};

class TVodGraphicsStroke : public TVodCustomGraphicsStroke {
    WL_CLASS(TVodGraphicsStroke, TVodCustomGraphicsStroke)
public:
    using TVodCustomGraphicsStroke::TVodCustomGraphicsStroke;
};

// ---- Save state ---------------------------------------------------------------------------------

class TVodGraphicsSaveState : public TPersistent {
    WL_CLASS(TVodGraphicsSaveState, TPersistent)
public:
    TVodGraphicsSaveState();
    ~TVodGraphicsSaveState() override;

    TVodGraphicsFill* Fill() const { return FFill.get(); }
    void SetFill(const TVodGraphicsFill* Value) { FFill->Assign(Value); }
    TVodGraphicsStroke* Stroke() const { return FStroke.get(); }
    void SetStroke(const TVodGraphicsStroke* Value) { FStroke->Assign(Value); }
    TVodGraphicsFont* Font() const { return FFont.get(); }
    void SetFont(const TVodGraphicsFont* Value) { FFont->Assign(Value); }
    // Native state tokens: the GDI context keeps SaveDC, the GDI+ context CustomSaveDC.
    int SaveDC() const { return FSaveDC; }
    void SetSaveDC(int Value) { FSaveDC = Value; }
    int CustomSaveDC() const { return FCustomSaveDC; }
    void SetCustomSaveDC(int Value) { FCustomSaveDC = Value; }
    // False when only fill, stroke and font were saved: restoring leaves the context alone.
    bool NativeSaved() const { return FNativeSaved; }
    void SetNativeSaved(bool Value) { FNativeSaved = Value; }

private:
    int FSaveDC = 0;
    std::unique_ptr<TVodGraphicsFont> FFont;
    std::unique_ptr<TVodGraphicsStroke> FStroke;
    std::unique_ptr<TVodGraphicsFill> FFill;
    int FCustomSaveDC = 0;
    bool FNativeSaved = true;
};

// ---- Path ---------------------------------------------------------------------------------------

class TVodGraphicsPath : public TPersistent {
    WL_CLASS(TVodGraphicsPath, TPersistent)
public:
    TVodGraphicsPath() = default;

    // From a path: a copy of its points (start point and Clippable stay).
    void Assign(const TPersistent* Source) override;

    int Count() const { return int(FPoints.size()); }
    const TVodGraphicsPathPoints& PathData() const { return FPoints; }
    bool Clippable() const { return FClippable; }
    void SetClippable(bool Value) { FClippable = Value; }
    bool IsClippable() const { return FClippable; }

    void MoveTo(const TPointF& P);
    // A line; back to the exact point of the last move makes the path clippable.
    void LineTo(const TPointF& P);
    void CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint);
    void QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint);
    void SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint);
    void ClosePath();
    void AddPath(const TVodGraphicsPath* APath);
    void AddPolygon(const TVodGraphicsPathPolygon& APolygon);
    void AddLine(const TPointF& StartPoint, const TPointF& EndPoint);
    void AddRectangle(const TRectF& ARect);
    // The inscribed ellipse: four quarter curves from the left middle, clockwise, no close point.
    void AddEllipse(const TRectF& ARect);
    // An elliptic arc; Radius holds the X and Y radii.
    void AddArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle);
    void Clear() { FPoints.clear(); }

    TVodGraphicsPathPoint GetPoint(int AIndex) const { return FPoints.at(size_t(AIndex)); }
    // (0, 0) for an empty path.
    TPointF LastPoint() const;
    // (0, 0, 0, 0) for an empty path; a width or height within 0.001 of 0 becomes 0.001.
    TRectF GetBounds() const;
    void ApplyMatrix(const TVodGraphicsMatrix& AMatrix);
    // Replaces curves by line segments (flatness never below 0.05).
    void Flatten(float Flatness);
    void FlattenToPolygon(TVodGraphicsPathPolygon& Polygon, float Flatness) const;
    static TVodGraphicsPathPolygon CreateBezier(const TVodGraphicsPathCubicBezier& Bezier, int PointCount);
    // The number of lines a curve is flattened into: its length, measured over 6 points,
    // divided by the flatness and rounded, at most 1024 (a curve of no finite length: 0).
    static int CurveSegments(const TVodGraphicsPathCubicBezier& Bezier, float Flatness);
    static TPointF PointOnBezier(const TPointF& StartPoint, float AX, float BX, float CX, float AY, float BY,
                                 float CY, float T);
    bool IsPointVisible(const TPointF& P) const;
    bool IsRectVisible(const TRectF& R) const;

private:
    void Append(TVodGraphicsPathPointKind Kind, const TPointF& P);
    void AddArcSegment(const TPointF& Center, const TPointF& Radius, float Start, float Angle, bool First);

    TPointF FStartPoint;
    bool FClippable = false;
    TVodGraphicsPathPoints FPoints;
};

// ---- Colour object and list ---------------------------------------------------------------------

class TVodGraphicsColorObject : public TObject {
    WL_CLASS(TVodGraphicsColorObject, TObject)
public:
    explicit TVodGraphicsColorObject(TColor AColor = 0) : FColor(AColor) {}
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    VOD_JSON_MEMBERS

private:
    TColor FColor;
};

// The named-colour list: 160 (name, TVodGraphicsColorObject) entries sorted case-insensitively,
// 147 distinct names; nullptr before start-up and after finalisation.
TStringList* GraphicsColorNames();
TStringList* GraphicsColorList();
// The colour of a name in the list (lower case), or false.
bool FindGraphicsColor(const QString& AName, TColor& AColor);

// ---- Matrix routines ----------------------------------------------------------------------------

TVodGraphicsMatrix MakeIdentityMatrix();
TVodGraphicsMatrix MakeZeroMatrix();
bool IsZeroMatrix(const TVodGraphicsMatrix& M);
// Angle in radians.
TVodGraphicsMatrix MakeRotationMatrix(float Angle);
TVodGraphicsMatrix MakeScaleMatrix(float X, float Y);
TVodGraphicsMatrix MakeTranslationMatrix(float X, float Y);
// A * B: A applied first, then B.
TVodGraphicsMatrix MultiplyMatrix(const TVodGraphicsMatrix& A, const TVodGraphicsMatrix& B);
TPointF TransformPoint(const TPointF& P, const TVodGraphicsMatrix& M);
TVodGraphicsMatrix ScaleMatrixEntries(const TVodGraphicsMatrix& M, float F);
float MatrixDeterminant(const TVodGraphicsMatrix& M);
TVodGraphicsMatrix MatrixAdjugate(const TVodGraphicsMatrix& M);
// The identity for a matrix whose determinant is below 1e-40 in magnitude.
TVodGraphicsMatrix InvertMatrix(const TVodGraphicsMatrix& M);

// The same routines under the names the canvas's users call them by.
inline void MatrixIdentity(TVodGraphicsMatrix& M) { M = MakeIdentityMatrix(); }
inline void MatrixEmpty(TVodGraphicsMatrix& M) { M = MakeZeroMatrix(); }
inline bool MatrixIsEmpty(const TVodGraphicsMatrix& M) { return IsZeroMatrix(M); }
inline void MatrixTranslation(TVodGraphicsMatrix& M, float tx, float ty) { M = MakeTranslationMatrix(tx, ty); }
inline void MatrixScaling(TVodGraphicsMatrix& M, float sx, float sy) { M = MakeScaleMatrix(sx, sy); }
inline void MatrixRotation(TVodGraphicsMatrix& M, float Angle) { M = MakeRotationMatrix(Angle); }
inline void MatrixMultiply(const TVodGraphicsMatrix& First, const TVodGraphicsMatrix& Second, TVodGraphicsMatrix& Result)
{
    Result = MultiplyMatrix(First, Second);
}

// ---- Colour and polygon routines ----------------------------------------------------------------

TColor MakeRGB(quint8 R, quint8 G, quint8 B);
inline TColor MakeGraphicsColor(quint8 R, quint8 G, quint8 B) { return MakeRGB(R, G, B); }
// Each channel of the resolved colour moves Percent per cent of the way to 255 (Percent
// clamped to 0..100).
TColor LightenColor(TColor Color, int Percent);
inline TColor LighterColor(TColor Color, int Percent) { return LightenColor(Color, Percent); }
// Even-odd rule; False for an empty polygon or a point outside its bounding box.
bool PointInPolygon(const TPointF& P, const TVodGraphicsPathPolygon& Polygon);
inline bool PolygonContainsPoint(const TPointF& P, const TVodGraphicsPathPolygon& Polygon)
{
    return PointInPolygon(P, Polygon);
}
// True when a vertex lies in R (Left <= X < Right, Top <= Y < Bottom).
bool PolygonTouchesRect(const TVodGraphicsPathPolygon& Polygon, const TRectF& R);

// ---- Routines of the GDI context ------------------------------------------------------------

// Paints ARect (integer pixels) on ACanvas in one-pixel bands from AColor to AColorTo:
// columns when AHorizontal, rows otherwise; the corners of ACorners are rounded with
// ARounding. At most 65535 bands are painted. The canvas's pen and brush are put back.
void DrawGradientRect(TCanvas* ACanvas, TColor AColor, TColor AColorTo, bool AHorizontal, TVodGraphicsCorners ACorners,
                      float ARounding, const TRect& ARect);
// The rectangle every GDI rectangle operation draws for a mode: ARect itself for every mode.
TRectF AdjustRectForMode(const TRectF& ARect, TVodGraphicsModifyRectMode AMode);

// Unit start-up: the named-colour list and the types' property registrations. Finalisation
// frees the list. Both may run more than once.
void InitializeVodGraphicsTypes();
void FinalizeVodGraphicsTypes();
