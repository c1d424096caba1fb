// The pager's tab settings, the scroll range holder and the tab groups.
#include "ui/ribbon/VodTabSettings.h"

#include "ui/base/VodStyleIF.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarAppearance.h"

// ---- TATBTabSettings --------------------------------------------------------------------

TATBTabSettings::TATBTabSettings() = default;

void TATBTabSettings::SetLeftMargin(int Value)
{
    FLeftMargin = Value;
}

void TATBTabSettings::SetRightMargin(int Value)
{
    FRightMargin = Value;
}

void TATBTabSettings::SetStartMargin(int Value)
{
    FStartMargin = Value;
}

void TATBTabSettings::SetEndMargin(int Value)
{
    FEndMargin = Value;
}

void TATBTabSettings::SetHeight(int Value)
{
    FHeight = Value;
}

void TATBTabSettings::SetSpacing(int Value)
{
    FSpacing = Value;
}

bool TATBTabSettings::Glass() const
{
    return false;
}

void TATBTabSettings::SetGlass(bool)
{
}

void TATBTabSettings::Assign(const TPersistent* Source)
{
    TPersistent::Assign(Source);
}

void TATBTabSettings::Changed()
{
}

// ---- TATBTabScroller --------------------------------------------------------------------

void TATBTabScroller::SetMin(int Value)
{
    FMin = Value;
}

void TATBTabScroller::SetMax(int Value)
{
    FMax = Value;
}

// ---- TTabGroupItem ----------------------------------------------------------------------

TTabGroupItem::TTabGroupItem(TCollection* Collection)
    : TCollectionItem(Collection)
    , FGroupAppearance(std::make_unique<TGroupAppearance>())
{
}

TTabGroupItem::~TTabGroupItem() = default;

void TTabGroupItem::SetCaption(const QString& Value)
{
    FCaption = Value;
}

void TTabGroupItem::SetCaptionAlignment(TAlignment Value)
{
    FCaptionAlignment = Value;
}

void TTabGroupItem::SetDefaultAppearance(bool Value)
{
    FDefaultAppearance = Value;
}

void TTabGroupItem::SetImageIndex(int Value)
{
    FImageIndex = Value;
}

void TTabGroupItem::SetTabIndexStart(int Value)
{
    FTabIndexStart = Value;
}

void TTabGroupItem::SetTabIndexEnd(int Value)
{
    FTabIndexEnd = Value;
}

void TTabGroupItem::SetGroupAppearance(const TGroupAppearance*)
{
}

void TTabGroupItem::SetWideCaption(const QString& Value)
{
    FWideCaption = Value;
}

void TTabGroupItem::SetCustomColor(TColor)
{
}

void TTabGroupItem::Assign(const TPersistent* Source)
{
    TCollectionItem::Assign(Source);
}

TTabGroups* TTabGroupItem::Groups() const
{
    return dynamic_cast<TTabGroups*>(Collection());
}

void TTabGroupItem::Changed()
{
}

// ---- TTabGroups -------------------------------------------------------------------------

TTabGroups::TTabGroups(TVodToolBarPager* AOwner)
    : TCollection(AOwner, TTabGroupItem::StaticRegistryName(),
        [](TCollection* collection) { return new TTabGroupItem(collection); })
    , FOwner(AOwner)
{
}

TTabGroupItem* TTabGroups::Add()
{
    return static_cast<TTabGroupItem*>(TCollection::Add());
}

TTabGroupItem* TTabGroups::Insert(int Index)
{
    return static_cast<TTabGroupItem*>(TCollection::Insert(Index));
}

TTabGroupItem* TTabGroups::Items(int Index) const
{
    return static_cast<TTabGroupItem*>(TCollection::Items(Index));
}

void TTabGroups::SetItems(int Index, const TTabGroupItem* Value)
{
    TCollection::SetItems(Index, Value);
}

void RegisterVodTabSettingsClasses()
{
}
