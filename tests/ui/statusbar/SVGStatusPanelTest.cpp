// An HTML status panel whose IMG names an SVG picture of the bar's picture container: the
// engine draws it red where the picture goes, at its own size and stretched. The shot is kept
// as an artifact for a person to look at.
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "ui/base/PictureContainer.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "support/Artifacts.h"

namespace {

// Measures how large a status panel draws a vector picture by finding its colour in a rendered
// image. The square's bytes go through a stream into a container item, two HTML panels name that
// item, and RedBox locates the red in each panel's part of the shot. The square declares only a 16
// x 16 view box, which gives the size expected when the tag names none.
const QByteArray RedSquare = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
                             "<rect width='16' height='16' fill='#ff0000'/></svg>";

// Grows a bounding box one red pixel at a time, in the coordinates of the given image. Without a
// match the box stays empty, which the test checks before it measures.
QRect RedBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST(SVGStatusPanel, HtmlPanelDrawsAContainerSvgPicture)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 60);
    auto* container = new TPictureContainer(form.get());
    TPictureItem* item = container->Items()->Add();
    item->SetName(QStringLiteral("red"));
    TMemoryStream stream;
    stream.Write(RedSquare.constData(), RedSquare.size());
    item->Picture()->LoadFromStream(stream);
    ASSERT_FALSE(item->Picture()->Empty());

    auto* bar = new TVodOfficeStatusBar(form.get());
    bar->SetParent(form.get());
    bar->SetHeight(32);
    bar->SetSizeGrip(false);
    bar->SetPictureContainer(container);
    // At 100 pixels each the panels cover columns 0 to 99 and 100 to 199, the two areas cropped
    // below.
    for (const QString& text : {QStringLiteral("<IMG src=\"red\">"),
                                QStringLiteral("<IMG src=\"red\" width=\"40\" height=\"24\">")}) {
        TVodOfficeStatusPanel* panel = bar->Panels()->Add();
        panel->SetWidth(100);
        panel->SetStyle(psHTML);
        panel->SetText(text);
    }
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    bar->Repaint();
    const QImage image = bar->grab().toImage();

    EXPECT_TRUE(image.save(ArtifactsFolder() + QStringLiteral("/svg-status-panel.png"), "PNG"));

    const QRect natural = RedBox(image.copy(0, 0, 100, image.height()));
    ASSERT_FALSE(natural.isEmpty());
    EXPECT_NEAR(natural.width(), 16, 2);
    EXPECT_NEAR(natural.height(), 16, 2);
    const QRect stretched = RedBox(image.copy(100, 0, 100, image.height()));
    ASSERT_FALSE(stretched.isEmpty());
    EXPECT_NEAR(stretched.width(), 40, 2);
    EXPECT_NEAR(stretched.height(), 24, 2);
    // The form owns both the bar and the container, so the bar lets go of the container before the
    // form frees them.
    bar->SetPictureContainer(nullptr);
}
