/*
 * Turns device arrival and removal notices into events and matches serial ports to the USB devices
 * behind them. DeviceChange splits the notices: UsbChange keeps the names of arrived devices in
 * FArrivedNames, and PortChange posts a deferred message when a port arrives while that list has
 * names. WndProc takes the message and GetNewComInfo looks for a listed name that belongs to the
 * port, so a USB notice has to come before its port's notice. GetAvailableComPortsEx runs the same
 * walk over all ports; both look-ups replace FQvComInfo and add FT232R chips to FFT232RList.
 */
#include "programmers/qv_usb_detector.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/os/DeviceMonitor.h"
#include "platform/rtl/Registry.h"
#include "programmers/QvWmiU.h"

#include <algorithm>
#include <memory>

namespace {

const QString SerialCommKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");
const QString UsbAspName = QStringLiteral("ZEP-USBASP");

void ShowDetectorMessage(const QString& text)
{
    if (Application)
        Application->MessageBox(text, Application->Title(), MB_OK);
}

// Frees the text PortChange posts. WndProc deletes the text of a message it handles, so this may
// run only for a message that does not get there.
void FreeDeferredText(quintptr wparam, qintptr)
{
    delete reinterpret_cast<QByteArray*>(wparam);
}

// The number that ends a port's base name ("/dev/ttyUSB3" -> 3), 0 when there is none.
int PortNumber(const QString& port)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    const QString base = port.mid(port.lastIndexOf(u'/') + 1);
    qsizetype start = base.size();
    while (start > 0 && base.at(start - 1).isDigit())
        --start;
    bool ok = false;
    const int number = base.mid(start).toInt(&ok);
    // The conversion fails for a number too large for int as well as for no digits; both give 0.
    return ok ? number : 0;
}

// The port a caption names: "FT232R USB UART (/dev/ttyUSB0)" -> "/dev/ttyUSB0". Device paths
// are absolute, so a port's caption holds "(/"; a product text before it may hold its own
// parentheses, hence the last one.
bool CaptionNamesPort(const QString& caption, QString& portType, QString& port)
{
    const qsizetype open = caption.lastIndexOf(QLatin1String("(/"));
    if (open < 0)
        return false;
    const qsizetype close = caption.indexOf(u')', open);
    portType = caption.left(open).trimmed();
    // In "UART (/dev/ttyUSB0)" open is 5 and close is 18, so 12 characters from position 6 are the
    // port. Without a closing parenthesis the rest of the caption is taken.
    port = close < 0 ? caption.mid(open + 1) : caption.mid(open + 1, close - open - 1);
    return true;
}

} // namespace

TQvUsbDetector::TQvUsbDetector(TComponent* owner) : TComponent(owner)
{
    RegisterMessagePayloadDisposer(WM_QVUSB_DEFERRED, FreeDeferredText);
    FHandle = AllocateMessageWindow([this](TMessage& message) { WndProc(message); });
    // Subscribing comes last because a port notice posts to FHandle, which must exist by then.
    FSubscription = DeviceMonitor().Subscribe([this](const TDeviceEvent& event) { DeviceChange(event); });
}

TQvUsbDetector::~TQvUsbDetector()
{
    // The reverse of the constructor: notices stop first, so none can post to a window that is
    // gone.
    DeviceMonitor().Unsubscribe(FSubscription);
    DeallocateMessageWindow(FHandle);
    FHandle = 0;
}

// --- notices -----------------------------------------------------------------------------

void TQvUsbDetector::DeviceChange(const TDeviceEvent& event)
{
    if (event.IsPortArrival() || event.IsPortRemoval()) {
        // A port notice without a device node is dropped, as there is no name to report or look
        // up.
        if (!event.Device.DevNode.isEmpty())
            PortChange(event.Device.DevNode, event.IsPortArrival() ? 1 : 0);
    } else if (event.IsUsbArrival() || event.IsUsbRemoval()) {
        UsbChange(event, event.IsUsbArrival() ? 1 : 0);
    }
}

void TQvUsbDetector::PortChange(const QString& port, int inout)
{
    const QString name = port.left(261);
    FLastPort = name.toLocal8Bit();
    // An arrival drops the port's FT232R entry just as a removal does, since another chip may now
    // have that name; a later look-up adds it again. The last entry fills the gap, so the list
    // keeps no order.
    for (size_t i = 0; i < FFT232RList.size(); ++i) {
        if (FFT232RList[i].sPort == name) {
            FFT232RList[i] = FFT232RList.back();
            FFT232RList.pop_back();
            break;
        }
    }
    if (OnComDetect)
        OnComDetect(this, name, inout);
    // The look-up is posted, not called, so it runs from the message window after this notice has
    // been handled. With no arrived USB name there is nothing to match the port against.
    if (inout == 1 && FArrivedNames.Count() > 0) {
        auto* text = new QByteArray("DoNewComInfo:" + FLastPort);
        // A successful post hands the text over to the receiver; after a failed one it still
        // belongs to this method.
        if (!PostMessage(FHandle, WM_QVUSB_DEFERRED, reinterpret_cast<quintptr>(text), 0))
            delete text;
    }
}

void TQvUsbDetector::UsbChange(const TDeviceEvent& event, int inout)
{
    const TUsbDeviceIdentity& identity = event.Device.Usb;
    const QString vendor = WmiVendorText(identity);
    const QString product = WmiProductText(identity);
    // Devices with this vendor and product pair get one fixed name instead of their instance text,
    // the same name that CheckUSBasp reports.
    const QString name = vendor == QLatin1String("VID_16C0") && product == QLatin1String("PID_05DC")
                             ? UsbAspName
                             : WmiInstanceText(identity);
    if (inout == 1) {
        FArrivedNames.Add(name);
    } else {
        // A removal takes off at most one entry, so a second device that arrived under the same
        // name can stay listed.
        const int index = FArrivedNames.IndexOf(name);
        if (index >= 0)
            FArrivedNames.Delete(index);
    }
    if (OnUsbDetect)
        OnUsbDetect(this, name, vendor, product, inout);
}

void TQvUsbDetector::WndProc(TMessage& message)
{
    if (message.Msg != WM_QVUSB_DEFERRED) {
        message.Result = 0;
        return;
    }
    // Takes ownership before anything can throw, so the text is freed on every way out.
    const std::unique_ptr<QByteArray> text(reinterpret_cast<QByteArray*>(message.WParam));
    try {
        // Only the first colon separates: "DoNewComInfo:/dev/ttyUSB0" gives the command
        // "DoNewComInfo" and the rest "/dev/ttyUSB0". An unknown command is ignored.
        const qsizetype colon = text->indexOf(':');
        const QByteArray command = colon < 0 ? *text : text->left(colon);
        const QString rest = colon < 0 ? QString() : QString::fromLocal8Bit(text->mid(colon + 1));
        if (command == "DoNewComInfo")
            GetNewComInfo(rest);
    } catch (...) {
        ShowDetectorMessage(QStringLiteral("Debug ERR #133"));
    }
}

// --- look-ups ----------------------------------------------------------------------------

namespace {

// Walks the entities of one answer in order and builds the port entries. With a sought
// port, a port entity for another port ends the walk, and a device id must contain the
// arrived name to find the entry (whose Serial then becomes that name); without one every
// port is read and Serial is the device id's instance text. Returns whether an entry was
// found.
bool WalkPortAnswer(TQvUsbDetector& detector, const std::vector<TWmiPnPEntity>& answer, const QString* soughtPort,
                    const QString* arrivedName, std::vector<TQvComInfo>& entries,
                    const std::function<void(const TQvComInfo&)>& addFT232R)
{
    // soughtPort and arrivedName go together: with a sought port the name is dereferenced without
    // a test. Without a name the result stays false, and only entries matters.
    bool found = false;
    TStringList pieces;
    TStringList parts;
    const auto cut = [&detector](const QString& text, const QString& delimiter, TStringList& list) {
        detector.SplitStr(text, delimiter, &list);
    };
    const auto holdsName = [arrivedName](const QString& text) {
        return text.toUpper().contains(arrivedName->toUpper());
    };
    // The last element of entries is the port being filled in. An entity whose caption names no
    // port adds its details to that entry, and before the first port there is none to fill.
    for (const TWmiPnPEntity& entity : answer) {
        QString portType;
        QString port;
        if (CaptionNamesPort(entity.Caption, portType, port)) {
            TQvComInfo info;
            info.PortType = portType;
            info.sPort = port;
            info.iPort = PortNumber(port);
            entries.push_back(info);
            if (soughtPort) {
                // The entry was added before this comparison, so a walk that ends here leaves the
                // other port last in entries with an empty Serial, which GetNewComInfo tests for.
                if (port != *soughtPort)
                    return found;
                entries.back().Serial = *arrivedName;
            }
        }
        const QString& deviceId = entity.DeviceID;
        // Tested first because a Bluetooth id can also hold the "&" that the last branch looks
        // for. This branch does not set found.
        if (deviceId.contains(QLatin1String("BTHENUM"))) {
            cut(deviceId, QStringLiteral("\\"), pieces);
            if (!entries.empty()) {
                entries.back().Serial = pieces.Strings(2);
                entries.back().PortType = QStringLiteral("Bluetooth");
            }
        } else if (deviceId.contains(u'+')) {
            cut(deviceId, QStringLiteral("\\"), pieces);
            const QString piece = pieces.Strings(1);
            if (!entries.empty()) {
                TQvComInfo& last = entries.back();
                // The "+" may stand in another part of the id; then the whole second piece becomes
                // the Serial and there is no VID or PID.
                if (!piece.contains(u'+')) {
                    last.VID.clear();
                    last.PID.clear();
                    last.Serial = piece;
                } else {
                    cut(piece, QStringLiteral("+"), parts);
                    last.VID = parts.Strings(0);
                    last.PID = parts.Strings(1);
                    // The last character of the third part is not kept:
                    // "FTDIBUS\VID_0403+PID_6001+A50285BIA\0000" gives VID_0403, PID_6001 and the
                    // Serial "A50285BI".
                    last.Serial = parts.Strings(2).left(parts.Strings(2).size() - 1);
                    if (arrivedName) {
                        // Compared with the uncut part, so the name "A50285BI" is found in
                        // "A50285BIA" whatever the letter case.
                        if (!holdsName(parts.Strings(2)))
                            return found;
                        found = true;
                        last.Serial = *arrivedName;
                    }
                }
            }
        } else if (deviceId.contains(u'&') && !entries.empty()) {
            // "USB\VID_1A86&PID_7523\5&2C" splits at the backslashes first, then its second piece
            // at "&": VID_1A86, PID_7523 and the Serial "5&2C". Splitting at "&" first would cut
            // into the serial.
            cut(deviceId, QStringLiteral("\\"), pieces);
            cut(pieces.Strings(1), QStringLiteral("&"), parts);
            TQvComInfo& last = entries.back();
            last.VID = parts.Strings(0);
            last.PID = parts.Strings(1);
            if (arrivedName) {
                // Only the device the name stands for: another arrived device's name must
                // not be given to this port.
                if (!holdsName(pieces.Strings(2)))
                    return found;
                found = true;
                last.Serial = *arrivedName;
            } else {
                last.Serial = pieces.Strings(2);
            }
        }
        // Runs for each entity, so the last one seen for a port decides its Manufacturer. Repeated
        // calls of addFT232R for one chip add nothing, because AddFT232R skips a known Serial.
        if (!entries.empty()) {
            TQvComInfo& last = entries.back();
            if (last.VID == QLatin1String("VID_0403") && last.PID == QLatin1String("PID_6001")) {
                last.Chip = QStringLiteral("FT232R");
                addFT232R(last);
            }
            last.Manufacturer = entity.Manufacturer;
        }
    }
    return found;
}

} // namespace

void TQvUsbDetector::AddFT232R(const TQvComInfo& info)
{
    // Serial is the key, so chips without a serial share one entry. A known chip keeps its old
    // entry, port included, until PortChange removes it for that port.
    for (const TFT232RLIST& known : FFT232RList) {
        if (known.Serial == info.Serial)
            return;
    }
    FFT232RList.push_back(info);
}

void TQvUsbDetector::GetNewComInfo(const QString& P)
{
    // A copy: processing messages between names may change the list.
    const QStringList names = FArrivedNames.ToStringList();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // The try block is inside the loop, so a failure with one name still lets the next one be
        // tried.
        try {
            std::vector<TWmiPnPEntity> answer;
            for (const TWmiPnPEntity& entity : WmiPnPEntities()) {
                // Keeps entities whose caption holds the port in parentheses, and those whose id
                // holds the name, which can describe the device without naming a port.
                if (entity.Caption.contains(QStringLiteral("(") + P + QStringLiteral(")"))
                    || entity.PNPDeviceID.contains(name, Qt::CaseInsensitive))
                    answer.push_back(entity);
            }
            std::vector<TQvComInfo> entries;
            const bool found = WalkPortAnswer(*this, answer, &P, &name, entries,
                                              [this](const TQvComInfo& info) { AddFT232R(info); });
            // found is set only after an entry was filled in, so back() is valid here.
            if (found && !entries.back().Serial.isEmpty()) {
                // Replaced only on success; a look-up that matches no name leaves the previous
                // list and raises no event. The first matching name ends the search.
                FQvComInfo = entries;
                if (OnNewComInfo)
                    OnNewComInfo(this, FQvComInfo, int(FQvComInfo.size()));
                return;
            }
        } catch (...) {
            ShowDetectorMessage(QStringLiteral("#err0041 GetNewComInfo Exception"));
        }
        // Notices and further deferred look-ups may run inside this call, so members such as
        // FQvComInfo can differ afterwards. It is left out after the last name.
        if (i + 1 < names.size() && Application)
            Application->ProcessMessages();
    }
}

int TQvUsbDetector::GetAvailableComPortsEx()
{
    try {
        std::vector<TWmiPnPEntity> answer;
        for (const TWmiPnPEntity& entity : WmiPnPEntities()) {
            QString portType;
            QString port;
            // Only entities that name a port go into the walk, so each adds its own entry and none
            // alters the one before it.
            if (CaptionNamesPort(entity.Caption, portType, port))
                answer.push_back(entity);
        }
        std::vector<TQvComInfo> entries;
        WalkPortAnswer(*this, answer, nullptr, nullptr, entries, [this](const TQvComInfo& info) { AddFT232R(info); });
        FQvComInfo = entries;
        return int(FQvComInfo.size());
    } catch (...) {
        ShowDetectorMessage(QStringLiteral("#error in: GetAvailableComPortsEx()"));
    }
    // Reached after an exception: the earlier list is still in place, and its size is returned.
    return int(FQvComInfo.size());
}

void TQvUsbDetector::CheckUSBasp()
{
    try {
        for (const TWmiPnPEntity& entity : WmiPnPEntities()) {
            if (entity.Caption.toUpper().contains(QLatin1String("USBASP"))) {
                // Reported as an arrival, but FArrivedNames is not touched, so this call does not
                // make a later port arrival start a look-up. Only the first match is reported.
                if (OnUsbDetect)
                    OnUsbDetect(this, UsbAspName, QStringLiteral("VID_16C0"), QStringLiteral("PID_05DC"), 1);
                return;
            }
        }
    } catch (...) {
        // A failed look-up finds nothing.
    }
}

void TQvUsbDetector::GetAvailableComPorts(TStrings* Ports, bool WithNames)
{
    try {
        TStringList list;
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // If the key cannot be opened the list stays empty, and Ports is emptied too.
        if (registry.OpenKeyReadOnly(SerialCommKey)) {
            TStringList names;
            registry.GetValueNames(names);
            for (int i = 0; i < names.Count(); ++i) {
                const QString valueName = names.Strings(i);
                const QString port = registry.ReadString(valueName);
                if (port.isEmpty())
                    continue;
                QString entry = port;
                if (WithNames) {
                    const qsizetype baseLength = port.size() - (port.lastIndexOf(u'/') + 1);
                    // Pads the base name to seven characters: "/dev/ttyS0" has the base name
                    // "ttyS0" with 5, so two spaces follow. Longer names get none.
                    entry += QString(std::max<qsizetype>(0, 7 - baseLength), u' ');
                    const QString kind = valueName.toLower();
                    // The order decides: a value name holding both "serial" and "vcp" counts as a
                    // serial port. The name is in lower case here, so the patterns must be too.
                    if (kind.contains(QLatin1String("serial")))
                        entry += QStringLiteral("Serial com port");
                    else if (kind.contains(QLatin1String("vcp")))
                        entry += QStringLiteral("Virtual com port");
                    else if (kind.contains(QLatin1String("\\bth")))
                        entry += QStringLiteral("Bluetooth com port");
                    else
                        entry += valueName.trimmed();
                }
                // The object slot carries the port number as a plain integer, 3 for
                // "/dev/ttyUSB3"; it must never be dereferenced or freed as an object.
                list.AddObject(entry, reinterpret_cast<TObject*>(quintptr(PortNumber(port))));
            }
        }
        list.Sort();
        // Ports is written only here, from the finished list, so an exception while reading the
        // registry leaves it as it was.
        if (Ports)
            Ports->Assign(list);
    } catch (...) {
        ShowDetectorMessage(QStringLiteral("#err43 - GetAvailableComPorts Exception"));
    }
}

int TQvUsbDetector::GetAvailableVolumens()
{
    FDiskCount = 0;
    FQvVolInfo.clear();
    FQvAllVolInfo.clear();
    return FDiskCount;
}

// Empty pieces are kept: "a++b" split at "+" gives "a", "" and "b", and an empty Source gives one
// empty entry. Callers pick pieces by position, so dropping empty ones would shift the rest.
void TQvUsbDetector::SplitStr(const QString& Source, const QString& Delimiter, TStrings* DelimitedList)
{
    if (!DelimitedList)
        return;
    try {
        DelimitedList->Clear();
        // An empty delimiter would be found at start each time without moving it on, and the loop
        // below would not end.
        if (Delimiter.isEmpty()) {
            DelimitedList->Add(Source);
            return;
        }
        qsizetype start = 0;
        for (qsizetype at = Source.indexOf(Delimiter); at >= 0; at = Source.indexOf(Delimiter, start)) {
            DelimitedList->Add(Source.mid(start, at - start));
            start = at + Delimiter.size();
        }
        DelimitedList->Add(Source.mid(start));
    } catch (...) {
        ShowDetectorMessage(QStringLiteral("Debug ERR #144"));
    }
}

void RegisterUsbDetectorClasses()
{
    // Version is given a getter and no setter.
    RegisterClass<TQvUsbDetector, TComponent>()
        .Component()
        .Property("Version", &TQvUsbDetector::Version, nullptr)
        .Event("OnComDetect", QStringLiteral("TOnComDetect"))
        .Event("OnVolumeDetect", QStringLiteral("TOnVolumeDetect"))
        .Event("OnUsbDetect", QStringLiteral("TOnUSBDetect"))
        .Event("OnNewVolInfo", QStringLiteral("TOnNewVolInfo"))
        .Event("OnNewComInfo", QStringLiteral("TOnNewComInfo"));
}
