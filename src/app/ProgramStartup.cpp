#include "app/ProgramStartup.h"

#include "link/LinkRegistration.h"
#include "platform/core/Startup.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/GuiStartup.h"
#include "platform/os/DeviceMonitor.h"
#include "platform/os/SerialPortMap.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Registry.h"
#include "programmers/ProgrammersRegistration.h"
#include "ui/base/AEBXPVS.h"
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodAppStyler.h"
#include "ui/base/VodDWM.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodPersistence.h"
#include "ui/base/VodTBXPVS.h"
#include "ui/base/VodTypes.h"
#include "ui/base/VodUtils.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/VodMenus.h"
#include "ui/statusbar/HTMLabel.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"
#include "zip/ZipRegistration.h"

#include <QFile>

void InitializeProgram()
{
    InitializePlatformCore();
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializePlatformGui();
    RegisterLinkClasses();
    InitializeSerialPortMap();
    RegisterProgrammerClasses();
    RegisterZipClasses();
    InitializeVodPersistence();
    RegisterUiBaseStyleClasses();
    InitializeVodTypes();
    StartGdiplusStatic();
    RegisterUiBasePictureClasses();
    InitializeVodTBXPVS();
    InitializeAEBXPVS();
    InitializeVodUtils();
    RegisterUiControlsClasses();
    InitMenuMargin();
    DisableMenuAnimation();
    RegisterHTMLabel();
    RegisterVodOfficeStatusBarStylers();
    RegisterVodOfficeStatusBar();
}

void FinalizeProgram()
{
    RestoreMenuAnimation();
    FinalizeVodDWM();
    FinalizeAEBXPVS();
    FinalizeVodTBXPVS();
    StopGdiplusStatic();
    FinalizeVodTypes();
    FinalizeVodPersistence();
    FinalizeDeviceMonitor();
    FinalizeSerialPortMap();
    FinalizePlatformGui();
    FinalizePlatformGdi();
    // The GDI+ session ends with the process: libgdiplus's own shut-down can abort in
    // fontconfig's cache teardown once text was drawn.
    FinalizePlatformCore();
    FinalizeRegistry();
    FinalizeAppPaths();
}

void UseProgramFontConfiguration()
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    Q_INIT_RESOURCE(AppAssets);
    QFile source(QStringLiteral(":/resources/fonts.conf"));
    if (!source.open(QIODevice::ReadOnly))
        return;
    QString path;
    try {
        path = TempFolder() + QStringLiteral("fonts.conf");
    } catch (const std::exception&) {
        return; // no temporary folder: the system's font configuration serves
    }
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(source.readAll()) < 0)
        return;
    target.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}
