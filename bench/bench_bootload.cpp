// A 32 KiB BIN through TQvBootload on a serial port (a pty) to the fake board's bootloader,
// which paces the wire at 115200 baud (10 bits per byte, both ways) and takes 5 ms to write
// each page; once with pages of 128 bytes and once with pages of 256. For each it prints the
// page loop's time ("w" to 00h at the fake), the bound (the character times of every byte of
// the loop both ways plus the page writes), their ratio (goal: at most 1.05) and the whole
// action's time (START to the action's end). No peer speaks this protocol, so the wire's own
// bound is the reference. Exits non-zero when an upload fails.
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Startup.h"
#include "programmers/QvBootLoad.h"
#include "support/fakeboard/FakeBoard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

constexpr int Baud = 115200;
constexpr int PageWriteMs = 5;
constexpr int ImageSize = 32768;
constexpr double Goal = 1.05;

// One upload with the given page size; false when it failed.
bool BenchUpload(int pageSize, const QByteArray& image)
{
    const int pages = ImageSize / pageSize;
    QTemporaryDir folder;
    const QString port = folder.filePath(QStringLiteral("ttyBoard"));
    fakeboard::FakeBoard board;
    fakeboard::BootloaderOptions options;
    options.info = "\r\n&" + std::to_string(pageSize) + ",0xFE00,atmega644p,11059200,1*\r\n";
    options.pageSize = pageSize;
    options.bootAddress = 0xFE00;
    options.pageWriteDelayMs = PageWriteMs;
    options.wireBaud = Baud;
    board.SetBootloader(options);
    std::string error;
    if (!board.Start(port.toStdString(), &error)) {
        std::fprintf(stderr, "fake board: %s\n", error.c_str());
        return false;
    }

    TQvBootload boot(nullptr);
    boot.SetComPort(port);
    boot.SetBaudrate(QString::number(Baud));
    boot.SetWsadBIN(image);
    bool ended = false;
    int status = 1;
    boot.OnActionEnd = [&](TObject*, TMBaction, int value) {
        ended = true;
        status = value;
    };
    QElapsedTimer whole;
    whole.start();
    boot.UploadBIN();
    while (!ended && whole.elapsed() < 120000)
        WaitPumpingMessages(5);
    const double wholeSeconds = double(whole.nsecsElapsed()) / 1e9;

    const std::string flash(reinterpret_cast<const char*>(board.Flash().data()), ImageSize);
    if (!ended || status != 0 || flash != image.toStdString() || board.BootEndUs() < 0) {
        std::fprintf(stderr, "upload with page %d failed (ended %d, status %d)\n", pageSize, int(ended), status);
        return false;
    }
    const double loopSeconds = double(board.BootEndUs() - board.BootWriteStartUs()) / 1e6;
    // PC to board: "w", each page with its 01h, 00h; board to PC: one "@" after "w" and after
    // each page.
    const double characters = 1.0 + pages * (pageSize + 1.0) + 1.0 + (pages + 1.0);
    const double boundSeconds = characters * 10.0 / Baud + pages * PageWriteMs / 1000.0;
    std::printf("bootload 32 KiB BIN, page %d, %d baud, %d ms page write\n", pageSize, Baud, PageWriteMs);
    std::printf("  page loop (w to 00h at the fake): %.3f s\n", loopSeconds);
    std::printf("  bound (wire characters + page writes): %.3f s\n", boundSeconds);
    std::printf("  ratio: %.3f (goal <= %.2f)\n", loopSeconds / boundSeconds, Goal);
    std::printf("  whole action (UploadBIN to OnActionEnd): %.3f s\n", wholeSeconds);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitializePlatformCore();

    QByteArray image;
    for (int i = 0; i < ImageSize; ++i)
        image += char((i * 31 + 7) & 0xFF);
    bool ok = true;
    for (const int pageSize : {128, 256})
        ok = BenchUpload(pageSize, image) && ok;
    FinalizePlatformCore();
    return ok ? 0 : 1;
}
