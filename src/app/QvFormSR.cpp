/*
 * Ties a form's life to its stored bounds by chaining event handlers. Loaded hooks the form;
 * OnShow then runs RestorePos and OnDestroy runs SavePos, each ahead of the form's own handler.
 * Two flags guard the saving: FMaySave is set when RestorePos begins, FPositionRead once the form
 * has been placed, so destroying a form that RestorePos has not handled leaves the stored values
 * alone. BuildKeys derives the registry paths, and the ReadRegINI, SaveRegINI and start-up
 * routines work on a registry object of their own in each call.
 */
#include "app/QvFormSR.h"

#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"

#include <grp.h>
#include <unistd.h>

const QString TQvFormSR::ApplicationIniPlaceholder = QStringLiteral("[ApplicationExeName.ini]");

static const QString RunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run\\");

TQvFormSR::TQvFormSR(TComponent* owner) : TComponent(owner)
{
    // An owner that is not a form leaves FForm null; hooking, restoring and saving then do
    // nothing.
    FForm = dynamic_cast<TCustomForm*>(owner);
    if (FForm)
        FForm->SetPosition(poDefaultPosOnly);
    SetIniFileName(ApplicationIniPlaceholder);
    BuildKeys();
}

TQvFormSR::~TQvFormSR()
{
    // The hooked handlers capture this, so they must be off the form before the component is gone.
    UnhookFormEvents();
}

QString TQvFormSR::ProgramName()
{
    // The program's file name without its extension (".exe" is only stripped when present).
    return ProgramBaseName();
}

// Has to run again whenever the form's name, the INI type or the custom name changes. Program
// "Demo" with form "Main" gives "\Software\Demo\Main"; asCustom with "a.ini" makes it
// "\Software\Demo\Main_a.ini".
void TQvFormSR::BuildKeys()
{
    FProgramKey = QStringLiteral("\\Software\\") + ProgramName();
    const QString formName = FForm ? FForm->Name() : QString();
    FWindowKey = FProgramKey + QStringLiteral("\\") + formName;
    if (FTypeIniName == asCustom)
        FWindowKey += QStringLiteral("_") + FIniFileName;
}

void TQvFormSR::Loaded()
{
    // Read before the inherited call, which may end the loading state. A later call finds it false
    // and neither hooks nor opens the file again.
    const bool wasLoading = IsLoading();
    TComponent::Loaded();
    if (!wasLoading)
        return;
    HookFormEvents();
    // Opened under the name valid at this moment; SetIniFileName does not reopen it, so a custom
    // name must be set before Loaded.
    FIniFile = std::make_unique<TIniFile>(FIniFileName);
}

void TQvFormSR::SetIniFileName(const QString& value)
{
    // Any text but the placeholder, even an empty one, switches to asCustom; only SetTypeIniName
    // switches back.
    if (value.trimmed() != ApplicationIniPlaceholder)
        FTypeIniName = asCustom;
    if (FTypeIniName == asCustom)
        FIniFileName = value;
    else if (IsDesigning())
        FIniFileName = ApplicationIniPlaceholder;
    else
        FIniFileName = SettingsFilePath(ProgramName() + QStringLiteral(".ini"));
    BuildKeys();
}

void TQvFormSR::SetTypeIniName(TApplicationIniName value)
{
    // Set before the call below: with asCustom still in force, SetIniFileName would store the
    // placeholder itself as the file name.
    FTypeIniName = value;
    if (value == asAppIniName)
        SetIniFileName(ApplicationIniPlaceholder);
    BuildKeys();
}

void TQvFormSR::HookFormEvents()
{
    // Hooking twice would save our own handlers as the form's, and each would then call itself
    // without end.
    if (!FForm || IsDesigning() || FHooked)
        return;
    FHooked = true;
    FSavedOnShow = FForm->OnShow;
    FSavedOnCloseQuery = FForm->OnCloseQuery;
    FSavedOnDestroy = FForm->OnDestroy;
    // The position is restored first, so the form's own OnShow handler already sees the final
    // bounds.
    FForm->OnShow = [this](TObject* sender) {
        Application->GuardedCall([&] { RestorePos(); });
        if (FSavedOnShow)
            FSavedOnShow(sender);
    };
    FForm->OnCloseQuery = [this](TObject* sender, bool& canClose) {
        if (FSavedOnCloseQuery)
            FSavedOnCloseQuery(sender, canClose);
    };
    // Saves before the form's own handler runs, while the form has not yet been changed by it.
    FForm->OnDestroy = [this](TObject* sender) {
        if (FMaySave)
            Application->GuardedCall([&] { SavePos(); });
        if (FSavedOnDestroy)
            FSavedOnDestroy(sender);
    };
}

void TQvFormSR::UnhookFormEvents()
{
    if (!FHooked || !FForm)
        return;
    FHooked = false;
    FForm->OnShow = FSavedOnShow;
    FForm->OnCloseQuery = FSavedOnCloseQuery;
    FForm->OnDestroy = FSavedOnDestroy;
}

QString TQvFormSR::RegistryValue(const QString& name) const
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(FWindowKey) || !registry.ValueExists(name))
        return QString();
    return registry.ReadString(name);
}

// A missing value arrives as a null string, which is no number and so gives the default, as does a
// read that raises.
int TQvFormSR::RegistryInteger(const QString& name, int defaultValue) const
{
    try {
        return StrToIntDef(RegistryValue(name), defaultValue);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void TQvFormSR::RestorePos()
{
    if (!FForm)
        return;
    FMaySave = true;
    const int centredTop = (Screen->Height() - FForm->Height()) / 2;
    const int centredLeft = (Screen->Width() - FForm->Width()) / 2;
    int width = FForm->Width();
    int height = FForm->Height();
    int top = centredTop;
    int left = centredLeft;
    if (FUseRegistry) {
        BuildKeys();
        // SavePos stores the window state as a number and 2 stands for maximized here. The stored
        // bounds are skipped in that case, but FPositionRead is still set so that a later save
        // goes through.
        if (RegistryInteger(QStringLiteral("maximized"), 0) == 2) {
            FForm->SetWindowState(wsMaximized);
            FPositionRead = true;
            return;
        }
        if (!FRestoreOnlyPosition) {
            width = RegistryInteger(QStringLiteral("Width"), width);
            height = RegistryInteger(QStringLiteral("Height"), height);
        }
        // The fallback centres with the height just read, not the form's present one: on a screen
        // 1080 high, a stored height of 600 gives top 240.
        top = RegistryInteger(QStringLiteral("Top"), (Screen->Height() - height) / 2);
        left = RegistryInteger(QStringLiteral("Left"), (Screen->Width() - width) / 2);
    } else if (FIniFile) {
        const QString section = FForm->Name();
        if (!FRestoreOnlyPosition) {
            width = FIniFile->ReadInteger(section, QStringLiteral("Width"), width);
            height = FIniFile->ReadInteger(section, QStringLiteral("Height"), height);
        }
        top = FIniFile->ReadInteger(section, QStringLiteral("Top"), (Screen->Height() - height) / 2);
        left = FIniFile->ReadInteger(section, QStringLiteral("Left"), (Screen->Width() - width) / 2);
    }
    // A window saved on a monitor that is gone would open out of sight: centre it then.
    const QRect restored(left, top, width, height);
    // One shared pixel is enough to count as visible. With a single 1920 wide monitor at 0, a
    // stored left of 2000 and width 800 miss it, and left becomes (1920 - 800) / 2 = 560.
    bool visibleSomewhere = false;
    for (const QRect& monitor : Screen->MonitorRects())
        visibleSomewhere = visibleSomewhere || monitor.intersects(restored);
    if (!visibleSomewhere) {
        top = (Screen->Height() - height) / 2;
        left = (Screen->Width() - width) / 2;
    }
    FForm->SetBounds(left, top, width, height);
    FPositionRead = true;
}

void TQvFormSR::SavePos()
{
    // FPositionRead is set by RestorePos and ResetPos; before either has placed the form, its
    // bounds are not worth keeping.
    if (!FForm || !FPositionRead)
        return;
    const TWindowState state = FForm->WindowState();
    const QRect bounds = FForm->BoundsRect();
    if (FUseRegistry) {
        BuildKeys();
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (!registry.OpenKey(FWindowKey, true))
            return;
        // Numbers are written as decimal text because RegistryInteger reads them back through
        // ReadString.
        registry.WriteString(QStringLiteral("maximized"), QString::number(int(state)));
        registry.WriteString(QStringLiteral("Width"), QString::number(bounds.width()));
        registry.WriteString(QStringLiteral("Height"), QString::number(bounds.height()));
        registry.WriteString(QStringLiteral("Top"), QString::number(bounds.top()));
        registry.WriteString(QStringLiteral("Left"), QString::number(bounds.left()));
    } else if (FIniFile) {
        const QString section = FForm->Name();
        FIniFile->WriteInteger(section, QStringLiteral("Top"), bounds.top());
        FIniFile->WriteInteger(section, QStringLiteral("Left"), bounds.left());
        FIniFile->WriteInteger(section, QStringLiteral("Width"), bounds.width());
        FIniFile->WriteInteger(section, QStringLiteral("Height"), bounds.height());
    }
}

// Centres the form at its present size and writes nothing to the store; a later SavePos does that.
void TQvFormSR::ResetPos()
{
    if (!FForm)
        return;
    FForm->SetBounds(Screen->Width() / 2 - FForm->Width() / 2, Screen->Height() / 2 - FForm->Height() / 2,
                     FForm->Width(), FForm->Height());
    FPositionRead = true;
}

bool TQvFormSR::IsWindowsAdmin()
{
    if (geteuid() == 0)
        return true;
    // A size of 0 makes getgroups return only the number of groups, which sizes the buffer for the
    // second call.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgroups(count, groups.data()) < 0)
        return false;
    for (gid_t gid : groups) {
        // A group id without an entry in the group database gives null and is skipped.
        if (const group* entry = getgrgid(gid)) {
            const QString name = QString::fromLocal8Bit(entry->gr_name);
            if (name == QLatin1String("sudo") || name == QLatin1String("wheel") || name == QLatin1String("admin"))
                return true;
        }
    }
    return false;
}

static bool OpenProgramKey(TRegistry& registry, const QString& programKey, bool canCreate)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Reading must not leave an empty key behind, so only the saving routines create it.
    return canCreate ? registry.OpenKey(programKey, true) : registry.OpenKeyReadOnly(programKey);
}

bool TQvFormSR::ReadRegINI(const QString& key, bool defaultValue) const
{
    try {
        TRegistry registry;
        if (!OpenProgramKey(registry, FProgramKey, false) || !registry.ValueExists(key))
            return defaultValue;
        return registry.ReadBool(key);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

QString TQvFormSR::ReadRegINI(const QString& key, const QString& defaultValue) const
{
    try {
        TRegistry registry;
        if (!OpenProgramKey(registry, FProgramKey, false) || !registry.ValueExists(key))
            return defaultValue;
        return registry.ReadString(key);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

int TQvFormSR::ReadRegINI(const QString& key, int defaultValue) const
{
    // Goes through the string overload, matching the integer SaveRegINI, which writes text: "12"
    // gives 12, while "abc" or a missing value gives the default.
    return StrToIntDef(ReadRegINI(key, QString()), defaultValue);
}

bool TQvFormSR::SaveRegINI(const QString& key, bool value) const
{
    // An empty name would address the key's default value in the registry.
    if (key.isEmpty())
        return false;
    try {
        TRegistry registry;
        if (!OpenProgramKey(registry, FProgramKey, true))
            return false;
        registry.WriteBool(key, value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TQvFormSR::SaveRegINI(const QString& key, const QString& value) const
{
    if (key.isEmpty())
        return false;
    try {
        TRegistry registry;
        if (!OpenProgramKey(registry, FProgramKey, true))
            return false;
        registry.WriteString(key, value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TQvFormSR::SaveRegINI(const QString& key, int value) const
{
    return SaveRegINI(key, QString::number(value));
}

bool TQvFormSR::StartWithWindows() const
{
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        // Only the presence of the entry counts; the path stored in it is not compared.
        return registry.OpenKeyReadOnly(RunKey) && registry.ValueExists(ProgramName());
    } catch (const std::exception&) {
        return false;
    }
}

// Failures end silently, so a caller who needs the outcome has to ask StartWithWindows afterwards.
void TQvFormSR::SetStartWithWindows(bool value)
{
    if (IsDesigning()) {
        ShowMessage(QStringLiteral("Set only in Runtime"));
        return;
    }
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (!registry.OpenKey(RunKey, true))
            return;
        // The registry is touched only when the state differs; an existing entry keeps the path it
        // holds.
        const bool present = registry.ValueExists(ProgramName());
        if (value && !present)
            registry.WriteString(ProgramName(), ProgramFilePath());
        else if (!value && present)
            registry.DeleteValue(ProgramName());
    } catch (const std::exception&) {
    }
}
