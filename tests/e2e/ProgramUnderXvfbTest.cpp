// The wirelook program itself, as a user starts it, on a virtual X server: it must connect to
// the fake board, identify it and draw its window. The screen is kept as an artifact.
#include "e2e/MainWindowFixture.h"
#include "support/fakeboard/UdpModule.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace {

// Reads the 24/32-bit TrueColor screen dump an X virtual frame buffer keeps (XWD format).
QImage ReadScreenDump(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (data.size() < 100)
        return {};
    auto field = [&](int index) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData()) + index * 4;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (bitsPerPixel != 32 || offset + qint64(bytesPerLine) * height > data.size())
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uchar*>(data.constData()) + offset + qint64(y) * bytesPerLine;
        for (quint32 x = 0; x < width; ++x) {
            const uchar* p = line + x * 4;
            image.setPixel(int(x), int(y), byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[1], p[2], p[3]));
        }
    }
    return image;
}

void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

// The program in a private folder with its INI file, on a virtual X server it starts.
class ProgramUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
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
        Stop(wirelook);
        Stop(server);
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
        QDir().mkpath(folder + QStringLiteral("/fb"));
        // The server picks a free display itself and writes its number to its standard output
        // once it accepts connections.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("640x520x24"), QStringLiteral("-fbdir"),
                            folder + QStringLiteral("/fb"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server.waitForStarted(5000));
        QByteArray announced;
        ASSERT_TRUE(PumpUntil(
            [&] {
                server.waitForReadyRead(10);
                announced += server.readAllStandardOutput();
                return announced.contains('\n');
            },
            10000))
            << "the X server did not start";
        bool isNumber = false;
        const int display = announced.trimmed().toInt(&isNumber);
        ASSERT_TRUE(isNumber) << announced.toStdString();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("WIRELOOK_CONFIG_DIR"), folder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/xdg"));
        environment.insert(QStringLiteral("TMPDIR"), folder);
        wirelook.setProcessEnvironment(environment);
        wirelook.setProcessChannelMode(QProcess::MergedChannels);
        wirelook.start(program, {});
        ASSERT_TRUE(wirelook.waitForStarted(5000));
    }

    QImage Screen() const { return ReadScreenDump(folder + QStringLiteral("/fb/Xvfb_screen0")); }

    QString xvfb;
    QTemporaryDir dir;
    QString folder;
    QString program;
    QProcess server;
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
    Stop(wirelook);
    ASSERT_FALSE(screen.isNull());
    screen.save(ArtifactsFolder() + QStringLiteral("/xvfb-main-window.png"));
    QSet<QRgb> colours;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2)
            colours.insert(screen.pixel(x, y));
    EXPECT_GT(colours.size(), 30) << "the window was not drawn";
}

TEST_F(ProgramUnderXvfb, ConnectsOverWiFiAndIdentifiesTheBoard)
{
    fakeboard::FakeBoard board;
    std::string error;
    ASSERT_TRUE(board.StartUdp(fakeboard::UdpModuleOptions{}, &error)) << error;
    board.Udp()->SetAnswerOk(true);
    WriteIni("[set]\r\nuse_wifi=1\r\nremote_ip=" + QByteArray::fromStdString(board.Udp()->Address()) +
             "\r\nremote_port=" + QByteArray::number(board.Udp()->DataPort()) + "\r\n");
    StartProgram();

    const auto checked = board.WaitForRequest(
        [](const fakeboard::Request& r) { return r.transport == fakeboard::Transport::Command && r.line == "AT+UART\r"; },
        15000);
    EXPECT_TRUE(checked.has_value()) << "the program did not check the module";
    const auto identified = board.WaitForRequest(
        [](const fakeboard::Request& r) { return r.transport == fakeboard::Transport::Udp && r.line == "ATI1"; }, 10000);
    EXPECT_TRUE(identified.has_value()) << "the program did not identify the board over WiFi: "
                                        << wirelook.readAll().toStdString();
    QThread::msleep(800);
    const QImage screen = Screen();
    ASSERT_FALSE(screen.isNull());
    screen.save(ArtifactsFolder() + QStringLiteral("/xvfb-main-window-wifi.png"));
}
