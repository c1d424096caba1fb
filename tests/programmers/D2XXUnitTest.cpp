// The FTDI wrappers, the chip-ID calls and the CBUS routines against the fake backend.
#include "FtdiTestSupport.h"

#include "platform/core/Thread.h"
#include "programmers/FTChipID.h"
#include "programmers/qvFT232LibA.h"

#include <thread>

namespace {

// Checks the D2XX wrapper functions through two things: the shared D2XX record they leave behind
// and the driver calls the fake backend has recorded. The record carries the open handle, the
// buffers and the device list from one call to the next, so a chip is opened before its EEPROM,
// user area or pins are used, and the device list is created before it is read. The fixture gives
// its tests one chip to start with, FT1; the name table and the lock are tested without the
// fixture.
class D2XXTest : public FtdiFakeTest {
protected:
    void SetUp() override
    {
        FtdiFakeTest::SetUp();
        FakeFtdiChip chip = MakeChip("FT1", "/dev/ttyUSB0");
        chip.CbusInputs = 0x05; // CBUS levels 0101b
        Fake->AddChip(chip);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with no chip open.
    void OpenChip() { ASSERT_EQ(Open_USB_Device_By_Serial_Number("FT1"), FT_OK); }
    // The (mask, mode) pairs of the SetBitMode calls made since the last ClearCalls.
    std::vector<std::pair<int, int>> BitModes() const
    {
        std::vector<std::pair<int, int>> modes;
        for (const FakeFtdiCall& call : Fake->Calls("SetBitMode"))
            modes.emplace_back(call.Arguments.at(0), call.Arguments.at(1));
        return modes;
    }
};

} // namespace

TEST_F(D2XXTest, TheSerialNumberIsCutTo49LowBytesAndAZero)
{
    struct Case {
        QString serial;
        QByteArray passed;
    };
    const Case cases[] = {
        {QString(60, QLatin1Char('A')), QByteArray(49, 'A')},
        {QString(49, QLatin1Char('B')), QByteArray(49, 'B')},
        {QString::fromUtf8("\u0141\u0142X"), QByteArray("ABX")}, // U+0141 and U+0142: low bytes 41h, 42h
        {QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial.toStdString());
        Fake->ClearCalls();
        // None of these serials belongs to FT1, so the status is not looked at; only the bytes
        // handed to the driver count.
        Open_USB_Device_By_Serial_Number(c.serial);
        const auto opens = Fake->Calls("OpenBySerialNumber");
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].SerialNumber, c.passed);
        // The longest serial puts its zero at index 49. The ABX case runs after one that filled
        // the buffer, so its zero at index 3 also shows that no old characters follow on.
        EXPECT_EQ(D2XX.SerialNumberBuffer[c.passed.size()], '\0');
    }
}

TEST_F(D2XXTest, AnOpenClosesTheHandleItReplaces)
{
    OpenChip();
    const FT_HANDLE first = D2XX.Handle;
    OpenChip();
    EXPECT_NE(D2XX.Handle, first);
    EXPECT_EQ(Fake->OpenHandleCount(), 1);
    EXPECT_EQ(Close_Open_Device(), FT_OK);
    EXPECT_EQ(D2XX.Handle, 0u);
    EXPECT_EQ(Fake->OpenHandleCount(), 0);
    // Closing again fails with the driver's status and changes nothing.
    EXPECT_EQ(Close_Open_Device(), FT_INVALID_HANDLE);
}

TEST_F(D2XXTest, TheDeviceListCarriesTheChipsAndTheirPorts)
{
    FakeFtdiChip portless = MakeChip("FT2", QString());
    portless.Device.DeviceType = FtdiDeviceBM;
    portless.Device.Description = QByteArray(70, 'D');
    Fake->AddChip(portless);
    ASSERT_EQ(Create_Device_Info_List(), FT_OK);
    EXPECT_EQ(D2XX.DeviceCount, 2u);
    ASSERT_EQ(Get_Device_Info_List(), FT_OK);
    ASSERT_EQ(D2XX.DeviceInfoList.size(), 2u);
    EXPECT_STREQ(D2XX.DeviceInfoList[0].SerialNumber, "FT1");
    EXPECT_EQ(D2XX.DeviceInfoList[0].DeviceType, quint32(FtdiDevice232R));
    EXPECT_EQ(QByteArray(D2XX.DeviceInfoList[1].Description), QByteArray(63, 'D'));
    QString port;
    EXPECT_EQ(Get_Device_Com_Port(0, port), FT_OK);
    EXPECT_EQ(port, "/dev/ttyUSB0");
    // A chip without a port gives the same status as index 2, which is past the end of the
    // two-chip list.
    EXPECT_EQ(Get_Device_Com_Port(1, port), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(Get_Device_Com_Port(2, port), FT_DEVICE_NOT_FOUND);
}

TEST_F(D2XXTest, ReadingTheEepromResetsTheProgramDataFirst)
{
    OpenChip();
    D2XX.EepromData.MaxPower = 123;
    ASSERT_EQ(Read_Device_EEPROM(), FT_OK);
    const TFTProgramData& data = D2XX.EepromData;
    EXPECT_EQ(data.Signature1, 0u);
    EXPECT_EQ(data.Signature2, 0xFFFFFFFFu);
    EXPECT_EQ(data.Version, 2u);
    // These two compare addresses, not text: the reset points the record's strings at buffers
    // inside D2XX, so a later read reuses them.
    EXPECT_EQ(data.Manufacturer, D2XX.ManufacturerBuffer);
    EXPECT_EQ(data.Description, D2XX.DescriptionBuffer);
    EXPECT_STREQ(data.Manufacturer, "FTDI");
    EXPECT_STREQ(data.SerialNumber, "FT1");
    EXPECT_EQ(data.MaxPower, 90);
    EXPECT_EQ(data.Cbus0, 3);

    // A failed read leaves the reset record: nothing of the previous chip remains.
    FakeFtdiChip erased = MakeChip("FT9", "/dev/ttyUSB9");
    erased.EepromProgrammed = false;
    Fake->AddChip(erased);
    ASSERT_EQ(Open_USB_Device_By_Serial_Number("FT9"), FT_OK);
    EXPECT_EQ(Read_Device_EEPROM(), FT_STATUS(FtdiEepromNotProgrammed));
    // FT1 had left 90 and 3 here. Both are 0 although the read failed, so the reset happens before
    // the driver is asked.
    EXPECT_EQ(D2XX.EepromData.MaxPower, 0);
    EXPECT_EQ(D2XX.EepromData.Cbus0, 0);
}

TEST_F(D2XXTest, TheUserAreaIsReadIntoTheSharedBuffer)
{
    FakeFtdiChip small = MakeChip("FT3", "/dev/ttyUSB3", LengthPrefixed("ZEP-1"), 20);
    Fake->AddChip(small);
    ASSERT_EQ(Open_USB_Device_By_Serial_Number("FT3"), FT_OK);
    ASSERT_EQ(Get_User_Area_Size(), FT_OK);
    EXPECT_EQ(D2XX.UserAreaSize, 20u);
    ASSERT_EQ(Read_User_Area(), FT_OK);
    EXPECT_EQ(D2XX.UserAreaSize, 20u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(D2XX.UserAreaBuffer), 7), LengthPrefixed("ZEP-1"));
    const auto reads = Fake->Calls("ReadUserArea");
    ASSERT_EQ(reads.size(), 1u);
    // The read asks for 64 bytes although this chip's area holds 20; UserAreaSize above shows the
    // 20 that exist.
    EXPECT_EQ(reads[0].Arguments.at(0), 64);
}

// The high nibble of the mask makes pins outputs and the low nibble gives their levels, so F0h
// drives all four. Setting CBUS1 turns 0101b into 0111b and the mask becomes F7h; the three other
// pins are rewritten with the levels they had.
TEST_F(D2XXTest, CbusWritePinDrivesAllFourPinsWithTheChangedLevel)
{
    struct Case {
        int pin, val;
        quint8 levels;
    };
    // Starting from the levels 0101b each time.
    const Case cases[] = {
        {1, 1, 0x7}, // set CBUS1
        {0, 0, 0x4}, // clear CBUS0
        {2, 2, 0x1}, // any value but 1 clears
        {5, 1, 0x5}, // no such pin: levels unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pin " << c.pin << " val " << c.val);
        FakeFtdiChip chip = Fake->Chip("FT1");
        chip.Mode = FtdiBitModeReset;
        Fake->AddChip(chip);
        OpenChip();
        Fake->ClearCalls();
        // AAh is none of the expected results, so the check fails if the output parameter is never
        // written.
        quint8 levels = 0xAA;
        EXPECT_EQ(CbusWritePin("FT1", c.pin, c.val, levels), FT_OK);
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(BitModes(), (std::vector<std::pair<int, int>>{{0xF0 | c.levels, 0x20}}));
        Close_Open_Device();
    }
}

// Here only the chosen pin's bit is set in the high nibble: pin 1 high gives 22h, low gives 20h.
// As in CbusWritePin, only the value 1 means high, so pin 3 with 7 gives 80h.
TEST_F(D2XXTest, CbusSetSinglePinMakesOnePinTheOnlyOutput)
{
    OpenChip();
    struct Case {
        QString serial;
        int pin, val;
        std::vector<std::pair<int, int>> modes;
    };
    const Case cases[] = {
        {"FT1", 1, 1, {{0x22, 0x20}}},
        {"FT1", 1, 0, {{0x20, 0x20}}},
        {"FT1", 3, 7, {{0x80, 0x20}}},
        {"FT1", 5, 1, {{0x00, 0x20}}}, // no such pin: all four pins inputs
        {"  ", 1, 1, {}},              // blank serial: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pin " << c.pin << " val " << c.val);
        Fake->ClearCalls();
        CbusSetSinglePin(c.serial, c.pin, c.val);
        EXPECT_EQ(BitModes(), c.modes);
    }
}

// A result of 0 can mean four low pins, a blank serial or no open device; the blank serial is
// settled before the driver is called.
TEST_F(D2XXTest, CbusReadPinsGivesTheLowNibbleUnlessTheSerialIsBlank)
{
    OpenChip();
    EXPECT_EQ(CbusReadPins("FT1"), 0x05);
    Fake->ClearCalls();
    EXPECT_EQ(CbusReadPins(""), 0);
    EXPECT_TRUE(Fake->Calls("GetBitMode").empty());
    Close_Open_Device();
    EXPECT_EQ(CbusReadPins("FT1"), 0); // nothing open
}

TEST_F(D2XXTest, TheErrorReportIsSilentUntilSwitchedOn)
{
    EXPECT_FALSE(D2XX.ErrorReportEnabled);
    Close_Open_Device();
    EXPECT_TRUE(Boxes->Calls().empty());

    D2XX.ErrorReportEnabled = true;
    Close_Open_Device();
    Open_USB_Device_By_Serial_Number("missing");
    // Status 18 has no text of its own, so the box shows the name alone.
    D2XXErrorReport("FT_Whatever", 18);
    D2XX.ErrorReportEnabled = false;
    const auto boxes = Boxes->Calls();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Text, "FT_Close - Invalid handle...");
    EXPECT_EQ(boxes[1].Text, "Open_USB_Device_By_Serial_Number - Device not found...");
    EXPECT_EQ(boxes[2].Text, "FT_Whatever");
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONERROR);

    const std::pair<FT_STATUS, const char*> texts[] = {
        {8, " Device not opened for erase..."}, {15, " - EEPROM not programmed..."}, {17, " - Other error ..."}};
    for (const auto& [status, text] : texts)
        EXPECT_EQ(D2XXErrorText(status), text);
}

TEST(D2XXNames, DeviceTypesAreNamedAsTheDriverNamesThem)
{
    const char* names[] = {"FTU232BM", "FT8U232AM", "FT_DEVICE_100AX", "unknown", "FT2232C/L/D",
                           "FT232R",   "FT2232H",   "FT4232H",         "FT232H",  "unknown"};
    for (quint32 type = 0; type < 10; ++type)
        EXPECT_EQ(DeviceTypeName(type), names[type]) << type;
}

TEST(D2XXLock, IsReEntrantForItsOwnerAndRefusedToAnotherThread)
{
    TD2XXDeviceLock& lock = D2XXDeviceLock();
    // Two entries by the same thread need two Leave calls, so after the first one below the thread
    // still holds the lock.
    ASSERT_TRUE(lock.Enter());
    EXPECT_TRUE(lock.TryEnter());
    EXPECT_TRUE(lock.HeldByCurrentThread());
    // Both start as true, so a false can come only from the other thread, which is joined before
    // they are checked.
    bool otherTook = true;
    bool otherWaited = true;
    std::thread other([&] {
        otherTook = lock.TryEnter();
        // The timed Enter gives up and returns false; if it blocked for good, the join would never
        // return.
        otherWaited = lock.Enter(20);
    });
    other.join();
    EXPECT_FALSE(otherTook);
    EXPECT_FALSE(otherWaited);
    lock.Leave();
    EXPECT_TRUE(lock.HeldByCurrentThread());
    lock.Leave();
    EXPECT_FALSE(lock.HeldByCurrentThread());
    std::thread taker([&] {
        otherTook = lock.TryEnter();
        if (otherTook)
            lock.Leave();
    });
    taker.join();
    EXPECT_TRUE(otherTook);
}

TEST_F(D2XXTest, ChipIdsComeFromTheR_TypeChips)
{
    FakeFtdiChip withId = MakeChip("FT4", "/dev/ttyUSB4");
    withId.ChipId = 0x0012ABCD;
    Fake->AddChip(withId);
    FakeFtdiChip other = MakeChip("FT5", "/dev/ttyUSB5");
    other.Device.DeviceType = FtdiDevice2232H;
    Fake->AddChip(other);

    // The index counts R-type chips only: FT1 is 0, FT4 is 1, and the 2232H chip FT5 is passed
    // over, which makes 2 an index past the end.
    quint32 count = 0;
    ASSERT_EQ(CFTChipID::GetNumDevices(count), FTID_SUCCESS);
    EXPECT_EQ(count, 2u); // FT1 and FT4
    TSerialNumber serial = {};
    ASSERT_EQ(CFTChipID::GetDeviceSerialNumber(1, serial), FTID_SUCCESS);
    EXPECT_STREQ(serial, "FT4");
    quint32 id = 0;
    EXPECT_EQ(CFTChipID::GetDeviceChipID(1, id), FTID_SUCCESS);
    EXPECT_EQ(id, 0x0012ABCDu);
    // FT1 was made without a ChipId, so it is found but has no ID to give.
    EXPECT_EQ(CFTChipID::GetDeviceChipID(0, id), FTID_CHIP_ID_UNAVAILABLE);
    EXPECT_EQ(CFTChipID::GetDeviceChipID(2, id), FTID_DEVICE_NOT_FOUND);
    TErrorMessage message = {};
    EXPECT_EQ(CFTChipID::GetErrorCodeString("ENGLISH", FTID_DEVICE_NOT_FOUND, message), FTID_SUCCESS);
    EXPECT_STREQ(message, "Device not found");
    EXPECT_EQ(CFTChipID::GetErrorCodeString("KLINGON", FTID_SUCCESS, message), FTID_INVALID_LANGUAGE_CODE);
    TDllVersion version = {};
    EXPECT_EQ(CFTChipID::GetDllVersion(version), FTID_SUCCESS);
    EXPECT_STREQ(version, "fake");
}
