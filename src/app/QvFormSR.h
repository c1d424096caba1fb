#pragma once
// TQvFormSR: a non-visual component that a form drops on itself to have its size and
// position restored when it is first shown and saved when it is destroyed, in the registry
// store (the default) or in an INI file. It also opens the INI file named after the program,
// which the main window uses for its own settings, and offers a few registry routines under
// the program's key.
//
// Registry layout (HKEY_CURRENT_USER, string values): program key "\Software\<program name>",
// window key "<program key>\<form name>" (with asCustom: "<form name>_<IniFileName>"); values
// "maximized", "Width", "Height", "Top", "Left". INI layout: section = form name, keys
// "Width", "Height", "Top", "Left".
//
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"
#include "platform/rtl/IniFiles.h"
#include <memory>

enum TApplicationIniName { asAppIniName, asCustom };

class TQvFormSR : public TComponent {
    WL_CLASS(TQvFormSR, TComponent)
public:
    // The placeholder that stands for the program's path with the extension ".ini".
    static const QString ApplicationIniPlaceholder;

    explicit TQvFormSR(TComponent* owner);
    ~TQvFormSR() override;

    void Loaded() override;

    bool RestoreOnlyPosition() const { return FRestoreOnlyPosition; }
    void SetRestoreOnlyPosition(bool value) { FRestoreOnlyPosition = value; }
    QString IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString& value);
    TApplicationIniName TypeIniName() const { return FTypeIniName; }
    void SetTypeIniName(TApplicationIniName value);
    bool UseRegistry() const { return FUseRegistry; }
    void SetUseRegistry(bool value) { FUseRegistry = value; }
    // Listed under the current user's Run key.
    bool StartWithWindows() const;
    void SetStartWithWindows(bool value);
    QString Version() const { return QStringLiteral("1.3"); }

    // The settings file the component opened in Loaded (nullptr before).
    TIniFile* IniFile() const { return FIniFile.get(); }

    void RestorePos();
    void SavePos();
    void ResetPos();

    // True when the user has administrator rights (root, or a member of an administrators'
    // group: sudo, wheel or admin).
    static bool IsWindowsAdmin();

    // Values under the program key; a missing key or value or any failure gives the default.
    bool ReadRegINI(const QString& key, bool defaultValue) const;
    QString ReadRegINI(const QString& key, const QString& defaultValue) const;
    QString ReadRegINI(const QString& key, const char* defaultValue) const { return ReadRegINI(key, QString::fromUtf8(defaultValue)); }
    int ReadRegINI(const QString& key, int defaultValue) const;
    // Writes under the program key (created when missing); False for an empty key name or a
    // failure.
    bool SaveRegINI(const QString& key, bool value) const;
    bool SaveRegINI(const QString& key, const QString& value) const;
    bool SaveRegINI(const QString& key, const char* value) const { return SaveRegINI(key, QString::fromUtf8(value)); }
    bool SaveRegINI(const QString& key, int value) const;

    QString WindowKey() const { return FWindowKey; }
    QString ProgramKey() const { return FProgramKey; }

private:
    void HookFormEvents();
    void UnhookFormEvents();
    void BuildKeys();
    QString RegistryValue(const QString& name) const;
    int RegistryInteger(const QString& name, int defaultValue) const;
    static QString ProgramName();

    bool FRestoreOnlyPosition = false;
    QString FIniFileName;
    TApplicationIniName FTypeIniName = asAppIniName;
    bool FUseRegistry = true;
    std::unique_ptr<TIniFile> FIniFile;
    TCustomForm* FForm = nullptr;
    QString FWindowKey;
    QString FProgramKey;
    bool FPositionRead = false;
    bool FMaySave = false;
    bool FHooked = false;
    TNotifyEvent FSavedOnShow;
    TCloseQueryEvent FSavedOnCloseQuery;
    TNotifyEvent FSavedOnDestroy;
};
