#pragma once
// The FTDI backend for real chips (see FtdiBackend.h for the contract).
//
// Listing: usb devices of vendor 0403h from sysfs through libudev (idProduct, bcdDevice,
// serial, product, busnum, devnum, devpath), each vendor-class interface one entry, with the
// tty node of the ttyUSB child bound to that interface. No device is opened to list it.
// Opening: libusb_open of the device with that bus number and address, without claiming an
// interface or touching the kernel's serial driver. Everything but Write is a device-level
// vendor control request (SIO reset, latency, bit mode, pin read, EEPROM word read and write).
// Write claims the interface (detaching the serial driver) unless the chip's tty is locked by
// an open link; Close releases it and re-attaches the driver. The EEPROM image is read once
// per open handle and kept; user-area and EEPROM writes rewrite the whole image in word order.
// The chip ID of an R-type chip comes from libftdi's reading of the chip's factory area.
//
// A device node that this user may not open ("Permission denied") makes the open fail with
// FtdiDeviceNotOpened and leaves an explanation for TakeAccessProblem() naming the node and
// the group that owns it. libusb is started at the first open, so a machine without a USB bus
// lists nothing and reports nothing. libusb and libftdi are loaded at that first open (libftdi
// also when its version is first asked for); when libusb cannot be loaded, the open fails with
// FtdiDeviceNotOpened and TakeAccessProblem() names the library and the reason.
#include "platform/os/FtdiBackend.h"

#include <map>

struct libusb_context;

class LibFtdiBackend : public FtdiBackend {
public:
    LibFtdiBackend();
    ~LibFtdiBackend() override;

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

    // One listed interface with what opening it needs.
    struct Device {
        FtdiDeviceEntry Entry;
        int BusNumber = 0;
        int Address = 0;
        int Interface = 0;
        QString NodePath; // /dev/bus/usb/BBB/DDD
        QString SysPath;  // the usb_device's sysfs path
    };
    // The chips in sysfs now (ListDevices' source).
    static std::vector<Device> EnumerateDevices();

private:
    struct OpenChip;

    OpenChip* Find(FtdiHandle handle);
    FtdiStatus Control(OpenChip& chip, quint8 request, quint16 value, quint16 index, quint8* data, quint16 length,
                       bool in);
    FtdiStatus LoadImage(OpenChip& chip);
    FtdiStatus StoreImage(OpenChip& chip, const QByteArray& image);
    FtdiStatus OpenDevice(const Device& device, struct libusb_device_handle*& usb, int& descriptor);
    bool StartLibusb();
    void Release(OpenChip& chip, bool suppressEvents);

    std::recursive_mutex FLock;
    libusb_context* FContext = nullptr;
    bool FLibusbFailed = false;
    FtdiHandle FNextHandle = 1;
    std::map<FtdiHandle, std::unique_ptr<OpenChip>> FChips;
};
