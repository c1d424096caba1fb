#pragma once
// Where toolbar layouts are stored: TPersistence holds the settings (registry store or INI
// file, key or file name, section, on or off). The dock panel stores its rows under its
// section, each toolbar its floating state and item visibility under its own (by default
// "UnDockedVodToolBars"); a panel copies Enabled, Key and Location (never Section) into its
// toolbars.
//
// Storage: plIniFile opens a TMemIniFile on the file named by Key with AutoSave on (written
// when the store is closed); plRegistry a TRegistryIniFile on HKCU\<Key> (Section is a
// subkey). Booleans are the integers 0 and 1.
//
// Error model: explicit saves and loads raise the store's exceptions (EIniFileException,
// ERegistryException); the saves that run from destructors hand them to the exception guard
// (Application->HandleException) instead, so an unwritable store at close never ends the
// program. Thread-safety: UI thread only.
#include "platform/core/Component.h"

#include <memory>

class TCustomIniFile;

enum TPersistenceLocation : quint8 { plRegistry, plIniFile };

class TPersistence : public TPersistent {
    WL_UNIT_CLASS(VodToolBar, TPersistence, TPersistent)
public:
    // The owner is stored and not otherwise used.
    explicit TPersistence(TPersistent* AOwner);

    TPersistenceLocation Location() const { return FLocation; }
    void SetLocation(TPersistenceLocation Value);
    QString Key() const { return FKey; }
    void SetKey(const QString& Value);
    QString Section() const { return FSection; }
    void SetSection(const QString& Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Fired after a setter changed a value (Sender = this object).
    TNotifyEvent OnChange;

    // From another TPersistence: copies the four settings without OnChange.
    void Assign(const TPersistent* Source) override;

    // Opens the store the settings name; nullptr when Key or Section is empty. An INI file
    // is held in memory and written when the store is closed.
    std::unique_ptr<TCustomIniFile> OpenStorage() const;
    // Writes what the store holds and frees it; the store's write errors reach the caller.
    static void CloseStorage(std::unique_ptr<TCustomIniFile> Storage);
    // Reads that take a value of the wrong type as missing (the default).
    static int ReadInteger(const TCustomIniFile& Storage, const QString& Section, const QString& Ident, int Default);
    static QString ReadString(
        const TCustomIniFile& Storage, const QString& Section, const QString& Ident, const QString& Default);

private:
    void Changed();

    TPersistent* FOwner;
    TPersistenceLocation FLocation = plRegistry;
    QString FKey;
    QString FSection;
    bool FEnabled = false;
};

// Registers the published properties of TPersistence.
void RegisterVodToolBarPersistenceClasses();
