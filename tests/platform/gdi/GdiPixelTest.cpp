// GDI's integer pixel rules on 10 x 10 images, against a small model of the covered pixels.
#include "platform/gdi/Gdi.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using Grid = std::vector<std::string>;

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);
// COLORREF keeps red in the low byte and QRgb keeps blue there, so Red is 0x0000FF here while
// Letter() below looks for 0xFFFF0000 in the image.
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

// A white image with a DC drawing on it.
struct Surface {
    // The DC gets the address of Image, so a Surface has to stay where it was made while the DC is
    // in use.
    explicit Surface(int width = 10, int height = 10) : Image(width, height, QImage::Format_ARGB32_Premultiplied)
    {
        Image.fill(qRgb(255, 255, 255));
        Dc = CreateImageDC(&Image);
    }
    // The body of a destructor runs before the members are destroyed, so the DC goes while its
    // image still exists.
    ~Surface() { DeleteDC(Dc); }
    QImage Image;
    HDC Dc;
};

// Only exact, opaque colours get a letter. A blended or smoothed pixel becomes '?', which no model
// contains, so a drawing with soft edges fails the comparison.
char Letter(QRgb pixel)
{
    switch (pixel) {
    case 0xFFFFFFFF: return '.';
    case 0xFF000000: return 'k';
    case 0xFFFF0000: return 'r';
    case 0xFF0000FF: return 'b';
    default: return '?';
    }
}

Grid Picture(const QImage& image)
{
    Grid grid;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x)
            row += Letter(image.pixel(x, y));
        grid.push_back(row);
    }
    return grid;
}

// The model: a blank grid and the pixel sets GDI's rules give.
Grid Blank(int width = 10, int height = 10)
{
    return Grid(size_t(height), std::string(size_t(width), '.'));
}

// Pixels left..right-1, top..bottom-1.
void Box(Grid& grid, int left, int top, int right, int bottom, char letter)
{
    // Nothing is clipped here: a box that leaves the grid would write out of bounds, so the models
    // cut theirs to 0..10 by hand. An empty box, with right not above left, writes nothing.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            grid[size_t(y)][size_t(x)] = letter;
}

void Dot(Grid& grid, int x, int y, char letter)
{
    grid[size_t(y)][size_t(x)] = letter;
}

// A one-pixel frame around left..right-1, top..bottom-1.
void Frame(Grid& grid, int left, int top, int right, int bottom, char letter)
{
    // The four strips share their corner pixels, which does no harm as they use one letter.
    // Frame(1, 1, 6, 5) inks rows 1 and 4 and columns 1 and 5.
    Box(grid, left, top, right, top + 1, letter);
    Box(grid, left, bottom - 1, right, bottom, letter);
    Box(grid, left, top, left + 1, bottom, letter);
    Box(grid, right - 1, top, right, bottom, letter);
}

// The model of a filled shape with a pen rim of width pixels: a pixel of the shape is pen
// when a pixel within width four-neighbour steps lies outside the shape, else brush.
using InShape = std::function<bool(long long x, long long y)>;

// The loops visit the diamond |dx| + |dy| <= width around a pixel: with width 3 and dy = 2, dx
// runs from -1 to 1. The shape is asked about points off the grid too, so the rim follows the
// shape's own edge and no rim appears where the image merely cuts it. Pixels outside the shape
// keep their letter.
void ShapeWithRim(Grid& grid, const InShape& inside, int width, char pen, char brush)
{
    for (int y = 0; y < int(grid.size()); ++y)
        for (int x = 0; x < int(grid[0].size()); ++x) {
            if (!inside(x, y))
                continue;
            bool rim = false;
            for (int dy = -width; dy <= width && !rim; ++dy)
                for (int dx = -width + std::abs(dy); dx <= width - std::abs(dy) && !rim; ++dx)
                    rim = !inside(x + dx, y + dy);
            Dot(grid, x, y, rim ? pen : brush);
        }
}

// Pixels whose centres lie in the ellipse inscribed in left..right, top..bottom.
InShape InEllipse(long long left, long long top, long long right, long long bottom)
{
    // The half added to x and y moves from a pixel's corner to its centre. For the box -3..12 the
    // centre is 4.5 and the half width 7.5, so column 0 gives (0.5 - 4.5) / 7.5 = -0.53. The
    // parameters are long long so that sums and differences of int edges cannot overflow. The box
    // must not be empty, because its half sizes are divisors.
    return [=](long long x, long long y) {
        const double dx = (x + 0.5 - (left + right) / 2.0) / ((right - left) / 2.0);
        const double dy = (y + 0.5 - (top + bottom) / 2.0) / ((bottom - top) / 2.0);
        return dx * dx + dy * dy <= 1.0;
    };
}

// Pixels whose centres lie in the box with corners rounded by quarter ellipses of w x h.
InShape InRoundRect(long long left, long long top, long long right, long long bottom, double w, double h)
{
    // The point is first pulled onto the rectangle of the corner ellipses' centres. Along a
    // straight side that leaves one distance at 0; only in a corner do both count. For 1, -4, 9, 9
    // with corners 6 x 4, pixel (1, 8) is pulled from (1.5, 8.5) to (4, 7): 0.69 + 0.56 is above
    // 1, so it lies outside. w and h must not exceed the box, or clamp() would get its limits
    // reversed.
    return [=](long long x, long long y) {
        const double px = x + 0.5;
        const double py = y + 0.5;
        if (px < left || px > right || py < top || py > bottom)
            return false;
        const double cx = std::clamp(px, left + w / 2, right - w / 2);
        const double cy = std::clamp(py, top + h / 2, bottom - h / 2);
        const double dx = (px - cx) / (w / 2);
        const double dy = (py - cy) / (h / 2);
        return dx * dx + dy * dy <= 1.0;
    };
}

// One comparison: Draw paints with the code under test, Model inks a blank 10 x 10 grid with the
// pixels expected of it.
struct ShapeCase {
    const char* Name;
    std::function<void(HDC)> Draw;
    std::function<void(Grid&)> Model;
};

// Draws each case on a fresh surface and compares it with its model.
void ExpectShapes(std::span<const ShapeCase> cases)
{
    // A new surface for each case keeps a clip, origin or drawing mode set by one case from
    // reaching the next.
    for (const ShapeCase& shape : cases) {
        SCOPED_TRACE(shape.Name);
        Surface surface;
        shape.Draw(surface.Dc);
        Grid expected = Blank();
        shape.Model(expected);
        EXPECT_EQ(Picture(surface.Image), expected);
    }
}

// A black 1-pixel pen and a red brush selected; objects released after the drawing.
void WithTools(HDC dc, const std::function<void(HDC)>& draw, int penStyle = PS_SOLID, int penWidth = 1)
{
    // The previous pen and brush go back before the deletes, so the new ones are no longer
    // selected when they are deleted. The drawing mode is not put back; a draw function that
    // changes it leaves it changed in the DC.
    HPEN pen = CreatePen(penStyle, penWidth, Black);
    HBRUSH brush = CreateSolidBrush(Red);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw(dc);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiPixels, ShapesFollowGdiIntegerRules)
{
    // Each entry holds a name, the drawing and the model. Colours tell who painted: black for the
    // pen, red for the brush, blue for the background colour that a case sets itself.
    const std::vector<ShapeCase> cases = {
        {"FillRect covers left..right-1 and top..bottom-1",
         [](HDC dc) { WithTools(dc, [](HDC d) { FillRect(d, Rect(1, 1, 4, 4), static_cast<HBRUSH>(GetCurrentObject(d, OBJ_BRUSH))); }); },
         [](Grid& g) { Box(g, 1, 1, 4, 4, 'r'); }},
        {"LineTo leaves out its end point",
         [](HDC dc) { WithTools(dc, [](HDC d) { MoveToEx(d, 1, 1, nullptr); LineTo(d, 5, 1); }); },
         [](Grid& g) { Box(g, 1, 1, 5, 2, 'k'); }},
        {"a vertical line leaves out its end point",
         [](HDC dc) { WithTools(dc, [](HDC d) { MoveToEx(d, 2, 6, nullptr); LineTo(d, 2, 1); }); },
         [](Grid& g) { Box(g, 2, 2, 3, 7, 'k'); }},
        {"a diagonal line leaves out its end point",
         [](HDC dc) { WithTools(dc, [](HDC d) { MoveToEx(d, 0, 0, nullptr); LineTo(d, 4, 4); }); },
         [](Grid& g) { for (int i = 0; i < 4; ++i) Dot(g, i, i, 'k'); }},
        {"Polyline leaves out only the last point",
         [](HDC dc) {
             // The corner (4, 1) is inked because the second segment starts there; only (4, 4)
             // stays blank. Hence columns 1 to 3 of row 1, then rows 1 to 3 of column 4.
             WithTools(dc, [](HDC d) {
                 const TPoint points[] = {{1, 1}, {4, 1}, {4, 4}};
                 Polyline(d, points, 3);
             });
         },
         [](Grid& g) { Box(g, 1, 1, 4, 2, 'k'); Box(g, 4, 1, 5, 4, 'k'); }},
        {"Rectangle: outline of the pen inside the rectangle, brush within",
         [](HDC dc) { WithTools(dc, [](HDC d) { Rectangle(d, 1, 1, 6, 5); }); },
         [](Grid& g) { Box(g, 2, 2, 5, 4, 'r'); Frame(g, 1, 1, 6, 5, 'k'); }},
        {"Rectangle with a null pen is one pixel smaller",
         [](HDC dc) { WithTools(dc, [](HDC d) { SelectObject(d, GetStockObject(NULL_PEN)); Rectangle(d, 1, 1, 6, 5); }); },
         [](Grid& g) { Box(g, 1, 1, 5, 4, 'r'); }},
        {"Rectangle with an inside-frame pen of width 2",
         [](HDC dc) { WithTools(dc, [](HDC d) { Rectangle(d, 2, 2, 8, 8); }, PS_INSIDEFRAME, 2); },
         [](Grid& g) { Box(g, 2, 2, 8, 8, 'k'); Box(g, 4, 4, 6, 6, 'r'); }},
        {"Rectangle with a centred pen of width 3",
         [](HDC dc) { WithTools(dc, [](HDC d) { Rectangle(d, 2, 2, 8, 8); }, PS_SOLID, 3); },
         // the one-pixel outline runs on 2 and 7; three pixels centred on it
         [](Grid& g) { Box(g, 1, 1, 9, 9, 'k'); Box(g, 4, 4, 6, 6, 'r'); }},
        {"FrameRect draws one pixel inside the rectangle",
         [](HDC dc) { WithTools(dc, [](HDC d) { FrameRect(d, Rect(1, 1, 5, 5), static_cast<HBRUSH>(GetCurrentObject(d, OBJ_BRUSH))); }); },
         [](Grid& g) { Frame(g, 1, 1, 5, 5, 'r'); }},
        {"Polygon: the pen runs through the vertices, the brush fills inside",
         [](HDC dc) {
             // The vertices are pixels of the outline, so it covers 1 to 5 inclusive, written as
             // Frame(1, 1, 6, 6). Rectangle, by contrast, leaves out its right and bottom
             // coordinates.
             WithTools(dc, [](HDC d) {
                 const TPoint points[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
                 Polygon(d, points, 4);
             });
         },
         [](Grid& g) { Box(g, 2, 2, 5, 5, 'r'); Frame(g, 1, 1, 6, 6, 'k'); }},
        {"a polygon reaching far outside the target fills what lies in it (no scan of the rows outside)",
         [](HDC dc) {
             WithTools(dc, [](HDC d) {
                 // Near row 0 the triangle is about half as wide as its base, some 500 million
                 // pixels to either side, so it covers the whole target.
                 const TPoint points[] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {5, 1000000000}};
                 Polygon(d, points, 3);
             }, PS_NULL);
         },
         [](Grid& g) { Box(g, 0, 0, 10, 10, 'r'); }},
        {"a line between far-away points draws the pixels it crosses in the target",
         [](HDC dc) {
             WithTools(dc, [](HDC d) { MoveToEx(d, -1000000000, 3, nullptr); LineTo(d, 1000000000, 3); });
             // Three pixels centred on column 6 give columns 5 to 7.
             WithTools(dc, [](HDC d) { MoveToEx(d, 6, -1000000000, nullptr); LineTo(d, 6, 1000000000); }, PS_SOLID, 3);
         },
         [](Grid& g) { Box(g, 0, 3, 10, 4, 'k'); Box(g, 5, 0, 8, 10, 'k'); }},
        {"a short line with a pen thirteen million pixels wide covers the target (no dot of width squared pixels)",
         [](HDC dc) { WithTools(dc, [](HDC d) { MoveToEx(d, 0, 0, nullptr); LineTo(d, 0, 4); }, PS_SOLID, 13333333); },
         [](Grid& g) { Box(g, 0, 0, 10, 10, 'k'); }},
        {"a line across the whole int range with the widest pen covers the target (its steps cannot overflow)",
         [](HDC dc) { WithTools(dc, [](HDC d) { MoveToEx(d, INT_MIN, 3, nullptr); LineTo(d, INT_MAX, 3); }, PS_SOLID, INT_MAX); },
         [](Grid& g) { Box(g, 0, 0, 10, 10, 'k'); }},
        {"a thin diagonal between the corners of the int range draws the target's diagonal",
         [](HDC dc) { WithTools(dc, [](HDC d) { MoveToEx(d, INT_MIN, INT_MIN, nullptr); LineTo(d, INT_MAX, INT_MAX); }); },
         [](Grid& g) {
             // Both coordinates run over the same range, so x equals y at every step.
             for (int i = 0; i < 10; ++i)
                 Dot(g, i, i, 'k');
         }},
        {"a line with a 5-pixel pen: round dots along it, end cap included",
         [](HDC dc) { WithTools(dc, [](HDC d) { MoveToEx(d, 2, 5, nullptr); LineTo(d, 7, 5); }, PS_SOLID, 5); },
         [](Grid& g) {
             // A dot of width 5 is centred on its pixel: rows 3..7, the corners of the square left out.
             for (int x = 2; x <= 7; ++x)
                 for (int dy = -2; dy <= 2; ++dy)
                     for (int dx = -2; dx <= 2; ++dx)
                         if (dx * dx + dy * dy <= 6 + 0.25)
                             Dot(g, x + dx, 5 + dy, 'k');
         }},
        {"an ellipse crossing the target's edges: a 3-pixel rim only where its own edge is",
         [](HDC dc) { WithTools(dc, [](HDC d) { Ellipse(d, -3, -2, 12, 13); }, PS_SOLID, 3); },
         [](Grid& g) { ShapeWithRim(g, InEllipse(-3, -2, 12, 13), 3, 'k', 'r'); }},
        {"a rounded rectangle crossing the target's top edge",
         [](HDC dc) { WithTools(dc, [](HDC d) { RoundRect(d, 1, -4, 9, 9, 6, 4); }, PS_SOLID, 2); },
         [](Grid& g) { ShapeWithRim(g, InRoundRect(1, -4, 9, 9, 6, 4), 2, 'k', 'r'); }},
        {"an ellipse with a huge box draws what lies in the target (no scan of the rows outside)",
         [](HDC dc) { WithTools(dc, [](HDC d) { Ellipse(d, -1999999995, -1000000000, 5, 1000000000); }); },
         [](Grid& g) { ShapeWithRim(g, InEllipse(-1999999995, -1000000000, 5, 1000000000), 1, 'k', 'r'); }},
        {"a huge ellipse without a pen, and one with a pen a million pixels wide, around the target",
         [](HDC dc) {
             WithTools(dc, [](HDC d) { Ellipse(d, -1000000000, -1000000000, 1000000000, 1000000000); }, PS_NULL);
             // The rim lies about a billion pixels away and the pen is only a million wide, so the
             // target shows nothing but brush.
             WithTools(dc, [](HDC d) { Ellipse(d, -1000000000, -1000000004, 1000000000, 1000000000); }, PS_SOLID, 1000000);
         },
         [](Grid& g) { Box(g, 0, 0, 10, 10, 'r'); }},
        {"a rounded rectangle with a huge box and huge corners",
         [](HDC dc) {
             WithTools(dc, [](HDC d) { RoundRect(d, -1000000000, 2, 1000000000, 8, 2000000000, 4); });
             // Drawn second, this fill covers the whole target, so the model is plain red.
             WithTools(dc, [](HDC d) { RoundRect(d, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX); }, PS_NULL);
         },
         [](Grid& g) { Box(g, 0, 0, 10, 10, 'r'); }},
        {"an arc of a huge ellipse draws its part of the outline in the target",
         [](HDC dc) {
             // Counter-clockwise from 45 degrees below the centre's right to 45 above it.
             WithTools(dc, [](HDC d) { Arc(d, -1999999995, -1000000000, 5, 1000000000, 5, 1000000000, 5, -1000000000); });
         },
         [](Grid& g) { Box(g, 4, 0, 5, 10, 'k'); }},
        {"a dotted pen: three on, three off, gaps in the background colour",
         [](HDC dc) {
             // With a period of 6, ten pixels hold three on, three off, three on and one off. The
             // gaps are painted in the background colour, which must be set before the line is
             // drawn.
             SetBkColor(dc, Blue);
             WithTools(dc, [](HDC d) { MoveToEx(d, 0, 0, nullptr); LineTo(d, 10, 0); }, PS_DOT);
         },
         [](Grid& g) { g[0] = "kkkbbbkkkb"; }},
        {"a dotted pen in transparent mode leaves the gaps",
         [](HDC dc) {
             SetBkMode(dc, TRANSPARENT);
             WithTools(dc, [](HDC d) { MoveToEx(d, 0, 0, nullptr); LineTo(d, 10, 0); }, PS_DOT);
         },
         [](Grid& g) { g[0] = "kkk...kkk."; }},
        {"IntersectClipRect limits drawing",
         [](HDC dc) {
             IntersectClipRect(dc, 2, 2, 5, 5);
             WithTools(dc, [](HDC d) { FillRect(d, Rect(0, 0, 10, 10), static_cast<HBRUSH>(GetCurrentObject(d, OBJ_BRUSH))); });
         },
         [](Grid& g) { Box(g, 2, 2, 5, 5, 'r'); }},
        {"ExcludeClipRect cuts a hole",
         [](HDC dc) {
             // The fill covers 1 to 8 and the hole 2 to 7, so a frame one pixel wide remains.
             ExcludeClipRect(dc, 2, 2, 8, 8);
             WithTools(dc, [](HDC d) { FillRect(d, Rect(1, 1, 9, 9), static_cast<HBRUSH>(GetCurrentObject(d, OBJ_BRUSH))); });
         },
         [](Grid& g) { Frame(g, 1, 1, 9, 9, 'r'); }},
        {"the window origin moves logical coordinates",
         [](HDC dc) {
             // Device = logical - window origin, so an origin of (-3, -2) moves the square at 0..2
             // to columns 3 and 4 and rows 2 and 3.
             SetWindowOrgEx(dc, -3, -2, nullptr);
             WithTools(dc, [](HDC d) { FillRect(d, Rect(0, 0, 2, 2), static_cast<HBRUSH>(GetCurrentObject(d, OBJ_BRUSH))); });
         },
         [](Grid& g) { Box(g, 3, 2, 5, 4, 'r'); }},
        {"window and viewport origins add up; clip rectangles take logical coordinates",
         [](HDC dc) {
             // Device = logical - window origin + viewport origin, here logical - 2 + 4. The clip
             // 0..3 therefore becomes 2..5 on the device and cuts the much larger fill to that.
             SetViewportOrgEx(dc, 4, 4, nullptr);
             OffsetWindowOrgEx(dc, 2, 2, nullptr); // logical (0, 0) is device (2, 2)
             IntersectClipRect(dc, 0, 0, 3, 3);
             WithTools(dc, [](HDC d) { FillRect(d, Rect(-5, -5, 10, 10), static_cast<HBRUSH>(GetCurrentObject(d, OBJ_BRUSH))); });
         },
         [](Grid& g) { Box(g, 2, 2, 5, 5, 'r'); }},
        {"RestoreDC brings back the clip and origin of SaveDC",
         [](HDC dc) {
             const int saved = SaveDC(dc);
             IntersectClipRect(dc, 0, 0, 1, 1);
             SetWindowOrgEx(dc, 5, 5, nullptr);
             // Without the restore the origin of 5 would move the fill to -4..-2, outside the
             // image, and nothing would be painted.
             RestoreDC(dc, saved);
             WithTools(dc, [](HDC d) { FillRect(d, Rect(1, 1, 3, 3), static_cast<HBRUSH>(GetCurrentObject(d, OBJ_BRUSH))); });
         },
         [](Grid& g) { Box(g, 1, 1, 3, 3, 'r'); }},
        {"an XOR pen drawn twice restores the pixels",
         [](HDC dc) {
             WithTools(dc, [](HDC d) {
                 SetROP2(d, R2_XORPEN);
                 for (int pass = 0; pass < 2; ++pass) {
                     MoveToEx(d, 0, 3, nullptr);
                     LineTo(d, 10, 3);
                 }
             });
         },
         [](Grid&) {}},
        {"DrawFocusRect drawn twice restores the pixels",
         [](HDC dc) {
             // The focus rectangle is drawn by exclusive or, so the same call a second time undoes
             // the first.
             DrawFocusRect(dc, Rect(1, 1, 8, 8));
             DrawFocusRect(dc, Rect(1, 1, 8, 8));
         },
         [](Grid&) {}},
    };
    ExpectShapes(cases);
}

// The model of an elliptic region: the pixels whose centres lie in the inscribed ellipse.
Grid EllipseModel(int left, int top, int right, int bottom, char letter)
{
    // With the box 1, 1, 9, 8 the centre is (5, 4.5) and the half sizes are 4 and 3.5. Pixel (1,
    // 4) gives 0.77 + 0 and is inside; pixel (1, 1) gives 0.77 + 0.73 and is not.
    Grid grid = Blank();
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0;
    const double ry = (bottom - top) / 2.0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                Dot(grid, x, y, letter);
        }
    return grid;
}

TEST(GdiRegions, ClipRegionsAndRegionArithmetic)
{
    Surface surface;
    HRGN ellipse = CreateEllipticRgn(1, 1, 9, 8);
    // An ellipse needs more than one rectangle to describe it, hence COMPLEXREGION and not
    // SIMPLEREGION.
    EXPECT_EQ(SelectClipRgn(surface.Dc, ellipse), COMPLEXREGION);
    DeleteObject(ellipse); // the DC keeps its own copy
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(surface.Dc, Rect(0, 0, 10, 10), red);
    EXPECT_EQ(Picture(surface.Image), EllipseModel(1, 1, 9, 8, 'r'));

    // Removing the clip paints everywhere again.
    SelectClipRgn(surface.Dc, nullptr);
    TRect box;
    EXPECT_EQ(GetClipBox(surface.Dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 10, 10));

    HRGN outer = CreateRectRgn(0, 0, 6, 6);
    HRGN inner = CreateRectRgn(2, 2, 4, 4);
    // CombineRgn writes into an existing region, so an empty one is made first to receive the
    // result.
    HRGN ring = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(ring, outer, inner, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(ring, 0, 0));
    EXPECT_TRUE(PtInRegion(ring, 5, 5));
    EXPECT_FALSE(PtInRegion(ring, 6, 6)); // right and bottom edges lie outside
    EXPECT_FALSE(PtInRegion(ring, 2, 2));
    EXPECT_FALSE(PtInRegion(ring, 3, 3));
    EXPECT_TRUE(PtInRegion(ring, 4, 4));

    // ExtSelectClipRgn combines with the clip there is.
    ExtSelectClipRgn(surface.Dc, outer, RGN_COPY);
    ExtSelectClipRgn(surface.Dc, inner, RGN_DIFF);
    EXPECT_EQ(GetClipBox(surface.Dc, &box), COMPLEXREGION);
    // The clip box is the bounding rectangle, so the hole does not show in it; PtVisible is what
    // tells the hole from the ring.
    EXPECT_EQ(box, Rect(0, 0, 6, 6));
    EXPECT_FALSE(PtVisible(surface.Dc, 3, 3));
    EXPECT_TRUE(PtVisible(surface.Dc, 1, 3));

    const TPoint triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    HRGN polygon = CreatePolygonRgn(triangle, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(polygon, 0, 0));
    EXPECT_TRUE(PtInRegion(polygon, 3, 3));  // centre (3.5, 3.5): on the slanted side, 3.5 + 3.5 < 8
    EXPECT_FALSE(PtInRegion(polygon, 4, 4)); // centre (4.5, 4.5) lies outside
    // Corner ellipses of 6 x 6 have a radius of 3. The centre of pixel (0, 0) is 2.5 away from the
    // corner's centre both ways, and 0.69 + 0.69 is above 1, so it is out; (5, 0) and (9, 5) lie
    // on straight sides.
    HRGN rounded = CreateRoundRectRgn(0, 0, 10, 10, 6, 6);
    EXPECT_FALSE(PtInRegion(rounded, 0, 0));
    EXPECT_TRUE(PtInRegion(rounded, 5, 0));
    EXPECT_TRUE(PtInRegion(rounded, 9, 5));
    for (HGDIOBJ object : {HGDIOBJ(red), outer, inner, ring, polygon, rounded})
        EXPECT_TRUE(DeleteObject(object));
}

// Solid level and upright strokes are painted a run at a time: each pixel the per-pixel
// walk would visit, once per visit, cut by a clip of more than one rectangle.
TEST(GdiPixels, SolidRunsMatchThePixelWalk)
{
    // Columns 4 and 5 lie outside the clip.
    auto twoColumns = [](HDC dc) {
        HRGN left = CreateRectRgn(0, 0, 4, 10);
        HRGN right = CreateRectRgn(6, 0, 10, 10);
        // The union replaces left, and the DC keeps its own copy of the clip, so both handles can
        // be deleted at once.
        CombineRgn(left, left, right, RGN_OR);
        SelectClipRgn(dc, left);
        DeleteObject(left);
        DeleteObject(right);
    };
    // The clip is modelled last: the shape is inked as if whole, and then columns 4 and 5 are
    // blanked in each row.
    auto outsideTheClip = [](Grid& g) {
        for (std::string& row : g)
            row[4] = row[5] = '.';
    };
    const ShapeCase cases[] = {
        {"a rectangle through a clip of two rectangles",
         [&](HDC dc) {
             twoColumns(dc);
             WithTools(dc, [](HDC d) { Rectangle(d, 1, 1, 9, 8); });
         },
         [&](Grid& g) {
             Box(g, 1, 1, 9, 8, 'r');
             Frame(g, 1, 1, 9, 8, 'k');
             outsideTheClip(g);
         }},
        {"lines drawn right to left and upwards leave out their end points",
         [&](HDC dc) {
             twoColumns(dc);
             WithTools(dc, [](HDC d) {
                 // The first line runs from column 9 down to 1 and the second from row 8 up to 1;
                 // column 0 and row 0 are the end points left out.
                 MoveToEx(d, 9, 9, nullptr);
                 LineTo(d, 0, 9);
                 MoveToEx(d, 2, 8, nullptr);
                 LineTo(d, 2, 0);
             });
         },
         [&](Grid& g) {
             Box(g, 1, 9, 10, 10, 'k');
             Box(g, 2, 1, 3, 9, 'k');
             outsideTheClip(g);
         }},
        {"a one-pixel-wide rectangle in a NOTXOR pen: the pixels its outline visits twice come back",
         [](HDC dc) {
             WithTools(dc, [](HDC d) {
                 // A black pen in this mode turns white to black and black back to white, so a
                 // pixel stays inked only after an odd number of visits. In both rectangles, one a
                 // pixel wide and the other a pixel high, that leaves just the pixel at the far
                 // end.
                 SetROP2(d, R2_NOTXORPEN);
                 Rectangle(d, 2, 1, 3, 6);
                 Rectangle(d, 4, 3, 9, 4);
             });
         },
         [](Grid& g) {
             Dot(g, 2, 5, 'k');
             Dot(g, 8, 3, 'k');
         }},
    };
    ExpectShapes(cases);
}

TEST(GdiPixels, EllipseStaysInsideItsBoxAndIsSymmetric)
{
    Surface surface;
    WithTools(surface.Dc, [](HDC dc) { Ellipse(dc, 1, 2, 9, 8); });
    const Grid picture = Picture(surface.Image);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x < 9 && y >= 2 && y < 8;
            if (!inside) {
                EXPECT_EQ(picture[size_t(y)][size_t(x)], '.') << x << "," << y;
            }
            // The box spans columns 1 to 8, so the mirror image of x is 9 - x.
            EXPECT_EQ(picture[size_t(y)][size_t(x)], picture[size_t(y)][size_t(9 - x)]) << x << "," << y;
        }
    // It touches all four sides of its box, with the pen outside and the brush within.
    EXPECT_EQ(picture[2][4], 'k');
    EXPECT_EQ(picture[7][4], 'k');
    EXPECT_EQ(picture[4][1], 'k');
    EXPECT_EQ(picture[4][8], 'k');
    EXPECT_EQ(picture[4][4], 'r');
}

TEST(GdiPixels, ArcRunsCounterClockwiseFromStartToEnd)
{
    Surface surface;
    // From the radial through the right edge's middle to the one through the top's middle:
    // the upper right quarter of the ellipse outline.
    WithTools(surface.Dc, [](HDC dc) { Arc(dc, 0, 0, 10, 10, 10, 5, 5, 0); });
    const Grid picture = Picture(surface.Image);
    // Counted so that an arc that draws nothing cannot pass: the checks in the loop run for inked
    // pixels only.
    int inked = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (picture[size_t(y)][size_t(x)] == 'k') {
                ++inked;
                EXPECT_GE(x, 5) << x << "," << y;
                EXPECT_LT(y, 5) << x << "," << y;
            }
    EXPECT_GE(inked, 5);
    EXPECT_EQ(picture[0][6], 'k'); // on the outline near the top
}

TEST(GdiPixels, PixelsAndEdges)
{
    Surface surface;
    EXPECT_EQ(SetPixel(surface.Dc, 3, 4, Red), Red);
    EXPECT_EQ(GetPixel(surface.Dc, 3, 4), Red);
    EXPECT_EQ(GetPixel(surface.Dc, 0, 0), White);
    // Column 10 is the first one outside. Both calls report a point off the target by CLR_INVALID.
    EXPECT_EQ(GetPixel(surface.Dc, 10, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(surface.Dc, -1, 0, Red), CLR_INVALID);

    TRect rect = Rect(0, 0, 10, 10);
    // The sunken edge is two pixels deep, an outer and an inner line, and BF_ADJUST moves the
    // rectangle in by both: 0..10 becomes 2..8.
    DrawEdge(surface.Dc, rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(rect, Rect(2, 2, 8, 8));
    const COLORREF shadow = COLORREF(GetSysColor(COLOR_BTNSHADOW));
    const COLORREF highlight = COLORREF(GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF darkShadow = COLORREF(GetSysColor(COLOR_3DDKSHADOW));
    const COLORREF light = COLORREF(GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(surface.Dc, 4, 0), shadow);     // outer top
    EXPECT_EQ(GetPixel(surface.Dc, 0, 4), shadow);     // outer left
    EXPECT_EQ(GetPixel(surface.Dc, 4, 9), highlight);  // outer bottom
    EXPECT_EQ(GetPixel(surface.Dc, 9, 0), highlight);  // the far corners are the bottom-right colour's
    EXPECT_EQ(GetPixel(surface.Dc, 4, 1), darkShadow); // inner top
    EXPECT_EQ(GetPixel(surface.Dc, 8, 4), light);      // inner right
}

TEST(GdiBlits, CopyStretchKeyAndBlend)
{
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 2, 2);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The source is red and blue above white and black: four different colours, so a flipped or
    // shifted copy shows.
    SetPixel(memory, 0, 0, Red);
    SetPixel(memory, 1, 0, Blue);
    SetPixel(memory, 0, 1, White);
    SetPixel(memory, 1, 1, Black);

    {
        Surface surface;
        BitBlt(surface.Dc, 3, 4, 2, 2, memory, 0, 0, SRCCOPY);
        Grid expected = Blank();
        Dot(expected, 3, 4, 'r');
        Dot(expected, 4, 4, 'b');
        Dot(expected, 4, 5, 'k'); // (3, 5) is the white source pixel
        EXPECT_EQ(Picture(surface.Image), expected);
    }
    {
        Surface surface;
        // Doubling turns each source pixel into a 2 x 2 block. The white block at columns 0 and 1,
        // rows 2 and 3 needs no model, as the surface is white already.
        StretchBlt(surface.Dc, 0, 0, 4, 4, memory, 0, 0, 2, 2, SRCCOPY);
        Grid expected = Blank();
        Box(expected, 0, 0, 2, 2, 'r');
        Box(expected, 2, 0, 4, 2, 'b');
        Box(expected, 2, 2, 4, 4, 'k');
        EXPECT_EQ(Picture(surface.Image), expected);
    }
    {
        Surface surface;
        // The key colour (white) is left out.
        FillRect(surface.Dc, Rect(0, 0, 10, 10), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The black ground makes the left-out pixel visible: (0, 1) keeps it, where a plain copy
        // would have put white.
        TransparentBlt(surface.Dc, 0, 0, 2, 2, memory, 0, 0, 2, 2, White);
        EXPECT_EQ(GetPixel(surface.Dc, 0, 0), Red);
        EXPECT_EQ(GetPixel(surface.Dc, 0, 1), Black);
    }
    {
        Surface surface;
        BLENDFUNCTION blend;
        blend.SourceConstantAlpha = 128;
        AlphaBlend(surface.Dc, 0, 0, 1, 1, memory, 0, 0, 1, 1, blend);
        // Red over white at 128/255: red stays 255, green and blue drop to about half.
        const QRgb pixel = surface.Image.pixel(0, 0);
        EXPECT_EQ(qRed(pixel), 255);
        EXPECT_NEAR(qGreen(pixel), 127, 1);
        EXPECT_NEAR(qBlue(pixel), 127, 1);
    }
    // The bitmap must leave the DC before it is deleted, so the DC's first bitmap goes back in.
    SelectObject(memory, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
}

TEST(GdiBlits, AlphaBlendWithSourceAlphaUsesPremultipliedPixels)
{
    QImage source(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Premultiplying turns blue 255 at alpha 128 into a stored 128. The blend adds that as it is
    // to the black ground scaled by the rest, giving 128; multiplying by alpha once more would
    // give about 64.
    source.setPixel(0, 0, qPremultiply(qRgba(0, 0, 255, 128)));
    HDC from = CreateImageDC(&source);
    Surface surface;
    FillRect(surface.Dc, Rect(0, 0, 1, 1), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(surface.Dc, 0, 0, 1, 1, from, 0, 0, 1, 1, blend);
    const QRgb pixel = surface.Image.pixel(0, 0);
    EXPECT_NEAR(qBlue(pixel), 128, 1);
    EXPECT_EQ(qRed(pixel), 0);
    EXPECT_EQ(qAlpha(pixel), 255);
    DeleteDC(from);
}

TEST(GdiGradients, RectangleGradientRunsFromFirstToLastColour)
{
    Surface surface;
    // Channels are 16 bits wide, so 0xFF00 means 255. The second vertex is the exclusive corner:
    // columns 0 to 3 and rows 0 and 1 are filled, and (4, 0) and (0, 2) stay white.
    const TRIVERTEX vertices[] = {{0, 0, 0, 0, 0, 0}, {4, 2, 0xFF00, 0, 0, 0}};
    const GRADIENT_RECT rect{0, 1};
    ASSERT_TRUE(GradientFill(surface.Dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H));
    // Below any channel value, so that column 0 with red 0 also passes the strict comparison.
    int previous = -1;
    for (int x = 0; x < 4; ++x) {
        const QRgb pixel = surface.Image.pixel(x, 1);
        EXPECT_GT(qRed(pixel), previous);
        EXPECT_EQ(qGreen(pixel), 0);
        EXPECT_EQ(qAlpha(pixel), 255); // gradients are opaque whatever the vertices' alpha
        previous = qRed(pixel);
    }
    EXPECT_EQ(qRed(surface.Image.pixel(0, 0)), 0);
    EXPECT_EQ(surface.Image.pixel(4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(surface.Image.pixel(0, 2), 0xFFFFFFFFu);
}

TEST(GdiObjects, StaleHandlesFailAndSelectedObjectsOutliveDeleteObject)
{
    Surface surface;
    HBRUSH brush = CreateSolidBrush(Blue);
    SelectObject(surface.Dc, brush);
    EXPECT_TRUE(DeleteObject(brush)); // still selected: lives on in the DC
    SelectObject(surface.Dc, GetStockObject(NULL_PEN));
    // Without a pen the rectangle is one pixel smaller, so the brush covers 0 to 1 and (1, 1) is
    // its last pixel.
    Rectangle(surface.Dc, 0, 0, 3, 3);
    EXPECT_EQ(GetPixel(surface.Dc, 1, 1), Blue);
    SelectObject(surface.Dc, GetStockObject(WHITE_BRUSH)); // the last reference goes
    EXPECT_EQ(GetObjectType(brush), 0);
    EXPECT_FALSE(DeleteObject(brush));

    // Deleting a stock object reports success but has no effect, which the type look-up after it
    // confirms.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))); // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);

    // Used up to its end, so it is the DC last found live.
    HDC gone = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(LineTo(gone, 1, 1));
    DeleteDC(gone);
    // The handle was valid a moment ago, so a DC remembered from the last call must not be served
    // again once it has been deleted.
    EXPECT_FALSE(LineTo(gone, 1, 1));
    EXPECT_EQ(SaveDC(gone), 0);
    EXPECT_FALSE(DeleteDC(gone));

    // A bitmap lives in one memory DC at a time.
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 4, 4);
    EXPECT_NE(SelectObject(first, bitmap), nullptr);
    // The refusal is a null result, and it lasts until deleting the first DC lets go of the
    // bitmap.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    DeleteDC(first);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    DeleteDC(second);
    DeleteObject(bitmap);

    EXPECT_EQ(GetDeviceCaps(surface.Dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(surface.Dc, LOGPIXELSY), 96);
}

TEST(GdiPaths, StrokeAndFillThePathRecorded)
{
    Surface surface;
    WithTools(surface.Dc, [](HDC dc) {
        // Between BeginPath and EndPath the calls are recorded and draw nothing, which is why no
        // black pen pixel appears. FillPath covers 1 to 4 each way, leaving out the right and
        // bottom edges.
        BeginPath(dc);
        MoveToEx(dc, 1, 1, nullptr);
        LineTo(dc, 5, 1);
        LineTo(dc, 5, 5);
        LineTo(dc, 1, 5);
        CloseFigure(dc);
        EndPath(dc);
        FillPath(dc);
    });
    Grid expected = Blank();
    Box(expected, 1, 1, 5, 5, 'r');
    EXPECT_EQ(Picture(surface.Image), expected);
    EXPECT_FALSE(StrokePath(surface.Dc)); // the fill consumed the path
}

} // namespace

// Mended: a box's width was right - left in an int, so a bar from INT_MIN to INT_MAX (or to
// the int range's end from near the target) painted nothing or the wrong pixels, the origin
// was added in an int, and a gradient visited every pixel of its rectangle. Every box call
// given a box that reaches past the int range on one or both sides paints what the same box
// cut just outside the target paints; one lying wholly beyond the target paints nothing.
TEST(GdiPixels, FarBoxesPaintTheirVisiblePartOrNothing)
{
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 2, 2);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // No source pixel is white, so in the blits any pixel that is not white is ink. It also means
    // that the white key of TransparentBlt leaves nothing out.
    SetPixel(memory, 0, 0, Red);
    SetPixel(memory, 1, 0, Blue);
    SetPixel(memory, 0, 1, Black);
    SetPixel(memory, 1, 1, Red);
    using BoxCall = std::function<void(HDC, int left, int top, int right, int bottom)>;
    struct Case {
        const char* Name;
        BoxCall Draw;
    };
    const std::vector<Case> cases = {
        {"FillRect", [](HDC dc, int l, int t, int r, int b) { FillRect(dc, Rect(l, t, r, b), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }},
        {"Rectangle with a pen", [](HDC dc, int l, int t, int r, int b) { WithTools(dc, [&](HDC d) { Rectangle(d, l, t, r, b); }); }},
        {"Rectangle with a wide pen", [](HDC dc, int l, int t, int r, int b) { WithTools(dc, [&](HDC d) { Rectangle(d, l, t, r, b); }, PS_SOLID, 3); }},
        {"Rectangle without a pen", [](HDC dc, int l, int t, int r, int b) { WithTools(dc, [&](HDC d) { Rectangle(d, l, t, r, b); }, PS_NULL); }},
        {"FrameRect", [](HDC dc, int l, int t, int r, int b) { FrameRect(dc, Rect(l, t, r, b), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }},
        {"InvertRect", [](HDC dc, int l, int t, int r, int b) { InvertRect(dc, Rect(l, t, r, b)); }},
        {"DrawFocusRect", [](HDC dc, int l, int t, int r, int b) { DrawFocusRect(dc, Rect(l, t, r, b)); }},
        {"DrawEdge", [](HDC dc, int l, int t, int r, int b) {
             TRect rect = Rect(l, t, r, b);
             DrawEdge(dc, rect, EDGE_SUNKEN, BF_RECT | BF_MIDDLE); }},
        {"IntersectClipRect", [](HDC dc, int l, int t, int r, int b) {
             IntersectClipRect(dc, l, t, r, b);
             FillRect(dc, Rect(0, 0, 10, 10), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             SelectClipRgn(dc, nullptr); }},
        {"FillRgn", [](HDC dc, int l, int t, int r, int b) {
             HRGN region = CreateRectRgn(l, t, r, b);
             FillRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             DeleteObject(region); }},
        {"RoundRect", [](HDC dc, int l, int t, int r, int b) { WithTools(dc, [&](HDC d) { RoundRect(d, l, t, r, b, 4, 4); }); }},
        {"GradientFill", [](HDC dc, int l, int t, int r, int b) {
             // Both ends have the same colour, so the picture does not depend on how long the
             // gradient is, and the far box can be compared with the cut one.
             const TRIVERTEX vertices[] = {{l, t, 0xFF00, 0, 0, 0}, {r, b, 0xFF00, 0, 0, 0}};
             const GRADIENT_RECT rect{0, 1};
             GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V); }},
        {"StretchBlt", [memory](HDC dc, int l, int t, int r, int b) {
             // The blits take a size instead of a far corner. The subtraction is done in long
             // long, as INT_MAX - INT_MIN = 4294967295 does not fit in an int, and is then held to
             // INT_MAX.
             StretchBlt(dc, l, t, int(std::clamp<long long>(0LL + r - l, 0, INT_MAX)), int(std::clamp<long long>(0LL + b - t, 0, INT_MAX)), memory, 0, 0, 2, 2, SRCCOPY); }},
        {"AlphaBlend", [memory](HDC dc, int l, int t, int r, int b) {
             BLENDFUNCTION blend;
             AlphaBlend(dc, l, t, int(std::clamp<long long>(0LL + r - l, 0, INT_MAX)), int(std::clamp<long long>(0LL + b - t, 0, INT_MAX)), memory, 0, 0, 2, 2, blend); }},
        {"TransparentBlt", [memory](HDC dc, int l, int t, int r, int b) {
             TransparentBlt(dc, l, t, int(std::clamp<long long>(0LL + r - l, 0, INT_MAX)), int(std::clamp<long long>(0LL + b - t, 0, INT_MAX)), memory, 0, 0, 2, 2, White); }},
    };
    struct Reach {
        int Left, Top, Right, Bottom; // the box drawn
        int CutLeft, CutTop, CutRight, CutBottom; // the same box cut just outside the target
    };
    // The cuts lie at -4 and 14, four pixels beyond the target, so that neither the 3-pixel pen
    // nor the rounded corners of the cut box reach into 0..9, where the far box has no edge
    // either.
    const std::vector<Reach> reaches = {
        {INT_MIN, 2, INT_MAX, 8, -4, 2, 14, 8},
        {-3, 2, INT_MAX, 8, -3, 2, 14, 8},
        {INT_MIN, 2, 6, 8, -4, 2, 6, 8},
        {2, INT_MIN, 7, INT_MAX, 2, -4, 7, 14},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, -4, -4, 14, 14},
    };
    for (const Case& call : cases) {
        // Guards against an empty comparison: two blank pictures are equal, so each call has to
        // leave ink on the cut box at least once.
        bool inked = false;
        for (const Reach& reach : reaches) {
            SCOPED_TRACE(testing::Message() << call.Name << " " << reach.Left << "," << reach.Top << "," << reach.Right
                                            << "," << reach.Bottom);
            // The blits map their source across the box, so the cut box's picture differs:
            // they are held to the rule that ink covers the box and lands nowhere else.
            Surface drawn, cut;
            call.Draw(drawn.Dc, reach.Left, reach.Top, reach.Right, reach.Bottom);
            call.Draw(cut.Dc, reach.CutLeft, reach.CutTop, reach.CutRight, reach.CutBottom);
            // Tells the three blits by name, so a case that is renamed or added has to keep to
            // this test.
            const bool blit = QByteArray(call.Name).endsWith("Blt") || QByteArray(call.Name) == "AlphaBlend";
            inked = inked || Picture(cut.Image) != Blank();
            if (!blit) {
                EXPECT_EQ(Picture(drawn.Image), Picture(cut.Image));
                continue;
            }
            // The box a blit is given: its size held to the int range.
            const long long right = reach.Left + std::clamp<long long>(0LL + reach.Right - reach.Left, 0, INT_MAX);
            // Same sum as for the right edge. From INT_MIN, a size cut to INT_MAX ends at
            // -2147483648 + 2147483647 = -1, short of the target, so such a blit must paint
            // nothing; from -3 it ends far beyond and all ten columns are inked.
            const long long bottom = reach.Top + std::clamp<long long>(0LL + reach.Bottom - reach.Top, 0, INT_MAX);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    EXPECT_EQ(drawn.Image.pixel(x, y) != 0xFFFFFFFFu,
                              x >= reach.Left && x < right && y >= reach.Top && y < bottom)
                        << x << "," << y;
        }
        EXPECT_TRUE(inked) << call.Name;
        // A box wholly beyond the target, on any side, near the ends of the int range.
        for (const TRect beyond : {TRect{INT_MAX - 50, 2, INT_MAX, 8}, TRect{INT_MIN, 2, INT_MIN + 50, 8},
                                   TRect{2, INT_MAX - 50, 8, INT_MAX}, TRect{16777216, 2, 16777226, 8}}) {
            SCOPED_TRACE(testing::Message() << call.Name << " beyond " << beyond.Left << "," << beyond.Top);
            // Here the blits need no rule of their own, as none of the calls may paint anything.
            Surface drawn;
            call.Draw(drawn.Dc, beyond.Left, beyond.Top, beyond.Right, beyond.Bottom);
            EXPECT_EQ(Picture(drawn.Image), Blank());
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
