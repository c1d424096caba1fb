// The virtual X server of the tests: start-up on a free display, the screen dump reader and
// the xdotool runner.
#include "support/XvfbSession.h"

#include "support/PumpUntil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <xcb/xcb.h>

QString MissingXvfbTools(bool withInput)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return QStringLiteral("Xvfb is not installed");
    if (withInput && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("xdotool is not installed");
    return {};
}

QImage ReadXwdScreenDump(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // 100 bytes are 25 header fields, enough for the highest one read below, number 19.
    if (data.size() < 100)
        return {};
    // The header is a row of big-endian 32-bit fields.
    auto field = [&](int index) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData()) + index * 4;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    // The pixels follow the header and a colour map of 12 bytes per entry: a header of 160 bytes
    // with 256 colours puts them at 160 + 3072 = 3232. The 64-bit sum keeps large header values
    // from wrapping before they are compared with the file size.
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (bitsPerPixel != 32 || offset + qint64(bytesPerLine) * height > data.size())
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uchar*>(data.constData()) + offset + qint64(y) * bytesPerLine;
        for (quint32 x = 0; x < width; ++x) {
            const uchar* p = line + x * 4;
            // Byte order 0 stores the least significant byte first, so the pixel 0x00112233 lies
            // in the file as 33 22 11 00 and red is p[2]. In the other order the unused byte comes
            // first and red is p[1].
            image.setPixel(int(x), int(y), byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[1], p[2], p[3]));
        }
    }
    return image;
}

void StopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        // The second wait lets QProcess collect the killed process; both waits together block for
        // about 6 s at most.
        process.waitForFinished(3000);
    }
}

namespace {

// Whether the X server of display accepts a client connection.
bool DisplayAnswers(int display)
{
    const QByteArray name = ":" + QByteArray::number(display);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for, and the object is released by xcb_disconnect in both cases.
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

} // namespace

TXvfbSession::TXvfbSession(QSize screen)
    : FScreenSize(screen)
{
}

TXvfbSession::~TXvfbSession()
{
    // Ends the server before FFolder, where it keeps its dump file, is removed.
    Stop();
}

// Goes through three waits: the process starting, the display number arriving, and a client
// connection succeeding. The two later ones get timeoutMs each, so a failing start can take about
// 5 s plus twice that. Once the process runs, a failure stops it again, and FDisplayName is set
// only on success.
bool TXvfbSession::Start(QString& error, int timeoutMs)
{
    if (!FFolder.isValid()) {
        error = QStringLiteral("no temporary folder for the screen dump");
        return false;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // The server picks a free display itself and writes its number to its standard output
    // once it accepts connections.
    FServer.start(xvfb,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(FScreenSize.width()).arg(FScreenSize.height()), QStringLiteral("-fbdir"),
            FFolder.path(), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!FServer.waitForStarted(5000)) {
        error = QStringLiteral("Xvfb did not start: ") + FServer.errorString();
        return false;
    }
    QByteArray announced;
    const bool numbered = PumpUntil(
        [&] {
            FServer.waitForReadyRead(10);
            announced += FServer.readAllStandardOutput();
            // The newline marks the number as complete; without it the first piece of "12" could
            // be read as display 1. A server that exits ends the wait early, and the missing
            // number is then caught by isNumber.
            return announced.contains('\n') || FServer.state() == QProcess::NotRunning;
        },
        timeoutMs);
    bool isNumber = false;
    const int display = announced.trimmed().toInt(&isNumber);
    if (!numbered || !isNumber) {
        error = QStringLiteral("the X server announced no display: ") + QString::fromLocal8Bit(announced)
            + QString::fromLocal8Bit(FServer.readAllStandardError());
        Stop();
        return false;
    }
    if (!PumpUntil([&] { return DisplayAnswers(display); }, timeoutMs)) {
        error = QStringLiteral("the X server on :%1 does not answer").arg(display);
        Stop();
        return false;
    }
    FDisplayName = QStringLiteral(":%1").arg(display);
    return true;
}

void TXvfbSession::Stop()
{
    // Does nothing to a server that is not running, so it can follow a failed Start and be
    // repeated by the destructor.
    StopProcess(FServer);
    FDisplayName.clear();
}

QProcessEnvironment TXvfbSession::ClientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), FDisplayName);
    return environment;
}

QImage TXvfbSession::Screen() const
{
    // The server names the dump after its screen number, and Start asks for screen 0. Before a
    // server has run there is no such file and the image is null.
    return ReadXwdScreenDump(FFolder.filePath(QStringLiteral("Xvfb_screen0")));
}

TXdotoolRun TXvfbSession::RunXdotool(const QStringList& arguments, int deadlineMs) const
{
    QProcess tool;
    tool.setProcessEnvironment(ClientEnvironment());
    tool.start(QStringLiteral("xdotool"), arguments);
    TXdotoolRun run;
    run.Finished = tool.waitForFinished(deadlineMs);
    // ExitCode stays -1 when the run missed its deadline, could not start or crashed. Output
    // written before a forced stop is still collected below.
    if (!run.Finished)
        StopProcess(tool);
    else if (tool.exitStatus() == QProcess::NormalExit)
        run.ExitCode = tool.exitCode();
    run.Output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return run;
}
