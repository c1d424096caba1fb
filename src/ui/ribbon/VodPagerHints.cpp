// The pager's hint texts.
#include "ui/ribbon/VodPagerHints.h"

#include "platform/core/Properties.h"

// Holds four button hint texts, starting from English defaults, and reports edits through
// OnChange. The setters go through Store, which raises the event for a real change, while Assign
// copies the fields directly and stays silent.
TPagerHints::TPagerHints()
    : FMDICloseBtnHint(QStringLiteral("Close"))
    , FMDIMinimizeBtnHint(QStringLiteral("Minimize"))
    , FMDIMaximizeBtnHint(QStringLiteral("Maximize"))
    , FHelpBtnHint(QStringLiteral("Help"))
{
}

void TPagerHints::Store(QString& Field, const QString& Value)
{
    // Setting the same text again ends here, so a handler that writes back an unchanged text does
    // not set off another event.
    if (Field == Value)
        return;
    Field = Value;
    Changed();
}

void TPagerHints::SetMDICloseBtnHint(const QString& Value)
{
    Store(FMDICloseBtnHint, Value);
}

void TPagerHints::SetMDIMinimizeBtnHint(const QString& Value)
{
    Store(FMDIMinimizeBtnHint, Value);
}

void TPagerHints::SetMDIMaximizeBtnHint(const QString& Value)
{
    Store(FMDIMaximizeBtnHint, Value);
}

void TPagerHints::SetHelpBtnHint(const QString& Value)
{
    Store(FHelpBtnHint, Value);
}

void TPagerHints::Assign(const TPersistent* Source)
{
    // The cast gives null for a null source as well as for another class, so one test covers both.
    const auto* source = dynamic_cast<const TPagerHints*>(Source);
    if (!source)
        return;
    FMDICloseBtnHint = source->FMDICloseBtnHint;
    FMDIMinimizeBtnHint = source->FMDIMinimizeBtnHint;
    FMDIMaximizeBtnHint = source->FMDIMaximizeBtnHint;
    FHelpBtnHint = source->FHelpBtnHint;
}

void TPagerHints::Changed()
{
    if (OnChange)
        OnChange(this);
}

void RegisterVodPagerHintsClasses()
{
    using H = TPagerHints;
    // These defaults repeat the texts of the constructor; a text changed in one place has to be
    // changed in the other.
    RegisterClass<H, TPersistent>()
        .Persistent()
        .Property("MDIMaximizeBtnHint", &H::MDIMaximizeBtnHint, &H::SetMDIMaximizeBtnHint)
        .Default(QStringLiteral("Maximize"))
        .Property("MDIMinimizeBtnHint", &H::MDIMinimizeBtnHint, &H::SetMDIMinimizeBtnHint)
        .Default(QStringLiteral("Minimize"))
        .Property("MDICloseBtnHint", &H::MDICloseBtnHint, &H::SetMDICloseBtnHint)
        .Default(QStringLiteral("Close"))
        .Property("HelpBtnHint", &H::HelpBtnHint, &H::SetHelpBtnHint)
        .Default(QStringLiteral("Help"));
}
