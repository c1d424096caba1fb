// The pager's tab settings, the scroll range holder and the tab groups.
#include "ui/ribbon/VodTabSettings.h"

#include "platform/core/Properties.h"
#include "ui/base/VodStyleIF.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarStyler.h"

// ---- TATBTabSettings --------------------------------------------------------------------

TATBTabSettings::TATBTabSettings() = default;

namespace {

// Stores a changed value; true when it changed.
bool Store(int& Field, int Value)
{
    if (Field == Value)
        return false;
    // Written before the setter calls Changed(), so an OnChange handler already reads the new
    // value.
    Field = Value;
    return true;
}

} // namespace

// The value is stored as given, without a range check; the same goes for the margin, height and
// spacing setters that follow.
void TATBTabSettings::SetLeftMargin(int Value)
{
    if (Store(FLeftMargin, Value))
        Changed();
}

void TATBTabSettings::SetRightMargin(int Value)
{
    if (Store(FRightMargin, Value))
        Changed();
}

void TATBTabSettings::SetStartMargin(int Value)
{
    if (Store(FStartMargin, Value))
        Changed();
}

void TATBTabSettings::SetEndMargin(int Value)
{
    if (Store(FEndMargin, Value))
        Changed();
}

void TATBTabSettings::SetHeight(int Value)
{
    if (Store(FHeight, Value))
        Changed();
}

void TATBTabSettings::SetSpacing(int Value)
{
    if (Store(FSpacing, Value))
        Changed();
}

bool TATBTabSettings::Glass() const
{
    return GlobalTabGlass();
}

void TATBTabSettings::SetGlass(bool Value)
{
    if (Value == GlobalTabGlass())
        return;
    // The flag is set before the event, so a handler that reads Glass() gets the new value. The
    // event raised here is this object's own.
    SetGlobalTabGlass(Value);
    if (OnGlassChange)
        OnGlassChange(this);
}

void TATBTabSettings::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TATBTabSettings*>(Source)) {
        // Each setter fires by itself, so one Assign can raise OnChange up to five times, and
        // during the earlier calls the later fields still hold their old values.
        SetLeftMargin(source->LeftMargin());
        SetRightMargin(source->RightMargin());
        SetHeight(source->Height());
        SetStartMargin(source->StartMargin());
        SetEndMargin(source->EndMargin());
        return;
    }
    // A null or unrelated Source fails the cast and is left to the base class.
    TPersistent::Assign(Source);
}

void TATBTabSettings::Changed()
{
    if (OnChange)
        OnChange(this);
}

// ---- TATBTabScroller --------------------------------------------------------------------

void TATBTabScroller::SetMin(int Value)
{
    // A value above Max is ignored, so a range that moves up needs Max set first: from 0..0 to
    // 5..10, SetMin(5) before SetMax(10) would be dropped.
    if (FMax >= Value)
        FMin = Value;
}

void TATBTabScroller::SetMax(int Value)
{
    // The mirror case: a range that moves down needs Min set first. From 5..10 to 0..3, SetMax(3)
    // is dropped while Min is still 5.
    if (Value >= FMin)
        FMax = Value;
}

// ---- TTabGroupItem ----------------------------------------------------------------------

TTabGroupItem::TTabGroupItem(TCollection* Collection)
    : TCollectionItem(Collection)
    , FGroupAppearance(std::make_unique<TGroupAppearance>())
{
    // Forwards a change made inside the appearance, so editing one of its colours in place reaches
    // the collection's OnChange just as a setter does.
    FGroupAppearance->OnChange = [this](TObject*) { Changed(); };
}

TTabGroupItem::~TTabGroupItem()
{
    // Unhooked first, so that nothing the appearance does while it is destroyed calls back into an
    // item that is going away. The notice after it is sent while the item's members still exist.
    FGroupAppearance->OnChange = nullptr;
    Changed();
}

namespace {

template <typename T> bool StoreValue(T& Field, const T& Value)
{
    // Compares with the type's own ==, so captions that differ only in case count as changed.
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

} // namespace

void TTabGroupItem::SetCaption(const QString& Value)
{
    if (StoreValue(FCaption, Value))
        Changed();
}

void TTabGroupItem::SetCaptionAlignment(TAlignment Value)
{
    if (StoreValue(FCaptionAlignment, Value))
        Changed();
}

void TTabGroupItem::SetDefaultAppearance(bool Value)
{
    if (StoreValue(FDefaultAppearance, Value))
        Changed();
}

void TTabGroupItem::SetImageIndex(int Value)
{
    if (StoreValue(FImageIndex, Value))
        Changed();
}

void TTabGroupItem::SetTabIndexStart(int Value)
{
    // The two bounds are stored and announced one at a time. Moving a group from 0..2 to 5..7
    // start first passes through 5..2, a range that holds no page, and a handler sees it.
    if (StoreValue(FTabIndexStart, Value))
        Changed();
}

void TTabGroupItem::SetTabIndexEnd(int Value)
{
    if (StoreValue(FTabIndexEnd, Value))
        Changed();
}

void TTabGroupItem::SetGroupAppearance(const TGroupAppearance* Value)
{
    // Copies into the owned object instead of replacing it, so a pointer obtained from
    // GroupAppearance() stays valid; null is ignored.
    if (Value)
        FGroupAppearance->Assign(Value);
}

void TTabGroupItem::SetWideCaption(const QString& Value)
{
    if (StoreValue(FWideCaption, Value))
        Changed();
}

void TTabGroupItem::SetCustomColor(TColor Color)
{
    // Switched off first, because the item's own appearance is not used for painting while this is
    // on.
    SetDefaultAppearance(false);
    TTabGroups* groups = Groups();
    TVodToolBarPager* pager = groups ? groups->GetOwner() : nullptr;
    // The styler's appearance is copied before the colours are set; done afterwards, it would
    // overwrite them. Without a pager or styler, whatever is not set below keeps the item's own
    // values.
    if (pager && pager->CurrentToolBarStyler())
        SetGroupAppearance(pager->CurrentToolBarStyler()->GroupAppearance());
    TGroupAppearance* appearance = FGroupAppearance.get();
    appearance->SetBorderColor(Color);
    // The scenic ribbon gets the colour over all four gradient stops; otherwise only the last stop
    // takes it and the other three keep what was copied above.
    if (GlobalScenicRibbon()) {
        appearance->SetColor(Color);
        appearance->SetColorTo(Color);
        appearance->SetColorMirror(Color);
    }
    appearance->SetColorMirrorTo(Color);
    TCustomTabAppearance* tab = appearance->TabAppearance();
    tab->SetBorderColorSelectedHot(Color);
    tab->SetBorderColorDown(Color);
    tab->SetBorderColorSelected(Color);
    tab->SetBorderColorHot(Color);
}

void TTabGroupItem::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TTabGroupItem*>(Source)) {
        SetCaption(source->Caption());
        SetImageIndex(source->ImageIndex());
        SetTabIndexStart(source->TabIndexStart());
        SetTabIndexEnd(source->TabIndexEnd());
        // Written directly and after the setters, so these two raise no event, and handlers fired
        // above still see the old tag and object.
        FTag = source->FTag;
        FObject = source->FObject;
        // A loose item, outside any collection, is what the streaming system reads a stored
        // item into: it hands over everything, so a stored pager keeps its groups whole.
        if (!source->Collection()) {
            SetCaptionAlignment(source->CaptionAlignment());
            SetDefaultAppearance(source->DefaultAppearance());
            SetWideCaption(source->WideCaption());
            SetGroupAppearance(source->GroupAppearance());
        }
        return;
    }
    TCollectionItem::Assign(Source);
}

TTabGroups* TTabGroupItem::Groups() const
{
    // Null for a loose item or one in another kind of collection, so callers test the result.
    return dynamic_cast<TTabGroups*>(Collection());
}

void TTabGroupItem::Changed()
{
    // The handler receives the collection, not the item, and so cannot tell from its argument
    // which group changed.
    if (TTabGroups* groups = Groups(); groups && groups->OnChange)
        groups->OnChange(groups);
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
    // The factory given to the base constructor creates TTabGroupItem objects, which is what this
    // cast and the ones below rely on.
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
    using S = TATBTabSettings;
    // A Default must equal the field's initial value in the header, or a property left out of
    // storage would read back differently. EndMargin has none and is stored even when 0.
    RegisterClass<S, TPersistent>()
        .Persistent()
        .Property("LeftMargin", &S::LeftMargin, &S::SetLeftMargin)
        .Default(4)
        .Property("RightMargin", &S::RightMargin, &S::SetRightMargin)
        .Default(4)
        .Property("StartMargin", &S::StartMargin, &S::SetStartMargin)
        .Default(60)
        .Property("EndMargin", &S::EndMargin, &S::SetEndMargin)
        .Property("Height", &S::Height, &S::SetHeight)
        .Default(26)
        .Property("Spacing", &S::Spacing, &S::SetSpacing)
        .Default(4);

    using I = TTabGroupItem;
    RegisterClass<I, TCollectionItem>()
        .CollectionItem<TTabGroups>()
        .Property("Caption", &I::Caption, &I::SetCaption)
        .Enum("CaptionAlignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &I::CaptionAlignment,
            &I::SetCaptionAlignment)
        .Property("DefaultAppearance", &I::DefaultAppearance, &I::SetDefaultAppearance)
        .Property("ImageIndex", &I::ImageIndex, &I::SetImageIndex)
        .Default(-1)
        .Property("TabIndexStart", &I::TabIndexStart, &I::SetTabIndexStart)
        .Property("TabIndexEnd", &I::TabIndexEnd, &I::SetTabIndexEnd)
        .Object(
            "GroupAppearance", "TGroupAppearance", [](const I* i) { return i->GroupAppearance(); },
            [](I* i, TGroupAppearance* v) { i->SetGroupAppearance(v); })
        .Property("Tag", &I::Tag, &I::SetTag)
        .Default(0);
    // The item class is named by the same registry name that the TTabGroups constructor passes to
    // its base, so the two have to stay in step.
    RegisterClass<TTabGroups, TCollection>().Container(TContainerShape::Collection, I::StaticRegistryName());
}
