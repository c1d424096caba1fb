#pragma once
// Shared pieces of the FTDI tests: a fixture that installs the fake FTDI backend, a scripted
// message-box service and a clean shared D2XX state, and a maker of fake FT232R chips.
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/os/FakeFtdiBackend.h"
#include "programmers/D2XXUnit.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

// An FT232R chip with a serial port and a user area of the given bytes (64 bytes unless
// given otherwise: erased bytes FFh after the text).
inline FakeFtdiChip MakeChip(const QByteArray& serial, const QString& port, const QByteArray& userArea = {},
                             int userAreaSize = 64)
{
    FakeFtdiChip chip;
    chip.Device.SerialNumber = serial;
    chip.Device.Description = "FT232R USB UART";
    chip.Device.DeviceType = FtdiDevice232R;
    chip.Device.ID = 0x04036001;
    chip.Device.LocID = 0x01000010u + quint32(qHash(serial) & 0x0F);
    chip.Device.PortName = port;
    chip.Eeprom.VendorId = 0x0403;
    chip.Eeprom.ProductId = 0x6001;
    chip.Eeprom.Manufacturer = "FTDI";
    chip.Eeprom.Description = "FT232R USB UART";
    chip.Eeprom.SerialNumber = serial;
    chip.Eeprom.MaxPower = 90;
    chip.Eeprom.Cbus = {3, 2, 0, 1, 5};
    chip.UserArea = userArea.left(userAreaSize);
    chip.UserArea.append(QByteArray(userAreaSize - chip.UserArea.size(), char(0xFF)));
    return chip;
}

// A user area as the length-prefixed writer leaves it: length, text, zero.
inline QByteArray LengthPrefixed(const QByteArray& text)
{
    return char(text.size()) + text + QByteArray(1, '\0');
}

class FtdiFakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fake = std::make_shared<FakeFtdiBackend>();
        FPreviousBackend = SetFtdiBackend(Fake);
        Boxes = std::make_shared<ScriptedMessageBoxService>();
        FPreviousBoxes = SetMessageBoxService(Boxes);
        ResetD2XX();
    }
    void TearDown() override
    {
        ResetD2XX();
        SetMessageBoxService(FPreviousBoxes);
        SetFtdiBackend(FPreviousBackend);
    }
    static void ResetD2XX()
    {
        D2XX.Handle = 0;
        D2XX.ErrorReportEnabled = false;
    }

    std::shared_ptr<FakeFtdiBackend> Fake;
    std::shared_ptr<ScriptedMessageBoxService> Boxes;

private:
    std::shared_ptr<FtdiBackend> FPreviousBackend;
    std::shared_ptr<MessageBoxService> FPreviousBoxes;
};
