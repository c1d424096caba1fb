// The persistence settings of dock panels and toolbars and the store they open.
#include "ui/toolbar/VodToolBarPersistence.h"

#include "platform/rtl/IniFiles.h"

TPersistence::TPersistence(TPersistent* AOwner)
    : FOwner(AOwner)
{
}

void TPersistence::SetLocation(TPersistenceLocation Value)
{
    FLocation = Value;
}

void TPersistence::SetKey(const QString& Value)
{
    FKey = Value;
}

void TPersistence::SetSection(const QString& Value)
{
    FSection = Value;
}

void TPersistence::SetEnabled(bool Value)
{
    FEnabled = Value;
}

void TPersistence::Assign(const TPersistent* Source)
{
    TPersistent::Assign(Source);
}

std::unique_ptr<TCustomIniFile> TPersistence::OpenStorage() const
{
    return nullptr;
}

void RegisterVodToolBarPersistenceClasses() { }
