#pragma once
// The device look-ups of the USB detector: the Plug and Play entities the detector asks
// about (its WMI queries of Win32_PnPEntity), made here from the device monitor's
// enumeration of USB devices and tty ports (platform/os/DeviceMonitor.h).
//
// Entities:
//   - a USB device: Caption and Description its product text ("USBasp"; "USB device" when
//     it gives none), Manufacturer its manufacturer text, DeviceID and PNPDeviceID
//     "USB\VID_16C0&PID_05DC\<instance>";
//   - a tty port on a USB device: Caption "<product or "USB Serial Port"> (<device path>)",
//     Description the same product text, Manufacturer and DeviceID those of its USB device;
//   - any other tty port: Caption "Communications Port (<device path>)", DeviceID
//     "SERIAL\<kernel name>".
// The instance text is the device's serial number, or its kernel name ("1-1.2") when it
// has none, so every device present has one.
//
// Error model: nothing throws; a machine without devices answers an empty list.
// Thread-safety: any thread.
#include <QString>
#include <vector>

struct TDeviceInfo;
struct TUsbDeviceIdentity;

struct TWmiPnPEntity {
    QString Caption;
    QString Description;
    QString DeviceID;
    QString Manufacturer;
    QString PNPDeviceID;
};

// "VID_16C0" and "PID_05DC": the vendor and product texts of a USB identity (four upper-case
// hexadecimal digits).
QString WmiVendorText(const TUsbDeviceIdentity& identity);
QString WmiProductText(const TUsbDeviceIdentity& identity);
// The instance text: the serial number, or the kernel name when there is none.
QString WmiInstanceText(const TUsbDeviceIdentity& identity);

// The entity of one enumerated device.
TWmiPnPEntity WmiPnPEntityOf(const TDeviceInfo& device);
// The entities of every device present now: tty ports first, then USB devices, each in
// the monitor's order.
std::vector<TWmiPnPEntity> WmiPnPEntities();
