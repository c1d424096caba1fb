/*
 * Runs the main window against fakes that live as long as one test. SetUp replaces process-wide
 * services and paths, keeping the earlier FTDI backend and message box service, and TearDown puts
 * those two back and clears the rest. In between, a test writes its files, starts the board and
 * opens the window, in that order; OpenConnected does this for the usual connected case. The wait
 * helpers keep the message loop turning while they poll the status bar or the board's transcript.
 */
#include "e2e/MainWindowFixture.h"

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(FDir.isValid());
    SetProgramFilePathForTest(FDir.path() + QStringLiteral("/wirelook"));
    Ftdi = std::make_shared<FakeFtdiBackend>();
    FPreviousFtdi = SetFtdiBackend(Ftdi);
    Devices = std::make_shared<TFakeDeviceEventSource>();
    DeviceMonitor().SetEventSource(Devices);
    Boxes = std::make_shared<ScriptedMessageBoxService>();
    FPreviousBoxes = SetMessageBoxService(Boxes);
    // COM1 stands for a port that does not exist, never for a real one.
    SetSerialPortAlias(QStringLiteral("COM1"), FDir.path() + QStringLiteral("/no-such-port"));
}

void MainWindowFixture::TearDown()
{
    // The window closes while the board and the fakes are still installed, because closing it can
    // still reach them.
    CloseWindow();
    Board.reset();
    SetSerialPortAlias(QStringLiteral("COM1"), QString());
    SetMessageBoxService(FPreviousBoxes);
    DeviceMonitor().SetEventSource(nullptr);
    SetFtdiBackend(FPreviousFtdi);
    SetProgramFilePathForTest(QString());
}

void MainWindowFixture::WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray MainWindowFixture::ReadFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void MainWindowFixture::WriteIniForBoard()
{
    WriteFile(IniPath(), "[set]\r\ncom_port=" + LinkPath().toUtf8() + "\r\n");
}

void MainWindowFixture::StartBoard()
{
    Board = std::make_unique<fakeboard::FakeBoard>();
    std::string error;
    ASSERT_TRUE(Board->Start(LinkPath().toStdString(), &error)) << error;
}

void MainWindowFixture::Open()
{
    Form = BuildForm1(nullptr);
    Form->Show();
    WaitPumpingMessages(0);
}

void MainWindowFixture::CloseWindow()
{
    if (!Form)
        return;
    Form->Close();
    // Reached through the form's pointer, so it has to go before the form is freed.
    delete Form->frmSchematic;
    Free(Form);
    // With the pointer null, the call from TearDown does nothing when a test has already closed
    // the window.
    Form = nullptr;
    WaitPumpingMessages(0);
}

void MainWindowFixture::FireFtdiScan()
{
    Form->QvFT232a->ScanTimer()->Timer();
}

void MainWindowFixture::OpenConnected()
{
    WriteIniForBoard();
    StartBoard();
    Open();
    FireFtdiScan();
    ASSERT_TRUE(WaitForLinkUp()) << "the program did not connect";
    ASSERT_TRUE(WaitForRequests("ATI1", 1, 5000)) << "no identification request";
    // A failed ASSERT leaves only this function; the calling test continues.
    ASSERT_TRUE(PumpUntil([this] { return Panel(1).contains(QLatin1String(" ver: ")); }));
}

QString MainWindowFixture::Panel(int index) const
{
    return Form->StatusBar1->Panels()->GetItem(index)->Text();
}

bool MainWindowFixture::WaitForLinkUp(int timeoutMs) const
{
    return PumpUntil([this] { return Panel(0).contains(QLatin1String("#00aa44")); }, timeoutMs);
}

std::vector<fakeboard::Request> MainWindowFixture::Requests(const std::string& prefix) const
{
    std::vector<fakeboard::Request> result;
    for (const fakeboard::Request& request : Board->Transcript())
        if (request.line.rfind(prefix, 0) == 0)
            result.push_back(request);
    return result;
}

bool MainWindowFixture::WaitForRequests(const std::string& prefix, size_t count, int timeoutMs) const
{
    // The count covers the board's whole transcript, so a test waiting for its second scan passes
    // 2, not 1.
    return PumpUntil([&] { return Requests(prefix).size() >= count; }, timeoutMs);
}
