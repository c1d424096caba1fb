// The persistence settings of dock panels and toolbars and the store they open.
#include "ui/toolbar/VodToolBarPersistence.h"

#include "platform/core/Properties.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

TPersistence::TPersistence(TPersistent* AOwner)
    : FOwner(AOwner)
{
}

void TPersistence::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TPersistence::SetLocation(TPersistenceLocation Value)
{
    if (Value == FLocation)
        return;
    // The value is stored before OnChange runs, so the handler reads the new setting, and a
    // handler that sets the same value again returns at the comparison instead of recursing.
    FLocation = Value;
    Changed();
}

void TPersistence::SetKey(const QString& Value)
{
    if (Value == FKey)
        return;
    FKey = Value;
    Changed();
}

void TPersistence::SetSection(const QString& Value)
{
    if (Value == FSection)
        return;
    FSection = Value;
    Changed();
}

void TPersistence::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Changed();
}

// A source of another class, or nullptr, fails the cast and is left to the base class.
void TPersistence::Assign(const TPersistent* Source)
{
    if (const auto* other = dynamic_cast<const TPersistence*>(Source)) {
        FLocation = other->FLocation;
        FKey = other->FKey;
        FSection = other->FSection;
        FEnabled = other->FEnabled;
        return;
    }
    TPersistent::Assign(Source);
}

std::unique_ptr<TCustomIniFile> TPersistence::OpenStorage() const
{
    // Callers must test the result for nullptr. Enabled is not consulted here, so a caller that
    // honours it has to check it before opening.
    if (FKey.isEmpty() || FSection.isEmpty())
        return nullptr;
    if (FLocation == plIniFile) {
        auto file = std::make_unique<TMemIniFile>(FKey);
        // AutoSave covers a store that is dropped without CloseStorage, for instance while an
        // exception unwinds: its destructor still writes it.
        file->SetAutoSave(true);
        return file;
    }
    return std::make_unique<TRegistryIniFile>(FKey);
}

void TPersistence::CloseStorage(std::unique_ptr<TCustomIniFile> Storage)
{
    if (!Storage)
        return;
    // The store is written here, so a failure reaches the caller; the destructor then has
    // nothing left to write.
    if (auto* file = dynamic_cast<TMemIniFile*>(Storage.get()))
        file->SetAutoSave(false);
    // If this throws, the by-value Storage is still freed during unwinding, and with AutoSave
    // already off the INI file's destructor does not try the failed write again.
    Storage->UpdateFile();
}

int TPersistence::ReadInteger(const TCustomIniFile& Storage, const QString& Section, const QString& Ident, int Default)
{
    // Any Exception raised by the read gives Default, not just a failed conversion, so one bad
    // entry does not stop a caller from loading the next.
    try {
        return Storage.ReadInteger(Section, Ident, Default);
    } catch (const Exception&) {
        return Default;
    }
}

QString TPersistence::ReadString(
    const TCustomIniFile& Storage, const QString& Section, const QString& Ident, const QString& Default)
{
    try {
        return Storage.ReadString(Section, Ident, Default);
    } catch (const Exception&) {
        return Default;
    }
}

void RegisterVodToolBarPersistenceClasses()
{
    using P = TPersistence;
    RegisterClass<P, TPersistent>()
        .Enum("Location", "TPersistenceLocation", {"plRegistry", "plIniFile"}, &P::Location, &P::SetLocation)
        .Property("Key", &P::Key, &P::SetKey)
        .Property("Section", &P::Section, &P::SetSection)
        .Property("Enabled", &P::Enabled, &P::SetEnabled);
}
