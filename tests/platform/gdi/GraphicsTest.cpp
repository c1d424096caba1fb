// The Graphics unit: fonts, pens and brushes with change events, the canvas and its tool
// selection, bitmaps (BMP files, transparency, resizing) and pictures.
#include "platform/gdi/Graphics.h"

#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A TColor keeps blue in its high byte and a QRgb keeps red there, so a direct comparison would
// swap the two. The channels are taken apart and put together again. qRgb sets alpha to 255, so
// the result equals an image pixel only if that pixel is opaque.
QRgb Opaque(TColor color)
{
    const COLORREF ref = ColorToColorRef(color);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

TEST(GraphicsObjects, FontSizeAndHeightAndChangeEvents)
{
    TFont font;
    EXPECT_EQ(font.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.Size(), 8);
    // The heights fit size * 96 / 72, rounded and negated: 8 gives 10.67, so -11, and 10 gives
    // 13.33, so -13. In a LOGFONT a negative height means the character height, without internal
    // leading.
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Color(), clWindowText);
    int changes = 0;
    font.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &font);
        ++changes;
    };
    font.SetSize(10);
    EXPECT_EQ(font.Height(), -13);
    font.SetSize(10); // unchanged: no event
    font.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
    // One event for the first SetSize and one for SetStyle, which sets two bits in a single
    // change.
    EXPECT_EQ(changes, 2);
    LOGFONT log;
    // An assertion, since the fields of log are uninitialised if the call fails.
    ASSERT_TRUE(GetObject(font.Handle(), log));
    EXPECT_EQ(log.lfHeight, -13);
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_EQ(log.lfUnderline, 1);
    EXPECT_EQ(log.lfItalic, 0);

    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(copy.Height(), -13);
    EXPECT_EQ(copy.Style(), font.Style());

    TBrush brush;
    brush.SetStyle(bsClear);
    brush.SetColor(clRed); // a colour makes a clear brush solid
    EXPECT_EQ(brush.Style(), bsSolid);

    // The registry knows the font's published properties.
    EXPECT_EQ(GetPropValue(&font, "Size").toInt(), 10);
    // A set property is written as text and replaces the whole set: bold and underline are gone
    // afterwards, not joined by italic.
    SetPropValue(&font, "Style", QStringLiteral("[fsItalic]"));
    EXPECT_EQ(font.Style(), FontStyleBit(fsItalic));
}

TEST(Canvas, DrawsOnABitmapWithItsTools)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TCanvas* canvas = bitmap.Canvas();
    // A new bitmap is filled with the brush colour (white).
    EXPECT_EQ(canvas->Pixels(5, 5), clWhite);
    canvas->Brush()->SetColor(clRed);
    // The right and bottom edges are exclusive: the fill covers 1 to 3 both ways, so (3,3) is red
    // and (4,4) stays white.
    canvas->FillRect(Rect(1, 1, 4, 4));
    EXPECT_EQ(canvas->Pixels(1, 1), clRed);
    EXPECT_EQ(canvas->Pixels(3, 3), clRed);
    EXPECT_EQ(canvas->Pixels(4, 4), clWhite);
    canvas->Pen()->SetColor(clBlue);
    canvas->MoveTo(0, 8);
    // The line paints x 0 to 4 and leaves out its end point, yet the pen position still moves to
    // that end.
    canvas->LineTo(5, 8);
    EXPECT_EQ(canvas->Pixels(4, 8), clBlue);
    EXPECT_EQ(canvas->Pixels(5, 8), clWhite);
    EXPECT_EQ(canvas->PenPos(), Point(5, 8));
    // clBtnFace is a system colour index, not an RGB value. The pixel can only hold the resolved
    // colour, hence the comparison with ColorToRGB.
    canvas->SetPixels(9, 9, clBtnFace);
    EXPECT_EQ(canvas->Pixels(9, 9), ColorToRGB(clBtnFace));
    EXPECT_EQ(canvas->ClipRect(), Rect(0, 0, 10, 10));
    // Reads the image directly, so drawing through the canvas must have reached the bitmap's own
    // pixels.
    EXPECT_EQ(bitmap.Image()->pixel(1, 1), Opaque(clRed));
}

TEST(Canvas, ARawSelectionStaysUntilTheCanvasToolChanges)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetColor(clBlack);
    // Without this first use, the canvas would still have its own pen to select at the next
    // LineTo, which would push out the raw pen selected below.
    canvas->Rectangle(0, 0, 1, 1); // selects the canvas's pen
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(canvas->Handle(), red);
    canvas->MoveTo(0, 2);
    canvas->LineTo(3, 2); // the raw pen draws
    EXPECT_EQ(canvas->Pixels(1, 2), clRed);
    canvas->Pen()->SetColor(clBlue); // the canvas's pen is selected again at the next use
    canvas->MoveTo(0, 3);
    canvas->LineTo(3, 3);
    EXPECT_EQ(canvas->Pixels(1, 3), clBlue);
    // Deleted only now, when the blue line has put the canvas's pen back: GDI does not delete a
    // pen that is still selected in a device context.
    DeleteObject(red);
}

TEST(Canvas, WithoutAHandleDrawingRaises)
{
    // A canvas created on its own has no bitmap behind it to supply a handle.
    TCanvas canvas;
    try {
        canvas.FillRect(Rect(0, 0, 1, 1));
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no exception";
    } catch (const EInvalidOperation& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Canvas does not allow drawing"));
    }
}

TEST(Canvas, Frame3DDrawsTopLeftThenBottomRightAndShrinksTheRectangle)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    // Frame3D changes this variable in place: a width of 1 moves each side in by one, from
    // (1,1,9,9) to (2,2,8,8).
    TRect rect = Rect(1, 1, 9, 9);
    Frame3D(bitmap.Canvas(), rect, clRed, clBlue, 1);
    EXPECT_EQ(rect, Rect(2, 2, 8, 8));
    // Model: the top-left polyline runs (1,8) -> (1,1) -> (8,1); the bottom-right one
    // (8,1) -> (8,8) -> (0,8); each leaves out its last point.
    TCanvas* canvas = bitmap.Canvas();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            TColor expected = clWhite;
            if ((x == 1 && y >= 1 && y <= 7) || (y == 1 && x >= 1 && x <= 7))
                expected = clRed;
            // Tested after red because the blue line is drawn second. (1,8) lies on both lines and
            // ends up blue; (8,1) is the red line's omitted end and the blue line's start.
            if ((x == 8 && y >= 1 && y <= 8) || (y == 8 && x >= 1 && x <= 8))
                expected = clBlue;
            EXPECT_EQ(canvas->Pixels(x, y), expected) << x << "," << y;
        }
}

TEST(Canvas, TextMeasuresAndDrawsWithTheFont)
{
    TBitmap bitmap;
    bitmap.SetSize(120, 30);
    TCanvas* canvas = bitmap.Canvas();
    const int small = canvas->TextWidth("Wirelook");
    canvas->Font()->SetSize(16);
    EXPECT_GT(canvas->TextWidth("Wirelook"), small); // the new font is selected
    EXPECT_GT(canvas->TextHeight("Wirelook"), 16);
    // No brush colour may be set after this, as that would make the brush solid again.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clRed);
    canvas->TextOut(2, 2, "W");
    EXPECT_EQ(canvas->PenPos(), Point(2 + canvas->TextWidth("W"), 2));
    bool red = false; // smoothed glyph edges: ink that leans to the font colour
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const COLORREF pixel = COLORREF(canvas->Pixels(x, y));
            red = red || (GetRValue(pixel) > 128 && GetBValue(pixel) < 64 && GetGValue(pixel) < 64);
        }
    EXPECT_TRUE(red);

    TRect rect = Rect(0, 0, 0, 0);
    QString text = "a&&b";
    // With tfCalcRect the empty rectangle is widened to fit the text. "&&" stands for one literal
    // ampersand, so the width is that of "a&b"; as Left is 0, Right equals the width.
    canvas->TextRect(rect, text, TextFormatBit(tfCalcRect) | TextFormatBit(tfSingleLine));
    EXPECT_EQ(rect.Right, canvas->TextWidth("a&b"));
}

TEST(Bitmap, ResizingKeepsPixelsAndFillsTheNewArea)
{
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    bitmap.SetSize(2, 2);
    bitmap.Canvas()->SetPixels(1, 1, clRed);
    // Changing the brush leaves existing pixels alone; it only decides what the next SetSize puts
    // in the added area. So (0,0) keeps the white of the first fill, while (3,2), outside the old
    // 2 x 2, turns blue.
    bitmap.Canvas()->Brush()->SetColor(clBlue);
    bitmap.SetSize(4, 3);
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(bitmap.Canvas()->Pixels(3, 2), clBlue);
    EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(bitmap.Canvas()->ClipRect(), Rect(0, 0, 4, 3)); // the canvas follows the new size
}

TEST(Bitmap, BmpFilesRoundTripAndBadDataIsRefused)
{
    QTemporaryDir folder;
    TBitmap bitmap;
    // Three 24-bit pixels take 9 bytes, which a BMP file pads to 12, so a padding mistake would
    // shift the second row. The marks in opposite corners would reveal a flipped row or column
    // order.
    bitmap.SetSize(3, 2);
    bitmap.Canvas()->SetPixels(0, 0, clRed);
    bitmap.Canvas()->SetPixels(2, 1, clNavy);
    const QString name = folder.filePath("picture.bmp");
    bitmap.SaveToFile(name);

    TBitmap loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.Width(), 3);
    EXPECT_EQ(loaded.Height(), 2);
    EXPECT_EQ(loaded.PixelFormat(), pf24bit);
    EXPECT_EQ(loaded.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(loaded.Canvas()->Pixels(2, 1), clNavy);
    EXPECT_EQ(loaded.Canvas()->Pixels(1, 0), clWhite);

    // 32-bit files keep their alpha.
    TBitmap alpha;
    alpha.SetPixelFormat(pf32bit);
    alpha.SetSize(1, 1);
    // Premultiplying scales the colour by alpha: blue 255 at alpha 128 is stored as 128.
    alpha.Image()->setPixel(0, 0, qPremultiply(qRgba(0, 0, 255, 128)));
    TMemoryStream stream;
    alpha.SaveToStream(stream);
    // Writing leaves the position at the end, so the stream must be rewound before it is read.
    stream.SetPosition(0);
    TBitmap alphaLoaded;
    alphaLoaded.LoadFromStream(stream);
    EXPECT_EQ(alphaLoaded.PixelFormat(), pf32bit);
    EXPECT_EQ(qAlpha(alphaLoaded.Image()->pixel(0, 0)), 128);
    // Loading consumes exactly what saving wrote, neither stopping short nor reading past it.
    EXPECT_EQ(stream.Position(), stream.Size());

    // Bad data raises and leaves the bitmap as it was.
    TMemoryStream bad;
    // The explicit length is needed because the literal contains zero bytes, where QByteArray
    // would otherwise stop. The data starts with the BMP signature "BM", so the refusal must come
    // from what follows it.
    bad.WriteBuffer(QByteArray("BM\x40\0\0\0garbage that is not a bitmap at all", 40));
    bad.SetPosition(0);
    try {
        loaded.LoadFromStream(bad);
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Bitmap image is not valid"));
    }
    EXPECT_EQ(loaded.Width(), 3);
    EXPECT_EQ(loaded.Canvas()->Pixels(0, 0), clRed);
}

TEST(Bitmap, TransparentDrawingLeavesTheTransparentColourOut)
{
    TBitmap sprite;
    sprite.SetSize(2, 2);
    sprite.Canvas()->Brush()->SetColor(clLime);
    sprite.Canvas()->FillRect(Rect(0, 0, 2, 2));
    sprite.Canvas()->SetPixels(1, 0, clRed);
    sprite.SetTransparent(true);
    EXPECT_EQ(sprite.TransparentMode(), tmAuto);
    EXPECT_EQ(sprite.TransparentColor(), clLime); // the bottom-left pixel

    TBitmap target;
    target.SetSize(4, 4);
    // Sprite pixel (0,0) is lime and lands on (1,1), which stays white; the red (1,0) lands on
    // (2,1).
    target.Canvas()->Draw(1, 1, &sprite);
    EXPECT_EQ(target.Canvas()->Pixels(1, 1), clWhite);
    EXPECT_EQ(target.Canvas()->Pixels(2, 1), clRed);

    sprite.SetTransparentColor(clRed);
    EXPECT_EQ(sprite.TransparentMode(), tmFixed);
    // Each sprite pixel becomes a 2 x 2 block, so the red one covers x 2 to 3, y 0 to 1. The check
    // uses (3,0), since (2,1) is still red from the first draw.
    target.Canvas()->StretchDraw(Rect(0, 0, 4, 4), &sprite);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clLime);
    EXPECT_EQ(target.Canvas()->Pixels(3, 0), clWhite); // the red quarter is left out
}

TEST(Picture, LoadsByExtensionAndSignatureAndCopies)
{
    QTemporaryDir folder;
    TBitmap bitmap;
    bitmap.SetSize(5, 4);
    // The upper-case extension shows that the lookup by extension ignores case.
    const QString name = folder.filePath("logo.BMP");
    bitmap.SaveToFile(name);

    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromFile(name);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.Height(), 4);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    // At least one event: the number a single load raises is left open.
    EXPECT_GE(changes, 1);

    try {
        // This file was never created, yet the error names the extension, so the extension is
        // checked before the file is opened.
        picture.LoadFromFile(folder.filePath("notes.xyz"));
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unknown picture file extension (.xyz)"));
    }
    EXPECT_EQ(picture.Width(), 5); // unchanged

    // A stream carries no file name for the picture to go by, so the format has to be recognised
    // from the content.
    TFileStream stream(name, fmOpenRead);
    TPicture fromStream;
    fromStream.LoadFromStream(stream);
    EXPECT_EQ(fromStream.Height(), 4);

    TMemoryStream unknown;
    unknown.WriteBuffer(QByteArray("not a picture"));
    unknown.SetPosition(0);
    EXPECT_THROW(fromStream.LoadFromStream(unknown), EInvalidGraphic);

    TPicture copy;
    copy.Assign(&picture);
    ASSERT_NE(copy.Graphic(), nullptr);
    EXPECT_NE(copy.Graphic(), picture.Graphic()); // a copy, not a share
    EXPECT_EQ(copy.Width(), 5);
    // Resizing the copy's bitmap must not reach the source picture, which keeps its width of 5.
    copy.Bitmap()->SetSize(1, 1);
    EXPECT_EQ(picture.Width(), 5);
    // Assigning null empties the picture instead of raising.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Graphic(), nullptr);
}

} // namespace
