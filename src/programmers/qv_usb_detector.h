#pragma once
// TQvUsbDetector: a non-visual component that watches serial ports and USB devices come and
// go, names a USBasp programmer when one arrives or leaves, and looks up the details of an
// arrived serial port.
//
// Notices come from the device monitor (platform/os/DeviceMonitor.h), on the UI thread:
//   - a serial port (a tty port) arrived or left: the port's device path ("/dev/ttyUSB0")
//     becomes the last port name, the FT232R list forgets that port, and OnComDetect fires
//     with inout 1 or 0. On an arrival, while USB devices have arrived that have not left,
//     the port look-up is deferred: "DoNewComInfo:" and the port go to the component's own
//     hidden window as the message WM_QVUSB_DEFERRED, and GetNewComInfo runs from there.
//   - a USB device arrived or left: its vendor text "VID_xxxx" and product text "PID_xxxx"
//     (four upper-case hexadecimal digits) and its instance text (its serial number, or its
//     kernel name "1-1.2" when it has none). The name is "ZEP-USBASP" for VID_16C0 PID_05DC,
//     else the instance text. An arrival appends the name to the arrived-names list and fires
//     OnUsbDetect(name, vid, pid, 1); a removal deletes the name from the list (when there)
//     and fires OnUsbDetect(name, vid, pid, 0).
// Disk volumes: the device monitor reports none, so OnVolumeDetect and OnNewVolInfo never
// fire and GetAvailableVolumens finds none.
//
// Look-ups (QvWmiU.h) read the devices present from the device monitor's enumeration. A
// port's name is its device path; its number (iPort, and the object of a GetAvailableComPorts
// entry) is the number that ends the path's base name ("/dev/ttyUSB3" -> 3; 0 when none).
//
// Error model: no exception leaves the component. A failing step shows its text in a
// message box ("#err43 - GetAvailableComPorts Exception", "#err0041 GetNewComInfo
// Exception", "#error in: GetAvailableComPortsEx()", "Debug ERR #133", "Debug ERR #144");
// CheckUSBasp swallows its errors.
// Thread-safety: UI thread only, like every component.
#include "platform/core/Component.h"
#include "platform/core/MessageWindow.h"
#include "platform/rtl/Classes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct TDeviceEvent;

// The deferred look-up: WParam is a heap QByteArray with the 8-bit text "DoNewComInfo:" and
// the port, freed by the receiver (or by the payload disposer when never delivered).
constexpr unsigned WM_QVUSB_DEFERRED = WM_USER + 10001;

struct TQvComInfo {
    QString sPort;
    int iPort = 0;
    QString PortType;
    QString VID;
    QString PID;
    QString Serial;
    QString Manufacturer;
    QString Chip;
    bool operator==(const TQvComInfo&) const = default;
};

// One known FT232R port.
using TFT232RLIST = TQvComInfo;

struct TQvVolInfo {
    QString DeviceID;
    qint64 FreeSpace = 0;
    QString FileSystem;
    qint64 Size = 0;
    QString VolName;
    QString VolSerial;
    QString FulName;
    QString PNPDeviceID;
};

// In every event inout is 1 for an arrival and 0 for a removal.
using TOnComDetect = std::function<void(TObject* Sender, const QString& ComPort, int inout)>;
using TOnVolumeDetect = std::function<void(TObject* Sender, const QString& Volume, int inout)>;
using TOnUSBDetect = std::function<void(TObject* Sender, const QString& UsbName, const QString& vid,
                                        const QString& pid, int inout)>;
using TOnNewVolInfo = std::function<void(TObject* Sender, const std::vector<TQvVolInfo>& QvVolInfo, int count)>;
using TOnNewComInfo = std::function<void(TObject* Sender, const std::vector<TQvComInfo>& QvComInfo, int count)>;

class TQvUsbDetector : public TComponent {
    WL_CLASS(TQvUsbDetector, TComponent)
public:
    // Makes the arrived-names list and the hidden window and subscribes to the device
    // monitor.
    explicit TQvUsbDetector(TComponent* owner);
    // Unsubscribes and destroys the hidden window (a deferred look-up still queued is
    // dropped).
    ~TQvUsbDetector() override;

    // Published, read-only: "1.7".
    QString Version() const { return QStringLiteral("1.7"); }

    // Fires OnUsbDetect("ZEP-USBASP", "VID_16C0", "PID_05DC", 1) when a device whose caption
    // contains "USBASP" (any letter case) is present: a USBasp plugged in before the
    // program started.
    void CheckUSBasp();
    // Replaces Ports with the ports of HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM (the
    // serial port map), sorted as text, each with its port number as object. An entry is the
    // device path, or with WithNames the path, blanks that pad the path's base name to 7
    // characters, and the kind from the value's name (lower case): "Serial com port" when it
    // contains "serial", "Virtual com port" for "vcp", "Bluetooth com port" for "\bth", else
    // the value's name trimmed.
    void GetAvailableComPorts(TStrings* Ports, bool WithNames);
    // Reads the details of every serial port present into QvComInfo() (by the rules of
    // GetNewComInfo, without an arrived name: Serial is the device's instance text) and adds
    // the FT232R ports to the FT232R list; returns the number of ports.
    int GetAvailableComPortsEx();
    // The removable disks' volumes: none here (see above); resets the disk counter, returns 0.
    int GetAvailableVolumens();
    // Cuts Source at every occurrence of Delimiter into DelimitedList (replacing its
    // content): empty pieces are kept, the rest after the last delimiter is always added,
    // an empty Delimiter gives the whole text.
    void SplitStr(const QString& Source, const QString& Delimiter, TStrings* DelimitedList);

    // The port look-up for the arrived port P: for each arrived name N in order, the
    // entities whose caption names the port "(P)" or whose device id contains N are
    // walked; a port entity for P starts an entry; its device id gives VID, PID and Serial;
    // the manufacturer marks VID_0403 PID_6001 as "FT232R" and adds it to the FT232R list.
    // The first name whose entry is found (its device id contains N) raises OnNewComInfo
    // with the entries and ends the look-up. Pending messages are processed between names.
    void GetNewComInfo(const QString& P);

    // State.
    const TStringList& ArrivedNames() const { return FArrivedNames; }
    const QByteArray& LastPort() const { return FLastPort; }
    const std::vector<TQvComInfo>& QvComInfo() const { return FQvComInfo; }
    const std::vector<TFT232RLIST>& FT232RList() const { return FFT232RList; }
    int FT232RCount() const { return int(FFT232RList.size()); }
    const std::vector<TQvVolInfo>& QvAllVolInfo() const { return FQvAllVolInfo; }
    int DiskCount() const { return FDiskCount; }

    TOnComDetect OnComDetect;
    TOnVolumeDetect OnVolumeDetect;
    TOnUSBDetect OnUsbDetect;
    TOnNewVolInfo OnNewVolInfo;
    TOnNewComInfo OnNewComInfo;

private:
    void DeviceChange(const TDeviceEvent& event);
    void PortChange(const QString& port, int inout);
    void UsbChange(const TDeviceEvent& event, int inout);
    void WndProc(TMessage& message);
    void AddFT232R(const TQvComInfo& info);

    HWND FHandle = 0;
    quint64 FSubscription = 0;
    TStringList FArrivedNames;
    QByteArray FLastPort;
    std::vector<TQvVolInfo> FQvVolInfo;
    std::vector<TQvVolInfo> FQvAllVolInfo;
    int FDiskCount = 0;
    std::vector<TQvComInfo> FQvComInfo;
    std::vector<TFT232RLIST> FFT232RList;
};

// Registers TQvUsbDetector and its published properties in the property registry; a
// second call does nothing.
void RegisterUsbDetectorClasses();
