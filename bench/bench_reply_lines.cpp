// The cost of one board reply line in the main window as its result pane fills. The real
// window, offscreen, gets "+PROGRESS:", "+FOUND:" and lines that match nothing through its
// reply handler with the pane holding 0, 1,000 and 3,000 lines, two ways: as a burst (the
// lines one after the other, then one pass of the event loop, which repaints what they
// changed once, as a backlog of lines from the board is handled), and with a pass of the
// event loop after every line (a repaint per line). Beside it, a bare QTextEdit of the pane's
// size and font appends the same coloured "+FOUND:" line and scrolls its caret into view:
// the toolkit's own cost of a line.
//
// usage: bench_reply_lines [--lines N]   (N lines timed per kind and pane size, default 200)
//
// The window runs from a temporary program folder with a small chip list; its serial link
// points at a path that does not exist, FTDI and device arrival are fakes and message boxes
// are answered by the scripted service, so nothing outside the process is touched.
#include "app/ProgramStartup.h"
#include "app/Unit1.h"
#include "app/frmSchematicU.h"
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/ComCtrls.h"
#include "platform/os/DeviceMonitor.h"
#include "platform/os/FakeFtdiBackend.h"
#include "platform/os/FtdiBackend.h"
#include "platform/os/SerialPortMap.h"
#include "platform/rtl/AppPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const int PaneSizes[] = {0, 1000, 3000};

// The lines of the result pane (the text ends with a line break, so the last block is empty).
int PaneLines(TForm1* form)
{
    return form->Memo1->Editor()->document()->blockCount() - 1;
}

QString FoundLine(int index)
{
    return QStringLiteral("+FOUND:%1,%2").arg(2 * (index % 120) + 8).arg(index % 120 + 1);
}

enum TRepaint { RepaintAfterBurst, RepaintAfterEachLine };

// Microseconds per line over count lines and the event-loop passes that repaint them.
double TimePerLine(int count, TRepaint repaint, const std::function<void(int)>& feed)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        feed(i);
        if (repaint == RepaintAfterEachLine)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1000.0 / count;
}

// The pane's coloured "+FOUND:" line (azure "Addr: ", red 12 pt address, blue 10 pt
// description) appended to a bare QTextEdit, whose caret is then scrolled into view.
void AppendBareLine(QTextEdit* edit, int index)
{
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(QColor(0, 128, 255));
    cursor.insertText(QStringLiteral("Addr: "), format);
    format.setForeground(QColor(255, 0, 0));
    format.setFontPointSize(12);
    cursor.insertText(QStringLiteral("0x%1").arg(2 * (index % 120) + 8, 2, 16, QLatin1Char('0')).toUpper(), format);
    format.setForeground(QColor(0, 0, 255));
    format.setFontPointSize(10);
    cursor.insertText(QStringLiteral(" = [PCF8574 I/O expander]\n"), format);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
}

} // namespace

int main(int argc, char** argv)
{
    int count = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
            count = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--lines N]\n", argv[0]);
            return 2;
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    qputenv("WIRELOOK_CONFIG_DIR", QFile::encodeName(folder.path()));
    UseProgramFontConfiguration();
    PrepareProgramInBackground();
    QApplication application(argc, argv);
    InitializeProgram();

    SetProgramFilePathForTest(folder.path() + QStringLiteral("/wirelook"));
    const QString noPort = folder.path() + QStringLiteral("/no-such-port");
    SetSerialPortAlias(QStringLiteral("COM1"), noPort);
    {
        QFile ini(folder.path() + QStringLiteral("/wirelook.ini"));
        QFile chips(folder.path() + QStringLiteral("/i2c_table.txt"));
        if (!ini.open(QIODevice::WriteOnly) || !chips.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[set]\r\ncom_port=" + noPort.toUtf8() + "\r\n");
        for (int address = 8; address < 248; address += 8)
            chips.write(QStringLiteral("0x%1,0x%2:chip at %1\r\n")
                            .arg(address, 2, 16, QLatin1Char('0'))
                            .arg(address + 2, 2, 16, QLatin1Char('0'))
                            .toUpper()
                            .toLatin1());
    }
    const auto previousFtdi = SetFtdiBackend(std::make_shared<FakeFtdiBackend>());
    DeviceMonitor().SetEventSource(std::make_shared<TFakeDeviceEventSource>());
    const auto previousBoxes = SetMessageBoxService(std::make_shared<ScriptedMessageBoxService>());

    TForm1* form = BuildForm1(nullptr);
    form->Show();
    WaitPumpingMessages(0);

    QTextEdit bare;
    bare.setReadOnly(true);
    bare.setFont(QFont(QStringLiteral("Consolas"), 9));
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    bare.resize(428, 276);
    bare.show();

    struct TKind {
        const char* Name;
        std::function<QString(int)> Line;
    };
    const TKind kinds[] = {
        {"+PROGRESS:", [](int i) { return QStringLiteral("+PROGRESS:%1").arg(i % 254); }},
        {"unknown", [](int i) { return QStringLiteral("?? no such reply %1").arg(i); }},
        // Last: each adds a line to the pane.
        {"+FOUND:", FoundLine},
    };
    // figures[repaint][row]: microseconds per line for each pane size.
    std::map<std::string, std::vector<double>> figures[2];
    int filled = 0;
    for (const int size : PaneSizes) {
        for (const TRepaint repaint : {RepaintAfterBurst, RepaintAfterEachLine}) {
            if (size == 0)
                form->ParseDeviceReply(QStringLiteral("+START:")); // empties the pane
            while (PaneLines(form) < size)
                form->ParseDeviceReply(FoundLine(filled++));
            QCoreApplication::processEvents();
            const int before = PaneLines(form);
            for (const TKind& kind : kinds)
                figures[repaint][kind.Name].push_back(
                    TimePerLine(count, repaint, [&](int i) { form->ParseDeviceReply(kind.Line(i)); }));
            std::fprintf(stderr, "pane %d lines (%d after the +FOUND: lines)\n", before, PaneLines(form));
            filled += count;

            while (bare.document()->blockCount() - 1 < size)
                AppendBareLine(&bare, bare.document()->blockCount());
            QCoreApplication::processEvents();
            figures[repaint]["bare QTextEdit"].push_back(
                TimePerLine(count, repaint, [&](int i) { AppendBareLine(&bare, i); }));
            bare.clear();
        }
    }

    for (const TRepaint repaint : {RepaintAfterBurst, RepaintAfterEachLine}) {
        std::printf("microseconds per reply line, %d lines each, %s\n", count,
                    repaint == RepaintAfterBurst ? "as a burst with one repaint after it"
                                                 : "with a repaint after every line");
        std::printf("%-16s", "pane lines");
        for (const int size : PaneSizes)
            std::printf("%12d", size);
        std::printf("%14s%16s\n", "3000 / 0", "lines/s @3000");
        for (const char* name : {"+PROGRESS:", "unknown", "+FOUND:", "bare QTextEdit"}) {
            const std::vector<double>& row = figures[repaint][name];
            std::printf("%-16s", name);
            for (const double value : row)
                std::printf("%12.1f", value);
            std::printf("%13.2fx%16.0f\n", row.back() / row.front(), 1e6 / row.back());
        }
    }
    std::fflush(stdout);

    form->Close();
    delete form->frmSchematic;
    Free(form);
    WaitPumpingMessages(0);
    SetMessageBoxService(previousBoxes);
    DeviceMonitor().SetEventSource(nullptr);
    SetFtdiBackend(previousFtdi);
    SetSerialPortAlias(QStringLiteral("COM1"), QString());
    FinalizeProgram();
    return 0;
}
