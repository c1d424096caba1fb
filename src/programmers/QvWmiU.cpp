/*
 * Turns the device monitor's records into Plug and Play style entities with Windows-like ID texts.
 * WmiPnPEntities takes one enumeration and passes the chosen devices to WmiPnPEntityOf, which
 * fills in the texts by device kind and builds the ID from the vendor, product and instance
 * helpers. No state is kept between calls.
 */
#include "programmers/QvWmiU.h"

#include "platform/os/DeviceMonitor.h"

QString WmiVendorText(const TUsbDeviceIdentity& identity)
{
    return QStringLiteral("VID_%1").arg(identity.VendorId, 4, 16, QLatin1Char('0')).toUpper();
}

QString WmiProductText(const TUsbDeviceIdentity& identity)
{
    // The number is padded with zeros to four digits, so 5DC hex gives "PID_05DC".
    return QStringLiteral("PID_%1").arg(identity.ProductId, 4, 16, QLatin1Char('0')).toUpper();
}

QString WmiInstanceText(const TUsbDeviceIdentity& identity)
{
    return identity.Serial.isEmpty() ? identity.SysName : identity.Serial;
}

namespace {

QString UsbDeviceId(const TUsbDeviceIdentity& identity)
{
    return QStringLiteral("USB\\") + WmiVendorText(identity) + u'&' + WmiProductText(identity) + u'\\'
           + WmiInstanceText(identity);
}

} // namespace

TWmiPnPEntity WmiPnPEntityOf(const TDeviceInfo& device)
{
    TWmiPnPEntity entity;
    // The order of the tests matters: a USB device is recognised by its kind first, so HasUsb then
    // only separates ports on a USB device from other ports.
    if (device.Kind == TDeviceKind::UsbDevice) {
        entity.Caption = device.Usb.Product.isEmpty() ? QStringLiteral("USB device") : device.Usb.Product;
        entity.Description = entity.Caption;
        entity.Manufacturer = device.Usb.Manufacturer;
        entity.DeviceID = UsbDeviceId(device.Usb);
    } else if (device.HasUsb) {
        entity.Description = device.Usb.Product.isEmpty() ? QStringLiteral("USB Serial Port") : device.Usb.Product;
        entity.Caption = entity.Description + QStringLiteral(" (") + device.DevNode + u')';
        entity.Manufacturer = device.Usb.Manufacturer;
        entity.DeviceID = UsbDeviceId(device.Usb);
    } else {
        entity.Description = QStringLiteral("Communications Port");
        entity.Caption = entity.Description + QStringLiteral(" (") + device.DevNode + u')';
        entity.DeviceID = QStringLiteral("SERIAL\\") + device.SysName;
    }
    entity.PNPDeviceID = entity.DeviceID;
    return entity;
}

std::vector<TWmiPnPEntity> WmiPnPEntities()
{
    std::vector<TWmiPnPEntity> entities;
    const std::vector<TDeviceInfo> devices = DeviceMonitor().Enumerate();
    // Two passes over the same snapshot put the ports first without disturbing the order inside
    // each kind.
    for (const TDeviceKind kind : {TDeviceKind::Tty, TDeviceKind::UsbDevice}) {
        for (const TDeviceInfo& device : devices) {
            // A port without a device path is left out, because its caption would have nothing to
            // show between the parentheses.
            if (device.Kind == kind && (kind == TDeviceKind::UsbDevice || !device.DevNode.isEmpty()))
                entities.push_back(WmiPnPEntityOf(device));
        }
    }
    return entities;
}
