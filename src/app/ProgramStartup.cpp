/*
 * Brings the program's units up in a fixed order and takes them down again at exit.
 * InitializeProgram starts the platform layers, the link and socket units and the class
 * registrations, with the step table run in between; FinalizeProgram goes back through the units
 * that have a shut-down. The table is shared by both directions: it is walked forwards to
 * initialize and backwards to finalize, so an entry can rely on those above it both ways. Two
 * further functions prepare fonts, one by pointing fontconfig at the program's own configuration,
 * the other by starting GDI+ in the background with the main window's fonts.
 */
#include "app/ProgramStartup.h"

#include "link/LinkRegistration.h"
#include "link/QvUDPS.h"
#include "link/blocksock.h"
#include "platform/core/Startup.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Forms.h"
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
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsTypes.h"
#include "ui/base/VodStyleIF.h"
#include "ui/base/VodPersistence.h"
#include "ui/base/VodTBXPVS.h"
#include "ui/base/VodTypes.h"
#include "ui/base/VodUtils.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/VodMenus.h"
#include "ui/statusbar/HTMLabel.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"
#include "update/UpdateRegistration.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"
#include "ui/toolbar/VodToolBar.h"
#include "zip/ZipRegistration.h"

#include <QFile>

// Built on the first call and kept for the life of the process, so start and finish walk the same
// list. The position of an entry is its dependency order; an empty function means there is nothing
// to do in that direction.
const std::vector<TProgramStartupStep>& ProgramStartupSteps()
{
    static const std::vector<TProgramStartupStep> steps = {
        {QStringLiteral("VodStyleIF"), InitializeVodStyleIF, {}},
        {QStringLiteral("VodUtils"), InitializeVodUtils, {}},
        {QStringLiteral("VodPersistence"), InitializeVodPersistence, FinalizeVodPersistence},
        {QStringLiteral("VodGraphicsTypes"), InitializeVodGraphicsTypes, FinalizeVodGraphicsTypes},
        {QStringLiteral("VodGDIPlusApi"), VodGDIPlusApi::LoadGdiplusEntryPoints, VodGDIPlusApi::UnloadGdiplusEntryPoints},
        {QStringLiteral("VodGDIPlusClasses"), VodGDIPlusClasses::StartGdiplusSession,
         VodGDIPlusClasses::FinalizeGdiplusClasses},
        // Native canvases draw through the GDI+ context once the binding is loaded.
        {QStringLiteral("VodGraphics"),
         [] {
             // Reads the handle after the VodGDIPlusApi entry has had its turn, so this entry must
             // stay below it. Without a handle the context class is left untouched. On the way
             // down the class is cleared before the GDI+ session and entry points above are
             // released.
             if (VodGDIPlusApi::GdiplusLibraryHandle)
                 SetNativeContextClass(GetNativeContextClass());
         },
         [] { SetNativeContextClass(nullptr); }},
        {QStringLiteral("VodTypes"), InitializeVodTypes, FinalizeVodTypes},
        {QStringLiteral("VodGDIP"), StartGdiplusStatic, StopGdiplusStatic},
        {QStringLiteral("VodMenus"),
         [] {
             // The finalizer of this entry is the counterpart of the animation call; the margin
             // has none.
             InitMenuMargin();
             DisableMenuAnimation();
         },
         RestoreMenuAnimation},
        {QStringLiteral("VodTBXPVS"), InitializeVodTBXPVS, FinalizeVodTBXPVS},
        {QStringLiteral("AEBXPVS"), InitializeAEBXPVS, FinalizeAEBXPVS},
        {QStringLiteral("VodToolBar"), InitializeVodToolBar, FinalizeVodToolBar},
    };
    return steps;
}

// The name is traced before the step runs, so the last name seen is the step that was at work if
// one fails. An exception is not caught here and leaves the later steps unrun.
void InitializeProgramSteps(const std::vector<TProgramStartupStep>& ASteps, const TProgramStartupTrace& ATrace)
{
    for (const TProgramStartupStep& step : ASteps) {
        if (ATrace)
            ATrace(step.Name);
        if (step.Initialize)
            step.Initialize();
    }
}

// Walks the list from its end: steps A, B, C started in that order finish as C, B, A. A step
// without a finalizer is still traced, as VodStyleIF is.
void FinalizeProgramSteps(const std::vector<TProgramStartupStep>& ASteps, const TProgramStartupTrace& ATrace)
{
    for (auto step = ASteps.rbegin(); step != ASteps.rend(); ++step) {
        if (ATrace)
            ATrace(step->Name);
        if (step->Finalize)
            step->Finalize();
    }
}

// VodDWM has no entry in the step table, so it is finalized here by hand, ahead of the steps.
void FinalizeProgramUnits()
{
    FinalizeVodDWM();
    FinalizeProgramSteps(ProgramStartupSteps());
}

// The order matters when adding a call: platform layers first, then the units built on them. A
// unit started here that holds resources needs its counterpart in FinalizeProgram, at the mirrored
// place.
void InitializeProgram()
{
    InitializePlatformCore();
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializePlatformGui();
    RegisterLinkClasses();
    InitializeSockApi();
    InitializeBlockSock();
    InitializeQvUDPS();
    InitializeSerialPortMap();
    RegisterProgrammerClasses();
    RegisterZipClasses();
    RegisterUpdateClasses();
    RegisterUiBaseStyleClasses();
    // The picture, control, toolbar and status bar classes are registered after the steps, when
    // the style, GDI+ and toolbar units are already set up.
    InitializeProgramSteps(ProgramStartupSteps());
    RegisterUiBasePictureClasses();
    RegisterUiControlsClasses();
    RegisterVodToolBarClasses();
    RegisterHTMLabel();
    RegisterVodOfficeStatusBarStylers();
    RegisterVodOfficeStatusBar();
}

// The negative sizes are pixel heights at 96 dots per inch, points * 96 / 72 rounded: 8 points
// give 10.67, so -11; 12 give -16; 10 give 13.33, so -13. A font changed in the main window has to
// be changed here too for its preparation to be of use.
void PrepareProgramInBackground()
{
    // The main window's text fonts: the default "Tahoma" 8 points and its bold, the status
    // bar's bold "CONSOLAS" 12 points and the progress bar's "Verdana" 10 points.
    StartPlatformGdiPlusInBackground({{QStringLiteral("Tahoma"), -11, GdiPlus::FontStyleRegular},
                                      {QStringLiteral("Tahoma"), -11, GdiPlus::FontStyleBold},
                                      {QStringLiteral("CONSOLAS"), -16, GdiPlus::FontStyleBold},
                                      {QStringLiteral("Verdana"), -13, GdiPlus::FontStyleRegular}},
                                     TScreen::MappedFaces());
}

// The socket units go down in the reverse of their start: QvUDPS, BlockSock, SockApi. The class
// registrations have no counterpart here.
void FinalizeProgram()
{
    FinalizeProgramUnits();
    FinalizeDeviceMonitor();
    FinalizeSerialPortMap();
    FinalizeQvUDPS();
    FinalizeBlockSock();
    FinalizeSockApi();
    FinalizePlatformGui();
    FinalizePlatformGdi();
    // The GDI+ session ends with the process: libgdiplus's own shut-down can abort in
    // fontconfig's cache teardown once text was drawn.
    FinalizePlatformCore();
    FinalizeRegistry();
    FinalizeAppPaths();
}

// Has to run before fontconfig is first used, as it reads the variable when it loads its
// configuration. Each early return leaves the variable as it was.
void UseProgramFontConfiguration()
{
    // Tests for presence, not content, so a value set by the user wins, even an empty one.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    // Registers the embedded files by hand, which Qt requires when they are linked from a static
    // library; otherwise the path below might not be found.
    Q_INIT_RESOURCE(AppAssets);
    QFile source(QStringLiteral(":/resources/fonts.conf"));
    if (!source.open(QIODevice::ReadOnly))
        return;
    QString path;
    try {
        // The name is appended without a separator, so the folder text must end with one.
        path = TempFolder() + QStringLiteral("fonts.conf");
    } catch (const std::exception&) {
        return; // no temporary folder: the system's font configuration serves
    }
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(source.readAll()) < 0)
        return;
    // Closing flushes the copy to disk before its path is made known.
    target.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}
