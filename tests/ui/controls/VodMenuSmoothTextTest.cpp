// Styled menu item texts with the styler's AntiAlias: drawn through GDI+ in the font's
// family and size (regular, or bold for a default item), note lines placed as the smoothed
// drawing places them.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Menus.h"
#include "ui/controls/VodMenus.h"
#include "support/Artifacts.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int ItemWidth = 220;
// Where item texts start: the icon bar (24) and 8 pixels.
constexpr int TextLeft = 32;

struct SmoothMenu {
    TVodPopupMenu Menu{nullptr};
    TMenuItem* Item = nullptr;
    TCustomVodMenuStyler* Styler = nullptr;

    explicit SmoothMenu(const QString& caption)
    {
        Item = new TMenuItem(&Menu);
        Item->SetCaption(caption);
        Menu.Items()->Add(Item);
        Styler = Menu.GetCurrentMenuStyler();
        Styler->SetUseSystemFont(false);
        Styler->Font()->SetColor(0x000000);
        Styler->NotesFont()->SetColor(0x0000FF);
    }

    QImage Draw(TAntiAlias antiAlias, int height)
    {
        Styler->SetAntiAlias(antiAlias);
        TBitmap surface;
        surface.SetSize(ItemWidth, height);
        DrawMenuItem(Item, surface.Canvas(), TRect{0, 0, ItemWidth, height}, false, 0);
        return surface.Image()->convertToFormat(QImage::Format_RGB32);
    }
};

bool Dark(QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }
bool Reddish(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }

// The first row from column left on with a pixel that passes the test, or -1.
int FirstRow(const QImage& image, int left, const std::function<bool(QRgb)>& test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return y;
    return -1;
}

// One past the last column of the text area with a dark pixel.
int InkRight(const QImage& image)
{
    for (int x = image.width() - 1; x >= TextLeft; --x)
        for (int y = 0; y < image.height(); ++y)
            if (Dark(image.pixel(x, y)))
                return x + 1;
    return TextLeft;
}

// Where each engine puts the top ink row of a text drawn with its top at 0: GDI's DrawText
// in the font, or GDI+ in the font's family and point size, regular, as the menus draw it.
int GdiInkTop(const TFont* font, const QString& text, const std::function<bool(QRgb)>& ink)
{
    TBitmap scratch;
    scratch.SetSize(200, 40);
    TCanvas* canvas = scratch.Canvas();
    canvas->Brush()->SetColor(0xFFFFFF);
    canvas->FillRect(TRect{0, 0, 200, 40});
    canvas->Font()->Assign(font);
    canvas->Brush()->SetStyle(bsClear);
    TRect r{0, 0, 200, 40};
    DrawText(canvas->RequiredState(TCanvas::csAllValid), text, -1, &r, DT_SINGLELINE);
    return FirstRow(scratch.Image()->convertToFormat(QImage::Format_RGB32), 0, ink);
}

int GdiPlusInkTop(const TFont* font, const QString& text, const std::function<bool(QRgb)>& ink)
{
    TBitmap scratch;
    scratch.SetSize(200, 40);
    scratch.Canvas()->Brush()->SetColor(0xFFFFFF);
    scratch.Canvas()->FillRect(TRect{0, 0, 200, 40});
    {
        TGPGraphics graphics(scratch.Canvas()->Handle());
        graphics.SetTextRenderingHint(TextRenderingHintAntiAlias);
        TGPStringFormat format(StringFormatFlagsNoWrap);
        format.SetHotkeyPrefix(HotkeyPrefixShow);
        TGPFont gpFont(font->Name(), float(font->Size()), FontStyleRegular, UnitPoint);
        TGPSolidBrush brush(ColorToOpaqueARGB(font->Color()));
        graphics.DrawString(text, -1, &gpFont, TGPPointF{0.0f, 0.0f}, &format, &brush);
    }
    return FirstRow(scratch.Image()->convertToFormat(QImage::Format_RGB32), 0, ink);
}

} // namespace

// With AntiAlias the item's text is one GDI+ string in the font's family and size, bold
// only for a default item: a bold styler font shows bold through GDI, regular when smoothed.
TEST(VodMenuSmoothTextTest, AntiAliasDrawsItemTextsThroughGdiPlus)
{
    SmoothMenu m(QStringLiteral("ATmega1284P"));
    m.Styler->Font()->SetStyle(FontStyleBit(fsBold));
    const int bold = InkRight(m.Draw(aaNone, 24));
    for (const TAntiAlias antiAlias : {aaAntiAlias, aaClearType}) {
        m.Item->SetDefault(false);
        const QImage regular = m.Draw(antiAlias, 24);
        if (antiAlias == aaAntiAlias)
            regular.save(ArtifactsFolder() + QStringLiteral("/menu-item-text-smoothed.png"));
        m.Item->SetDefault(true);
        const int smoothDefault = InkRight(m.Draw(antiAlias, 24));
        // Bold glyphs of this caption are several pixels wider in all.
        EXPECT_LT(InkRight(regular) + 3, smoothDefault) << antiAlias;
        EXPECT_NEAR(smoothDefault, bold, 2) << antiAlias;
    }
}

// The first note line sits the height of "gh" in the item font below the first line's top
// when drawn by GDI, and 20 pixels below it when smoothed.
TEST(VodMenuSmoothTextTest, SmoothedFirstNoteLineSitsTwentyPixelsBelowTheFirstLine)
{
    SmoothMenu m(QStringLiteral("Upload\\nwrites the flash"));
    const TFont* itemFont = m.Styler->Font();
    const TFont* notesFont = m.Styler->NotesFont();
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.Canvas()->Font()->Assign(itemFont);
    const int h = scratch.Canvas()->TextHeight(QStringLiteral("gh"));
    ASSERT_NE(h, 20); // the two placements must differ for the test to tell them apart

    const QImage plain = m.Draw(aaNone, 48);
    const QImage smooth = m.Draw(aaAntiAlias, 48);
    smooth.save(ArtifactsFolder() + QStringLiteral("/menu-item-notes-smoothed.png"));
    const QString first = QStringLiteral("Upload"), note = QStringLiteral("writes the flash");
    EXPECT_EQ(FirstRow(plain, TextLeft, Dark), GdiInkTop(itemFont, first, Dark));
    EXPECT_EQ(FirstRow(plain, TextLeft, Reddish), h + GdiInkTop(notesFont, note, Reddish));
    EXPECT_EQ(FirstRow(smooth, TextLeft, Dark), GdiPlusInkTop(itemFont, first, Dark));
    EXPECT_EQ(FirstRow(smooth, TextLeft, Reddish), 20 + GdiPlusInkTop(notesFont, note, Reddish));
}
