// The wirelook program itself, as a user starts it, on a virtual X server: it must connect to
// the fake board, identify it and draw its window. The screen is kept as an artifact.
#include "e2e/MainWindowFixture.h"
#include "e2e/MainWindowLook.h"
#include "e2e/UpdateServer.h"
#include "support/FluxboxSession.h"
#include "support/XvfbSession.h"
#include "support/fakeboard/UdpModule.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <csignal>
#include <functional>
#include <optional>
#include <vector>

// The program in a private folder with its INI file, on a virtual X server it starts.
class ProgramUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        WL_SKIP_WITHOUT_XVFB();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        program = folder + QStringLiteral("/wirelook");
        ASSERT_TRUE(QFile::copy(QStringLiteral(WIRELOOK_EXECUTABLE), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        QFile chips(folder + QStringLiteral("/i2c_table.txt"));
        ASSERT_TRUE(chips.open(QIODevice::WriteOnly));
        chips.write("0x40,0x41:PCF8574\r\n0xA0,0xA2:24C02\r\n");
    }

    void TearDown() override
    {
        StopProcess(wirelook);
        fluxbox.Stop();
        xvfb.Stop();
    }

    void WriteIni(const QByteArray& content)
    {
        QFile ini(folder + QStringLiteral("/wirelook.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(content);
    }

    // Starts the X server, then the program on it.
    void StartProgram()
    {
        QString error;
        ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
        if (underFluxbox) {
            ASSERT_TRUE(fluxbox.Start(xvfb, folder, error)) << error.toStdString();
        }

        QProcessEnvironment environment = xvfb.ClientEnvironment();
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("WIRELOOK_CONFIG_DIR"), folder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/xdg"));
        environment.insert(QStringLiteral("TMPDIR"), folder);
        for (auto it = extraEnvironment.begin(); it != extraEnvironment.end(); ++it)
            environment.insert(it.key(), it.value());
        wirelook.setProcessEnvironment(environment);
        wirelook.setProcessChannelMode(QProcess::MergedChannels);
        wirelook.start(program, {});
        ASSERT_TRUE(wirelook.waitForStarted(5000));
    }

    QImage Screen() const { return xvfb.Screen(); }

    // Runs xdotool on the X server; its standard output.
    QString Xdotool(const QStringList& arguments) const { return xvfb.Xdotool(arguments); }

    TXvfbSession xvfb;
    // The screen is managed by fluxbox (started before the program).
    bool underFluxbox = false;
    TFluxboxSession fluxbox;
    QMap<QString, QString> extraEnvironment;
    QTemporaryDir dir;
    QString folder;
    QString program;
    QProcess wirelook;
};

TEST_F(ProgramUnderXvfb, StartsConnectsAndDrawsItsWindow)
{
    const QString link = folder + QStringLiteral("/ttyBoard");
    WriteIni("[set]\r\ncom_port=" + link.toUtf8() + "\r\n");
    fakeboard::FakeBoard board;
    std::string error;
    ASSERT_TRUE(board.Start(link.toStdString(), &error)) << error;
    StartProgram();

    const auto identified = board.WaitForRequest([](const fakeboard::Request& r) { return r.line == "ATI1"; }, 15000);
    EXPECT_TRUE(identified.has_value()) << "the program did not identify the board: "
                                        << wirelook.readAll().toStdString();
    // The identification's answer reaches the status bar; give the window time to paint it.
    QThread::msleep(800);
    const QImage screen = Screen();
    StopProcess(wirelook);
    ASSERT_FALSE(screen.isNull());
    screen.save(ArtifactsFolder() + QStringLiteral("/xvfb-main-window.png"));
    QSet<QRgb> colours;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2)
            colours.insert(screen.pixel(x, y));
    EXPECT_GT(colours.size(), 30) << "the window was not drawn";
}

namespace {

// The scan page's origin on screen, found by the scan bar's frame: its top edge is the first
// run of $808080 as long as most of the bar, centred on the bar (the corners are round).
std::optional<QPoint> ScanPageOrigin(const QImage& screen)
{
    const QRgb frame = qRgb(0x80, 0x80, 0x80);
    for (int y = 0; y < screen.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= screen.width(); ++x) {
            if (x < screen.width() && (screen.pixel(x, y) & 0xFFFFFF) == (frame & 0xFFFFFF)) {
                ++run;
                continue;
            }
            if (run >= 300) {
                const int first = x - run;
                const int last = x - 1;
                const int left = (first + last - (ScanBarBounds.width() - 1)) / 2;
                return QPoint(left, y) - ScanBarBounds.topLeft();
            }
            run = 0;
        }
    }
    return std::nullopt;
}

// The middle of each tab caption above the page at pageOrigin: the dark columns of the tab
// row, in groups apart by more than a blank.
std::vector<QPoint> TabCaptions(const QImage& screen, QPoint pageOrigin)
{
    std::vector<QPoint> captions;
    int first = -1;
    int last = -1;
    int top = screen.height();
    int bottom = -1;
    auto close = [&] {
        if (first >= 0)
            captions.emplace_back((first + last) / 2, (top + bottom) / 2);
        first = -1;
        top = screen.height();
        bottom = -1;
    };
    for (int x = pageOrigin.x(); x < pageOrigin.x() + 450 && x < screen.width(); ++x) {
        bool dark = false;
        for (int y = std::max(0, pageOrigin.y() - 24); y < pageOrigin.y() - 2; ++y) {
            const QRgb p = screen.pixel(x, y);
            if (qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90) {
                dark = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (!dark)
            continue;
        if (first >= 0 && x - last > 8)
            close();
        if (first < 0)
            first = x;
        last = x;
    }
    close();
    return captions;
}

} // namespace

// The program as a user sees it: the glass buttons in their tints (the Info page's curved),
// the scan bar one continuous bar after a scan, the register boxes in Courier New.
TEST_F(ProgramUnderXvfb, ShowsItsButtonsBarAndRegisterBoxesAsSetUp)
{
    WL_SKIP_WITHOUT_XVFB_INPUT();
    const QString link = folder + QStringLiteral("/ttyBoard");
    WriteIni("[set]\r\ncom_port=" + link.toUtf8() + "\r\n");
    fakeboard::FakeBoard board;
    std::string error;
    ASSERT_TRUE(board.Start(link.toStdString(), &error)) << error;
    StartProgram();
    ASSERT_TRUE(board.WaitForRequest([](const fakeboard::Request& r) { return r.line == "ATI1"; }, 15000))
        << wirelook.readAll().toStdString();

    std::optional<QPoint> origin;
    PumpUntil([&] { return (origin = ScanPageOrigin(Screen())).has_value(); }, 10000);
    ASSERT_TRUE(origin.has_value()) << "no scan bar on the screen";
    const QPoint page = *origin;
    auto click = [&](QPoint at) {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    };
    // Waits until fault(screen) is empty; the last screen and fault.
    QImage screen;
    auto settle = [&](const std::function<std::string(const QImage&)>& fault) {
        std::string last;
        PumpUntil([&] { return (last = fault(screen = Screen())).empty(); }, 20000);
        return last;
    };

    const GlassButtonLook& scan = GlassButtonLooks[0];
    click(page + scan.bounds.center());
    ASSERT_TRUE(board.WaitForRequest("AT+SCAN", 10000).has_value()) << "SCAN sent nothing";
    const QRgb bar = RgbOf(BarColour);
    EXPECT_EQ(settle([&](const QImage& s) {
                  return BarFault(s, page + ScanBarBounds.topLeft(), ScanBarBounds.size(),
                                  [&](int, int) { return std::optional<QRgb>(bar); });
              }),
              "");
    EXPECT_EQ(GlassButtonFault(screen, page, scan), "");
    screen.save(ArtifactsFolder() + QStringLiteral("/xvfb-scan-page.png"));

    const std::vector<QPoint> tabs = TabCaptions(screen, page);
    ASSERT_EQ(tabs.size(), 5u) << "the five tab captions";
    // The terminal page with its register boxes in Courier New at 16 pixels, then the Info page.
    const QRect ink = BinaryTextInk();
    const MainWindowPage pages[] = {TerminalPage, InfoPage};
    for (const MainWindowPage shown : pages) {
        click(tabs[size_t(shown)]);
        EXPECT_EQ(settle([&](const QImage& s) {
                      std::string faults;
                      for (const GlassButtonLook& look : GlassButtonLooks)
                          if (look.page == shown)
                              faults += GlassButtonFault(s, page, look);
                      for (const BinaryBoxLook& look : BinaryBoxLooks) {
                          if (shown != TerminalPage)
                              break;
                          const QRect seen = InkIn(s, look.bounds.translated(page).adjusted(3, 3, -3, -3));
                          if (std::abs(seen.width() - ink.width()) > 4 || std::abs(seen.height() - ink.height()) > 3)
                              faults += std::string(look.name) + ": text ink " + std::to_string(seen.width()) +
                                        " x " + std::to_string(seen.height()) + "; ";
                      }
                      return faults;
                  }),
                  "")
            << "page " << int(shown);
        screen.save(ArtifactsFolder() + QStringLiteral("/xvfb-page-%1.png").arg(int(shown)));
    }
}

// libgdiplus is loaded at run time: where it cannot be loaded (here an empty file of its name
// comes first in the library path) the program says which library and package it needs and
// exits with a failure code, rather than crashing or hanging at its first drawing.
TEST_F(ProgramUnderXvfb, WithoutLibgdiplusSaysSoAndExitsWithAFailure)
{
    const QString libraries = folder + QStringLiteral("/libraries");
    ASSERT_TRUE(QDir().mkpath(libraries));
    QFile broken(libraries + QStringLiteral("/libgdiplus.so.0"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.close();
    const QString inherited = qEnvironmentVariable("LD_LIBRARY_PATH");
    extraEnvironment.insert(
        QStringLiteral("LD_LIBRARY_PATH"), inherited.isEmpty() ? libraries : libraries + QLatin1Char(':') + inherited);
    StartProgram();

    ASSERT_TRUE(wirelook.waitForFinished(20000)) << "the program did not end";
    const QString output = QString::fromLocal8Bit(wirelook.readAll());
    EXPECT_EQ(wirelook.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_NE(wirelook.exitCode(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("libgdiplus.so.0 cannot be loaded"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("install the package libgdiplus"))) << output.toStdString();
}

TEST_F(ProgramUnderXvfb, ConnectsOverWiFiAndIdentifiesTheBoard)
{
    fakeboard::FakeBoard board;
    std::string error;
    ASSERT_TRUE(board.StartUdp(fakeboard::UdpModuleOptions {}, &error)) << error;
    board.Udp()->SetAnswerOk(true);
    WriteIni("[set]\r\nuse_wifi=1\r\nremote_ip=" + QByteArray::fromStdString(board.Udp()->Address())
        + "\r\nremote_port=" + QByteArray::number(board.Udp()->DataPort()) + "\r\n");
    StartProgram();

    const auto checked = board.WaitForRequest(
        [](const fakeboard::Request& r) {
            return r.transport == fakeboard::Transport::Command && r.line == "AT+UART\r";
        },
        15000);
    EXPECT_TRUE(checked.has_value()) << "the program did not check the module";
    const auto identified = board.WaitForRequest(
        [](const fakeboard::Request& r) { return r.transport == fakeboard::Transport::Udp && r.line == "ATI1"; },
        10000);
    EXPECT_TRUE(identified.has_value()) << "the program did not identify the board over WiFi: "
                                        << wirelook.readAll().toStdString();
    QThread::msleep(800);
    const QImage screen = Screen();
    ASSERT_FALSE(screen.isNull());
    screen.save(ArtifactsFolder() + QStringLiteral("/xvfb-main-window-wifi.png"));
}

namespace {

// The bounding box of the pixels of colour in image (empty when there is none).
QRect PixelsOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// A newer version on the update server: the offer blinks in panel 2; a click opens the
// wizard, whose pages lead to the download and the restart; the program ends, and its
// updater puts the downloaded program in place and starts it.
TEST_F(ProgramUnderXvfb, UpdatesItselfThroughTheWizard)
{
    WL_SKIP_WITHOUT_XVFB_INPUT();
    QTemporaryDir serverRoot;
    ASSERT_TRUE(serverRoot.isValid());
    const QString marker = folder + QStringLiteral("/marker");
    const QByteArray payload = "#!/bin/sh\necho updated > '" + marker.toUtf8() + "'\n";
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(serverRoot.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    UpdateServer server(serverRoot.path());
    ASSERT_NE(server.Port, 0);
    write(QStringLiteral("wirelook"), payload);
    write(QStringLiteral("whatsnew.txt"), "Faster scans\r\nA longer chip list\r\n");
    write(QStringLiteral("Wirelook.INF"),
        QStringLiteral("[update]\r\nnewversion=%1\r\nlocalversion={APP}\\wirelook\r\ndescr=Faster scans\r\n"
                       "[application]\r\nappupdate=1\r\nappname={APP}\\wirelook\r\nappcomps=wirelook\r\n"
                       "[whatsnew]\r\nfile=%2/whatsnew.txt\r\n"
                       "[files]\r\ncount=1\r\n[file1]\r\nurl=%2/wirelook\r\ndescr=Wirelook\r\n")
            .arg(VersionText(NextVersion()), server.Url())
            .toUtf8());
    extraEnvironment.insert(QStringLiteral("WIRELOOK_TEST_UPDATE_SERVER"), server.Url());
    StartProgram();

    // The offer blinks: one of the screens taken over 2 s shows it in #2244ff.
    QRect offer;
    QImage offerScreen;
    PumpUntil(
        [&] {
            offerScreen = Screen();
            offer = PixelsOf(offerScreen, qRgb(0x22, 0x44, 0xff));
            return !offer.isEmpty();
        },
        20000);
    ASSERT_FALSE(offer.isEmpty()) << "panel 2 never showed the offer: " << wirelook.readAll().toStdString();
    offerScreen.save(ArtifactsFolder() + QStringLiteral("/xvfb-update-offer.png"));

    auto click = [&](int x, int y) {
        Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
            QStringLiteral("1")});
    };
    click(offer.center().x(), offer.center().y());
    const QString window = Xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                       QStringLiteral("Wirelook update")})
                               .section(u'\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "the wizard did not open";
    const QString geometry = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    const QRegularExpressionMatch place = QRegularExpression(QStringLiteral("X=(\\d+)\\s+Y=(\\d+)")).match(geometry);
    ASSERT_TRUE(place.hasMatch()) << geometry.toStdString();
    const QPoint origin(place.captured(1).toInt(), place.captured(2).toInt());
    const QRect wizardArea(origin, QSize(474, 284));

    // Each page's button lies at (224, 224) in its page, which starts at (136, 8).
    const QPoint button = origin + QPoint(136 + 224 + 60, 8 + 224 + 12);
    QImage previous;
    // Waits until the wizard's area changed from the last page and stayed still for a second.
    auto waitForPage = [&](const QString& name) {
        QImage last;
        QElapsedTimer still;
        const bool settled = PumpUntil(
            [&] {
                const QImage now = Screen().copy(wizardArea);
                if (now != last) {
                    last = now;
                    still.restart();
                    return false;
                }
                return now != previous && still.elapsed() >= 1000;
            },
            20000);
        previous = last;
        last.save(ArtifactsFolder() + QStringLiteral("/xvfb-wizard-%1.png").arg(name));
        return settled;
    };
    ASSERT_TRUE(waitForPage(QStringLiteral("result")));
    click(button.x(), button.y()); // Get update
    ASSERT_TRUE(waitForPage(QStringLiteral("whatsnew")));
    click(button.x(), button.y()); // Next
    ASSERT_TRUE(waitForPage(QStringLiteral("components")));
    click(button.x(), button.y()); // Next
    ASSERT_TRUE(waitForPage(QStringLiteral("completed")));
    click(button.x(), button.y()); // Restart

    const bool ended = wirelook.waitForFinished(15000);
    if (!ended)
        Screen().save(ArtifactsFolder() + QStringLiteral("/xvfb-wizard-after-restart.png"));
    ASSERT_TRUE(ended) << "the program did not end: " << wirelook.readAll().toStdString();
    EXPECT_EQ(wirelook.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(wirelook.exitCode(), 0) << wirelook.readAll().toStdString();
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(marker); }, 20000)) << "the updated program did not start";
    QFile updated(program);
    ASSERT_TRUE(updated.open(QIODevice::ReadOnly));
    EXPECT_EQ(updated.readAll(), payload);
    EXPECT_EQ(QFileInfo(program).permissions() & 0x7777, QFileDevice::Permissions(0x7755)) << "mode 0755";
    // The updater removed the run's temporary folder.
    EXPECT_TRUE(
        PumpUntil([&] { return QDir(folder).entryList({QStringLiteral("wirelook-*")}, QDir::Dirs).isEmpty(); }, 10000));
}

// An equal version on the server: the program asks for the control file once, offers
// nothing and fetches nothing more.
TEST_F(ProgramUnderXvfb, EqualVersionOnTheServerOffersNothing)
{
    QTemporaryDir serverRoot;
    ASSERT_TRUE(serverRoot.isValid());
    const QString requests = folder + QStringLiteral("/requests.log");
    UpdateServer server(serverRoot.path(), requests);
    ASSERT_NE(server.Port, 0);
    QFile control(serverRoot.path() + QStringLiteral("/Wirelook.INF"));
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    control.write(QStringLiteral("[update]\r\nnewversion=%1\r\nlocalversion={APP}\\wirelook\r\n"
                                 "[application]\r\nappupdate=1\r\nappname={APP}\\wirelook\r\nappcomps=wirelook\r\n"
                                 "[files]\r\ncount=1\r\n[file1]\r\nurl=%2/wirelook\r\n")
                      .arg(VersionText(OwnFileVersion()), server.Url())
                      .toUtf8());
    control.close();
    extraEnvironment.insert(QStringLiteral("WIRELOOK_TEST_UPDATE_SERVER"), server.Url());
    StartProgram();
    auto requested = [&] {
        QFile log(requests);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                             : QStringList();
    };
    ASSERT_TRUE(PumpUntil([&] { return !requested().isEmpty(); }, 20000)) << "the program asked nothing";
    // The blink period is 1.1 s: screens over 2 s see both phases.
    QElapsedTimer watched;
    watched.start();
    QImage last;
    while (watched.elapsed() < 2000) {
        last = Screen();
        EXPECT_TRUE(PixelsOf(last, qRgb(0x22, 0x44, 0xff)).isEmpty()) << "an offer appeared";
        WaitPumpingMessages(150);
    }
    last.save(ArtifactsFolder() + QStringLiteral("/xvfb-current-version.png"));
    EXPECT_EQ(requested(), QStringList {QStringLiteral("/download/kovix_updates/wirelook/Wirelook.INF")});
}

// The main window's editable boxes under a real right click, once without a window manager
// and once under fluxbox: the COM port box and the two I2C address boxes open the edit menu
// (one menu, at the click), whose items work on the box: the COM port pasted there from the
// remote IP edit is the one Save connects to, and the write address copied into the read
// address box is the one READ sends. Pictures: xvfb-menus-<run>-<box>.png.
class ProgramMenusUnderXvfb : public ProgramUnderXvfb, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        WL_SKIP_WITHOUT_XVFB_INPUT();
        underFluxbox = GetParam();
        if (underFluxbox)
            WL_SKIP_WITHOUT_FLUXBOX();
        ProgramUnderXvfb::SetUp();
    }

    QString Run() const { return underFluxbox ? QStringLiteral("fluxbox") : QStringLiteral("bare"); }

    // The program's windows that are mapped now.
    QStringList VisibleWindows() const
    {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(wirelook.processId())})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // (A synchronous move would wait for ever where the pointer is already.)
    void Click(QPoint at, int button)
    {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QString::number(button)});
    }

    // A right click at; the one window it opened (the menu), pictured as name, then the item
    // of that accelerator chosen with its key. Empty when one window opened at the click and
    // the item closed it, else what went wrong.
    std::string ChooseFromMenu(QPoint at, const QString& name, const QString& accelerator)
    {
        const QStringList before = VisibleWindows();
        Click(at, 3);
        QStringList opened;
        PumpUntil(
            [&] {
                opened.clear();
                for (const QString& window : VisibleWindows())
                    if (!before.contains(window))
                        opened << window;
                return !opened.isEmpty();
            },
            10000);
        // Any second window would show by now.
        WaitPumpingMessages(300);
        opened.clear();
        for (const QString& window : VisibleWindows())
            if (!before.contains(window))
                opened << window;
        Screen().save(ArtifactsFolder() + QStringLiteral("/xvfb-menus-%1-%2.png").arg(Run(), name));
        if (opened.size() != 1)
            return std::to_string(opened.size()) + " windows opened";
        const QString geometry = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), opened[0]});
        const QRegularExpressionMatch place
            = QRegularExpression(QStringLiteral("X=(-?\\d+)\\s+Y=(-?\\d+)")).match(geometry);
        const QPoint corner = place.hasMatch() ? QPoint(place.captured(1).toInt(), place.captured(2).toInt()) : QPoint();
        Xdotool({QStringLiteral("key"), accelerator});
        if (!PumpUntil([&] { return !VisibleWindows().contains(opened[0]); }, 10000)) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            return "the item of " + accelerator.toStdString() + " did not run";
        }
        if ((corner - at).manhattanLength() > 2)
            return "the menu opened at (" + std::to_string(corner.x()) + ", " + std::to_string(corner.y())
                + "), not at the click";
        return {};
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, ProgramMenusUnderXvfb, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderFluxbox" : "WithoutWindowManager"; });

TEST_P(ProgramMenusUnderXvfb, TheComPortAndAddressBoxesOpenTheEditMenu)
{
    const QString link = folder + QStringLiteral("/ttyBoard");
    // No board on the stored port; the remote IP edit holds the board's port to copy.
    WriteIni("[set]\r\ncom_port=" + folder.toUtf8() + "/noBoard\r\nremote_ip=" + link.toUtf8() + "\r\n");
    fakeboard::FakeBoard board;
    std::string error;
    ASSERT_TRUE(board.Start(link.toStdString(), &error)) << error;
    StartProgram();

    std::optional<QPoint> origin;
    PumpUntil([&] { return (origin = ScanPageOrigin(Screen())).has_value(); }, 20000);
    ASSERT_TRUE(origin.has_value()) << "no scan bar on the screen: " << wirelook.readAll().toStdString();
    const QPoint page = *origin;
    const std::vector<QPoint> tabs = TabCaptions(Screen(), page);
    ASSERT_EQ(tabs.size(), 5u) << "the five tab captions";

    // The settings page: the remote IP edit at (94, 122) and the COM port box at (14, 28), in
    // their group boxes; Save at (324, 27).
    Click(tabs[size_t(SettingsPage)], 1);
    WaitPumpingMessages(500);
    const QPoint remoteIP = page + QPoint(94 + 20, 122 + 11);
    const QPoint comPort = page + QPoint(14 + 40, 28 + 13);
    // A left click first: the focus (which selects everything) comes before the menus.
    Click(remoteIP, 1);
    EXPECT_EQ(ChooseFromMenu(remoteIP, QStringLiteral("remote-ip"), QStringLiteral("a")), "");
    EXPECT_EQ(ChooseFromMenu(remoteIP, QStringLiteral("remote-ip-copy"), QStringLiteral("c")), "");
    Click(comPort, 1);
    EXPECT_EQ(ChooseFromMenu(comPort, QStringLiteral("com-port"), QStringLiteral("a")), "");
    EXPECT_EQ(ChooseFromMenu(comPort, QStringLiteral("com-port-paste"), QStringLiteral("p")), "");
    Click(page + QPoint(324 + 55, 27 + 14), 1);
    const bool connected
        = board.WaitForRequest([](const fakeboard::Request& r) { return r.line == "ATI1"; }, 15000).has_value();
    EXPECT_TRUE(connected) << "Save did not connect to the pasted port: " << wirelook.readAll().toStdString();

    // The terminal page: the write address box at (124, 26), the read address box at
    // (348, 26), READ at (238, 120).
    Click(tabs[size_t(TerminalPage)], 1);
    WaitPumpingMessages(500);
    const QPoint writeAddress = page + QPoint(124 + 14, 26 + 12);
    const QPoint readAddress = page + QPoint(348 + 14, 26 + 12);
    Click(writeAddress, 1);
    Xdotool({QStringLiteral("type"), QStringLiteral("a2")});
    Click(readAddress, 1);
    Xdotool({QStringLiteral("type"), QStringLiteral("40")});
    EXPECT_EQ(ChooseFromMenu(writeAddress, QStringLiteral("write-address"), QStringLiteral("a")), "");
    EXPECT_EQ(ChooseFromMenu(writeAddress, QStringLiteral("write-address-copy"), QStringLiteral("c")), "");
    EXPECT_EQ(ChooseFromMenu(readAddress, QStringLiteral("read-address"), QStringLiteral("a")), "");
    EXPECT_EQ(ChooseFromMenu(readAddress, QStringLiteral("read-address-paste"), QStringLiteral("p")), "");
    if (!connected)
        return;
    Click(page + QPoint(238 + 97, 120 + 19), 1);
    const auto read = board.WaitForRequest(
        [](const fakeboard::Request& r) { return r.line.rfind("AT+READ=", 0) == 0; }, 10000);
    ASSERT_TRUE(read.has_value()) << "READ sent nothing";
    // The address box read as hexadecimal: A2 is 162.
    EXPECT_EQ(read->line.substr(0, 12), "AT+READ=162,");
}

// While the WiFi link is up the remote IP and port boxes are disabled: a real right click on
// either opens no menu (the edit menu's Paste would take the clipboard's text), and STOP and
// START then connect to the module they still name. Pictures:
// xvfb-menus-<run>-remote-ip-disabled.png, ...-remote-port-disabled.png.
TEST_P(ProgramMenusUnderXvfb, TheDisabledRemoteBoxesOpenNoEditMenu)
{
    fakeboard::FakeBoard board;
    std::string error;
    ASSERT_TRUE(board.StartUdp(fakeboard::UdpModuleOptions {}, &error)) << error;
    board.Udp()->SetAnswerOk(true);
    WriteIni("[set]\r\nuse_wifi=1\r\nremote_ip=" + QByteArray::fromStdString(board.Udp()->Address())
        + "\r\nremote_port=" + QByteArray::number(board.Udp()->DataPort()) + "\r\n");
    StartProgram();
    auto identifications = [&board] {
        size_t count = 0;
        for (const fakeboard::Request& r : board.Transcript())
            count += r.transport == fakeboard::Transport::Udp && r.line == "ATI1";
        return count;
    };
    ASSERT_TRUE(PumpUntil([&] { return identifications() > 0; }, 20000))
        << "the program did not identify the board over WiFi: " << wirelook.readAll().toStdString();

    std::optional<QPoint> origin;
    PumpUntil([&] { return (origin = ScanPageOrigin(Screen())).has_value(); }, 20000);
    ASSERT_TRUE(origin.has_value()) << "no scan bar on the screen";
    const QPoint page = *origin;
    const std::vector<QPoint> tabs = TabCaptions(Screen(), page);
    ASSERT_EQ(tabs.size(), 5u) << "the five tab captions";
    Click(tabs[size_t(SettingsPage)], 1);
    WaitPumpingMessages(500);
    // Text on the clipboard, so that an edit menu's Paste would take it: the COM port box's,
    // through its own menu.
    const QPoint comPort = page + QPoint(14 + 40, 28 + 13);
    Click(comPort, 1);
    Xdotool({QStringLiteral("type"), QStringLiteral("HELLO")});
    EXPECT_EQ(ChooseFromMenu(comPort, QStringLiteral("com-port-all"), QStringLiteral("a")), "");
    EXPECT_EQ(ChooseFromMenu(comPort, QStringLiteral("com-port-copy"), QStringLiteral("c")), "");

    // The WiFi group at (4, 68) in the page: the remote IP edit at (90, 54), the port edit at
    // (330, 54), START/STOP at (180, 21).
    const struct {
        const char* Name;
        QPoint At;
    } boxes[] = {{"remote-ip-disabled", page + QPoint(4 + 90 + 20, 68 + 54 + 11)},
        {"remote-port-disabled", page + QPoint(4 + 330 + 20, 68 + 54 + 11)}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.Name);
        const QStringList before = VisibleWindows();
        Click(box.At, 3);
        WaitPumpingMessages(1000);
        QStringList opened;
        for (const QString& window : VisibleWindows())
            if (!before.contains(window))
                opened << window;
        Screen().save(ArtifactsFolder() + QStringLiteral("/xvfb-menus-%1-%2.png").arg(Run(), QString::fromLatin1(box.Name)));
        EXPECT_TRUE(opened.isEmpty()) << opened.size() << " windows opened";
        if (!opened.isEmpty()) {
            // The edit menu's Paste, as the user would choose it.
            Xdotool({QStringLiteral("key"), QStringLiteral("p")});
            WaitPumpingMessages(300);
        }
    }

    const QPoint startStop = page + QPoint(4 + 180 + 50, 68 + 21 + 12);
    Click(startStop, 1);
    WaitPumpingMessages(1500);
    const size_t before = identifications();
    Click(startStop, 1);
    EXPECT_TRUE(PumpUntil([&] { return identifications() > before; }, 20000))
        << "START did not reach the module the boxes named: " << wirelook.readAll().toStdString();
}
