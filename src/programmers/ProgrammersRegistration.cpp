/*
 * Publishes the programmer components by name, so that generic code can read, write and wire them
 * without knowing their C++ types. The USB detector and storage classes register through their own
 * functions; the other two are described here. Each description is one chained statement that ties
 * a property name to a getter and setter and an event name to the name of its handler type.
 */
#include "programmers/ProgrammersRegistration.h"

#include "platform/core/Properties.h"
#include "programmers/QvBootLoad.h"
#include "programmers/QvFT232a.h"
#include "programmers/mxStorage.h"
#include "programmers/qv_usb_detector.h"

void RegisterProgrammerClasses()
{
    RegisterUsbDetectorClasses();
    RegisterStorageClasses();

    // A Default belongs to the Property just before it, so the two must stay together when entries
    // are added or moved: 60 is the default of OctoResetPAUSEms, not of the event that follows.
    RegisterClass<TQvFT232a, TComponent>()
        .Component()
        .Property("Active", &TQvFT232a::Active, &TQvFT232a::SetActive)
        .Default(false)
        .Property("OctoResetPAUSEms", &TQvFT232a::OctoResetPAUSEms, &TQvFT232a::SetOctoResetPAUSEms)
        .Default(60)
        .Event("OnDetectUSB", QStringLiteral("TOnUsbDetect"))
        .Property("InfoShort", &TQvFT232a::InfoShort, &TQvFT232a::SetInfoShort)
        .Default(true)
        .Property("DetailedInfo", &TQvFT232a::DetailedInfo, &TQvFT232a::SetDetailedInfo)
        .Default(false)
        .Property("DetailedInfoEnabled", &TQvFT232a::DetailedInfoEnabled, &TQvFT232a::SetDetailedInfoEnabled)
        .Default(false)
        .Event("OnChangeChip", QStringLiteral("TOnChangeChip"));

    // The defaults repeat the initial values of the fields in TQvBootload, for example "AT+RST?"
    // for SoftRSTCommand and true for UseSoftRST; change both places together. Setting WiFiActive
    // to True starts a check with the RemoteIP and WifiPassword held at that moment, so those need
    // their values first. Version has no setter and is read-only.
    RegisterClass<TQvBootload, TComponent>()
        .Component()
        .Property("UseKOVIX_WIFI", &TQvBootload::UseKOVIX_WIFI, &TQvBootload::SetUseKOVIX_WIFI)
        .Default(false)
        .Property("WifiPassword", &TQvBootload::WifiPassword, &TQvBootload::SetWifiPassword)
        .Property("RemoteIP", &TQvBootload::RemoteIP, &TQvBootload::SetRemoteIP)
        .Property("RemotePort", &TQvBootload::RemotePort, &TQvBootload::SetRemotePort)
        .Property("LocalIP", &TQvBootload::LocalIP, &TQvBootload::SetLocalIP)
        .Property("ComPort", &TQvBootload::ComPort, &TQvBootload::SetComPort)
        .Property("Baudrate", &TQvBootload::Baudrate, &TQvBootload::SetBaudrate)
        .Property("UseBluetooth", &TQvBootload::UseBluetooth, &TQvBootload::SetUseBluetooth)
        .Default(false)
        .Property("UseSoftRST", &TQvBootload::UseSoftRST, &TQvBootload::SetUseSoftRST)
        .Default(true)
        .Property("UseCRafterSoftRST", &TQvBootload::UseCRafterSoftRST, &TQvBootload::SetUseCRafterSoftRST)
        .Default(true)
        .Property("SoftRSTCommand", &TQvBootload::SoftRSTCommand, &TQvBootload::SetSoftRSTCommand)
        .Default(QStringLiteral("AT+RST?"))
        .Property("HwRstDTR", &TQvBootload::HwRstDTR, &TQvBootload::SetHwRstDTR)
        .Default(false)
        .Property("HwRstRTS", &TQvBootload::HwRstRTS, &TQvBootload::SetHwRstRTS)
        .Default(false)
        .Property("WiFiActive", &TQvBootload::WiFiActive, &TQvBootload::SetWiFiActive)
        .Default(false)
        .Event("OnUploadProgress", QStringLiteral("TOnUploadProgress"))
        .Event("OnUploadStart", QStringLiteral("TOnUploadStart"))
        .Event("OnUploadOK", QStringLiteral("TNotifyEvent"))
        .Event("OnInfoBLS", QStringLiteral("TOnInfoBLS"))
        .Event("OnStatus", QStringLiteral("TOnStatus"))
        .Event("OnWaitThreadEnd", QStringLiteral("TNotifyEvent"))
        .Event("OnGetWiFiList", QStringLiteral("TOnGetWiFiList"))
        .Event("OnWiFiConnect", QStringLiteral("TOnWiFiConnect"))
        .Event("OnActionEnd", QStringLiteral("TOnActionEnd"))
        .Property("Version", &TQvBootload::Version, nullptr);
}
