// Actions, action lists and action links.
#include "platform/gui/ActnList.h"

#include "platform/core/Properties.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"

#include <algorithm>

// ---- TBasicAction -----------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

// Detaches every link before telling it that the action is going. FAction has to be null first:
// ActionFreed can free the link, whose destructor would otherwise unregister from this
// half-destroyed action. The loop runs over a copy because FClients is emptied beforehand.
TBasicAction::~TBasicAction()
{
    const std::vector<TBasicActionLink*> clients = FClients;
    FClients.clear();
    for (TBasicActionLink* link : clients) {
        link->FAction = nullptr;
        link->ActionFreed();
    }
}

// The result says whether there was a handler to call, not what the handler achieved.
bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    // The handler may replace OnExecute while it runs: call a copy.
    const TNotifyEvent handler = OnExecute;
    // The handler may also free this action, so nothing after the call may touch a member.
    handler(this);
    return true;
}

// The links are told before the new handler is stored, because they decide whether to follow by
// looking at the old OnExecute. With OnExecute and a client's OnClick both empty, the client
// counts as linked and receives the new handler; if the handler were stored first, the empty
// OnClick would no longer match and would stay empty.
void TBasicAction::SetOnExecute(const TNotifyEvent& value)
{
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(FClients))
        link->SetOnExecute(value);
    OnExecute = value;
}

// A link already registered is not added again, so it hears of each change once.
void TBasicAction::RegisterChanges(TBasicActionLink* link)
{
    if (std::find(FClients.begin(), FClients.end(), link) == FClients.end())
        FClients.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link)
{
    FClients.erase(std::remove(FClients.begin(), FClients.end(), link), FClients.end());
}

// ---- TContainedAction -------------------------------------------------------------------------

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

// Leaves the list while the action still exists, so that the list never keeps a pointer to a freed
// action. The destructor of TCustomActionList depends on this as well.
TContainedAction::~TContainedAction() { SetActionList(nullptr); }

// Keeps both sides in step: the action's pointer to its list and the list's own entries. An action
// joining a list goes to its end, and null only takes it out of the old one.
void TContainedAction::SetActionList(TCustomActionList* value)
{
    if (value == FActionList)
        return;
    if (FActionList) {
        auto& actions = FActionList->FActions;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    FActionList = value;
    if (value)
        value->FActions.push_back(this);
}

// ---- TCustomAction ----------------------------------------------------------------------------

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

// Passes a new value to each registered TActionLink while the action still holds the old one; the
// setters below store it afterwards. It walks a copy of the clients.
template <class V, class F>
void TCustomAction::Hand(const V& value, F call)
{
    // A link may free its client (and so itself) while it handles the change.
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(Clients())) {
        // A link that an earlier call removed is still in the copy but may already be freed, so it
        // is looked up by address in the live list before it is used.
        if (std::find(Clients().begin(), Clients().end(), link) == Clients().end())
            continue;
        if (auto* actionLink = dynamic_cast<TActionLink*>(link))
            call(actionLink, value);
    }
}

// The pattern of all the setters here: leave if nothing changes, hand the value to the links, then
// store it. A link follows only while its client equals the action's old value. When the action
// goes from "Open" to "Save", a client showing "Open" changes too, while one renamed "Go" keeps
// its text.
void TCustomAction::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    Hand(value, [](TActionLink* link, const QString& v) { link->SetCaption(v); });
    FCaption = value;
}

void TCustomAction::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    // Were FEnabled stored first, an action going from true to false would find its enabled
    // clients different from itself, and they would stay enabled.
    Hand(value, [](TActionLink* link, bool v) { link->SetEnabled(v); });
    FEnabled = value;
}

void TCustomAction::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    // A client already hidden while the action is visible is skipped here. Once the action is
    // hidden too the values agree again, so the next change to true shows that client as well.
    Hand(value, [](TActionLink* link, bool v) { link->SetVisible(v); });
    FVisible = value;
}

void TCustomAction::SetHint(const QString& value)
{
    if (value == FHint)
        return;
    Hand(value, [](TActionLink* link, const QString& v) { link->SetHint(v); });
    FHint = value;
}

void TCustomAction::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    Hand(value, [](TActionLink* link, int v) { link->SetImageIndex(v); });
    FImageIndex = value;
}

// Checking an action with a positive group index unchecks the others of that group in the same
// list. Without a list, or with group index 0, no other action is affected.
void TCustomAction::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    Hand(value, [](TActionLink* link, bool v) { link->SetChecked(v); });
    FChecked = value;
    if (FGroupIndex > 0 && FChecked && ActionList()) {
        for (int i = 0; i < ActionList()->ActionCount(); ++i) {
            auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
            // The nested call cannot come back here, since the group loop runs only for an action
            // that is being checked. Members already unchecked return at once.
            if (other && other != this && other->FGroupIndex == FGroupIndex)
                other->SetChecked(false);
        }
    }
}

void TCustomAction::SetAutoCheck(bool value)
{
    if (value == FAutoCheck)
        return;
    Hand(value, [](TActionLink* link, bool v) { link->SetAutoCheck(v); });
    FAutoCheck = value;
}

void TCustomAction::SetGroupIndex(int value)
{
    if (value == FGroupIndex)
        return;
    Hand(value, [](TActionLink* link, int v) { link->SetGroupIndex(v); });
    FGroupIndex = value;
}

void TCustomAction::SetShortCut(TShortCut value)
{
    if (value == FShortCut)
        return;
    Hand(value, [](TActionLink* link, TShortCut v) { link->SetShortCut(v); });
    FShortCut = value;
}

void TCustomAction::SetHelpContext(int value)
{
    if (value == FHelpContext)
        return;
    Hand(value, [](TActionLink* link, int v) { link->SetHelpContext(v); });
    FHelpContext = value;
}

void TCustomAction::SetHelpKeyword(const QString& value)
{
    if (value == FHelpKeyword)
        return;
    Hand(value, [](TActionLink* link, const QString& v) { link->SetHelpKeyword(v); });
    FHelpKeyword = value;
}

void TCustomAction::SetHelpType(THelpType value)
{
    if (value == FHelpType)
        return;
    Hand(value, [](TActionLink* link, THelpType v) { link->SetHelpType(v); });
    FHelpType = value;
}

// A disabled action does nothing and returns false. Otherwise the check state changes before the
// handler runs, so the handler sees the new state. The result is still false when there is no
// handler, even if the check state has changed.
bool TCustomAction::Execute()
{
    if (!FEnabled)
        return false;
    // An action in no group toggles. One in a group can only be switched on this way: executing
    // the checked member of group 1 leaves it checked, and it is cleared when another member is
    // checked.
    if (FAutoCheck && (!FChecked || FGroupIndex == 0))
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

// ---- TCustomActionList ------------------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {}

TCustomActionList::~TCustomActionList()
{
    // The loop ends because each action removes itself from FActions in its destructor, through
    // SetActionList(nullptr).
    while (!FActions.empty())
        Free(FActions.back());
    for (TCustomImageList** field : FImageFields)
        if (*field)
            (*field)->RemoveFreeNotification(this);
}

// Assigns one of the image list fields and keeps the free notifications right when several fields
// share a list. The address of the field is remembered, so the field has to stay where it is for
// as long as this component uses it.
void TCustomActionList::SetImageList(TCustomImageList*& field, TCustomImageList* list)
{
    if (field == list)
        return;
    if (std::find(FImageFields.begin(), FImageFields.end(), &field) == FImageFields.end())
        FImageFields.push_back(&field);
    TCustomImageList* old = field;
    // Has to come before the search below, or this field would itself count as still holding the
    // old list. If two fields hold list A and one changes to B, the other keeps A's notification
    // alive.
    field = list;
    // Another field may still hold the old list: keep its notification then.
    const bool stillHeld = std::any_of(FImageFields.begin(), FImageFields.end(),
                                       [old](TCustomImageList** f) { return *f == old; });
    if (old && !stillHeld)
        old->RemoveFreeNotification(this);
    if (list)
        list->FreeNotification(this);
}

// When an image list is freed, every field that pointed to it becomes null, so one notification
// serves all the fields sharing it.
void TCustomActionList::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    for (TCustomImageList** field : FImageFields)
        if (*field == component)
            *field = nullptr;
}

// ---- Links ------------------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink()
{
    // FAction is already null when the action's own destructor started this, and then there is
    // nothing to unregister.
    if (FAction)
        FAction->UnRegisterChanges(this);
}

// Leaves the old action before joining the new one, so a link is registered with one action at a
// time. Null only detaches it.
void TBasicActionLink::SetAction(TBasicAction* value)
{
    if (value == FAction)
        return;
    if (FAction)
        FAction->UnRegisterChanges(this);
    FAction = value;
    if (value)
        value->RegisterChanges(this);
}

// Runs the action with component set as its action component for the duration of the call, so the
// handler can tell which client started it. Returns false without an action.
bool TBasicActionLink::Execute(TComponent* component)
{
    if (!FAction)
        return false;
    TBasicAction* action = FAction;
    action->SetActionComponent(component);
    // The handler may free the action: it then leaves this link with no action.
    struct Reset {
        TBasicActionLink* link;
        TBasicAction* action;
        // Runs after Execute has returned or thrown. A freed action has set link->FAction to null
        // in its destructor, so the comparison fails and the dangling pointer is not followed.
        ~Reset()
        {
            if (link->FAction == action)
                action->SetActionComponent(nullptr);
        }
    } reset{this, action};
    return action->Execute();
}

// Null without an action, and also when the action is not a TCustomAction and so lacks the
// properties the links follow.
TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }

// These base tests only ask whether there is a TCustomAction to follow. The derived links call
// them first and then compare values, and the short-circuit keeps them from dereferencing a null
// CustomAction().
bool TActionLink::IsCaptionLinked() { return CustomAction(); }
bool TActionLink::IsCheckedLinked() { return CustomAction(); }
bool TActionLink::IsEnabledLinked() { return CustomAction(); }
bool TActionLink::IsGroupIndexLinked() { return CustomAction(); }
bool TActionLink::IsHelpLinked() { return CustomAction(); }
bool TActionLink::IsHintLinked() { return CustomAction(); }
bool TActionLink::IsImageIndexLinked() { return CustomAction(); }
bool TActionLink::IsShortCutLinked() { return CustomAction(); }
bool TActionLink::IsVisibleLinked() { return CustomAction(); }

bool TControlActionLink::IsCaptionLinked()
{
    return TActionLink::IsCaptionLinked() && FClient->Caption() == CustomAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked()
{
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction()->Enabled();
}

// The three help values count as one: if any of them differs from the action, none is followed.
// Changing them one after another still works, because client and action agree again once each
// setter has stored its value. After HelpContext goes from 10 to 20 on both sides, a new
// HelpKeyword finds all three equal.
bool TControlActionLink::IsHelpLinked()
{
    if (!TActionLink::IsHelpLinked())
        return false;
    TCustomAction* action = CustomAction();
    return FClient->HelpContext() == action->HelpContext() && FClient->HelpKeyword() == action->HelpKeyword() &&
           FClient->HelpType() == action->HelpType();
}

bool TControlActionLink::IsHintLinked()
{
    return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked()
{
    return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}

// Also true when the client has no OnClick and the action has no OnExecute, which lets a handler
// assigned later reach the client.
bool TControlActionLink::IsOnExecuteLinked()
{
    return Action() && IsActionClickHandler(FClient->OnClick, Action());
}

void TControlActionLink::SetCaption(const QString& value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(value);
}

void TControlActionLink::SetEnabled(bool value)
{
    if (IsEnabledLinked())
        FClient->SetEnabled(value);
}

void TControlActionLink::SetHelpContext(int value)
{
    if (IsHelpLinked())
        FClient->SetHelpContext(value);
}

void TControlActionLink::SetHelpKeyword(const QString& value)
{
    if (IsHelpLinked())
        FClient->SetHelpKeyword(value);
}

void TControlActionLink::SetHelpType(THelpType value)
{
    if (IsHelpLinked())
        FClient->SetHelpType(value);
}

void TControlActionLink::SetHint(const QString& value)
{
    if (IsHintLinked())
        FClient->SetHint(value);
}

void TControlActionLink::SetVisible(bool value)
{
    if (IsVisibleLinked())
        FClient->SetVisible(value);
}

void TControlActionLink::SetOnExecute(const TNotifyEvent& value)
{
    if (!IsOnExecuteLinked())
        return;
    // The wrapper names the action, which is how IsActionClickHandler recognises it later. An
    // empty value has to give an empty OnClick and not a wrapper around nothing, so that the
    // client still counts as linked after the action's handler is cleared.
    FClient->OnClick = value ? TNotifyEvent(TActionExecuteHandler{Action(), value}) : TNotifyEvent();
}

// Called from the action's destructor with FAction already null. The link must not be used after
// this returns.
void TControlActionLink::ActionFreed()
{
    // Frees this link.
    FClient->SetAction(nullptr);
}

// ---- Menu items ------------------------------------------------------------------------------

bool TMenuActionLink::IsCaptionLinked()
{
    return TActionLink::IsCaptionLinked() && FClient->Caption() == CustomAction()->Caption();
}

bool TMenuActionLink::IsCheckedLinked()
{
    return TActionLink::IsCheckedLinked() && FClient->Checked() == CustomAction()->Checked();
}

bool TMenuActionLink::IsEnabledLinked()
{
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction()->Enabled();
}

// Compares HelpContext alone, whereas TControlActionLink also requires the keyword and the type to
// agree.
bool TMenuActionLink::IsHelpLinked()
{
    return TActionLink::IsHelpLinked() && FClient->HelpContext() == CustomAction()->HelpContext();
}

bool TMenuActionLink::IsShortCutLinked()
{
    return TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomAction()->ShortCut();
}

bool TMenuActionLink::IsHintLinked()
{
    return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction()->Hint();
}

bool TMenuActionLink::IsImageIndexLinked()
{
    return TActionLink::IsImageIndexLinked() && FClient->ImageIndex() == CustomAction()->ImageIndex();
}

bool TMenuActionLink::IsVisibleLinked()
{
    return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}

bool TMenuActionLink::IsOnExecuteLinked()
{
    return Action() && IsActionClickHandler(FClient->OnClick, Action());
}

void TMenuActionLink::SetCaption(const QString& value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(value);
}

// Reached from TCustomAction::Execute too: with AutoCheck on, the item's check mark changes before
// the action's handler runs.
void TMenuActionLink::SetChecked(bool value)
{
    if (IsCheckedLinked())
        FClient->SetChecked(value);
}

void TMenuActionLink::SetEnabled(bool value)
{
    if (IsEnabledLinked())
        FClient->SetEnabled(value);
}

void TMenuActionLink::SetHelpContext(int value)
{
    if (IsHelpLinked())
        FClient->SetHelpContext(value);
}

// An item given a shortcut of its own no longer equals the action and keeps it.
void TMenuActionLink::SetShortCut(TShortCut value)
{
    if (IsShortCutLinked())
        FClient->SetShortCut(value);
}

void TMenuActionLink::SetHint(const QString& value)
{
    if (IsHintLinked())
        FClient->SetHint(value);
}

void TMenuActionLink::SetImageIndex(int value)
{
    if (IsImageIndexLinked())
        FClient->SetImageIndex(value);
}

void TMenuActionLink::SetVisible(bool value)
{
    if (IsVisibleLinked())
        FClient->SetVisible(value);
}

// Replaces OnClick only if it came from this action or both sides are empty, so a handler assigned
// to the item by hand survives.
void TMenuActionLink::SetOnExecute(const TNotifyEvent& value)
{
    if (!IsOnExecuteLinked())
        return;
    FClient->OnClick = value ? TNotifyEvent(TActionExecuteHandler{Action(), value}) : TNotifyEvent();
}

void TMenuActionLink::ActionFreed()
{
    // Frees this link.
    FClient->SetAction(nullptr);
}

// Builds the OnClick handler for a client of the action, empty when there is nothing to run. It
// carries the OnExecute of this moment; a later change reaches the client through the SetOnExecute
// of its link, which builds a new one.
TNotifyEvent ActionClickHandler(TBasicAction* action)
{
    if (!action || !action->OnExecute)
        return {};
    return TActionExecuteHandler{action, action->OnExecute};
}

// Tells whether a client's handler stems from the action. An empty handler matches no action, or
// an action without OnExecute.
bool IsActionClickHandler(const TNotifyEvent& handler, const TBasicAction* action)
{
    if (!handler)
        return !action || !action->OnExecute;
    // target gives null for any other kind of callable, so a handler written by hand never
    // matches. Only the action is compared, not the function wrapped with it.
    const auto* own = handler.target<TActionExecuteHandler>();
    return own && own->Action == action;
}

// ---- Registration -----------------------------------------------------------------------------

void RegisterActnListClasses()
{
    // The setter is used instead of the field, so that a handler assigned through the registration
    // also reaches the links.
    RegisterClass<TBasicAction, TComponent>().Event(
        "OnExecute", "TNotifyEvent", &TBasicAction::OnExecute,
        [](TBasicAction* action, TNotifyEvent handler) { action->SetOnExecute(handler); });
    RegisterClass<TContainedAction, TBasicAction>();
    RegisterClass<TCustomAction, TContainedAction>();
    using A = TAction;
    // The properties are declared here and not on TCustomAction. They are written through the
    // setters, so links hear of these changes like any other. ShortCut needs its own pair of
    // functions because it is exposed as an integer and converted both ways.
    RegisterClass<A, TCustomAction>()
        .Component()
        .Property("AutoCheck", &A::AutoCheck, &A::SetAutoCheck)
        .Default(false)
        .Property("Caption", &A::Caption, &A::SetCaption)
        .Property("Checked", &A::Checked, &A::SetChecked)
        .Default(false)
        .Property("Enabled", &A::Enabled, &A::SetEnabled)
        .Default(true)
        .Property("GroupIndex", &A::GroupIndex, &A::SetGroupIndex)
        .Default(0)
        .Property("HelpContext", &A::HelpContext, &A::SetHelpContext)
        .Default(0)
        .Property("HelpKeyword", &A::HelpKeyword, &A::SetHelpKeyword)
        .Enum("HelpType", "THelpType", {"htKeyword", "htContext"}, &A::HelpType, &A::SetHelpType)
        .Default(int(htContext))
        .Property("Hint", &A::Hint, &A::SetHint)
        .Property("ImageIndex", &A::ImageIndex, &A::SetImageIndex)
        .Default(-1)
        .Property(
            "ShortCut", TPropertyKind::Integer, "TShortCut", [](const A* action) { return int(action->ShortCut()); },
            [](A* action, int value) { action->SetShortCut(TShortCut(value)); })
        .Default(int(scNone))
        .Object("ActionList", "TCustomActionList", &A::ActionList, &A::SetActionList)
        .Property("Visible", &A::Visible, &A::SetVisible)
        .Default(true);
    RegisterClass<TCustomActionList, TComponent>();
    RegisterClass<TActionList, TCustomActionList>()
        .Component()
        .Object("Images", "TCustomImageList", &TActionList::Images, &TActionList::SetImages);
    using M = TActionManager;
    // Declares Images again because it descends from TCustomActionList and so does not inherit the
    // property from TActionList.
    RegisterClass<M, TCustomActionList>()
        .Component()
        .Object("DisabledImages", "TCustomImageList", &M::DisabledImages, &M::SetDisabledImages)
        .Object("Images", "TCustomImageList", &M::Images, &M::SetImages)
        .Object("LargeDisabledImages", "TCustomImageList", &M::LargeDisabledImages, &M::SetLargeDisabledImages)
        .Object("LargeImages", "TCustomImageList", &M::LargeImages, &M::SetLargeImages);
}
