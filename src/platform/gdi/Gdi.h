#pragma once
// The GDI calls of Windows, over our own device contexts and a QImage pixel buffer.
//
// An HDC is a pointer to our own TDeviceContext (DeviceContext.h): a surface (one QImage in
// Format_ARGB32_Premultiplied, shared with GDI+ and QPainter), the window and viewport
// origins, the clip, the selected pen, brush, font and bitmap, the text colour, background
// colour and mode, the pen position and a SaveDC stack. Pens, brushes, fonts, bitmaps and
// regions are reference-counted objects behind HGDIOBJ handles.
//
// Pixel rules are GDI's: integer coordinates, no anti-aliasing, a rectangle (L, T, R, B)
// covers the pixels L..R-1 and T..B-1, a line leaves out its end point. Drawing writes opaque
// pixels (alpha 255); BitBlt and AlphaBlend carry alpha. Shapes outlined with a null pen are
// one pixel smaller to the right and bottom, as in GDI. All text is measured and drawn by
// the GDI+ text engine (libgdiplus), so measuring and drawing agree.
//
// Coordinates: drawing calls take logical coordinates; device = logical - window origin +
// viewport origin. Regions given to SelectClipRgn/ExtSelectClipRgn are in device
// coordinates; IntersectClipRect, ExcludeClipRect and GetClipBox use logical ones.
//
// Error model: as in Windows, no call raises. A null or stale handle (a DC or object that
// was deleted) makes the call fail with its failure result (0 for BOOL, nullptr, CLR_INVALID,
// ERROR) and change nothing. Deleting an object that is still selected into a DC, or saved
// in a DC's SaveDC stack, succeeds: the object lives until the last DC lets it go.
//
// Thread-safety: handles may be created and deleted on any thread; one DC, and the objects
// selected into it, are used by one thread at a time.
#include "platform/gdiplus/GdiTypes.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class GdiSurface;
class QImage;
class QRegion;

// ---------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------

using COLORREF = quint32; // 0x00BBGGRR
using BOOL = int;
using UINT = unsigned;
using BYTE = quint8;
using WORD = quint16;
using DWORD = quint32;
using COLOR16 = quint16;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF RGB(int red, int green, int blue)
{
    return COLORREF(red & 0xFF) | (COLORREF(green & 0xFF) << 8) | (COLORREF(blue & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF color) { return int(color & 0xFF); }
constexpr int GetGValue(COLORREF color) { return int((color >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF color) { return int((color >> 16) & 0xFF); }

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

using POINT = TPoint;
using SIZE = TSize;
using RECT = TRect;

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// TPoint and TRect come from GdiTypes.h. Rectangle helpers of Windows. IntersectRect/UnionRect return 0 and an empty rectangle
// when the result is empty.
BOOL SetRect(TRect& rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(TRect& rect);
BOOL IsRectEmpty(const TRect& rect);
BOOL EqualRect(const TRect& a, const TRect& b);
BOOL PtInRect(const TRect& rect, TPoint point); // Left <= X < Right and Top <= Y < Bottom
BOOL OffsetRect(TRect& rect, int dx, int dy);
BOOL InflateRect(TRect& rect, int dx, int dy);
BOOL IntersectRect(TRect& destination, const TRect& a, const TRect& b);
BOOL UnionRect(TRect& destination, const TRect& a, const TRect& b);
BOOL CopyRect(TRect& destination, const TRect& source);

// ---------------------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------------------

// Every GDI object handle is a pointer to our object base; the typed names say what a call
// expects, and a call given an object of another kind fails.
class TDeviceContext;
class TGdiObject;
using HDC = TDeviceContext*;
using HGDIOBJ = TGdiObject*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;

// Object kinds (GetObjectType).
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;
constexpr int OBJ_MEMDC = 10;
int GetObjectType(HGDIOBJ object);

// Stock objects: never deleted (DeleteObject on them succeeds and does nothing).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int index);

// ---------------------------------------------------------------------------------------
// Pens, brushes, fonts
// ---------------------------------------------------------------------------------------

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;       // 18 on, 6 off
constexpr int PS_DOT = 2;        // 3 on, 3 off
constexpr int PS_DASHDOT = 3;    // 9 on, 6 off, 3 on, 6 off
constexpr int PS_DASHDOTDOT = 4; // 9, 3, 3, 3, 3, 3
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6; // a wide pen stays inside the shape's rectangle
constexpr int PS_ALTERNATE = 8;   // every other pixel
constexpr int PS_STYLE_MASK = 0x0F;
constexpr int PS_COSMETIC = 0x00000;
constexpr int PS_GEOMETRIC = 0x10000;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;

// Hatch patterns repeat every 8 pixels from the device origin.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    qintptr lbHatch = 0;
};

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    TPoint lopnWidth;
    COLORREF lopnColor = 0;
};

// A pen of width pixels (0 counts as 1).
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN& pen);
// PS_ALTERNATE and the other styles with a solid brush's colour; the user style array is
// not supported.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
// A brush that tiles the bitmap's pixels from the device origin (the bitmap is copied).
HBRUSH CreatePatternBrush(HBITMAP bitmap);

constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;

// A font request. lfHeight < 0 asks for a character height of -lfHeight pixels, > 0 for a
// cell height (character height plus internal leading), 0 for the default (-11 pixels).
// lfEscapement turns the text counter-clockwise in tenths of a degree.
struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = DEFAULT_QUALITY;
    BYTE lfPitchAndFamily = DEFAULT_PITCH;
    QString lfFaceName;
};
HFONT CreateFontIndirect(const LOGFONT& font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const QString& faceName);

// The size of a bitmap (bmBitsPixel is always 32: every bitmap is 32-bit premultiplied ARGB).
struct BITMAP {
    int bmType = 0;
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    void* bmBits = nullptr;
};

// The description of an object. The typed forms return 0 when the handle is of another
// kind; GetObjectType tells the kind.
BOOL GetObject(HGDIOBJ object, LOGFONT& font);
BOOL GetObject(HGDIOBJ object, LOGPEN& pen);
BOOL GetObject(HGDIOBJ object, LOGBRUSH& brush);
BOOL GetObject(HGDIOBJ object, BITMAP& bitmap);

// Releases the caller's reference to the object. 1 for stock objects (which stay); 0
// for a null or stale handle.
BOOL DeleteObject(HGDIOBJ object);

// ---------------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------------

// A bitmap of width x height pixels, all transparent black (0).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap holding a copy of image, converted to Format_ARGB32_Premultiplied.
HBITMAP CreateBitmapFromImage(const QImage& image);
// The bitmap's pixels: one QImage in Format_ARGB32_Premultiplied that every DC selecting the
// bitmap draws into. Never keep a copy of it while drawing: a detach moves the pixels away
// from the DCs and GDI+. nullptr for a stale handle.
QImage* BitmapImage(HBITMAP bitmap);

// ---------------------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------------------

// A memory DC with a 1 x 1 bitmap selected; dc only names a device and may be nullptr.
HDC CreateCompatibleDC(HDC dc);
// A DC that draws into image (not owned; it must outlive the DC), which is in
// Format_ARGB32_Premultiplied (or Format_RGB32 for an opaque target; nothing is drawn on
// other formats). Its system clip is the image; the paint code narrows it to the region
// being painted.
HDC CreateImageDC(QImage* image);
// The DC as GDI+ sees it (its pixels, origin and clip), for the GDI+ facade's
// CreateGraphicsFromSurface; nullptr for a null or stale DC. Including DeviceContext.h lets
// an HDC convert to GdiSurface* directly.
GdiSurface* SurfaceOf(HDC dc);
// Narrows what a DC may paint at all (device coordinates) to region, as the area being
// repainted does; SelectClipRgn never widens past it. 0 for a stale DC.
BOOL SetSystemClip(HDC dc, const QRegion& region);
// A DC for measuring text: the screen's DC. window is ignored (no window's pixels can be
// read or written here). Release it with ReleaseDC.
HDC GetDC(quintptr window);
int ReleaseDC(quintptr window, HDC dc);
BOOL DeleteDC(HDC dc);

// Puts object into the DC and returns the object of that kind it replaces (nullptr on
// failure). A region is copied into the clip (as SelectClipRgn) and the result is the
// region type. Selecting a bitmap into a DC that is not a memory DC fails.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The selected object of a kind (OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP).
HGDIOBJ GetCurrentObject(HDC dc, UINT objectType);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// LOGPIXELSX/Y = 96; BITSPIXEL = 32; PLANES = 1; NUMCOLORS = -1; HORZRES/VERTRES = the
// surface's size.
int GetDeviceCaps(HDC dc, int index);

// SaveDC returns the new depth of the stack (1 for the first save), 0 on failure.
// RestoreDC(dc, -1) restores the last save; a positive level restores that save and drops
// every later one.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDC);

BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous);
BOOL GetWindowOrgEx(HDC dc, TPoint* origin);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous);
BOOL GetViewportOrgEx(HDC dc, TPoint* origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* previous);
BOOL SetBrushOrgEx(HDC dc, int x, int y, TPoint* previous);
BOOL LPtoDP(HDC dc, TPoint* points, int count);
BOOL DPtoLP(HDC dc, TPoint* points, int count);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Pixel mixing of pens and brushes.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
// Stored only: stretching always picks the nearest source pixel.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// Text alignment of TextOut/ExtTextOut: the reference point is the text's left, right or
// centre and its top, bottom or baseline. TA_UPDATECP draws at and advances the pen position.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// ---------------------------------------------------------------------------------------
// Regions and clipping
// ---------------------------------------------------------------------------------------

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect& rect);
// The pixels of left..right-1, top..bottom-1 whose centres lie inside the corners' quarter
// ellipses of ellipseWidth x ellipseHeight.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
// The pixels whose centres lie in the ellipse inscribed in the rectangle.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const TRect& rect);
// The pixels whose centres lie inside the polygon (ALTERNATE or WINDING).
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
// A region holding a copy of region (for code that works with QRegion, such as GDI+).
HRGN CreateRegionFromQRegion(const QRegion& region);
// The pixels of the region; empty for a stale handle.
QRegion RegionPixels(HRGN region);

// destination := source1 op source2 (RGN_COPY takes source1). Returns the region type.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, TRect* rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const TRect& rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);

// The clip is a copy of region (device coordinates); nullptr removes it. The DC's system
// clip (the area being painted) always stays in force. Returns the new clip's type.
int SelectClipRgn(HDC dc, HRGN region);
// As SelectClipRgn, combining region with the current clip by mode (RGN_COPY replaces;
// RGN_COPY with nullptr removes the clip).
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// The bounds of the visible area (clip and system clip) in logical coordinates.
int GetClipBox(HDC dc, TRect* rect);
// 1 and a copy of the clip in region; 0 when the DC has no clip; -1 on failure.
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const TRect& rect);

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, TPoint* previous);
BOOL GetCurrentPositionEx(HDC dc, TPoint* position);
// A line from the pen position to (x, y), leaving out (x, y); the pen moves there.
BOOL LineTo(HDC dc, int x, int y);
// Lines through the points; the last point is left out.
BOOL Polyline(HDC dc, const TPoint* points, int count);
// A closed shape: filled with the brush (pixel centres inside, by the polygon fill mode),
// outlined with the pen.
BOOL Polygon(HDC dc, const TPoint* points, int count);
BOOL PolyPolygon(HDC dc, const TPoint* points, const int* counts, int polygonCount);
// Filled with the brush and outlined with the pen: the outline covers left..right-1 and
// top..bottom-1; a pen wider than 1 is centred on that outline (PS_INSIDEFRAME: inside it).
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// The shape inscribed in the rectangle (corners rounded by ellipses of ellipseWidth x
// ellipseHeight / an ellipse): the pixels whose centres lie inside it, its rim of the pen's
// width in the pen and the rest in the brush; with a null pen the rectangle is one pixel
// smaller to the right and bottom.
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// The part of the ellipse outline from the radial through (xStart, yStart) counter-clockwise
// to the radial through (xEnd, yEnd).
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// The brush over the rectangle (the pen is not used).
int FillRect(HDC dc, const TRect& rect, HBRUSH brush);
// A one-pixel frame inside the rectangle in the brush.
int FrameRect(HDC dc, const TRect& rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const TRect& rect);
// The dotted (every other pixel) inverted frame of a focus rectangle; drawing it twice
// restores the pixels.
BOOL DrawFocusRect(HDC dc, const TRect& rect);

// Paths: between BeginPath and EndPath, MoveToEx, LineTo, Polyline, Polygon and CloseFigure
// add figures to the DC's path instead of drawing; StrokePath draws the figures with the
// pen, FillPath fills them with the brush (closing open figures), StrokeAndFillPath does
// both. Each of the three consumes the path.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL StrokePath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the visible area.
COLORREF GetPixel(HDC dc, int x, int y);

// 3-D edges in the system colours.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
// Draws the outer then the inner border of the chosen sides, one pixel each (top-left colours
// first); BF_MIDDLE fills the rest with the button face, BF_ADJUST shrinks rect by the border.
BOOL DrawEdge(HDC dc, TRect& rect, UINT edge, UINT flags);

struct TRIVERTEX {
    int x = 0;
    int y = 0;
    COLOR16 Red = 0;
    COLOR16 Green = 0;
    COLOR16 Blue = 0;
    COLOR16 Alpha = 0;
};
struct GRADIENT_RECT {
    unsigned UpperLeft = 0;
    unsigned LowerRight = 0;
};
struct GRADIENT_TRIANGLE {
    unsigned Vertex1 = 0;
    unsigned Vertex2 = 0;
    unsigned Vertex3 = 0;
};
constexpr unsigned GRADIENT_FILL_RECT_H = 0;
constexpr unsigned GRADIENT_FILL_RECT_V = 1;
constexpr unsigned GRADIENT_FILL_TRIANGLE = 2;
// Rectangles: the colour runs from the upper-left vertex's at the first column (row) to the
// lower-right vertex's at the last, linearly per channel. Triangles: barycentric. Results are
// opaque. mesh points to GRADIENT_RECT or GRADIENT_TRIANGLE records.
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, unsigned vertexCount, const void* mesh, unsigned meshCount,
                  unsigned mode);

// ---------------------------------------------------------------------------------------
// Block transfers
// ---------------------------------------------------------------------------------------

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Copies (with rop) source pixels into the destination rectangle. SRCCOPY copies all four
// channels; the other operations combine colour and leave the result opaque.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// As BitBlt, stretching the source rectangle onto the destination rectangle (nearest pixel;
// negative sizes mirror).
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// The brush over the rectangle, combined by rop (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS,
// WHITENESS).
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};
// Blends the (stretched) source over the destination: with AC_SRC_ALPHA the source's
// premultiplied alpha is used (times SourceConstantAlpha/255), else SourceConstantAlpha alone.
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
// Copies the (stretched) source leaving out the pixels whose colour is transparentColor.
BOOL TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparentColor);

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

struct DRAWTEXTPARAMS {
    UINT cbSize = sizeof(DRAWTEXTPARAMS);
    int iTabLength = 8; // in average character widths
    int iLeftMargin = 0;
    int iRightMargin = 0;
    UINT uiLengthDrawn = 0;
};

// Draws text formatted in rect with the DC's font, text colour and background mode:
// - lines break at CR LF, CR or LF unless DT_SINGLELINE; DT_WORDBREAK also breaks between
//   words where a line would pass the right edge (a word longer than the line is kept whole);
// - horizontal alignment DT_LEFT/DT_CENTER/DT_RIGHT per line; DT_VCENTER and DT_BOTTOM place a
//   single line (DT_SINGLELINE) vertically, other text starts at the top;
// - prefixes: "&x" underlines x, "&&" shows "&"; DT_NOPREFIX shows every "&", DT_HIDEPREFIX
//   hides the underline, DT_PREFIXONLY draws only the underline;
// - DT_END_ELLIPSIS cuts a line that does not fit and ends it with "..."; DT_PATH_ELLIPSIS
//   replaces the middle of a path with "..." and keeps the last "\" or "/" part; DT_WORD_ELLIPSIS
//   cuts at a word; with DT_MODIFYSTRING the shown text is written back to text;
// - DT_EXPANDTABS expands tabs to 8 average character widths (DT_TABSTOP with DrawTextEx's
//   iTabLength); DT_EXTERNALLEADING adds the font's external leading between lines;
// - DT_CALCRECT draws nothing: rect's right and bottom grow or shrink to the text's extent
//   (the widest line; an ellipsis flag keeps lines within a rectangle's positive width);
//   an empty text measures 0 x 0;
// - the text is clipped to rect unless DT_NOCLIP.
// Returns the text's height (from rect's top; with DT_VCENTER/DT_BOTTOM the offset to the
// bottom of the text), 0 on failure. count -1 takes the whole text.
int DrawText(HDC dc, const QString& text, int count, TRect* rect, UINT format);
int DrawTextEx(HDC dc, QString& text, int count, TRect* rect, UINT format, DRAWTEXTPARAMS* params);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// The text at (x, y) by the text alignment; in OPAQUE mode (or with ETO_OPAQUE, over rect)
// its box is filled with the background colour first.
BOOL TextOut(HDC dc, int x, int y, const QString& text, int count = -1);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* rect, const QString& text, int count = -1,
                const int* dx = nullptr);
// The advance width and the cell height of the text (a single line; no prefix handling).
BOOL GetTextExtentPoint32(HDC dc, const QString& text, int count, TSize* size);

struct TEXTMETRIC {
    int tmHeight = 0; // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    int tmOverhang = 0;
    int tmDigitizedAspectX = 96;
    int tmDigitizedAspectY = 96;
    QChar tmFirstChar = QChar(0x20);
    QChar tmLastChar = QChar(0xFFFC);
    QChar tmDefaultChar = QChar(0x20);
    QChar tmBreakChar = QChar(0x20);
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = DEFAULT_CHARSET;
};
// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable-pitch font, as in GDI).
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;
// Metrics of the selected font from the text engine: every font is a scalable TrueType one.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// The face name of the selected font; returns its length.
int GetTextFace(HDC dc, QString* faceName);

// ---------------------------------------------------------------------------------------
// System colours
// ---------------------------------------------------------------------------------------

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
// GetSysColor (GdiTypes.h) gives the fixed table of the Windows default colours.
// A stock brush of the system colour (never deleted); nullptr for an unknown index.
HBRUSH GetSysColorBrush(int index);

// GetSystemMetrics: the metrics the controls ask for, with Windows' defaults at 96 DPI.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMENUSIZE = 54;
int GetSystemMetrics(int index);
