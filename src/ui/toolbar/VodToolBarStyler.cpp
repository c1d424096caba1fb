// The base toolbar styler: owned appearance objects, the registered controls
// and the change notices sent to them.
#include "ui/toolbar/VodToolBarStyler.h"

#include "platform/core/Properties.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenuStylers.h"

#include <set>

namespace {

// The list keeps each control as its TComponent, so that a control whose own
// destruction is under way (and which is no TCustomControl any more) is still
// found by its free notification.
TComponent* EntryOf(TCustomControl* control)
{
    // The conversion is made here, while the control is whole. Every reader of the list casts its
    // entries back to TComponent*, so storing any other pointer type would break those casts.
    return control;
}

} // namespace

// Creates the owned parts in the initialiser list and hooks their change events only in the body,
// so a handler that runs finds the control list and the other parts in place.
TCustomVodToolBarStyler::TCustomVodToolBarStyler(TComponent* owner)
    : TComponent(owner), FAppColor(std::make_unique<TAppColor>()), FFont(std::make_unique<TFont>()),
      FBackGround(std::make_unique<TBitmap>()), FDragGripImage(std::make_unique<TBitmap>()),
      FRightHandleImage(std::make_unique<TBitmap>()), FControlList(std::make_unique<TDbgList>()),
      FButtonAppearance(std::make_unique<VodToolBar::TButtonAppearance>()),
      FColor(std::make_unique<TVistaGradientBackground>()), FDockColor(std::make_unique<TGradientBackground>()),
      FColorHot(std::make_unique<TVistaGradientBackground>()), FCaptionFont(std::make_unique<TFont>()),
      FContainerAppearance(std::make_unique<TContainerAppearance>()),
      FGlowButtonAppearance(std::make_unique<TGlowButtonAppearance>()),
      FCompactGlowButtonAppearance(std::make_unique<TGlowButtonAppearance>()),
      FPagerCaption(std::make_unique<TVistaTextBackground>()), FTabAppearance(std::make_unique<TTabAppearance>()),
      FPageAppearance(std::make_unique<TVistaPageBackground>()), FGroupAppearance(std::make_unique<TGroupAppearance>()),
      FCaptionAppearance(std::make_unique<TCaptionAppearance>()), FQATAppearance(std::make_unique<TQATAppearance>())
{
    FColorHot->SetColor(clNone);
    FColorHot->SetColorTo(clNone);

    // Builds one handler per code; the inner lambda holds this and the code by value and ignores
    // the sender. A change reported by FTabAppearance, for example, runs NotifyStyleChange(10),
    // and the registered controls receive StylerChanged(10).
    const auto send = [this](int code) { return [this, code](TObject*) { NotifyStyleChange(code); }; };
    FColor->OnChange = send(2);
    FDockColor->OnChange = send(2);
    FCaptionAppearance->OnChange = send(2);
    FContainerAppearance->OnChange = send(4);
    FGlowButtonAppearance->OnChange = send(7);
    FCompactGlowButtonAppearance->OnChange = send(7);
    FTabAppearance->OnChange = send(10);
    FPageAppearance->OnChange = send(10);
    FGroupAppearance->OnChange = send(10);
    FPagerCaption->OnChange = send(11);
    FQATAppearance->OnChange = send(12);

    // The internal menu styler is the fallback: FCurrentVodMenuStyler points to it until another
    // styler is assigned, so the current pointer is not null between here and the destructor.
    FInternalVodMenuStyler = new TVodMenuStyler(this);
    FInternalVodMenuStyler->SetName(QStringLiteral("InternalMenuStyler"));
    FCurrentVodMenuStyler = FInternalVodMenuStyler;

    // These are the two steps SetSystemFont takes when it is switched on: FFont is handed to
    // ApplySystemUIFont, while the caption font takes only the font name.
    VodToolBar::ApplySystemUIFont(FFont.get());
    FCaptionFont->SetName(DefaultUIFontName());
}

TCustomVodToolBarStyler::~TCustomVodToolBarStyler()
{
    // From here on nothing is broadcast and free notifications only unlink.
    Destroying();
    // Controls are detached while the list and the appearance objects still exist, because the
    // clients run their own code when their styler is set to nullptr. At design time this step is
    // skipped.
    if (!IsDesigning())
        DetachControls();
    FAppColor.reset();
    FFont.reset();
    FBackGround.reset();
    FDragGripImage.reset();
    FRightHandleImage.reset();
    // The list is null from here on. The null tests in AddControl, RemoveControl,
    // NotifyStyleChange and GetFirstPager cover calls that arrive after this point.
    FControlList.reset();
    FButtonAppearance.reset();
    // The current pointer may name the internal styler, so it is cleared before that object is
    // deleted and never dangles. An assigned external styler is not owned and is not deleted here.
    FCurrentVodMenuStyler = nullptr;
    delete FInternalVodMenuStyler;
    FInternalVodMenuStyler = nullptr;
    FColor.reset();
    FDockColor.reset();
    FColorHot.reset();
    FCaptionFont.reset();
    FContainerAppearance.reset();
    FGlowButtonAppearance.reset();
    FCompactGlowButtonAppearance.reset();
    FPagerCaption.reset();
    FTabAppearance.reset();
    FPageAppearance.reset();
    FGroupAppearance.reset();
    FCaptionAppearance.reset();
    FQATAppearance.reset();
}

void TCustomVodToolBarStyler::DetachControls()
{
    // Dock panels and pagers that name this styler go back to their internal
    // stylers and withdraw from the list meanwhile; a control that does not
    // withdraw is stepped over, and no more entries are handled than the list
    // held at the start.
    const int initial = FControlList->Count();
    int handled = 0;
    int index = 0;
    while (index < FControlList->Count() && handled < initial) {
        auto* entry = static_cast<TComponent*>(FControlList->ItemsEx(index));
        // An empty slot is passed over without counting as handled, so it uses up none of the
        // bound.
        if (!entry) {
            ++index;
            continue;
        }
        ++handled;
        auto* client = dynamic_cast<IVodToolBarStylerClient*>(entry);
        // Toolbars are left alone here, as is an entry already being destroyed or one that names
        // another styler by now, which must keep that one.
        const bool handsBack = client && client->StylerClientKind() != TToolBarStylerClientKind::ToolBar &&
                               !entry->IsDestroying() && client->ToolBarStyler() == this;
        if (handsBack)
            client->SetToolBarStyler(nullptr);
        // The index advances only if the entry still sits in its slot. With a dock panel at 0 and
        // a toolbar at 1, the panel withdraws and the toolbar moves to 0, so the index stays 0;
        // the toolbar then remains, the index becomes 1 and the loop ends.
        if (index < FControlList->Count() && FControlList->ItemsEx(index) == entry)
            ++index;
    }
}

// Registers a control for change notices. Null, a control already listed and a call after the list
// is freed are ignored, so no control is listed twice through here. The free notification makes
// the control's destruction reach Notification, which drops the entry.
void TCustomVodToolBarStyler::AddControl(TCustomControl* control)
{
    if (!control || !FControlList || FControlList->IndexOf(EntryOf(control)) >= 0)
        return;
    FControlList->Add(EntryOf(control));
    control->FreeNotification(this);
}

// Looks the control up by the same TComponent pointer that AddControl stored, so both must go
// through EntryOf.
void TCustomVodToolBarStyler::RemoveControl(TCustomControl* control)
{
    if (!FControlList || !control)
        return;
    FControlList->Remove(EntryOf(control));
}

// Sends code 2 without any value having changed. It passes the same checks as other notices, so it
// does nothing while FUpdateCount is above zero.
void TCustomVodToolBarStyler::UpdateStyle()
{
    NotifyStyleChange(2);
}

// Closes one update level; the test keeps an unmatched call from taking the count below zero.
// Nothing is sent here, and notices suppressed meanwhile are not replayed, so a caller that wants
// the controls refreshed calls UpdateStyle after the last level closes.
void TCustomVodToolBarStyler::EndStyleUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
}

// A compact toolbar may have a second toolbar showing in its compact window. That one is told
// first and then the client itself; when there is no such toolbar, only the client is told.
void TCustomVodToolBarStyler::BroadcastTo(IVodToolBarStylerClient* client, int code)
{
    if (client->StylerClientKind() == TToolBarStylerClientKind::ToolBar && client->IsCompact())
        if (IVodToolBarStylerClient* shown = client->CompactWindowToolBar())
            shown->StylerChanged(code);
    client->StylerChanged(code);
}

// Setters and the OnChange hooks end here, and each listed client gets the code through
// BroadcastTo. During destruction, loading or an open update the notice is dropped, not queued.
void TCustomVodToolBarStyler::NotifyStyleChange(int code)
{
    if (IsDestroying() || IsLoading() || FUpdateCount > 0 || !FControlList)
        return;
    // A control's reaction may change the list; the count taken here bounds the
    // walk, and an index past the shrunken list fails like any other control's
    // failure.
    const int count = FControlList->Count();
    for (int index = 0; index < count; ++index) {
        // The try block sits inside the loop, so an exception costs only the current entry its
        // notice and the walk goes on with the next index.
        try {
            auto* entry = static_cast<TComponent*>(FControlList->ItemsEx(index));
            auto* control = dynamic_cast<TCustomControl*>(entry);
            // The cast yields null for an entry that is no longer a whole TCustomControl. A
            // control with an empty Name is skipped too, so a control must be named to follow the
            // styler.
            if (!control || control->Name().isEmpty())
                continue;
            if (auto* client = dynamic_cast<IVodToolBarStylerClient*>(control))
                BroadcastTo(client, code);
        } catch (...) {
            // One control's failure never stops the others' notice.
        }
    }
}

// Returns the pager that stands earliest in the list, or nullptr when there is none. An entry that
// is null or does not implement the client interface casts to null and is passed over.
IVodToolBarStylerClient* TCustomVodToolBarStyler::GetFirstPager() const
{
    if (!FControlList)
        return nullptr;
    for (int index = 0; index < FControlList->Count(); ++index) {
        auto* client = dynamic_cast<IVodToolBarStylerClient*>(static_cast<TComponent*>(FControlList->ItemsEx(index)));
        if (client && client->StylerClientKind() == TToolBarStylerClientKind::Pager)
            return client;
    }
    return nullptr;
}

// Stores the style in every case, but passes it on to the pagers only outside loading and
// destruction. The early return also protects the loop below, which uses FControlList without a
// null test.
void TCustomVodToolBarStyler::SetPagerStyleFlags(TVodStyle style)
{
    FNewRUZStyle = style;
    if (IsDestroying() || IsLoading())
        return;
    // The two flags differ only for Windows 7 and 8: tsOffice2010Blue gives glass and scenic both
    // true, tsWindows7 gives glass false and scenic true, and a style not named here gives false
    // for both.
    const bool office2010 = style == tsOffice2010Blue || style == tsOffice2010Silver || style == tsOffice2010Black;
    const bool glass = office2010;
    const bool scenic = office2010 || style == tsWindows7 || style == tsWindows8;
    // Handling a pager may change the list: each scan starts again from the first
    // entry.
    std::set<IVodToolBarStylerClient*> handled;
    // Each pass finds the first pager not yet in the handled set, and the loop ends when a scan
    // finds none. Two pagers therefore take three scans. Without the set, the first pager would be
    // found again on every pass.
    for (;;) {
        IVodToolBarStylerClient* pager = nullptr;
        for (int index = 0; index < FControlList->Count() && !pager; ++index) {
            auto* client =
                dynamic_cast<IVodToolBarStylerClient*>(static_cast<TComponent*>(FControlList->ItemsEx(index)));
            if (client && client->StylerClientKind() == TToolBarStylerClientKind::Pager && !handled.count(client))
                pager = client;
        }
        if (!pager)
            return;
        handled.insert(pager);
        pager->SetTabSettingsGlass(glass);
        pager->SetWin7ScenicRibbon(scenic);
        // Reads the glass setting back from the pager, so it must come after SetTabSettingsGlass.
        // Shading needs both that setting and IsAeroVista.
        pager->SetTabBackGroundShaded(pager->TabSettingsGlass() && pager->IsAeroVista());
        // The help button is rebuilt last, when all three flags of this pager are already set.
        pager->RebuildHelpButton();
    }
}

// Drops the link to a component that is being destroyed, whether it is the assigned menu styler or
// a listed control.
void TCustomVodToolBarStyler::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // While this styler is itself being destroyed its members may already be gone, so nothing
    // below may touch them.
    if (IsDestroying() || operation != opRemove || !component)
        return;
    // Going through the setter makes the internal menu styler current again and sends code 6, so
    // the controls are told of the switch. Any other component is removed by its plain TComponent
    // pointer, because a cast to TCustomControl could fail this late in its destruction.
    if (component == FVodMenuStyler)
        SetVodMenuStyler(nullptr);
    else if (FControlList)
        FControlList->Remove(component);
}

// Assigns a menu styler that this object does not own; nullptr returns to the internal one.
// FVodMenuStyler holds what was assigned and may be null, while FCurrentVodMenuStyler holds the
// one in use.
void TCustomVodToolBarStyler::SetVodMenuStyler(TCustomVodMenuStyler* value)
{
    // The assigned styler usually belongs to the form: its destruction must reach
    // this one, or the next menu would read freed memory.
    if (FVodMenuStyler && FVodMenuStyler != value)
        RemoveFreeNotification(FVodMenuStyler);
    FVodMenuStyler = value;
    if (value) {
        value->FreeNotification(this);
        FCurrentVodMenuStyler = value;
        // A styler that follows the system font has its font updated on assignment, before the
        // controls are told.
        if (value->RootItem()->UseSystemFont())
            value->RootItem()->UpdateFont();
    } else {
        FCurrentVodMenuStyler = FInternalVodMenuStyler;
    }
    // There is no early return for an unchanged value, so assigning the same styler again still
    // sends code 6.
    NotifyStyleChange(6);
}

// Copies another toolbar styler's settings into this one's own objects, so the two share no parts
// afterwards. A source of another type, or null, goes to the base class.
void TCustomVodToolBarStyler::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCustomVodToolBarStyler*>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    // The contents are copied, not the pointer. If an external menu styler is assigned here, it is
    // that object which changes, along with anything else that uses it. A source with no assigned
    // styler leaves the menu settings alone.
    if (FCurrentVodMenuStyler && other->FVodMenuStyler)
        FCurrentVodMenuStyler->Assign(other->FVodMenuStyler);
    FColor->Assign(other->FColor.get());
    FDockColor->Assign(other->FDockColor.get());
    FBackGround->Assign(other->FBackGround.get());
    // Plain values go through their setters, so each one that differs sends its own notice and
    // equal ones send none. Calling Assign with FUpdateCount above zero holds these back.
    SetBackGroundTransparent(other->FBackGroundTransparent);
    SetBackGroundDisplay(other->FBackGroundDisplay);
    FFont->Assign(other->FFont.get());
    SetDragGripStyle(other->FDragGripStyle);
    FDragGripImage->Assign(other->FDragGripImage.get());
    FRightHandleImage->Assign(other->FRightHandleImage.get());
    SetFloatingWindowBorderColor(other->FFloatingWindowBorderColor);
    SetFloatingWindowBorderWidth(other->FFloatingWindowBorderWidth);
    FCaptionAppearance->Assign(other->FCaptionAppearance.get());
    SetFormBorderColor(other->FFormBorderColor);
    FButtonAppearance->Assign(other->FButtonAppearance.get());
    SetShowShadow(other->FShowShadow);
    SetShow3D(other->FShow3D);
}

// ---------------------------------------------------------------------------------------
// Object properties
// ---------------------------------------------------------------------------------------

void TCustomVodToolBarStyler::SetBackGround(const TBitmap* value)
{
    // Copies the picture, so the caller keeps its own bitmap. The constructor hooks no change
    // event on this object, which is why the notice is sent explicitly.
    FBackGround->Assign(value);
    NotifyStyleChange(1);
}

void TCustomVodToolBarStyler::SetCaptionFont(const TFont* value)
{
    // The caption font has no hook either, so its notice is sent by hand, with code 2, where
    // SetFont sends 1.
    FCaptionFont->Assign(value);
    NotifyStyleChange(2);
}

void TCustomVodToolBarStyler::SetCompactGlowButtonAppearance(const TGlowButtonAppearance* value)
{
    // No notice is sent here, because the constructor tied this object's OnChange to code 7.
    // SetGlowButtonAppearance relies on the same hook.
    FCompactGlowButtonAppearance->Assign(value);
}

void TCustomVodToolBarStyler::SetDragGripImage(const TBitmap* value)
{
    FDragGripImage->Assign(value);
}

void TCustomVodToolBarStyler::SetFont(const TFont* value)
{
    FFont->Assign(value);
    NotifyStyleChange(1);
}

void TCustomVodToolBarStyler::SetGlowButtonAppearance(const TGlowButtonAppearance* value)
{
    FGlowButtonAppearance->Assign(value);
}

void TCustomVodToolBarStyler::SetRightHandleImage(const TBitmap* value)
{
    // Like the background, this bitmap has no hook from the constructor, so code 2 must follow the
    // copy.
    FRightHandleImage->Assign(value);
    NotifyStyleChange(2);
}

// ---------------------------------------------------------------------------------------
// Single values
// ---------------------------------------------------------------------------------------

// Stores a changed value and sends code.
#define WL_TBS_COMPARE(Type, Name, Code)                                                                               \
    void TCustomVodToolBarStyler::Set##Name(Type value)                                                                \
    {                                                                                                                  \
        if (F##Name == value)                                                                                          \
            return;                                                                                                    \
        F##Name = value;                                                                                               \
        NotifyStyleChange(Code);                                                                                       \
    }
// Each line expands to one setter and needs a member named F plus the given name. The ShowShadow
// line, for example, becomes SetShowShadow(bool), which returns if FShowShadow already has the
// value, and otherwise stores it and sends 2. The comparison keeps repeated assignments from
// making every control react.
WL_TBS_COMPARE(bool, BackGroundTransparent, 1)
WL_TBS_COMPARE(TBackGroundDisplay, BackGroundDisplay, 1)
WL_TBS_COMPARE(TColor, BorderColor, 2)
WL_TBS_COMPARE(TColor, BorderColorHot, 2)
WL_TBS_COMPARE(TDragGripStyle, DragGripStyle, 5)
WL_TBS_COMPARE(TColor, FloatingWindowBorderColor, 2)
WL_TBS_COMPARE(int, FloatingWindowBorderWidth, 2)
WL_TBS_COMPARE(TColor, RightHandleColor, 2)
WL_TBS_COMPARE(TColor, RightHandleColorTo, 2)
WL_TBS_COMPARE(TColor, RightHandleColorHot, 2)
WL_TBS_COMPARE(TColor, RightHandleColorHotTo, 2)
WL_TBS_COMPARE(TColor, RightHandleColorDown, 2)
WL_TBS_COMPARE(TColor, RightHandleColorDownTo, 2)
WL_TBS_COMPARE(TColor, SysButtonColor, 11)
WL_TBS_COMPARE(bool, UseBevel, 2)
WL_TBS_COMPARE(TBevelCut, Bevel, 2)
WL_TBS_COMPARE(bool, ShowShadow, 2)
WL_TBS_COMPARE(bool, Show3D, 2)
#undef WL_TBS_COMPARE

void TCustomVodToolBarStyler::SetRoundEdges(bool value)
{
    // Unlike the setters generated above, this one does not compare first, so setting the same
    // value again still sends code 2.
    FRoundEdges = value;
    NotifyStyleChange(2);
}

void TCustomVodToolBarStyler::SetSystemFont(bool value)
{
    if (FSystemFont == value)
        return;
    // Switching on overwrites the font settings made so far. Switching off only clears the flag
    // and leaves both fonts as they are.
    FSystemFont = value;
    if (value) {
        VodToolBar::ApplySystemUIFont(FFont.get());
        FCaptionFont->SetName(DefaultUIFontName());
    }
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterVodToolBarStylerClasses()
{
    using C = TCustomVodToolBarStyler;
    auto r = RegisterClass<C, TComponent>();
    r.Component();
    // The getter and setter are generic parameters because each object property has its own class,
    // and so its own member pointer types.
    const auto object = [&r](const char* name, const QString& type, auto getter, auto setter) {
        r.Object(QLatin1String(name), type, getter, setter);
    };
    // All colours share one signature, so it is spelled out here. The property entry is returned
    // so that a caller can chain Default onto it, as BorderColor does and
    // FloatingWindowBorderColor does not.
    const auto colour = [&r](const char* name, TColor (C::*getter)() const, void (C::*setter)(TColor)) {
        return r.Color(QLatin1String(name), getter, setter);
    };
    object("AppColor", "TAppColor", &C::AppColor, &C::SetAppColor);
    object("VodMenuStyler", "TCustomVodMenuStyler", &C::VodMenuStyler, &C::SetVodMenuStyler);
    r.Property("AutoThemeAdapt", &C::AutoThemeAdapt, [](C* styler, bool value) {
         styler->SetAutoThemeAdapt(value);
     }).Default(false);
    object("BackGround", "TBitmap", &C::BackGround, &C::SetBackGround);
    r.Property("BackGroundTransparent", &C::BackGroundTransparent, &C::SetBackGroundTransparent).Default(true);
    // The default is passed as the enum's number, hence the int conversion; DragGripStyle does the
    // same.
    r.Enum("BackGroundDisplay", "TBackGroundDisplay", {"bdTile", "bdCenter", "bdStretch"}, &C::BackGroundDisplay,
           &C::SetBackGroundDisplay)
        .Default(int(bdTile));
    colour("BorderColor", &C::BorderColor, &C::SetBorderColor).Default(clNone);
    colour("BorderColorHot", &C::BorderColorHot, &C::SetBorderColorHot).Default(clNone);
    // The type name is asked of the class itself instead of being repeated as text, as also for
    // PageAppearance and PagerCaption.
    object("ButtonAppearance", VodToolBar::TButtonAppearance::StaticRegistryName(), &C::ButtonAppearance,
           &C::SetButtonAppearance);
    object("CaptionAppearance", "TCaptionAppearance", &C::CaptionAppearance, &C::SetCaptionAppearance);
    object("CaptionFont", "TFont", &C::CaptionFont, &C::SetCaptionFont);
    object("ContainerAppearance", "TContainerAppearance", &C::ContainerAppearance, &C::SetContainerAppearance);
    object("Color", "TVistaGradientBackground", &C::Color, &C::SetColor);
    object("ColorHot", "TVistaGradientBackground", &C::ColorHot, &C::SetColorHot);
    object("CompactGlowButtonAppearance", "TGlowButtonAppearance", &C::CompactGlowButtonAppearance,
           &C::SetCompactGlowButtonAppearance);
    object("DockColor", "TGradientBackground", &C::DockColor, &C::SetDockColor);
    r.Enum("DragGripStyle", "TDragGripStyle", {"dsDots", "dsSingleLine", "dsDoubleLine", "dsFlatDots", "dsNone"},
           &C::DragGripStyle, &C::SetDragGripStyle)
        .Default(int(dsDots));
    object("DragGripImage", "TBitmap", &C::DragGripImage, &C::SetDragGripImage);
    colour("FloatingWindowBorderColor", &C::FloatingWindowBorderColor, &C::SetFloatingWindowBorderColor);
    r.Property("FloatingWindowBorderWidth", &C::FloatingWindowBorderWidth, &C::SetFloatingWindowBorderWidth).Default(2);
    object("Font", "TFont", &C::Font, &C::SetFont);
    object("GlowButtonAppearance", "TGlowButtonAppearance", &C::GlowButtonAppearance, &C::SetGlowButtonAppearance);
    object("GroupAppearance", "TGroupAppearance", &C::GroupAppearance, &C::SetGroupAppearance);
    object("PageAppearance", TVistaPageBackground::StaticRegistryName(), &C::PageAppearance, &C::SetPageAppearance);
    object("PagerCaption", TVistaTextBackground::StaticRegistryName(), &C::PagerCaption, &C::SetPagerCaption);
    object("QATAppearance", "TQATAppearance", &C::QATAppearance, &C::SetQATAppearance);
    object("RightHandleImage", "TBitmap", &C::RightHandleImage, &C::SetRightHandleImage);
    colour("RightHandleColor", &C::RightHandleColor, &C::SetRightHandleColor).Default(0x808080);
    colour("RightHandleColorTo", &C::RightHandleColorTo, &C::SetRightHandleColorTo).Default(0x808080);
    colour("RightHandleColorHot", &C::RightHandleColorHot, &C::SetRightHandleColorHot);
    colour("RightHandleColorHotTo", &C::RightHandleColorHotTo, &C::SetRightHandleColorHotTo);
    colour("RightHandleColorDown", &C::RightHandleColorDown, &C::SetRightHandleColorDown);
    colour("RightHandleColorDownTo", &C::RightHandleColorDownTo, &C::SetRightHandleColorDownTo);
    object("TabAppearance", "TTabAppearance", &C::TabAppearance, &C::SetTabAppearance);
    // The default of true agrees with the constructor, which applies the system font; a change to
    // one calls for a change to the other.
    r.Property("SystemFont", &C::SystemFont, &C::SetSystemFont).Default(true);
}
