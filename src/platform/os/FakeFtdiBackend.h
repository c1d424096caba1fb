#pragma once
// A scripted FTDI backend for tests (no adapters exist on build machines): chips with an
// EEPROM, a user area, pins and an optional chip ID, and a record of every call.
//
// Pin model: each chip keeps its bit mode across opens, as a real chip does. In CBUS bit-bang
// mode (20h) the mask's high nibble makes CBUS pins outputs at the low nibble's levels; the
// other CBUS pins read CbusInputs. GetBitMode answers the data pins in asynchronous bit-bang
// mode (1) and the CBUS levels (low nibble) in every other mode. In asynchronous bit-bang
// mode each written byte sets the output data pins (the mask's bits).
//
// Claims: the first Write on a handle counts as a claim of the chip's interface (as the real
// backend takes one), released by Close; both ask the device monitor to drop the events of
// the USB device with the chip's identity (vendor and product from Device.ID, its serial
// number), as the real backend does. A chip whose PortLocked is set refuses the claim with
// FtdiIoError, as an open serial link does.
//
// Thread-safety: every call may come from any thread; the scripting and inspection calls too.
#include "platform/os/FtdiBackend.h"

#include <functional>
#include <optional>

struct FakeFtdiChip {
    FtdiDeviceEntry Device;         // as listed (serial number, description, type, port...)
    FtdiEepromData Eeprom;          // what ReadEeprom answers
    bool EepromProgrammed = true;   // false: ReadEeprom fails with FtdiEepromNotProgrammed
    QByteArray UserArea;            // its size is the user-area size
    std::optional<quint32> ChipId;  // what ReadChipId answers (R-type chips only)
    quint8 CbusInputs = 0;          // levels of CBUS pins that are not outputs
    bool AccessDenied = false;      // opening fails as for a device node this user may not open
    bool PortLocked = false;        // Write's claim is refused: the serial link holds the port

    // Live state (read back through Chip()):
    quint8 Mode = FtdiBitModeReset;
    quint8 Mask = 0;
    quint8 DataLevels = 0;
    quint8 Latency = 16;
};

// One recorded call: its name ("OpenBySerialNumber", "Close", "Write", "SetBitMode",
// "GetBitMode", "ReadEeprom", "ProgramEeprom", "UserAreaSize", "ReadUserArea",
// "WriteUserArea", "ResetDevice", "ResetPort", "GetQueueStatus", "SetLatencyTimer",
// "ListDevices", "ReadChipId"), the serial number of the chip it went to (the text passed, for
// an open), its numeric arguments (SetBitMode: mask, mode; SetLatencyTimer: ms; ReadUserArea:
// size; WriteUserArea: size) and its data (Write, WriteUserArea: the bytes), and its result.
struct FakeFtdiCall {
    QString Name;
    QByteArray SerialNumber;
    std::vector<int> Arguments;
    QByteArray Data;
    FtdiStatus Result = FtdiOk;
};

class FakeFtdiBackend : public FtdiBackend {
public:
    FakeFtdiBackend();
    ~FakeFtdiBackend() override;

    // Scripting: chips are listed in the order they were added; a chip with the same serial
    // number (and location) is replaced.
    void AddChip(const FakeFtdiChip& chip);
    void RemoveChip(const QByteArray& serialNumber);
    void ClearChips();
    // The chip's present state (EEPROM, user area, pins); a default chip when unknown.
    FakeFtdiChip Chip(const QByteArray& serialNumber) const;
    // The chip's CBUS levels as the pins show them.
    quint8 CbusLevels(const QByteArray& serialNumber) const;
    // Runs on the calling thread at the start of every ListDevices (tests hold a scan there).
    void SetListHook(std::function<void()> hook);
    // What LibraryVersion answers ("fake" by default).
    void SetLibraryVersion(const QByteArray& version);

    std::vector<FakeFtdiCall> Calls() const;
    // The calls of one name, in order.
    std::vector<FakeFtdiCall> Calls(const QString& name) const;
    void ClearCalls();
    // Handles opened and not closed.
    int OpenHandleCount() const;

    FtdiStatus ListDevices(std::vector<FtdiDeviceEntry>& devices) override;
    FtdiStatus OpenBySerialNumber(const char* serialNumber, FtdiHandle& handle) override;
    FtdiStatus Close(FtdiHandle handle) override;
    FtdiStatus Write(FtdiHandle handle, const quint8* data, quint32 count, quint32& written) override;
    FtdiStatus ResetDevice(FtdiHandle handle) override;
    FtdiStatus ResetPort(FtdiHandle handle) override;
    FtdiStatus GetQueueStatus(FtdiHandle handle, quint32& bytes) override;
    FtdiStatus SetLatencyTimer(FtdiHandle handle, quint8 milliseconds) override;
    FtdiStatus GetBitMode(FtdiHandle handle, quint8& pins) override;
    FtdiStatus SetBitMode(FtdiHandle handle, quint8 mask, quint8 mode) override;
    FtdiStatus ReadEeprom(FtdiHandle handle, FtdiEepromData& data) override;
    FtdiStatus ProgramEeprom(FtdiHandle handle, const FtdiEepromData& data) override;
    FtdiStatus UserAreaSize(FtdiHandle handle, quint32& size) override;
    FtdiStatus ReadUserArea(FtdiHandle handle, quint8* buffer, quint32 size, quint32& read) override;
    FtdiStatus WriteUserArea(FtdiHandle handle, const quint8* data, quint32 size) override;
    FtdiStatus ReadChipId(const FtdiDeviceEntry& device, quint32& chipId) override;
    QByteArray LibraryVersion() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
