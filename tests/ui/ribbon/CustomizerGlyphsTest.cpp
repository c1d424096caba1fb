// The customizer's speed-button pictures are program resources that a speed button takes
// as its glyph: a normal and a disabled image (the separator button one), shown on a sheet.
#include "ui/ribbon/CustomizerGlyphs.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CustomizerGlyphs, EveryButtonPictureLoadsAsAGlyphWithItsDisabledImage)
{
    const QStringList names {"TopButton", "UpButton", "DownButton", "BottomButton", "AddButton", "AddGlowButton",
        "SeparatorButton", "DeleteButton", "ClearButton", "BtnEdit"};
    TForm form(nullptr);
    // Ten names give a form of 80 x 276: the columns start at x 8 and 38, and the last row spans y
    // 242 to 264.
    form.SetBounds(0, 0, 2 * 30 + 20, names.size() * 26 + 16);
    form.SetColor(clBtnFace);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const int images = names[i] == "SeparatorButton" ? 1 : 2;
        TSpeedButton* shown[2];
        for (int column = 0; column < 2; ++column) {
            auto* button = shown[column] = new TSpeedButton(&form);
            button->SetParent(&form);
            button->SetBounds(8 + column * 30, 8 + i * 26, 23, 22);
            button->SetFlat(true);
            LoadCustomizerGlyph(button, names[i]);
            // The second column is disabled so that the sheet shows both states side by side; the
            // checks below read the glyph of the enabled button only.
            button->SetEnabled(column == 0);
        }
        TBitmap* glyph = shown[0]->Glyph();
        // These are assertions because the cuts below rely on the size: images lie side by side,
        // so two make a glyph 32 wide and one makes 16.
        ASSERT_EQ(shown[0]->NumGlyphs(), images);
        ASSERT_EQ(glyph->Width(), 16 * images);
        ASSERT_EQ(glyph->Height(), 16);
        // The picture covers its middle; the disabled image is grey.
        const QImage normal = ButtonGlyphImage(glyph, images, 0);
        // Three points are summed, so a picture that is transparent at one or two of them still
        // passes.
        EXPECT_GT(qAlpha(normal.pixel(8, 8)) + qAlpha(normal.pixel(7, 7)) + qAlpha(normal.pixel(8, 4)), 0);
        if (images == 2) {
            const QImage disabled = ButtonGlyphImage(glyph, images, 1);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QRgb p = disabled.pixel(x, y);
                    if (qAlpha(p) == 255) {
                        // Grey means nearly equal channels: (120, 124, 118) differs by 2 + 4 = 6
                        // and passes, (120, 128, 118) by 2 + 8 = 10 and fails. Pixels that aren't
                        // fully opaque are skipped.
                        EXPECT_LE(std::abs(qRed(p) - qBlue(p)) + std::abs(qRed(p) - qGreen(p)), 8);
                    }
                }
        }
    }
    form.Show();
    const QImage sheet = form.grab().toImage();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("customizer_glyphs.png");
    // Only the saving is checked; the sheet, enlarged three times, is there to be looked at.
    EXPECT_TRUE(sheet.scaled(sheet.size() * 3).save(path));
}

} // namespace
