// The toolbar unit's GDI+ paths, alpha gradients, caption-area outline and images.
#include "ui/toolbar/VodToolBarDraw.h"

#include "platform/gui/ImgList.h"
#include "platform/rtl/Classes.h"
#include "ui/base/VodTypes.h"

#include <cmath>
#include <memory>

namespace {

// The graphics to draw on: the one given, else one made on the canvas with smoothing AntiAlias;
// nullptr when neither is given.
class TGraphicsChoice {
public:
    // A graphics passed in is only borrowed: it keeps the smoothing mode its owner chose, and the
    // canvas is then ignored. Only the one made here from the canvas is set to AntiAlias.
    TGraphicsChoice(TGPGraphics* graphics, TCanvas* canvas)
    {
        if (graphics) {
            FGraphics = graphics;
        } else if (canvas) {
            FOwned = std::make_unique<TGPGraphics>(canvas->Handle());
            FOwned->SetSmoothingMode(SmoothingModeAntiAlias);
            FGraphics = FOwned.get();
        }
    }
    TGPGraphics* Get() const { return FGraphics; }

private:
    // Stays empty when the graphics was passed in. When set, it owns what Get returns, so that
    // pointer must not be used after this object is gone.
    std::unique_ptr<TGPGraphics> FOwned;
    TGPGraphics* FGraphics = nullptr;
};

// Fills (L, T, W, height) with a vertical gradient from top to bottom. The brush runs between
// two points: one made from a tall, narrow rectangle would be stretched here.
void FillVertical(TGPGraphics& graphics, const TRect& R, int height, ARGB top, ARGB bottom)
{
    // height is separate from R because most callers pass R.Height() + 1, to paint one row past
    // R.Bottom; only the left, top and width come from R.
    const float x = float(R.Left), y = float(R.Top);
    TGPLinearGradientBrush brush(TGPPointF{x, y}, TGPPointF{x, y + float(height)}, top, bottom);
    graphics.FillRectangle(&brush, MakeGPRectF(x, y, float(R.Width()), float(height)));
}

void FillVertical(HDC DC, const TRect& R, int height, ARGB top, ARGB bottom)
{
    TGPGraphics graphics(DC);
    FillVertical(graphics, R, height, top, bottom);
}

// The image decoded from the stream (from its start).
std::unique_ptr<TGPImage> DecodeImage(TMemoryStream& stream)
{
    // The stream has just been written, so its position is at the end and decoding would find
    // nothing there.
    stream.SetPosition(0);
    return std::make_unique<TGPImage>(&stream);
}

// Draws the decoded bitmap at its size at P with the colour of its pixel (x, y) transparent.
// libgdiplus paints the pixels an image attribute's colour key removes in white on the
// premultiplied surfaces here, so the key is applied to a 32-bit copy instead.
void DrawKeyed(TGPGraphics* graphics, TMemoryStream& stream, TPoint P, int x, int y)
{
    // DrawGraphicFromStream has already decoded this stream once, so it is rewound here as well.
    stream.SetPosition(0);
    TGPBitmap bitmap(&stream);
    const int width = int(bitmap.GetWidth()), height = int(bitmap.GetHeight());
    ARGB pixel = 0;
    bitmap.GetPixel(x, y, pixel);
    // The key is compared by colour alone: its alpha is forced to 255 here, and so is that of each
    // pixel in the loop. A key pixel of 0x00FF00FF therefore also removes 0xFFFF00FF.
    const ARGB key = OpaqueARGB(ARGBRed(pixel), ARGBGreen(pixel), ARGBBlue(pixel));
    TGPBitmap keyed(width, height, PixelFormat32bppARGB);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            bitmap.GetPixel(column, row, pixel);
            // A match becomes 0, which is fully transparent; other pixels keep the alpha they were
            // decoded with.
            keyed.SetPixel(column, row, (pixel | 0xFF000000) == key ? 0 : pixel);
        }
    // Source and destination sizes are both given in pixels, so the resolution stored in the image
    // cannot scale it.
    graphics->DrawImage(&keyed, MakeGPRectF(float(P.X), float(P.Y), float(width), float(height)), 0, 0, float(width),
                        float(height), UnitPixel);
}

} // namespace

// ---- Paths ----------------------------------------------------------------------------------

void DrawRoundRectPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int W, int H, int r)
{
    // Arcs take the box of a whole circle, hence d = 2 * r. The lines going right and down stop at
    // w - d or h - d, while the arcs begin at w - r or h - r; the path joins the two points by
    // itself. With X = 0, W = 100 and r = 5 the top line ends at 90, the arc starts at 95, and the
    // gap is drawn straight.
    const float x = float(X), y = float(Y), w = float(W), h = float(H), d = float(2 * r);
    TGPGraphicsPath path;
    path.AddLine(x + float(r), y, x + w - d, y);
    // Angles run clockwise from the positive x axis: 270 is the top of the circle, and a sweep of
    // 90 ends at its right side. The other three corners follow in the same turn.
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddLine(x + w, y + float(r), x + w, y + h - d);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddLine(x + w - d, y + h, x + float(r), y + h);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.AddLine(x, y + h - d, x, y + float(r));
    path.AddArc(x, y, d, d, 180, 90);
    path.CloseFigure();
    Graphics->DrawPath(Pen, &path);
}

// The right and bottom edges lie on X + W and Y + H themselves, not one pixel inside them.
void DrawRectPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int W, int H)
{
    const float x = float(X), y = float(Y), w = float(W), h = float(H);
    TGPGraphicsPath path;
    path.AddLine(x, y, x + w, y);
    path.AddLine(x + w, y, x + w, y + h);
    path.AddLine(x + w, y + h, x, y + h);
    path.AddLine(x, y + h, x, y);
    path.CloseFigure();
    Graphics->DrawPath(Pen, &path);
}

// DX and DY are distances, not an end point: (10, 20) with (5, 0) gives a line to (15, 20).
void DrawPathLine(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int DX, int DY)
{
    TGPGraphicsPath path;
    path.AddLine(float(X), float(Y), float(X + DX), float(Y + DY));
    path.CloseFigure();
    Graphics->DrawPath(Pen, &path);
}

// X, Y, W and H are the box of the whole ellipse, of which the arc is a part. Close adds the
// straight chord between the two ends, not lines to the centre.
void DrawArcPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int W, int H, float StartAngle, float SweepAngle,
                 bool Close)
{
    TGPGraphicsPath path;
    path.AddArc(float(X), float(Y), float(W), float(H), StartAngle, SweepAngle);
    if (Close)
        path.CloseFigure();
    Graphics->DrawPath(Pen, &path);
}

void DrawGdipLine(HDC DC, TColor Color, float X, float Y, float DX, float DY)
{
    TGPGraphics graphics(DC);
    TGPPen pen(GdipColorFromTColor(Color), 1);
    graphics.DrawLine(&pen, X, Y, X + DX, Y + DY);
}

// Three rows, each shorter than the one above, make a small arrow pointing down: x to x + 5, x + 1
// to x + 4, then the single point x + 2. They belong to one figure, so the path also joins each
// row to the next.
void DrawArrowPath(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, TPoint P)
{
    const TGraphicsChoice choice(Graphics, Canvas);
    if (!choice.Get())
        return;
    const float x = float(P.X), y = float(P.Y);
    TGPPen pen(GdipColorFromTColor(Color), 1);
    TGPGraphicsPath path;
    path.AddLine(x, y, x + 5, y);
    path.AddLine(x + 1, y + 1, x + 4, y + 1);
    path.AddLine(x + 2, y + 2, x + 2, y + 2);
    path.CloseFigure();
    choice.Get()->DrawPath(&pen, &path);
}

void DrawRectOutline(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, TRect R)
{
    const TGraphicsChoice choice(Graphics, Canvas);
    if (!choice.Get())
        return;
    const float l = float(R.Left), t = float(R.Top), r = float(R.Right), b = float(R.Bottom);
    TGPPen pen(GdipColorFromTColor(Color), 1);
    TGPGraphicsPath path;
    path.AddLine(l, t, r, t);
    path.AddLine(r, t, r, b);
    path.AddLine(r, b, l, b);
    path.AddLine(l, b, l, t);
    path.CloseFigure();
    choice.Get()->DrawPath(&pen, &path);
}

// ---- Alpha gradients ------------------------------------------------------------------------

void DrawGradientBoxWithBorder(HDC DC, TRect R, TColor Color, TColor BorderColor)
{
    TGPGraphics graphics(DC);
    // The fill and the frame are offset by one row. For Top = 10 and Bottom = 30 the gradient
    // spans 10 to 31, while the frame runs from 9 to 30.
    FillVertical(graphics, R, R.Height() + 1, AlphaColorToARGB(150, Color), AlphaColorToARGB(200, Color));
    TGPPen pen(AlphaColorToARGB(255, BorderColor), 1);
    graphics.DrawRectangle(&pen, float(R.Left), float(R.Top - 1), float(R.Width()), float(R.Height() + 1));
}

void DrawGradientBoxFade(HDC DC, TRect R, TColor Color)
{
    // The colour's bytes are used as they stand, the lowest being red, then green, then blue:
    // 0x0000FF gives red 255.
    const auto byte = [Color](int shift) { return std::uint8_t((quint32(Color) >> shift) & 0xFF); };
    FillVertical(DC, R, R.Height(), PackARGB(5, byte(0), byte(8), byte(16)), PackARGB(130, byte(0), byte(8), byte(16)));
}

void DrawAlphaGradientBox(HDC DC, TRect R, TColor Color, std::uint8_t AlphaTop, std::uint8_t AlphaBottom)
{
    DrawTwoColorAlphaGradientBox(DC, R, Color, Color, AlphaTop, AlphaBottom);
}

void DrawTwoColorAlphaGradientBox(HDC DC, TRect R, TColor Color1, TColor Color2, std::uint8_t Alpha1,
                                  std::uint8_t Alpha2)
{
    FillVertical(DC, R, R.Height() + 1, AlphaColorToARGB(Alpha1, Color1), AlphaColorToARGB(Alpha2, Color2));
}

void DrawFadingGradientBar(HDC DC, TRect R, TColor Color, std::uint8_t AlphaTop, std::uint8_t AlphaBottom)
{
    TGPGraphics graphics(DC);
    const int height = R.Height() + 1;
    // All but the last 40 pixels have constant alphas across the width; the loop below fades out
    // the rest.
    FillVertical(graphics, TRect{R.Left, R.Top, R.Right - 40, R.Bottom}, height, AlphaColorToARGB(AlphaTop, Color),
                 AlphaColorToARGB(AlphaBottom, Color));
    int top = AlphaTop, bottom = AlphaBottom;
    // 18 strips of 2 pixels cover Right - 40 to Right - 4, and the last 4 pixels stay unpainted.
    // With AlphaTop = 150 the top alpha reaches 0 at strip 15; with AlphaBottom = 200 the bottom
    // alpha is 8 at strip 16 and 0 at strip 17.
    for (int strip = 0; strip < 18; ++strip) {
        const int x = R.Right - 40 + 2 * strip;
        FillVertical(graphics, TRect{x, R.Top, x + 2, R.Bottom}, height, AlphaColorToARGB(std::uint8_t(top), Color),
                     AlphaColorToARGB(std::uint8_t(bottom), Color));
        // The test comes before the subtraction because a negative value would wrap in the cast to
        // a byte: 5 - 10 would come out as 251, nearly opaque.
        top = top < 10 ? 0 : top - 10;
        bottom = bottom < 12 ? 0 : bottom - 12;
    }
}

void DrawHighlightGradientBox(HDC DC, TRect R)
{
    FillVertical(DC, R, R.Height(), PackARGB(8, 255, 255, 100), PackARGB(128, 255, 255, 100));
}

void DrawCaptionAreaOutline(HDC DC, TRect R)
{
    TGPGraphics graphics(DC);
    if (GlobalScenicRibbon()) {
        // nearbyint rounds halves to the even number in the default rounding mode: a scale of 1.75
        // gives 38.5 and so 38.
        const float x1 = float(R.Left + int(std::nearbyint(22 * double(ToolBarDPIScale)))), x2 = float(R.Right - 3);
        TGPPen light(AlphaColorToARGB(100, clWhite), 3);
        graphics.DrawLine(&light, x1, float(R.Top + 7), x1, float(R.Bottom - 4));
        graphics.DrawLine(&light, x2, float(R.Top + 7), x2, float(R.Bottom - 4));
        // Drawn after the 3 pixel light lines at the same x, so that each dark line has a light
        // rim on both sides. It also ends 2 pixels higher than the light one.
        TGPPen dark(AlphaColorToARGB(150, 0x706A63), 1);
        graphics.DrawLine(&dark, x1, float(R.Top + 7), x1, float(R.Bottom - 6));
        graphics.DrawLine(&dark, x2, float(R.Top + 7), x2, float(R.Bottom - 6));
        return;
    }
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen pen(PackARGB(200, 128, 128, 128), 1.5f);
    const int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    const int middle = T + (B - T) / 2;
    TGPGraphicsPath path;
    path.AddLine(float(L), float(T), float(Rt - 10), float(T));
    // The curve passes through these points, not merely near them, so the right side reaches Rt
    // halfway down. Its ends lie 4 pixels above T and below B, which puts the outline partly
    // outside R.
    const TGPPoint right[] = {MakeGPPoint(Rt - 15, T - 4), MakeGPPoint(Rt, middle), MakeGPPoint(Rt - 15, B + 4)};
    path.AddCurve(right, 3, 1.0f);
    path.AddLine(float(L + 12), float(B), float(Rt - 10), float(B));
    // Runs upwards, from the bottom line to just right of the top left corner; CloseFigure
    // supplies the last 2 pixels back to (L, T).
    const TGPPoint left[] = {MakeGPPoint(L + 12, B), MakeGPPoint(L + 10, middle - 2), MakeGPPoint(L + 2, T)};
    path.AddCurve(left, 3, 1.0f);
    path.CloseFigure();
    graphics.DrawPath(&pen, &path);
}

// ---- Images ---------------------------------------------------------------------------------

void DrawImageListGlyphGdip(TGPGraphics* Graphics, TCanvas* Canvas, TPoint P, bool Enabled, int Index,
                            TCustomImageList* ImageList)
{
    // With one of Graphics and Canvas present, the choice made below cannot be nullptr, so it is
    // used without a further test.
    if (!ImageList || Index < 0 || (!Graphics && !Canvas))
        return;
    TBitmap bitmap;
    bitmap.SetSize(ImageList->Width(), ImageList->Height());
    ImageList->Draw(bitmap.Canvas(), 0, 0, Index, Enabled);
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    const TGraphicsChoice choice(Graphics, Canvas);
    // The key is the bottom left pixel, whereas DrawGraphicFromStream takes the top left one. An
    // image must leave that corner as background, or its own colour vanishes wherever it occurs.
    DrawKeyed(choice.Get(), stream, P, 0, ImageList->Height() - 1);
}

void DrawGraphicFromStream(TGPGraphics* Graphics, TCanvas* Canvas, TPoint P, bool Transparent, TGraphic* Graphic)
{
    if ((!Graphics && !Canvas) || !Graphic)
        return;
    const TGraphicsChoice choice(Graphics, Canvas);
    TGPGraphics* graphics = choice.Get();
    if (auto* svg = dynamic_cast<TVodSVGBitmap*>(Graphic); svg && svg->HasSVG()) {
        // Between GetHDC and ReleaseHDC GDI+ refuses other calls on this graphics, so the SVG is
        // painted through a temporary canvas on the DC and nothing else is drawn meanwhile.
        HDC dc = graphics->GetHDC();
        if (dc) {
            TCanvas canvas;
            canvas.SetHandle(dc);
            svg->Draw(&canvas, TRect{P.X, P.Y, P.X + svg->Width(), P.Y + svg->Height()});
            // The DC belongs to the graphics, so the canvas has to let go of it before it is
            // destroyed.
            canvas.SetHandle(nullptr);
        }
        graphics->ReleaseHDC(dc);
        return;
    }
    // Declared before the image, and so destroyed after it: GDI+ needs the stream for as long as
    // the image lives.
    TMemoryStream stream;
    Graphic->SaveToStream(stream);
    const std::unique_ptr<TGPImage> image = DecodeImage(stream);
    // A PNG carries its own alpha, so Transparent has no effect on it. Other formats have the
    // colour of their top left pixel removed.
    if (Transparent && image->GetFormat() != ifPNG)
        DrawKeyed(graphics, stream, P, 0, 0);
    else
        graphics->DrawImage(image.get(), P.X, P.Y);
}
