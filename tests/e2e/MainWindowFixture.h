#pragma once
// The program's real main window, offscreen, against the fake board on a pty: a private
// program folder (INI file, chip list), a fake FTDI driver and device-event source, COM1
// aliased to a path that does not exist, and message boxes answered by the scripted fake.
#include "app/Unit1.h"
#include "app/frmSchematicU.h"
#include "link/QvComPort.h"
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/DeviceMonitor.h"
#include "platform/os/FakeFtdiBackend.h"
#include "platform/os/FtdiBackend.h"
#include "platform/os/SerialPortMap.h"
#include "platform/rtl/AppPaths.h"
#include "programmers/QvFT232a.h"
#include "support/Artifacts.h"
#include "support/PumpUntil.h"
#include "support/fakeboard/FakeBoard.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Folder() const { return FDir.path(); }
    QString IniPath() const { return FDir.path() + QStringLiteral("/wirelook.ini"); }
    QString ChipListPath() const { return FDir.path() + QStringLiteral("/i2c_table.txt"); }
    QString LinkPath() const { return FDir.path() + QStringLiteral("/ttyBoard"); }

    void WriteFile(const QString& path, const QByteArray& content);
    QByteArray ReadFile(const QString& path) const;
    // An INI file whose COM port is the fake board's link.
    void WriteIniForBoard();
    void StartBoard();
    // Builds and shows the main window.
    void Open();
    // Closes and frees the main window (and the schematic window).
    void CloseWindow();
    // The FTDI manager's first scan now (its timer fired), instead of a second later.
    void FireFtdiScan();
    // INI for the board, board, window, first FTDI report; waits for the link.
    void OpenConnected();
    QString Panel(int index) const;
    // Waits until the serial link reported itself connected (panel 0 shows a port in green).
    bool WaitForLinkUp(int timeoutMs = 8000) const;
    // The requests of the fake's transcript that start with prefix.
    std::vector<fakeboard::Request> Requests(const std::string& prefix) const;
    // Waits for the count-th request that starts with prefix.
    bool WaitForRequests(const std::string& prefix, size_t count, int timeoutMs = 5000) const;

    QTemporaryDir FDir;
    std::shared_ptr<FakeFtdiBackend> Ftdi;
    std::shared_ptr<FtdiBackend> FPreviousFtdi;
    std::shared_ptr<TFakeDeviceEventSource> Devices;
    std::shared_ptr<ScriptedMessageBoxService> Boxes;
    std::shared_ptr<MessageBoxService> FPreviousBoxes;
    std::unique_ptr<fakeboard::FakeBoard> Board;
    TForm1* Form = nullptr;
};
