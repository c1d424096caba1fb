#include "programmers/ProgrammersRegistration.h"

#include "platform/core/Properties.h"
#include "programmers/QvFT232a.h"
#include "programmers/mxStorage.h"
#include "programmers/qv_usb_detector.h"

void RegisterProgrammerClasses()
{
    RegisterUsbDetectorClasses();
    RegisterStorageClasses();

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
}
