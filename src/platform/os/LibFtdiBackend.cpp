/*
 * Finds FTDI USB chips through udev and drives them with libusb vendor requests, with libftdi used
 * just for the chip ID and the version text. Enumeration yields one entry per UART channel;
 * opening one by its serial number wraps its device node in a libusb handle and stores it in
 * FChips under a number that later calls pass back. Those calls hold FLock throughout, and the
 * helpers Find, Release, Control, LoadImage and StoreImage rely on the caller holding it. EEPROM
 * calls work on a cached image of the whole memory, read on first need and replaced after a write.
 */
#include "platform/os/LibFtdiBackend.h"

#include "platform/os/FtdiEeprom.h"
#include "platform/os/SharedLibrary.h"

#include <QFile>

#include <ftdi.h>
#include <libudev.h>
#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libusb and libftdi are opened at the first open of a chip (or the first version asked
// for): the window comes up without them and what they pull in.
struct TUsbApi {
    // decltype takes the exact signature from the libusb header without evaluating the address, so
    // the program gets type-checked pointers and no link-time dependency on the library.
    decltype(&libusb_init) init;
    decltype(&libusb_exit) exit;
    decltype(&libusb_close) close;
    decltype(&libusb_wrap_sys_device) wrap_sys_device;
    decltype(&libusb_claim_interface) claim_interface;
    decltype(&libusb_release_interface) release_interface;
    decltype(&libusb_kernel_driver_active) kernel_driver_active;
    decltype(&libusb_detach_kernel_driver) detach_kernel_driver;
    decltype(&libusb_attach_kernel_driver) attach_kernel_driver;
    decltype(&libusb_control_transfer) control_transfer;
    decltype(&libusb_bulk_transfer) bulk_transfer;
};

// Used through Ftdi() for two things: reading a chip ID over a handle that libusb opened, and
// asking for the library version.
struct TFtdiApi {
    decltype(&ftdi_new) new_context;
    decltype(&ftdi_free) free_context;
    decltype(&ftdi_set_usbdev) set_usbdev;
    decltype(&ftdi_read_chipid) read_chipid;
    decltype(&ftdi_get_library_version) get_library_version;
};

// The numbers in the library names select an ABI. They must stay in step with the headers the
// function pointer types come from, or calls would go through wrong signatures.
TSharedLibrary UsbLibrary("libusb-1.0.so.0");
TUsbApi UsbFunctions{};
TSharedLibrary FtdiLibrary("libftdi1.so.2");
TFtdiApi FtdiFunctions{};

// Fills UsbFunctions by symbol name. A pointer added to TUsbApi needs its own resolve line here,
// otherwise it stays null and the first call through it crashes.
bool LoadUsb()
{
    return UsbLibrary.Load([](TSharedLibrary::TResolver& resolve) {
        resolve(UsbFunctions.init, "libusb_init");
        resolve(UsbFunctions.exit, "libusb_exit");
        resolve(UsbFunctions.close, "libusb_close");
        resolve(UsbFunctions.wrap_sys_device, "libusb_wrap_sys_device");
        resolve(UsbFunctions.claim_interface, "libusb_claim_interface");
        resolve(UsbFunctions.release_interface, "libusb_release_interface");
        resolve(UsbFunctions.kernel_driver_active, "libusb_kernel_driver_active");
        resolve(UsbFunctions.detach_kernel_driver, "libusb_detach_kernel_driver");
        resolve(UsbFunctions.attach_kernel_driver, "libusb_attach_kernel_driver");
        resolve(UsbFunctions.control_transfer, "libusb_control_transfer");
        resolve(UsbFunctions.bulk_transfer, "libusb_bulk_transfer");
    });
}

// Independent of LoadUsb: the version text can be had without starting libusb, and a chip can be
// opened and written without libftdi.
bool LoadFtdi()
{
    return FtdiLibrary.Load([](TSharedLibrary::TResolver& resolve) {
        resolve(FtdiFunctions.new_context, "ftdi_new");
        resolve(FtdiFunctions.free_context, "ftdi_free");
        resolve(FtdiFunctions.set_usbdev, "ftdi_set_usbdev");
        resolve(FtdiFunctions.read_chipid, "ftdi_read_chipid");
        resolve(FtdiFunctions.get_library_version, "ftdi_get_library_version");
    });
}

// Valid once LoadUsb (LoadFtdi) returned true.
const TUsbApi& Usb()
{
    return UsbFunctions;
}

const TFtdiApi& Ftdi()
{
    return FtdiFunctions;
}


constexpr quint16 FtdiVendorId = 0x0403;
// Both limits are in milliseconds and apply to one transfer, not to a whole operation: an EEPROM
// read makes one control transfer per word, so its total time can be far longer. FLock is held
// during the wait.
constexpr unsigned ControlTimeoutMs = 1000;
constexpr unsigned BulkTimeoutMs = 1000;
// StoreImage sets this latency again after it raised the timer for EEPROM writes.
constexpr quint8 DefaultLatencyMs = 16;

// Vendor requests of the chips' serial engine.
constexpr quint8 RequestReset = 0x00;
constexpr quint8 RequestPollModemStatus = 0x05;
constexpr quint8 RequestSetLatency = 0x09;
constexpr quint8 RequestSetBitMode = 0x0B;
constexpr quint8 RequestReadPins = 0x0C;
// The two EEPROM requests carry the word address in the index field, where the serial engine
// requests carry the channel number. A write puts the 16-bit word itself in the value field.
constexpr quint8 RequestReadEeprom = 0x90;
constexpr quint8 RequestWriteEeprom = 0x91;

// One deleter serves the three udev types by overload, so each UdevPointer drops its own reference
// on every return path.
struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <class T>
using UdevPointer = std::unique_ptr<T, UdevDeleter>;

// A missing attribute gives an empty array, which the callers' number conversions turn into 0. The
// text udev returns belongs to the device object, hence the copy.
QByteArray Attribute(udev_device* device, const char* name)
{
    const char* value = udev_device_get_sysattr_value(device, name);
    return value ? QByteArray(value).trimmed() : QByteArray();
}

// The release number (bcdDevice) tells the chip generations apart, since several of them can share
// a product ID. The match is exact: 0x0600 gives FtdiDevice232R, while 0x0601 would give
// FtdiDeviceUnknown.
quint32 DeviceTypeFromRelease(quint32 release)
{
    switch (release) {
    case 0x0200:
        return FtdiDeviceAM;
    case 0x0400:
        return FtdiDeviceBM;
    case 0x0500:
        return FtdiDevice2232C;
    case 0x0600:
        return FtdiDevice232R;
    case 0x0700:
        return FtdiDevice2232H;
    case 0x0800:
        return FtdiDevice4232H;
    case 0x0900:
        return FtdiDevice232H;
    case 0x1000:
        return FtdiDeviceX;
    default:
        return FtdiDeviceUnknown;
    }
}

// Bus number in the top byte, then the hub port chain of devpath ("1.4"), a hex digit a level.
quint32 LocationId(int busNumber, const QByteArray& devicePath)
{
    // Worked example: bus 1 with devpath "1.4" gives chain 0x14 and the result 0x01000014. The ID
    // follows the socket, so it stays the same when the adapter is plugged into the same port
    // again.
    quint32 chain = 0;
    int levels = 0;
    for (const QByteArray& port : devicePath.split('.')) {
        // Six levels of four bits fill the 24 bits below the bus number; a seventh would shift
        // into the bus byte.
        if (levels++ == 6)
            break;
        chain = (chain << 4) | (port.toUInt() & 0x0F);
    }
    return (quint32(busNumber & 0xFF) << 24) | chain;
}

// The children of parent in subsystem (and of devtype when given), in sysfs order.
std::vector<UdevPointer<udev_device>> Children(udev* context, udev_device* parent, const char* subsystem,
                                               const char* devtype)
{
    std::vector<UdevPointer<udev_device>> children;
    UdevPointer<udev_enumerate> enumeration(udev_enumerate_new(context));
    if (!enumeration)
        return children;
    // The parent match covers the whole subtree and the parent itself, not just direct children.
    // That is how a tty several levels below the USB device is found, and why the interface search
    // also filters on devtype.
    udev_enumerate_add_match_parent(enumeration.get(), parent);
    udev_enumerate_add_match_subsystem(enumeration.get(), subsystem);
    if (devtype)
        udev_enumerate_add_match_property(enumeration.get(), "DEVTYPE", devtype);
    udev_enumerate_scan_devices(enumeration.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
    {
        // A device can vanish between the scan and this call; it then yields null and is left out.
        if (udev_device* child = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)))
            children.emplace_back(child);
    }
    return children;
}

// Falls back to the numeric group ID when the group has no entry or its record does not fit the
// buffer, which a group with very many members can cause.
QString GroupName(gid_t group)
{
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(group, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(group);
}

// The name goes into a command the user may paste into a shell. When the lookup fails, the literal
// $USER still works there because the shell expands it.
QString UserName()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("$USER");
}

// Builds the message for a node that refused to open. The group advice is added just when stat
// could tell the node's group; otherwise the sentence ends after the path.
QString AccessText(const QByteArray& serialNumber, const QString& nodePath)
{
    struct stat info {};
    QString owner;
    if (::stat(QFile::encodeName(nodePath).constData(), &info) == 0)
        owner = GroupName(info.st_gid);
    QString text = QStringLiteral("The FTDI USB adapter %1 cannot be used: this user may not open its USB device %2")
                       .arg(QString::fromLatin1(serialNumber), nodePath);
    if (!owner.isEmpty())
        text += QStringLiteral(", which belongs to the group \"%1\". Add the user to that group "
                               "(sudo usermod -aG %1 %2) and log in again.")
                    .arg(owner, UserName());
    else
        text += QStringLiteral(".");
    return text;
}

// Timeouts, stalls, busy interfaces and other codes not listed become FtdiIoError. A positive
// transfer count must not be passed in, as it would land there too.
FtdiStatus FromLibusb(int result)
{
    switch (result) {
    case LIBUSB_SUCCESS:
        return FtdiOk;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return FtdiDeviceNotFound;
    case LIBUSB_ERROR_NO_MEM:
        return FtdiInsufficientResources;
    case LIBUSB_ERROR_INVALID_PARAM:
        return FtdiInvalidParameter;
    default:
        return FtdiIoError;
    }
}

} // namespace

// State of one open channel, owned by FChips. Two channels of one chip are two separate entries,
// each with its own libusb handle, descriptor and EEPROM cache.
struct LibFtdiBackend::OpenChip {
    libusb_device_handle* Usb = nullptr;
    int Descriptor = -1;
    int Interface = 0;
    quint32 DeviceType = FtdiDeviceUnknown;
    QString PortName;
    FtdiDeviceEntry Entry;
    QString SysPath;
    // Set by the first Write and cleared by Release. Control requests go to the device rather than
    // to an interface, so they work without a claim and leave the tty in place.
    bool Claimed = false;
    // Remembers that Write took the kernel driver off, so that Release puts it back just in that
    // case.
    bool DriverDetached = false;
    QByteArray Image; // the EEPROM, once read
};

LibFtdiBackend::LibFtdiBackend() = default;

LibFtdiBackend::~LibFtdiBackend()
{
    // Handles are closed before the libusb context they belong to is shut down. Usb() is valid in
    // the loop because a chip enters FChips only after StartLibusb succeeded.
    std::lock_guard lock(FLock);
    for (auto& [handle, chip] : FChips) {
        // At the program's end the device monitor may be gone: nobody listens any more.
        Release(*chip, false);
        Usb().close(chip->Usb);
        ::close(chip->Descriptor);
    }
    FChips.clear();
    if (FContext)
        Usb().exit(FContext);
}

// Works on a udev context of its own and touches no member, so ListDevices can call it without
// FLock. When udev cannot be used the list is empty, which looks the same to the caller as no chip
// plugged in.
std::vector<LibFtdiBackend::Device> LibFtdiBackend::EnumerateDevices()
{
    std::vector<Device> devices;
    UdevPointer<udev> context(udev_new());
    if (!context)
        return devices;
    UdevPointer<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration)
        return devices;
    udev_enumerate_add_match_subsystem(enumeration.get(), "usb");
    udev_enumerate_add_match_property(enumeration.get(), "DEVTYPE", "usb_device");
    udev_enumerate_add_match_sysattr(enumeration.get(), "idVendor", "0403");
    udev_enumerate_scan_devices(enumeration.get());

    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
    {
        UdevPointer<udev_device> usb(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!usb)
            continue;
        bool ok = false;
        // sysfs writes the IDs as bare hexadecimal, so the base must be given: "0403" read as
        // decimal would be 403.
        const quint32 vendor = Attribute(usb.get(), "idVendor").toUInt(&ok, 16);
        if (!ok || vendor != FtdiVendorId)
            continue;
        const quint32 product = Attribute(usb.get(), "idProduct").toUInt(nullptr, 16);
        const quint32 release = Attribute(usb.get(), "bcdDevice").toUInt(nullptr, 16);
        const int busNumber = Attribute(usb.get(), "busnum").toInt();
        const int address = Attribute(usb.get(), "devnum").toInt();
        const char* node = udev_device_get_devnode(usb.get());

        Device base;
        base.Entry.DeviceType = DeviceTypeFromRelease(release);
        // The vendor goes in the upper half: vendor 0x0403 with product 0x6001 gives 0x04036001.
        base.Entry.ID = (vendor << 16) | product;
        base.Entry.LocID = LocationId(busNumber, Attribute(usb.get(), "devpath"));
        // sysfs gives the speed in Mbit/s; 480 is USB high speed.
        base.Entry.Flags = Attribute(usb.get(), "speed") == "480" ? 0x2 : 0;
        base.Entry.SerialNumber = Attribute(usb.get(), "serial");
        base.Entry.Description = Attribute(usb.get(), "product");
        base.BusNumber = busNumber;
        base.Address = address;
        base.SysPath = QString::fromLocal8Bit(udev_device_get_syspath(usb.get()));
        // Without a node name from udev the path is built from the usual layout, with both numbers
        // padded to three digits: bus 1, address 7 gives /dev/bus/usb/001/007.
        base.NodePath = node ? QString::fromLocal8Bit(node)
                             : QStringLiteral("/dev/bus/usb/%1/%2")
                                   .arg(busNumber, 3, 10, QLatin1Char('0'))
                                   .arg(address, 3, 10, QLatin1Char('0'));

        // The chip's vendor-class interfaces (one per UART channel) and the tty bound to each.
        std::vector<int> interfaces;
        for (const auto& interface : Children(context.get(), usb.get(), "usb", "usb_interface")) {
            if (Attribute(interface.get(), "bInterfaceClass") == "ff")
                interfaces.push_back(Attribute(interface.get(), "bInterfaceNumber").toInt(nullptr, 16));
        }
        // Channel letters are given by position, so the order must follow the interface numbers
        // and not the order of the scan.
        std::sort(interfaces.begin(), interfaces.end());
        // With no vendor-class interface found, the chip is still listed, as a single channel on
        // interface 0.
        if (interfaces.empty())
            interfaces.push_back(0);
        std::map<int, QString> ports;
        for (const auto& tty : Children(context.get(), usb.get(), "tty", nullptr)) {
            // Walking up from the tty finds the interface it hangs on, which ties a port name to a
            // channel. A channel without a tty, for example while its driver is detached, keeps an
            // empty PortName.
            udev_device* interface = udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_interface");
            const char* ttyNode = udev_device_get_devnode(tty.get());
            if (interface && ttyNode)
                ports[Attribute(interface, "bInterfaceNumber").toInt(nullptr, 16)] = QString::fromLocal8Bit(ttyNode);
        }

        for (size_t channel = 0; channel < interfaces.size(); ++channel) {
            Device device = base;
            device.Interface = interfaces[channel];
            // Only chips with several channels get letters: serial "FT1" with interfaces 0 and 1
            // is listed as "FT1A" and "FT1B". OpenBySerialNumber compares with these extended
            // names, so the bare "FT1" would not match.
            if (interfaces.size() > 1) {
                const char letter = char('A' + channel);
                device.Entry.SerialNumber += letter;
                device.Entry.Description += ' ';
                device.Entry.Description += letter;
            }
            const auto port = ports.find(device.Interface);
            if (port != ports.end())
                device.Entry.PortName = port->second;
            devices.push_back(device);
        }
    }
    // Channels of one chip share a LocID; the stable sort keeps them in A, B order.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const Device& a, const Device& b) { return a.Entry.LocID < b.Entry.LocID; });
    return devices;
}

FtdiStatus LibFtdiBackend::ListDevices(std::vector<FtdiDeviceEntry>& devices)
{
    std::vector<FtdiDeviceEntry> entries;
    for (const Device& device : EnumerateDevices())
        entries.push_back(device.Entry);
    devices = std::move(entries);
    return FtdiOk;
}

// Runs at the first open and returns at once while a context exists. The caller holds FLock, which
// guards FContext and FLibusbFailed.
bool LibFtdiBackend::StartLibusb()
{
    if (FContext)
        return true;
    if (!LoadUsb()) {
        // Reported like a refused open: the user learns why no chip can be opened.
        NoteAccessProblem(UsbLibrary.ErrorText());
        return false;
    }
    if (FLibusbFailed)
        return false;
    // A failed start is remembered in FLibusbFailed, so later opens fail without trying again.
    if (Usb().init(&FContext) != LIBUSB_SUCCESS) {
        FContext = nullptr;
        FLibusbFailed = true;
        return false;
    }
    return true;
}

// On success the caller owns both the libusb handle and the descriptor. On failure neither is left
// open and descriptorOut is unchanged.
FtdiStatus LibFtdiBackend::OpenDevice(const Device& device, libusb_device_handle*& usb, int& descriptorOut)
{
    const int descriptor = ::open(QFile::encodeName(device.NodePath).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        // Only a refusal for lack of rights is reported to the user. A node that has disappeared
        // means the adapter was unplugged after the scan and gives FtdiDeviceNotFound.
        if (errno == EACCES || errno == EPERM) {
            NoteAccessProblem(AccessText(device.Entry.SerialNumber, device.NodePath));
            return FtdiDeviceNotOpened;
        }
        return errno == ENOENT || errno == ENODEV ? FtdiDeviceNotFound : FtdiDeviceNotOpened;
    }
    // The node is opened here and handed to libusb, which keeps the reason for a refusal available
    // in errno for the text above.
    if (!StartLibusb() || Usb().wrap_sys_device(FContext, intptr_t(descriptor), &usb) != LIBUSB_SUCCESS) {
        ::close(descriptor);
        return FtdiDeviceNotOpened;
    }
    // The wrapped handle keeps using the descriptor: it is closed after libusb_close.
    descriptorOut = descriptor;
    return FtdiOk;
}

// Scans afresh on each call, so an adapter plugged in since the last listing is found. If serial
// numbers repeat, the lowest LocID wins, and a failure to open that one is returned without trying
// the next. The interface is not claimed yet; the first Write does that.
FtdiStatus LibFtdiBackend::OpenBySerialNumber(const char* serialNumber, FtdiHandle& handle)
{
    if (!serialNumber)
        return FtdiInvalidParameter;
    const QByteArray wanted(serialNumber);
    std::lock_guard lock(FLock);
    for (const Device& device : EnumerateDevices()) {
        if (device.Entry.SerialNumber != wanted)
            continue;
        libusb_device_handle* usb = nullptr;
        int descriptor = -1;
        const FtdiStatus status = OpenDevice(device, usb, descriptor);
        if (status != FtdiOk)
            return status;
        auto chip = std::make_unique<OpenChip>();
        chip->Usb = usb;
        chip->Descriptor = descriptor;
        chip->Interface = device.Interface;
        chip->DeviceType = device.Entry.DeviceType;
        chip->PortName = device.Entry.PortName;
        chip->Entry = device.Entry;
        chip->SysPath = device.SysPath;
        // Numbers count up instead of reusing free places, so a handle kept after Close is not
        // soon taken for another chip.
        const FtdiHandle opened = FNextHandle++;
        FChips[opened] = std::move(chip);
        handle = opened;
        return FtdiOk;
    }
    return FtdiDeviceNotFound;
}

// The pointer stays good only while FLock is held, since Close erases the entry and frees the
// chip.
LibFtdiBackend::OpenChip* LibFtdiBackend::Find(FtdiHandle handle)
{
    const auto found = FChips.find(handle);
    return found == FChips.end() ? nullptr : found->second.get();
}

// Undoes the claim made by Write; without a claim it does nothing. The interface has to be
// released before the kernel driver is attached, because the driver cannot bind while it is
// claimed.
void LibFtdiBackend::Release(OpenChip& chip, bool suppressEvents)
{
    if (chip.Claimed) {
        if (suppressEvents)
            SuppressClaimEvents(chip.Entry, chip.SysPath);
        Usb().release_interface(chip.Usb, chip.Interface);
        chip.Claimed = false;
        if (chip.DriverDetached)
            Usb().attach_kernel_driver(chip.Usb, chip.Interface);
        chip.DriverDetached = false;
    }
}

FtdiStatus LibFtdiBackend::Close(FtdiHandle handle)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    // The order matters: the interface is given back through the open handle, then the handle is
    // closed, then the descriptor it was using.
    Release(*chip, true);
    Usb().close(chip->Usb);
    if (chip->Descriptor >= 0)
        ::close(chip->Descriptor);
    FChips.erase(handle);
    return FtdiOk;
}

FtdiStatus LibFtdiBackend::Control(OpenChip& chip, quint8 request, quint16 value, quint16 index, quint8* data,
                                   quint16 length, bool in)
{
    const quint8 requestType = quint8(int(LIBUSB_REQUEST_TYPE_VENDOR) | int(LIBUSB_RECIPIENT_DEVICE) |
                                      int(in ? LIBUSB_ENDPOINT_IN : LIBUSB_ENDPOINT_OUT));
    const int result = Usb().control_transfer(chip.Usb, requestType, request, value, index, data, length,
                                               ControlTimeoutMs);
    if (result < 0)
        return FromLibusb(result);
    // libusb returns the number of bytes moved. A short answer counts as an error, and a request
    // without data succeeds with 0 == 0.
    return result == length ? FtdiOk : FtdiIoError;
}

// The first write takes the interface away from the kernel driver, and the tty goes with it. The
// claim lasts until Close, so later writes go straight to the transfer.
FtdiStatus LibFtdiBackend::Write(FtdiHandle handle, const quint8* data, quint32 count, quint32& written)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    if (!chip->Claimed) {
        // An open link holds the port: taking the interface would pull the port from under it.
        if (IsDeviceFileLocked(chip->PortName))
            return FtdiIoError;
        // Must come before the detach, which makes the tty disappear and so causes device events.
        SuppressClaimEvents(chip->Entry, chip->SysPath);
        if (Usb().kernel_driver_active(chip->Usb, chip->Interface) == 1) {
            if (Usb().detach_kernel_driver(chip->Usb, chip->Interface) != LIBUSB_SUCCESS)
                return FtdiIoError;
            chip->DriverDetached = true;
        }
        // If the claim fails, the driver taken off above is put back, so the port does not stay
        // missing after a failed write.
        if (Usb().claim_interface(chip->Usb, chip->Interface) != LIBUSB_SUCCESS) {
            if (chip->DriverDetached)
                Usb().attach_kernel_driver(chip->Usb, chip->Interface);
            chip->DriverDetached = false;
            return FtdiIoError;
        }
        chip->Claimed = true;
    }
    int transferred = 0;
    // Each channel has its own OUT endpoint: interface 0 writes to 0x02, interface 1 to 0x04.
    const unsigned char endpoint = static_cast<unsigned char>(0x02 + 2 * chip->Interface);
    const int result = Usb().bulk_transfer(chip->Usb, endpoint, const_cast<quint8*>(data), int(count),
                                            &transferred, BulkTimeoutMs);
    // Set on failure too: a transfer that times out may have sent part of the data, and the caller
    // can see how much.
    written = quint32(std::max(transferred, 0));
    return result == LIBUSB_SUCCESS ? FtdiOk : FromLibusb(result);
}

FtdiStatus LibFtdiBackend::ResetDevice(FtdiHandle handle)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    // Serial engine requests number the channels from 1, so interface 0 is addressed as 1.
    return Control(*chip, RequestReset, 0, quint16(chip->Interface + 1), nullptr, 0, false);
}

// Sends the same request as ResetDevice, which also takes the lock and checks the handle.
FtdiStatus LibFtdiBackend::ResetPort(FtdiHandle handle)
{
    return ResetDevice(handle);
}

// Answers 0 for a valid handle without asking the chip, as this class has no call that reads
// serial data.
FtdiStatus LibFtdiBackend::GetQueueStatus(FtdiHandle handle, quint32& bytes)
{
    std::lock_guard lock(FLock);
    if (!Find(handle))
        return FtdiInvalidHandle;
    bytes = 0;
    return FtdiOk;
}

FtdiStatus LibFtdiBackend::SetLatencyTimer(FtdiHandle handle, quint8 milliseconds)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    return Control(*chip, RequestSetLatency, milliseconds, quint16(chip->Interface + 1), nullptr, 0, false);
}

// Gives the byte the chip returns for its pins at this moment, not the mode set by SetBitMode. On
// failure pins keeps its old value.
FtdiStatus LibFtdiBackend::GetBitMode(FtdiHandle handle, quint8& pins)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    quint8 value = 0;
    const FtdiStatus status = Control(*chip, RequestReadPins, 0, quint16(chip->Interface + 1), &value, 1, true);
    if (status == FtdiOk)
        pins = value;
    return status;
}

FtdiStatus LibFtdiBackend::SetBitMode(FtdiHandle handle, quint8 mask, quint8 mode)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    // Mask and mode share the value field, mask in the low byte: mask 0x0F with mode 0x20 is sent
    // as 0x200F.
    return Control(*chip, RequestSetBitMode, quint16(mask | (mode << 8)), quint16(chip->Interface + 1), nullptr, 0,
                   false);
}

// Reads word by word into a local array and stores it just when complete, so a failure part way
// leaves no half-filled cache. Word n fills bytes 2n and 2n + 1; a 128-byte EEPROM takes 64
// requests.
FtdiStatus LibFtdiBackend::LoadImage(OpenChip& chip)
{
    if (!chip.Image.isEmpty())
        return FtdiOk;
    const int size = FtdiEepromSize(chip.DeviceType);
    QByteArray image(size, '\0');
    for (int word = 0; word < size / 2; ++word) {
        quint8 value[2] = {0, 0};
        if (Control(chip, RequestReadEeprom, 0, quint16(word), value, 2, true) != FtdiOk)
            return FtdiEepromReadFailed;
        image[2 * word] = char(value[0]);
        image[2 * word + 1] = char(value[1]);
    }
    chip.Image = image;
    return FtdiOk;
}

FtdiStatus LibFtdiBackend::StoreImage(OpenChip& chip, const QByteArray& image)
{
    // The preparation the chips expect before EEPROM writes: a reset, a modem status poll and
    // a long latency; then every word in address order (R-type chips commit word pairs).
    const quint16 index = quint16(chip.Interface + 1);
    quint8 status[2] = {0, 0};
    // The results of these preparing requests are not checked; success is judged by the word
    // writes alone.
    Control(chip, RequestReset, 0, index, nullptr, 0, false);
    Control(chip, RequestPollModemStatus, 0, index, status, 2, true);
    Control(chip, RequestSetLatency, 0x77, index, nullptr, 0, false);
    FtdiStatus result = FtdiOk;
    for (int word = 0; word < image.size() / 2; ++word) {
        // Words are low byte first, matching LoadImage: bytes 0x03, 0x04 become 0x0403.
        const quint16 value = quint16(quint8(image[2 * word]) | (quint8(image[2 * word + 1]) << 8));
        if (Control(chip, RequestWriteEeprom, value, quint16(word), nullptr, 0, false) != FtdiOk) {
            result = FtdiEepromWriteFailed;
            break;
        }
    }
    // Also reached after a failed write, so the channel does not keep the long latency.
    Control(chip, RequestSetLatency, DefaultLatencyMs, index, nullptr, 0, false);
    // A failed write leaves the chip's contents unknown: read them again next time.
    chip.Image = result == FtdiOk ? image : QByteArray();
    return result;
}

FtdiStatus LibFtdiBackend::ReadEeprom(FtdiHandle handle, FtdiEepromData& data)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    const FtdiStatus status = LoadImage(*chip);
    if (status != FtdiOk)
        return status;
    // A contents check that fails is told apart from a transfer that fails: the memory was read
    // but could not be decoded.
    return FtdiEepromDecode(chip->Image, chip->DeviceType, data) ? FtdiOk : FtdiEepromNotProgrammed;
}

FtdiStatus LibFtdiBackend::ProgramEeprom(FtdiHandle handle, const FtdiEepromData& data)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    FtdiStatus status = LoadImage(*chip);
    if (status != FtdiOk)
        return status;
    // The encoder changes a copy. If it refuses the data, nothing is sent and the cache still
    // matches what was read from the chip.
    QByteArray image = chip->Image;
    status = FtdiEepromEncode(image, chip->DeviceType, data);
    return status == FtdiOk ? StoreImage(*chip, image) : status;
}

FtdiStatus LibFtdiBackend::UserAreaSize(FtdiHandle handle, quint32& size)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    // The size comes from the image contents, so the first call may read the whole EEPROM. On
    // failure size is unchanged.
    const FtdiStatus status = LoadImage(*chip);
    if (status == FtdiOk)
        size = quint32(FtdiEepromUserArea(chip->Image).Size);
    return status;
}

FtdiStatus LibFtdiBackend::ReadUserArea(FtdiHandle handle, quint8* buffer, quint32 size, quint32& read)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    const FtdiStatus status = LoadImage(*chip);
    if (status != FtdiOk)
        return status;
    const FtdiUserArea area = FtdiEepromUserArea(chip->Image);
    // Copies no more than the smaller of the two sizes: with an area of 40 bytes and a buffer of
    // 64, read becomes 40 and the rest of the buffer is untouched.
    const quint32 count = std::min(size, quint32(area.Size));
    for (quint32 i = 0; i < count; ++i)
        buffer[i] = quint8(chip->Image[area.Start + int(i)]);
    read = count;
    return FtdiOk;
}

FtdiStatus LibFtdiBackend::WriteUserArea(FtdiHandle handle, const quint8* data, quint32 size)
{
    std::lock_guard lock(FLock);
    OpenChip* chip = Find(handle);
    if (!chip)
        return FtdiInvalidHandle;
    FtdiStatus status = LoadImage(*chip);
    if (status != FtdiOk)
        return status;
    // As in ProgramEeprom, the change is made on a copy and StoreImage then writes the whole
    // image, not just the user area.
    QByteArray image = chip->Image;
    status = FtdiEepromWriteUserArea(image, data, size);
    return status == FtdiOk ? StoreImage(*chip, image) : status;
}

// Takes a listed entry rather than a handle and opens the device for the length of this call,
// outside FChips. Failures give FtdiOtherError and leave chipId unchanged.
FtdiStatus LibFtdiBackend::ReadChipId(const FtdiDeviceEntry& device, quint32& chipId)
{
    if (device.DeviceType != FtdiDevice232R)
        return FtdiOtherError;
    std::lock_guard lock(FLock);
    for (const Device& candidate : EnumerateDevices()) {
        // The location and the serial number must both match, so another adapter since plugged
        // into the same socket is not read in its place.
        if (candidate.Entry.LocID != device.LocID || candidate.Entry.SerialNumber != device.SerialNumber)
            continue;
        libusb_device_handle* usb = nullptr;
        int descriptor = -1;
        if (OpenDevice(candidate, usb, descriptor) != FtdiOk)
            return FtdiOtherError;
        FtdiStatus status = FtdiOtherError;
        if (ftdi_context* ftdi = LoadFtdi() ? Ftdi().new_context() : nullptr) {
            // libftdi borrows the handle opened here. As it did not open the chip itself, it has
            // not detected the type, which is therefore set by hand.
            Ftdi().set_usbdev(ftdi, usb);
            ftdi->type = TYPE_R;
            unsigned int value = 0;
            if (Ftdi().read_chipid(ftdi, &value) == 0) {
                chipId = value;
                status = FtdiOk;
            }
            // The handle is ours: keep libftdi from closing it.
            Ftdi().set_usbdev(ftdi, nullptr);
            Ftdi().free_context(ftdi);
        }
        Usb().close(usb);
        ::close(descriptor);
        return status;
    }
    return FtdiOtherError;
}

// Needs no chip and no lock on the open chips. The result is empty when libftdi cannot be loaded
// or gives no version text.
QByteArray LibFtdiBackend::LibraryVersion()
{
    if (!LoadFtdi())
        return QByteArray();
    const ftdi_version_info version = Ftdi().get_library_version();
    return QByteArray(version.version_str ? version.version_str : "");
}
