// The main window's own styled controls as the window sets them up, seen on grabs of the
// window: the glass buttons' tints, glows and shapes, the two bars at 100 %, the binary
// register boxes, and the firmware button that keeps its colours when disabled.
#include "e2e/MainWindowFixture.h"
#include "e2e/MainWindowLook.h"

#include "platform/gui/Controls.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodProgressBar.h"

namespace {

class MainWindowControls : public MainWindowFixture {
protected:
    TTabSheet* Page(MainWindowPage page) const
    {
        TTabSheet* pages[] = {Form->TabSheet1, Form->TabSheet3, Form->TabSheet2, Form->TabSheet4, Form->Info};
        return pages[page];
    }

    // The window with page in front, and where that page starts in the picture.
    QImage Show(MainWindowPage page, QPoint* pageOrigin = nullptr)
    {
        Form->PageControl1->SetActivePageIndex(int(page));
        WaitPumpingMessages(0);
        if (pageOrigin)
            *pageOrigin = Page(page)->mapTo(Form, QPoint(0, 0));
        return Form->grab().toImage();
    }

    template <class T>
    T* Find(const char* name) const
    {
        return Form->findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(MainWindowControls, GlassButtonsShowTheirTintsShapesAndGlows)
{
    Open();
    // SCAN waits for a link; the probes press it.
    Form->btnScan->SetEnabled(true);
    for (const GlassButtonLook& look : GlassButtonLooks) {
        SCOPED_TRACE(look.name);
        TVodGlassButton* button = Find<TVodGlassButton>(look.name);
        ASSERT_NE(button, nullptr);
        QPoint pageOrigin;
        const QImage image = Show(look.page, &pageOrigin);
        EXPECT_EQ(button->mapTo(Form, QPoint(0, 0)), pageOrigin + look.bounds.topLeft());
        EXPECT_EQ(GlassButtonFault(image, pageOrigin, look), "");
        EXPECT_EQ(button->Cursor(), look.curved ? crHandPoint : crDefault);

        // Pressed, the glow rises from the bottom edge: each channel moves toward the glow.
        const QPoint bottom = pageOrigin + look.bounds.topLeft() + QPoint(look.bounds.width() / 2,
                                                                            look.bounds.height() - 4);
        const QRgb before = image.pixel(bottom);
        button->MouseDown(mbLeft, 0, look.bounds.width() / 2, look.bounds.height() / 2);
        const QRgb pressed = Show(look.page).pixel(bottom);
        button->MouseUp(mbLeft, 0, -50, -50);
        const QRgb glow = RgbOf(look.glow);
        const int channels[][3] = {{qRed(before), qRed(pressed), qRed(glow)},
                                   {qGreen(before), qGreen(pressed), qGreen(glow)},
                                   {qBlue(before), qBlue(pressed), qBlue(glow)}};
        for (const auto& [was, is, target] : channels) {
            if (std::abs(target - was) > 24) {
                EXPECT_GT(std::abs(is - was), 8) << RgbText(before) << " -> " << RgbText(pressed);
                EXPECT_EQ(is > was, target > was) << RgbText(before) << " -> " << RgbText(pressed);
            }
        }
        // Shine and outlines as every glass button of the window has them.
        EXPECT_EQ(button->ShineColor(), clWhite);
        EXPECT_EQ(button->OuterBorderColor(), clWhite);
        EXPECT_EQ(button->InnerBorderColor(), clBlack);
    }
}

// A finished scan fills the scan bar as one bar of one colour; the upload bar at 100 % is one
// bar too, its first level fading to white at its edges.
TEST_F(MainWindowControls, BarsAtFullAreOneContinuousBar)
{
    WriteFile(ChipListPath(), "0x40:PCF8574\r\n");
    OpenConnected();
    Form->ParseDeviceReply(QStringLiteral("+START:"));
    for (int n = 0; n <= 254; n += 2)
        Form->ParseDeviceReply(QStringLiteral("+PROGRESS:%1").arg(n));
    Form->ParseDeviceReply(QStringLiteral("+STOP:"));
    QPoint pageOrigin;
    const QImage scan = Show(ScanPage, &pageOrigin);
    const QRgb bar = RgbOf(BarColour);
    EXPECT_EQ(BarFault(scan, pageOrigin + ScanBarBounds.topLeft(), ScanBarBounds.size(),
                       [&](int, int) { return std::optional<QRgb>(bar); }),
              "");

    // The upload bar: its usable length L = 426 splits into levels of Round(0.7 L) = 298,
    // Round(0.2 L) = 85 and the rest; only level 0 has white as its second colour. Its
    // gradient runs across the bar: white in the first band (row 1), the level colour from
    // the middle (row 1 + 16 div 2) down.
    Form->pbarUpload->SetPosition(100);
    const QImage upload = Show(FirmwarePage);
    const QPoint uploadOrigin = Form->pbarUpload->mapTo(Form, QPoint(0, 0));
    EXPECT_EQ(BarFault(upload, uploadOrigin, Form->pbarUpload->size(),
                       [&](int x, int y) -> std::optional<QRgb> {
                           if (y == 1 && x <= 298)
                               return qRgb(255, 255, 255);
                           if (y == 9 || x > 298)
                               return bar;
                           return std::nullopt; // the bands between white and the level colour
                       }),
              "");
}

// The binary boxes show one byte as eight bits in Courier New at 16 pixels; entering one
// selects its first character.
TEST_F(MainWindowControls, BinaryBoxesShowTheByteInCourierNew)
{
    Open();
    QPoint pageOrigin;
    const QImage image = Show(TerminalPage, &pageOrigin);
    const QRect expected = BinaryTextInk();
    for (const BinaryBoxLook& look : BinaryBoxLooks) {
        SCOPED_TRACE(look.name);
        TVodMaskEdit* box = Find<TVodMaskEdit>(look.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->mapTo(Form, QPoint(0, 0)), pageOrigin + look.bounds.topLeft());
        EXPECT_EQ(box->Text(), QStringLiteral("0000 0000"));
        EXPECT_EQ(box->EditMask(), QStringLiteral("0000 0000;1;_"));
        EXPECT_EQ(box->MaxLength(), 9);
        const QRect ink = InkIn(image, look.bounds.translated(pageOrigin).adjusted(3, 3, -3, -3));
        EXPECT_NEAR(ink.width(), expected.width(), 4) << "ink " << ink.width() << " x " << ink.height();
        EXPECT_NEAR(ink.height(), expected.height(), 3) << "ink " << ink.width() << " x " << ink.height();

        box->SetFocus();
        WaitPumpingMessages(0);
        EXPECT_EQ(box->SelStart(), 0);
        EXPECT_EQ(box->SelLength(), 1);
    }
}

// The firmware button keeps its normal face while disabled (during an upload).
TEST_F(MainWindowControls, TheFirmwareButtonKeepsItsFaceWhenDisabled)
{
    Open();
    Show(FirmwarePage);
    const QImage enabled = Form->btnUpload->grab().toImage();
    Form->btnUpload->SetEnabled(false);
    const QImage disabled = Form->btnUpload->grab().toImage();
    ASSERT_EQ(enabled.size(), QSize(148, 32));
    // The face left of the caption, in the upper and the lower half.
    for (const QPoint probe : {QPoint(12, 8), QPoint(12, 24)})
        EXPECT_TRUE(Near(disabled.pixel(probe), enabled.pixel(probe), 2))
            << RgbText(disabled.pixel(probe)) << " vs " << RgbText(enabled.pixel(probe));
}

} // namespace
