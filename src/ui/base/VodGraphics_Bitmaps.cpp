// The canvas's bitmap placement, named and scaled bitmaps, and texture fills.
#include "ui/base/VodGraphics.h"

#include "ui/base/PictureContainer.h"
#include "ui/base/VodGraphicsSVGEngine.h"
#include "ui/base/VodUtils.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

// A true result guarantees that svg, its SVG() engine and its content are all present, so callers
// may use them without further checks. A null picture gives a null svg and false. On false, svg
// can still be set, namely when the graphic is an SVG bitmap without an engine or content, so it
// must not be used then.
bool HoldsSVG(TPicture* picture, TVodSVGBitmap*& svg)
{
    svg = picture ? dynamic_cast<TVodSVGBitmap*>(picture->Graphic()) : nullptr;
    return svg && svg->SVG() && svg->HasSVG();
}

// The importer draws the picture into rect on this canvas, following the canvas's current
// transform (an SVG picture inside an SVG image element lands where its element is).
void DrawSVGOn(TVodGraphics* canvas, TVodSVGBitmap* svg, const TRectF& rect)
{
    // An importer can take this canvas object itself and so sees its transform, while any other
    // engine gets just the underlying native canvas.
    if (auto* importer = dynamic_cast<TVodGraphicsSVGImport*>(svg->SVG()))
        importer->Draw(canvas, rect, true, true);
    else
        svg->SVG()->Draw(canvas->Canvas(), rect, true);
}

} // namespace

// Works out the size at which a picture is drawn in a box and leaves its position to
// GetBitmapDrawRectangle. With the aspect ratio kept, the picture shrinks to fit and grows past
// its own size only when AStretch is set. The last parameter has no name and no effect, so
// cropping never changes the size.
void TVodGraphics::GetAspectSize(float& AWidth, float& AHeight, float AOriginalWidth, float AOriginalHeight,
                                 float ANewWidth, float ANewHeight, bool AAspectRatio, bool AStretch, bool)
{
    if (AAspectRatio) {
        // Both ratios below divide by a height, so an empty picture or box has to leave here with
        // a zero size.
        if (AOriginalWidth <= 0 || AOriginalHeight <= 0 || ANewWidth <= 0 || ANewHeight <= 0) {
            AWidth = 0;
            AHeight = 0;
        } else if (ANewWidth <= AOriginalWidth || ANewHeight <= AOriginalHeight || AStretch) {
            // The picture is narrower in shape than the box, so the height is the limit; otherwise
            // the width is. A 200 x 100 picture in a 100 x 100 box compares 2 with 1, takes the
            // width of 100 and gets a height of 100 * 100 / 200 = 50. A 100 x 200 picture compares
            // 0.5 with 1 and becomes 50 x 100.
            if (AOriginalWidth / AOriginalHeight < ANewWidth / ANewHeight) {
                AHeight = ANewHeight;
                AWidth = ANewHeight * AOriginalWidth / AOriginalHeight;
            } else {
                AWidth = ANewWidth;
                AHeight = ANewWidth * AOriginalHeight / AOriginalWidth;
            }
        } else {
            // Reached when the box is larger than the picture in both directions and stretching is
            // off, so the picture keeps its own size.
            AWidth = AOriginalWidth;
            AHeight = AOriginalHeight;
        }
    } else if (AStretch) {
        // Each direction is scaled on its own, so the picture is distorted when its shape differs
        // from the box's.
        AWidth = ANewWidth;
        AHeight = ANewHeight;
    } else {
        // The box plays no part here, so the result can be larger than the box.
        AWidth = AOriginalWidth;
        AHeight = AOriginalHeight;
    }
}

// Places the size from GetAspectSize inside the rectangle, at its top left corner or centred.
// DrawBitmap takes its target from here, so a caller can ask beforehand where a picture will land.
// A null picture gives an empty rectangle.
TRectF TVodGraphics::GetBitmapDrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TPicture* ABitmap,
                                            bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    if (!ABitmap)
        return {};
    float w = 0;
    float h = 0;
    const float rw = float(ARight - ALeft);
    const float rh = float(ABottom - ATop);
    GetAspectSize(w, h, float(ABitmap->Width()), float(ABitmap->Height()), rw, rh, AAspectRatio, AStretch, ACropping);
    float dx = 0;
    float dy = 0;
    // Cropping and centring move the picture in the same way. The offset is rounded to a whole
    // number so that centring adds no half pixel: a 40 wide picture in a 100 wide box moves by 30.
    // It is negative for an unscaled picture larger than the box: 80 in 50 gives -15.
    if (ACropping || ACenter) {
        dx = float(Round((rw - w) / 2));
        dy = float(Round((rh - h) / 2));
    }
    const float left = float(ALeft) + dx;
    const float top = float(ATop) + dy;
    // The result is not cut to the box, so an unscaled picture can reach beyond its edges.
    return {left, top, left + w, top + h};
}

TRectF TVodGraphics::GetBitmapDrawRectangle(const TRectF& ARect, TPicture* ABitmap, bool AAspectRatio, bool AStretch,
                                            bool ACenter, bool ACropping)
{
    return GetBitmapDrawRectangle(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), ABitmap, AAspectRatio,
                                  AStretch, ACenter, ACropping);
}

// Size and centring are worked out in floating point first, and the finished rectangle is turned
// into integers last.
TRect TVodGraphics::GetBitmapDrawRectangle(int ALeft, int ATop, int ARight, int ABottom, TPicture* ABitmap,
                                           bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    return RectFToRect(
        GetBitmapDrawRectangle(RectFFromEdges(ALeft, ATop, ARight, ABottom), ABitmap, AAspectRatio, AStretch, ACenter, ACropping));
}

TRect TVodGraphics::GetBitmapDrawRectangle(const TRect& ARect, TPicture* ABitmap, bool AAspectRatio, bool AStretch,
                                           bool ACenter, bool ACropping)
{
    return RectFToRect(GetBitmapDrawRectangle(RectFFromRect(ARect), ABitmap, AAspectRatio, AStretch, ACenter, ACropping));
}

// The other DrawBitmap versions, the named and scaled drawing and the last step of DrawBitmapPart
// all end here, so a change to this method reaches all of them. A null picture draws nothing.
void TVodGraphics::DrawBitmap(double ALeft, double ATop, double ARight, double ABottom, TPicture* ABitmap,
                              bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    if (!ABitmap)
        return;
    const TRectF r = GetBitmapDrawRectangle(ALeft, ATop, ARight, ABottom, ABitmap, AAspectRatio, AStretch, ACenter, ACropping);
    TVodSVGBitmap* svg = nullptr;
    // An SVG picture is drawn straight into the computed rectangle by its engine and never reaches
    // the context's bitmap drawing below.
    if (HoldsSVG(ABitmap, svg)) {
        DrawSVGOn(this, svg, r);
        return;
    }
    if (!ABitmap->Graphic())
        return;
    // The whole picture is the source, so any scaling comes from the difference between its size
    // and r.
    Context()->DrawBitmap(ABitmap->Graphic(), TRectF{0, 0, float(ABitmap->Width()), float(ABitmap->Height())}, r, 1);
}

void TVodGraphics::DrawBitmap(const TRectF& ARect, TPicture* ABitmap, bool AAspectRatio, bool AStretch, bool ACenter,
                              bool ACropping)
{
    DrawBitmap(double(ARect.Left), double(ARect.Top), double(ARect.Right), double(ARect.Bottom), ABitmap, AAspectRatio, AStretch, ACenter,
               ACropping);
}

void TVodGraphics::DrawBitmap(int ALeft, int ATop, int ARight, int ABottom, TPicture* ABitmap, bool AAspectRatio,
                              bool AStretch, bool ACenter, bool ACropping)
{
    DrawBitmap(RectFFromEdges(ALeft, ATop, ARight, ABottom), ABitmap, AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawBitmap(const TRect& ARect, TPicture* ABitmap, bool AAspectRatio, bool AStretch, bool ACenter,
                              bool ACropping)
{
    DrawBitmap(RectFFromRect(ARect), ABitmap, AAspectRatio, AStretch, ACenter, ACropping);
}

// Draws the picture at its own size. The box is exactly as large as the picture, so the aspect
// branch scales by 1 and the centring offset is 0.
void TVodGraphics::DrawBitmap(int ALeft, int ATop, TPicture* ABitmap)
{
    if (!ABitmap)
        return;
    // In doubles: a picture placed near the end of the int range reaches past it.
    DrawBitmap(double(ALeft), double(ATop), double(ALeft) + ABitmap->Width(), double(ATop) + ABitmap->Height(), ABitmap, true,
               false, true, false);
}

void TVodGraphics::DrawBitmap(float ALeft, float ATop, TPicture* ABitmap)
{
    if (!ABitmap)
        return;
    DrawBitmap(double(ALeft), ATop, ALeft + ABitmap->Width(), ATop + ABitmap->Height(), ABitmap, true, false, true, false);
}

// Cuts the source part out into a bitmap of its own and then draws that bitmap with the ordinary
// placement rules. The flags therefore apply to the size of the part, not to that of the whole
// picture. An empty or reversed source or destination draws nothing.
void TVodGraphics::DrawBitmapPart(double ASourceLeft, double ASourceTop, double ASourceRight, double ASourceBottom,
                                  double ADestinationLeft, double ADestinationTop, double ADestinationRight,
                                  double ADestinationBottom, TPicture* ABitmap, bool AAspectRatio, bool AStretch,
                                  bool ACenter, bool ACropping)
{
    if (!ABitmap)
        return;
    if (ADestinationRight <= ADestinationLeft || ADestinationBottom <= ADestinationTop || ASourceRight <= ASourceLeft ||
        ASourceBottom <= ASourceTop)
        return;
    TVodSVGBitmap* svg = nullptr;
    // An SVG picture fills the destination as a whole: past the emptiness test, the source
    // rectangle and the placement flags have no influence on it.
    if (HoldsSVG(ABitmap, svg)) {
        DrawSVGOn(this, svg, RectFFromEdges(ADestinationLeft, ADestinationTop, ADestinationRight, ADestinationBottom));
        return;
    }
    // The temporary bitmap needs whole pixels. A source 0.4 wide passes the test above but can
    // round to 0 here, hence the second check.
    const int width = int(Round(ASourceRight - ASourceLeft));
    const int height = int(Round(ASourceBottom - ASourceTop));
    if (width <= 0 || height <= 0)
        return;
    // The unique_ptr owns the temporary canvas and frees it when the method returns.
    std::unique_ptr<TVodGraphics> part(CreateBitmapCanvas(width, height, FNative, true));
    // The copy starts transparent and keeps the picture's alpha.
    part->Bitmap()->SetAlphaFormat(afDefined);
    part->Bitmap()->Image()->fill(Qt::transparent);
    part->BeginScene();
    // The picture is shifted so that the source corner falls on pixel 0, 0. For a source from 10,
    // 5 to 30, 15 the bitmap is 20 x 10 and the picture starts at -10, -5. With all four flags off
    // the picture keeps its own size, and what lies outside the small bitmap is lost.
    part->DrawBitmap(-ASourceLeft, -ASourceTop, width - ASourceLeft, height - ASourceTop, ABitmap, false, false, false,
                     false);
    // The scene has to end before the bitmap is copied, so that the copy holds the finished
    // drawing.
    part->EndScene();
    // DrawBitmap takes a picture, so the pixels move into one on the stack, which lives until the
    // final draw below has returned.
    TVodBitmap copy;
    copy.Assign(part->Bitmap());
    DrawBitmap(RectFFromEdges(ADestinationLeft, ADestinationTop, ADestinationRight, ADestinationBottom), &copy, AAspectRatio,
               AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawBitmapPart(const TRectF& ASourceRect, const TRectF& ADestinationRect, TPicture* ABitmap,
                                  bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    DrawBitmapPart(double(ASourceRect.Left), double(ASourceRect.Top), double(ASourceRect.Right),
                   double(ASourceRect.Bottom), double(ADestinationRect.Left), double(ADestinationRect.Top),
                   double(ADestinationRect.Right), double(ADestinationRect.Bottom), ABitmap,
                   AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawBitmapPart(int ASourceLeft, int ASourceTop, int ASourceRight, int ASourceBottom,
                                  int ADestinationLeft, int ADestinationTop, int ADestinationRight,
                                  int ADestinationBottom, TPicture* ABitmap, bool AAspectRatio, bool AStretch,
                                  bool ACenter, bool ACropping)
{
    DrawBitmapPart(double(ASourceLeft), double(ASourceTop), double(ASourceRight), double(ASourceBottom),
                   double(ADestinationLeft), double(ADestinationTop), double(ADestinationRight),
                   double(ADestinationBottom), ABitmap, AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawBitmapPart(const TRect& ASourceRect, const TRect& ADestinationRect, TPicture* ABitmap,
                                  bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    DrawBitmapPart(RectFFromRect(ASourceRect), RectFFromRect(ADestinationRect), ABitmap, AAspectRatio, AStretch,
                   ACenter, ACropping);
}

// Looks for a variant made for the scale first, under the name, an underscore and the scale as
// text, and falls back to the plain name. Without a container or a name the result is null. The
// callers here use the picture without freeing it.
TPicture* TVodGraphics::GetBitmapFromPictureContainer(TPictureContainer* APictureContainer, const QString& AName,
                                                      bool AApplyScale, float AScale)
{
    if (!APictureContainer || AName.isEmpty())
        return nullptr;
    if (AApplyScale) {
        // A scale of zero or less stands for the current DPI scale; the scaled bitmap methods
        // below follow the same rule.
        const float scale = AScale > 0 ? AScale : TVodUtils::GetDPIScale(nullptr);
        if (TPicture* picture = APictureContainer->FindBitmap(AName + QLatin1Char('_') + FloatToStr(scale)))
            return picture;
    }
    return APictureContainer->FindBitmap(AName);
}

// A name that is not found in the canvas's picture container draws nothing and reports nothing.
void TVodGraphics::DrawBitmapWithName(const TRectF& ARect, const QString& ABitmapName, bool AApplyScale, float AScale,
                                      bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    if (TPicture* picture = GetBitmapFromPictureContainer(FPictureContainer, ABitmapName, AApplyScale, AScale))
        DrawBitmap(ARect, picture, AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawBitmapWithName(double ALeft, double ATop, double ARight, double ABottom,
                                      const QString& ABitmapName, bool AApplyScale, float AScale, bool AAspectRatio,
                                      bool AStretch, bool ACenter, bool ACropping)
{
    if (TPicture* picture = GetBitmapFromPictureContainer(FPictureContainer, ABitmapName, AApplyScale, AScale))
        DrawBitmap(ALeft, ATop, ARight, ABottom, picture, AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawBitmapWithName(int ALeft, int ATop, int ARight, int ABottom, const QString& ABitmapName,
                                      bool AApplyScale, float AScale, bool AAspectRatio, bool AStretch, bool ACenter,
                                      bool ACropping)
{
    DrawBitmapWithName(RectFFromEdges(ALeft, ATop, ARight, ABottom), ABitmapName, AApplyScale, AScale, AAspectRatio, AStretch,
                       ACenter, ACropping);
}

void TVodGraphics::DrawBitmapWithName(const TRect& ARect, const QString& ABitmapName, bool AApplyScale, float AScale,
                                      bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    DrawBitmapWithName(RectFFromRect(ARect), ABitmapName, AApplyScale, AScale, AAspectRatio, AStretch, ACenter,
                       ACropping);
}

// Tries the list item's own bitmap, then the container's variant for the scale, then the
// container's plain picture. An empty picture counts as missing at each step, so a result that is
// not null has something to draw.
TPicture* TVodGraphics::GetScaledBitmap(TVodScaledBitmaps* ABitmaps, float AScale, TPictureContainer* APictureContainer)
{
    if (!ABitmaps)
        return nullptr;
    const float scale = AScale > 0 ? AScale : TVodUtils::GetDPIScale(nullptr);
    TVodScaledBitmap* item = ABitmaps->GetItemByScale(scale);
    if (!item)
        return nullptr;
    if (item->Bitmap() && !IsPictureEmpty(item->Bitmap()))
        return item->Bitmap();
    // AScale goes on unresolved, because the lookup replaces a value of zero or less with the DPI
    // scale itself.
    TPicture* picture = GetBitmapFromPictureContainer(APictureContainer, item->BitmapName(), true, AScale);
    // The lookup above already falls back to the plain name when no variant exists. This second
    // one is for a variant that exists but is empty, which the first lookup returns as found.
    if (!picture || IsPictureEmpty(picture))
        picture = GetBitmapFromPictureContainer(APictureContainer, item->BitmapName(), false, 0);
    if (!picture || IsPictureEmpty(picture))
        return nullptr;
    return picture;
}

// Follows the same order as GetScaledBitmap but looks in the canvas's own container and draws what
// it finds. Keep the two in step, or a picture fetched in advance may differ from the one drawn.
void TVodGraphics::DrawScaledBitmap(const TRectF& ARect, TVodScaledBitmaps* ABitmaps, float AScale, bool AAspectRatio,
                                    bool AStretch, bool ACenter, bool ACropping)
{
    if (!ABitmaps)
        return;
    const float scale = AScale > 0 ? AScale : TVodUtils::GetDPIScale(nullptr);
    TVodScaledBitmap* item = ABitmaps->GetItemByScale(scale);
    if (!item)
        return;
    if (item->Bitmap() && !IsPictureEmpty(item->Bitmap())) {
        DrawBitmap(ARect, item->Bitmap(), AAspectRatio, AStretch, ACenter, ACropping);
        return;
    }
    TPicture* picture = GetBitmapFromPictureContainer(FPictureContainer, item->BitmapName(), true, AScale);
    // If the variant is missing or empty, the plain name is drawn instead. The item's scale passed
    // there has no effect, since scaling of the name is switched off in that call.
    if (picture && !IsPictureEmpty(picture))
        DrawBitmap(ARect, picture, AAspectRatio, AStretch, ACenter, ACropping);
    else
        DrawBitmapWithName(ARect, item->BitmapName(), false, item->Scale(), AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawScaledBitmap(double ALeft, double ATop, double ARight, double ABottom, TVodScaledBitmaps* ABitmaps,
                                    float AScale, bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    DrawScaledBitmap(RectFFromEdges(ALeft, ATop, ARight, ABottom), ABitmaps, AScale, AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawScaledBitmap(const TRect& ARect, TVodScaledBitmaps* ABitmaps, float AScale, bool AAspectRatio,
                                    bool AStretch, bool ACenter, bool ACropping)
{
    DrawScaledBitmap(RectFFromRect(ARect), ABitmaps, AScale, AAspectRatio, AStretch, ACenter, ACropping);
}

void TVodGraphics::DrawScaledBitmap(int ALeft, int ATop, int ARight, int ABottom, TVodScaledBitmaps* ABitmaps,
                                    float AScale, bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    DrawScaledBitmap(RectFFromEdges(ALeft, ATop, ARight, ABottom), ABitmaps, AScale, AAspectRatio, AStretch, ACenter, ACropping);
}

// Fills the rectangle with a texture by turning each mode into one or more DrawBitmapPart calls,
// so an SVG texture takes the SVG path there.
void TVodGraphics::DrawTexture(const TRectF& ARect, TVodBitmap* ATexture, TVodGraphicsTextureMode AMode)
{
    if (IsPictureEmpty(ATexture))
        return;
    const float bw = float(ATexture->Width());
    const float bh = float(ATexture->Height());
    // A texture without extent has nothing to paint (and no tile step).
    if (bw <= 0 || bh <= 0)
        return;
    const float left = ARect.Left;
    const float top = ARect.Top;
    switch (AMode) {
    case gtmOriginal: {
        // Source and destination are cut to the same size, so the texture is cropped and never
        // scaled. A 64 x 64 texture in a 40 x 100 rectangle shows its left 40 columns at full
        // height.
        const TRectF s = IntersectRectF(TRectF{left, top, left + bw, top + bh}, ARect);
        DrawBitmapPart(TRectF{0, 0, s.Width(), s.Height()}, TRectF{left, top, left + s.Width(), top + s.Height()},
                       ATexture, false, false, false, false);
        break;
    }
    case gtmFit: {
        // The shape is settled by FitRect and the snapping. The draw then stretches without the
        // aspect rule so that the texture fills r exactly; measuring again could leave a gap at
        // the snapped edges.
        const TRectF r = SnapRectToPixels(FitRect(TRectF{0, 0, bw, bh}, ARect), 1, false);
        DrawBitmapPart(TRectF{0, 0, bw, bh}, r, ATexture, false, true, false, false);
        break;
    }
    case gtmStretch:
        // The texture takes the shape of the rectangle: 64 x 64 in 200 x 100 is drawn twice as
        // wide as high.
        DrawBitmapPart(TRectF{0, 0, bw, bh}, ARect, ATexture, false, true, false, false);
        break;
    case gtmCenter: {
        // With the aspect kept and stretching off, the texture is never enlarged here, though it
        // shrinks if r is smaller than the texture.
        const TRectF r = SnapRectToPixels(CenterRect(TRectF{0, 0, bw, bh}, ARect), 1, false);
        DrawBitmapPart(TRectF{0, 0, bw, bh}, r, ATexture, true, false, true, false);
        break;
    }
    case gtmTile: {
        // Only the tiles that meet the visible part of the rectangle: a far or huge one costs
        // no more than one on the bitmap. Tiles are placed in doubles from the rectangle's
        // corner, so those far from it still land on the pixel.
        const TRectF visible = VisibleRect();
        qint64 firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        // Columns and rows are found separately, and if either direction has no visible tile there
        // is nothing to draw. The last indexes belong to the range, as the loops below run up to
        // and including them.
        if (!TilesMeeting(left, ARect.Right, bw, visible.Left, visible.Right, firstColumn, lastColumn)
            || !TilesMeeting(top, ARect.Bottom, bh, visible.Top, visible.Bottom, firstRow, lastRow))
            break;
        for (qint64 c = firstColumn; c <= lastColumn; ++c) {
            for (qint64 k = firstRow; k <= lastRow; ++k) {
                // Tile 2 of a 64 wide texture in a rectangle starting at 10 begins at 10 + 2 * 64
                // = 138.
                const float tileLeft = float(double(left) + double(c) * bw);
                const float tileTop = float(double(top) + double(k) * bh);
                const TRectF tile{tileLeft, tileTop, tileLeft + bw, tileTop + bh};
                // Cuts the tiles at the right and bottom edges. In a rectangle from 0 to 150 the
                // third 64 wide tile covers 128 to 192 and keeps 22 columns. The kept part is read
                // from the texture's own corner, which holds as long as no tile starts left of or
                // above the rectangle.
                const TRectF s = IntersectRectF(ARect, tile);
                if (RectsIntersect(s, tile))
                    DrawBitmapPart(TRectF{0, 0, s.Width(), s.Height()},
                                   TRectF{tile.Left, tile.Top, tile.Left + s.Width(), tile.Top + s.Height()}, ATexture,
                                   false, false, false, false);
            }
        }
        break;
    }
    }
}
