// Pictures of every page of the main window, connected to the fake board after a scan and a
// read, kept as artifacts for a person to look at. The checks make sure each picture shows
// a drawn window (not an empty or single-colour image).
#include "e2e/MainWindowFixture.h"

#include <QImage>
#include <QSet>

namespace {

int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class MainWindowPictures : public MainWindowFixture {};

TEST_F(MainWindowPictures, EveryPage)
{
    WriteFile(ChipListPath(), "0x40,0x41:PCF8574\r\n0xA0,0xA2:24C02\r\n");
    OpenConnected();
    Form->ParseDeviceReply(QStringLiteral("+START:"));
    for (int n = 0; n <= 254; n += 2)
        Form->ParseDeviceReply(QStringLiteral("+PROGRESS:%1").arg(n));
    Form->ParseDeviceReply(QStringLiteral("+FOUND:64,1"));
    Form->ParseDeviceReply(QStringLiteral("+FOUND:160,2"));
    Form->ParseDeviceReply(QStringLiteral("+STOP:"));
    Form->ParseDeviceReply(QStringLiteral("+READ_VALS:3,5,6,7"));
    const char* names[] = {"main-scan", "main-terminal", "main-settings", "main-firmware", "main-info"};
    for (int page = 0; page < 5; ++page) {
        Form->PageControl1->SetActivePageIndex(page);
        WaitPumpingMessages(20);
        const QImage image = Form->grab().toImage();
        ASSERT_EQ(image.size(), QSize(456, 450));
        EXPECT_GT(DistinctColours(image), 20) << names[page];
        image.save(ArtifactsFolder() + QStringLiteral("/%1.png").arg(QString::fromLatin1(names[page])));
    }
}
