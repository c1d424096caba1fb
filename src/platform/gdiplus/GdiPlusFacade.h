#pragma once
// The GDI+ facade: our own replacements for the GDI+ calls that libgdiplus cannot serve as
// GDI+ does, and the few exports it lacks. They have their own names (never "Gdip..."): a
// function of ours named like a libgdiplus export would also replace the calls libgdiplus
// makes to itself.
//
// What it replaces and why:
//  - Start-up and shut-down. libgdiplus has one global session, and its shut-down aborts
//    inside fontconfig once fonts have been used: the patterns Pango and cairo cache stay
//    referenced. Startup counts sessions and hands out its own tokens; when the last session
//    ends libgdiplus is shut down only if no font was ever made, else it stays up until the
//    process ends (which needs no clean-up).
//  - Graphics on a device context. libgdiplus's own HDC calls treat the HDC as one of its
//    graphics objects. CreateGraphicsFromSurface draws on the surface's pixels instead.
//  - Clip resets inside a container. libgdiplus re-derives a container's clip through the
//    current world transform; ResetClip and the SetClip calls here keep it in place.
//  - Path fills. Under an unscaled device transform libgdiplus strokes a one-pixel outline
//    around every path it fills, which widens the shape by half a pixel on each side and
//    costs twice the fill itself; GDI+ fills the outline alone.
//  - Image streams. libgdiplus's IStream calls are not implemented; ours read and write a
//    TStream through its delegate interface.
//  - Font families and fonts. libgdiplus never reports a missing family; ours asks
//    fontconfig. Fonts are noted for the shut-down rule above.
//  - Bitmap locking (libgdiplus writes 84 bytes into the caller's BitmapData record, more
//    than the 32 GDI+ declares), point transforms (a no-op in libgdiplus), and conversions
//    between GDI+ bitmaps and regions and the GDI layer's QImage and QRegion.
//  - Missing exports: region bounds in integers, cached bitmaps, bitmaps from a device-
//    independent bitmap, and metafile comments.
//
// Known libgdiplus differences that stay (callers work around them):
//  - A path gradient fades over a circle of radius min(width, height) / 2 around the centre
//    point whatever the path's shape; wide sheens must be built another way.
//  - With StringFormatFlagsNoWrap no trimming or ellipsis is drawn; use LineLimit with a
//    one-line box, or cut the text.
//  - Gradients made from a rectangle stretch on long shapes; make them from two points.
//  - Lines include their end point; DrawRectangle covers width + 1 by height + 1 pixels.
//  - PixelOffsetMode does nothing; text boxes have no GDI+ padding.
//
// Error model: every call returns a GpStatus and writes its outputs only on Ok.
// Thread-safety: the session and font counters are guarded; everything else belongs to the
// UI thread, like the graphics objects it works on.
#include "platform/gdiplus/GdiPlusFlat.h"

#include <QString>

#include <memory>

class GdiSurface;
class QImage;
class QRegion;
class TStream;

namespace GdiPlus {

// ---- Start-up and shut-down -----------------------------------------------------------

// Starts a session: the first one starts libgdiplus. input must have GdiplusVersion 1 (else
// UnsupportedGdiplusVersion). When input suppresses the background thread and output is
// given, output receives a notification hook and unhook that do nothing (libgdiplus runs
// no background thread). *token receives a token of ours, never 0.
GpStatus Startup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the session of token; unknown tokens are ignored. See above for the real shut-down.
void Shutdown(ULONG_PTR token);
// The number of open sessions, and whether libgdiplus itself is running.
int SessionCount();
bool IsRunning();

// ---- Graphics -------------------------------------------------------------------------

// A graphics over the surface's pixels: the surface's clip, its origin as the world
// translation, all inside a container, so that ResetTransform and ResetClip on it return to
// the device context's origin and clip rather than to the whole image. Delete it with
// DeleteGraphics.
GpStatus CreateGraphicsFromSurface(GdiSurface* surface, GpGraphics** graphics);
// True when the graphics was made over this surface and the surface still has the pixels,
// clip and origin it had then (and its device context is not handed out): a graphics in its
// first state stands as a new one made now would.
bool IsSurfaceGraphicsCurrent(GpGraphics* graphics, GdiSurface* surface);
// Deletes any graphics (from a surface or from an image) and what the facade keeps for it.
GpStatus DeleteGraphics(GpGraphics* graphics);
// The device context of a graphics made from a surface (after flushing the drawing so far):
// the surface itself. A graphics made from an image has none: NotImplemented.
GpStatus GetSurfaceDC(GpGraphics* graphics, GdiSurface** surface);
// Ends the use of the device context from GetSurfaceDC (InvalidParameter for another one).
GpStatus ReleaseSurfaceDC(GpGraphics* graphics, GdiSurface* surface);

// Clipping that keeps a container's clip where it belongs under any world transform. A clip
// rectangle or path reaching past EngineReach (below) is cut to it first, so the engine
// never wraps its edges, and a clip path's open figures are clipped to as closed ones, as
// GDI+ does (libgdiplus takes an open curved figure for no area).
GpStatus ResetClip(GpGraphics* graphics);
GpStatus SetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, GpCombineMode mode);
GpStatus SetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height, GpCombineMode mode);
GpStatus SetClipRegion(GpGraphics* graphics, GpRegion* region, GpCombineMode mode);
GpStatus SetClipPath(GpGraphics* graphics, GpPath* path, GpCombineMode mode);

// ---- Drawing: every coordinate within the engine's reach ---------------------------------
//
// The engine holds device coordinates in 24.8 fixed point: one beyond 2^23 pixels from the
// device's origin wraps back by 2^24, so a rectangle at x 16,777,266 paints at x 50 and a bar
// from x 50 to 12,000,000 paints from 0 to 49. Every drawing call below follows one rule, in
// double arithmetic on the shape's device coordinates (world and page transforms and a
// surface's origin applied):
//  - a shape (grown by its pen's reach, an em around text) that lies within EngineReach of
//    the device's origin goes to the engine as it is;
//  - one that misses the pixels the graphics can paint (a surface's image, or the visible
//    clip) draws nothing;
//  - any other (a long shape crossing the target from far away) is cut to those pixels grown
//    by its pen's reach: figures are clipped as polygons (fills) or runs of lines (outlines),
//    curves flattened within a tenth of a pixel near the target, upright rectangles and
//    images cut as rectangles (an image turned by the transform is not cut: it draws
//    nothing), and text laid out in a box of its own size at the same place. A dashed
//    outline starts its pattern afresh where it was cut.
// So a shape draws where it is placed or not at all. The integer forms take their
// coordinates as reals. Statuses as libgdiplus gives them; nothing drawn is Ok.
inline constexpr double EngineReach = 1 << 22;

GpStatus DrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus DrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);
GpStatus DrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus DrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);
GpStatus DrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus DrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
GpStatus DrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count);
GpStatus DrawRectanglesI(GpGraphics* graphics, GpPen* pen, const GpRect* rects, INT count);
GpStatus DrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                 REAL sweepAngle);
GpStatus DrawArcI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height, REAL startAngle,
                  REAL sweepAngle);
GpStatus DrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                 REAL sweepAngle);
GpStatus DrawPieI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height, REAL startAngle,
                  REAL sweepAngle);
GpStatus DrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                    REAL y4);
GpStatus DrawBezierI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4);
GpStatus DrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus DrawBeziersI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);
GpStatus DrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus DrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
GpStatus DrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus DrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);
GpStatus DrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);

GpStatus FillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus FillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus FillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count);
GpStatus FillRectanglesI(GpGraphics* graphics, GpBrush* brush, const GpRect* rects, INT count);
GpStatus FillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus FillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus FillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                 REAL sweepAngle);
GpStatus FillPieI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height, REAL startAngle,
                  REAL sweepAngle);
GpStatus FillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, GpFillMode fillMode);
GpStatus FillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count, GpFillMode fillMode);
// Fills a path as GDI+ does, without libgdiplus's outline: the path's figures, their curves
// as lines within a tenth of a device pixel, go to libgdiplus as one polygon with the path's
// fill mode, which it fills without an outline, under any brush, transform and clip. A path
// of several figures drawn aliased keeps libgdiplus's own fill, outline included: its aliased
// rasteriser does not cancel the joins between the figures exactly.
GpStatus FillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);

// Pictures. A bitmap drawn into a rectangle at another size, or off the pixel grid, with an
// interpolation other than nearest-neighbour is sampled as if its edge pixels went on beyond
// it, and its ink is cut to the rectangle: the rectangle is covered to its edges and nothing
// leaks past them (libgdiplus reads transparency past the edges, so it fades the edge pixels
// and lets them bleed a pixel out). The form without a size draws the image at its size in
// pixels.
GpStatus DrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y);
GpStatus DrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
GpStatus DrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height);
GpStatus DrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);
GpStatus DrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstX, REAL dstY, REAL dstWidth, REAL dstHeight,
                           REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, GpUnit srcUnit,
                           const GpImageAttributes* attributes, ImageAbort callback, void* callbackData);
GpStatus DrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY, INT dstWidth, INT dstHeight,
                            INT srcX, INT srcY, INT srcWidth, INT srcHeight, GpUnit srcUnit,
                            const GpImageAttributes* attributes, ImageAbort callback, void* callbackData);

namespace Detail {
struct EdgePaddedBitmap;
}

// A picture kept for drawing again and again: a bitmap's pixels copied once with its edge
// pixels repeated around them, which every later draw samples at any size (a draw of the
// image itself at another size copies the part it samples each time, as much as the whole
// picture when it is shown whole), or a clone of an image that is no bitmap. Its owner keeps
// it with the picture it was made from and lets it go when the picture changes.
class KeptImage {
public:
    // The image kept (the image itself stays the caller's); nullptr when it cannot be read.
    static std::unique_ptr<KeptImage> Make(GpImage* image);
    ~KeptImage();
    KeptImage(const KeptImage&) = delete;
    KeptImage& operator=(const KeptImage&) = delete;

    UINT Width() const { return FWidth; }
    UINT Height() const { return FHeight; }
    // Draws the whole image into the rectangle, as DrawImageRect draws the image.
    GpStatus Draw(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height) const;

private:
    KeptImage();
    UINT FWidth = 0;
    UINT FHeight = 0;
    std::unique_ptr<Detail::EdgePaddedBitmap> FPadded;
    GpImage* FImage = nullptr;
};

// The pixels copied with their edges repeated so far in this process, by draws at another size
// and by kept images: a picture drawn again from its kept image copies none.
quint64 EdgePaddedPixelsCopied();

// Graphics on a window: no window pixels exist outside a paint, so NotImplemented.
GpStatus CreateGraphicsFromWindow(ULONG_PTR window, GpGraphics** graphics);

// Device pixels per unit at dpi (world, display and pixel units are pixels here).
double UnitToPixels(GpUnit unit, double dpi);

// Transforms points between coordinate spaces (CoordinateSpaceWorld, Page, Device): world
// to page through the world transform, page to device through the page unit and scale.
// The integer form rounds to the nearest pixel.
GpStatus TransformPoints(GpGraphics* graphics, INT destinationSpace, INT sourceSpace, GpPointF* points, INT count);
GpStatus TransformPointsI(GpGraphics* graphics, INT destinationSpace, INT sourceSpace, GpPoint* points, INT count);

// ---- Images and streams ---------------------------------------------------------------

// Decodes the image or bitmap file of that name as libgdiplus does, but only a regular file
// (links are followed) is opened, and nothing else is waited on: a FIFO, a device or a folder
// gives at once the status of a missing file (OutOfMemory for an image, InvalidParameter for
// a bitmap). The ICM forms also apply the file's embedded colour profile.
GpStatus LoadImageFromFile(const WCHAR* fileName, GpImage** image);
GpStatus LoadImageFromFileICM(const WCHAR* fileName, GpImage** image);
GpStatus CreateBitmapFromFile(const WCHAR* fileName, GpBitmap** bitmap);
GpStatus CreateBitmapFromFileICM(const WCHAR* fileName, GpBitmap** bitmap);

// Decodes an image from the stream, starting at its position; offsets the decoder asks for
// are relative to that start. Undecodable bytes give a failure status and no image.
GpStatus LoadImageFromStream(TStream* stream, GpImage** image);
GpStatus CreateBitmapFromStream(TStream* stream, GpBitmap** bitmap);
// A bitmap from the program's embedded resource of that name (instance is ignored: the
// program has one resource set); FileNotFound when there is none, the decoder's status when
// it cannot be read.
GpStatus CreateBitmapFromResource(void* instance, const WCHAR* name, GpBitmap** bitmap);
// Encodes the image into the stream at its position with the encoder of that class id.
GpStatus SaveImageToStream(GpImage* image, TStream* stream, const CLSID* encoder, const EncoderParameters* parameters);

// The lock record with room for the private fields libgdiplus keeps in it.
struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    PixelFormat Format;
    void* Scan0;
    ULONG_PTR Reserved;
    BYTE PrivateArea[96];
};
GpStatus LockBitmapBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data);
GpStatus UnlockBitmapBits(GpBitmap* bitmap, BitmapData* data);

// Device bitmaps and icons (the GDI layer keeps their pixels in a QImage).
enum class ImageAlpha { Ignore, Keep };
// A new bitmap holding a copy of the image's pixels; with ImageAlpha::Ignore the result is
// opaque (a device bitmap's unused alpha byte), with Keep the alpha is kept (an icon).
GpStatus CreateBitmapFromImage(const QImage& image, ImageAlpha alpha, GpBitmap** bitmap);
// The bitmap's pixels as an ARGB32 premultiplied image, composited over background (an
// opaque background gives an opaque image; a transparent one keeps the bitmap's alpha).
GpStatus CreateImageFromBitmap(GpBitmap* bitmap, ARGB background, QImage* image);

// Regions (the GDI layer keeps its regions as a QRegion).
GpStatus CreateRegionFromQRegion(const QRegion& source, GpRegion** region);
// The region's pixel coverage, in device pixels.
GpStatus GetRegionAsQRegion(GpRegion* region, QRegion* result);

// ---- Fonts ----------------------------------------------------------------------------

// Whether fontconfig has the family, itself or as a face the configuration binds to the name
// (an alias such as Tahoma -> DejaVu Sans counts; a mere fallback does not). Cached.
bool FontFamilyExists(const QString& name);
// A family by name; FontFamilyNotFound when fontconfig has no such family. The collection
// is ignored (libgdiplus has only the installed fonts).
GpStatus CreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
GpStatus CloneFontFamily(GpFontFamily* family, GpFontFamily** clone);
// Deletes a family; the generic families are shared and never deleted.
GpStatus DeleteFontFamily(GpFontFamily* family);
// The shared generic families.
GpStatus GetGenericFontFamilySansSerif(GpFontFamily** family);
GpStatus GetGenericFontFamilySerif(GpFontFamily** family);
GpStatus GetGenericFontFamilyMonospace(GpFontFamily** family);
GpStatus CreateFont(const GpFontFamily* family, REAL emSize, INT style, GpUnit unit, GpFont** font);
GpStatus CloneFont(GpFont* font, GpFont** clone);
GpStatus DeleteFont(GpFont* font);
// Text measured and drawn as GDI+ does; drawn under the rule for far coordinates above. A
// font larger than 512 pixels to the em is never handed to the engine: the text is laid out
// in its face at 512 pixels and scaled, drawn as filled outlines (anti-aliased unless the
// graphics' text rendering hint is one bit per pixel) within the clip, so a huge font costs
// what its outlines and the clip cost and leaves the engine's fonts intact.
GpStatus DrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font, const GpRectF* layoutRect,
                    const GpStringFormat* format, const GpBrush* brush);
// Text drawn by the engine in the font as it is, under the rule for far coordinates alone:
// for the text code that places the engine's text itself and keeps its fonts small.
GpStatus DrawEngineString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                          const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush);
GpStatus MeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                       const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                       INT* codepointsFitted, INT* linesFilled);

// ---- Exports libgdiplus lacks -----------------------------------------------------------

// The region's bounds widened to whole pixels (left and top down, right and bottom up).
GpStatus GetRegionBoundsI(GpRegion* region, GpGraphics* graphics, GpRect* rect);

// A cached bitmap: a premultiplied copy of a bitmap, ready to be drawn unscaled.
struct GpCachedBitmap;
GpStatus CreateCachedBitmap(GpBitmap* bitmap, GpGraphics* graphics, GpCachedBitmap** cached);
GpStatus DeleteCachedBitmap(GpCachedBitmap* cached);
GpStatus DrawCachedBitmap(GpGraphics* graphics, GpCachedBitmap* cached, INT x, INT y);

// A device-independent bitmap's header (Windows layout: 40 bytes).
struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight; // positive: bottom-up rows; negative: top-down
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression; // only BI_RGB (0) is read
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1]; // the palette of 1, 4 and 8 bit images follows the header
};
// A new 32bppRGB bitmap from uncompressed 1, 4, 8, 24 or 32 bit DIB rows (rows padded to 4
// bytes); other formats give InvalidParameter.
GpStatus CreateBitmapFromGdiDib(const BITMAPINFO* info, const void* bits, GpBitmap** bitmap);

// Metafile comments: there are no metafile graphics here, so a comment is accepted and dropped.
GpStatus Comment(GpGraphics* graphics, UINT size, const BYTE* data);

// The other exports libgdiplus lacks, which nothing here calls: NotImplemented (the
// metafile conversion answers 0 bytes).
struct GpPathIterator;
GpStatus CreateMetafileFromWmfFile(const WCHAR* fileName, const void* placeableHeader, GpImage** metafile);
GpStatus CreateStreamOnFile(const WCHAR* fileName, UINT access, void** stream);
UINT EmfToWmfBits(void* metafile, UINT size, BYTE* data, INT mapMode, INT flags);
GpStatus FontCollectionEnumerable(GpFontCollection* collection, GpGraphics* graphics, INT* count);
GpStatus FontCollectionEnumerate(GpFontCollection* collection, INT wanted, GpFontFamily** families, INT* found,
                                 GpGraphics* graphics);
GpStatus PathIterIsValid(GpPathIterator* iterator, BOOL* valid);

} // namespace GdiPlus
