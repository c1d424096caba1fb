#pragma once
// Actions: a command with a caption, an enabled and a visible state, a hint, an image, a
// checked state and a handler, shared by the controls that follow it, and the action lists
// that hold actions and their images.
//
// Links: a client (a control) follows an action through an action link it owns. The action
// hands each property change to its links before it stores the value; a link passes the
// change on to its client only while the client's value equals the action's old value
// (the Is...Linked tests), so a client whose value was changed on its own keeps it.
//
// Execute: a disabled action does nothing and answers False; with AutoCheck the action
// toggles Checked (in a group it only checks); Checked True unchecks the other actions of
// its GroupIndex in its action list; then OnExecute runs (answering True when there is one).
//
// A control's OnClick that came from an action holds a TActionExecuteHandler: handlers are
// std::function values and cannot be compared, so the handler remembers its action. The
// control's Click runs OnClick when it is not its action's handler, else the action's
// Execute, so the handler never runs twice.
//
// Lifetime: freeing an action tells its links (a control then drops its Action); freeing an
// action list frees its actions, as the class library does; freeing a control frees its
// link, which leaves the action. Any order is safe.
//
// Error model: nothing raises except the handlers. Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"

#include <vector>

class TBasicActionLink;
class TCustomActionList;
class TCustomImageList;

class TBasicAction : public TComponent {
    WL_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* owner);
    // Tells every link that the action is gone.
    ~TBasicAction() override;

    // Runs OnExecute; True when there is one.
    virtual bool Execute();
    // The component that asked for the execution while it runs (the clicked control).
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* value) { FActionComponent = value; }

    // The handler; SetOnExecute hands the change to the links first.
    TNotifyEvent OnExecute;
    void SetOnExecute(const TNotifyEvent& value);

    void RegisterChanges(TBasicActionLink* link);
    void UnRegisterChanges(TBasicActionLink* link);
    const std::vector<TBasicActionLink*>& Clients() const { return FClients; }

private:
    std::vector<TBasicActionLink*> FClients;
    TComponent* FActionComponent = nullptr;
};

// An action that belongs to an action list.
class TContainedAction : public TBasicAction {
    WL_CLASS(TContainedAction, TBasicAction)
public:
    explicit TContainedAction(TComponent* owner);
    ~TContainedAction() override;
    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* value);

private:
    TCustomActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
    WL_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* owner);
    bool Execute() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    QString Hint() const { return FHint; }
    void SetHint(const QString& value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value);
    QString HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString& value);
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType value);
    // The key that runs the action where a client offers it (a menu item takes it as its
    // own ShortCut); scNone by default.
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);

private:
    template <class V, class F>
    void Hand(const V& value, F call);

    QString FCaption;
    bool FEnabled = true;
    bool FVisible = true;
    QString FHint;
    int FImageIndex = -1;
    bool FChecked = false;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
    int FHelpContext = 0;
    QString FHelpKeyword;
    THelpType FHelpType = htContext;
    TShortCut FShortCut = scNone;
};

class TAction : public TCustomAction {
    WL_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// The application's hint action: its Hint is the long hint of the control under the pointer
// (THintService::SetHint offers it to the controls of the active form, then of the main
// form; a status bar with AutoHint shows it).
class THintAction : public TCustomAction {
    WL_CLASS(THintAction, TCustomAction)
public:
    explicit THintAction(TComponent* owner) : TCustomAction(owner) {}
};

// Holds actions (not owned by it, but freed with it) and the image list their ImageIndex
// refers to.
class TCustomActionList : public TComponent {
    WL_CLASS(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* owner);
    // Frees its actions.
    ~TCustomActionList() override;

    int ActionCount() const { return int(FActions.size()); }
    TContainedAction* Actions(int index) const { return FActions.at(size_t(index)); }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value) { SetImageList(FImages, value); }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Points field at list, with a free notification that clears it.
    void SetImageList(TCustomImageList*& field, TCustomImageList* list);

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> FActions;
    TCustomImageList* FImages = nullptr;
    std::vector<TCustomImageList**> FImageFields;
};

class TActionList : public TCustomActionList {
    WL_CLASS(TActionList, TCustomActionList)
public:
    explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};

// An action list with images for the disabled state and large images.
class TActionManager : public TCustomActionList {
    WL_CLASS(TActionManager, TCustomActionList)
public:
    explicit TActionManager(TComponent* owner) : TCustomActionList(owner) {}
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* value) { SetImageList(FDisabledImages, value); }
    TCustomImageList* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* value) { SetImageList(FLargeImages, value); }
    TCustomImageList* LargeDisabledImages() const { return FLargeDisabledImages; }
    void SetLargeDisabledImages(TCustomImageList* value) { SetImageList(FLargeDisabledImages, value); }

private:
    TCustomImageList* FDisabledImages = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    TCustomImageList* FLargeDisabledImages = nullptr;
};

// A client's connection to an action. The link registers with the action it is given and
// leaves it when freed.
class TBasicActionLink {
public:
    TBasicActionLink() = default;
    virtual ~TBasicActionLink();
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* value);
    // Executes the action for component (its ActionComponent meanwhile); False without one.
    virtual bool Execute(TComponent* component);
    virtual bool IsOnExecuteLinked() { return true; }
    virtual void SetOnExecute(const TNotifyEvent&) {}

protected:
    // The action is being freed (Action() is already nullptr); the link may be freed here.
    virtual void ActionFreed() {}

private:
    friend class TBasicAction;
    TBasicAction* FAction = nullptr;
};

// The property side of a link: each test is True when the action is a TCustomAction; each
// setter does nothing here.
class TActionLink : public TBasicActionLink {
public:
    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsGroupIndexLinked();
    virtual bool IsHelpLinked();
    virtual bool IsHintLinked();
    virtual bool IsImageIndexLinked();
    virtual bool IsShortCutLinked();
    virtual bool IsVisibleLinked();
    virtual void SetAutoCheck(bool) {}
    virtual void SetCaption(const QString&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetGroupIndex(int) {}
    virtual void SetHelpContext(int) {}
    virtual void SetHelpKeyword(const QString&) {}
    virtual void SetHelpType(THelpType) {}
    virtual void SetHint(const QString&) {}
    virtual void SetImageIndex(int) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetVisible(bool) {}

protected:
    // The action as a TCustomAction, or nullptr.
    TCustomAction* CustomAction() const;
};

// A control's link: caption, enabled, visible, hint, help and OnClick follow the action.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* client) { AssignClient(client); }
    TControl* Client() const { return FClient; }

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpLinked() override;
    bool IsHintLinked() override;
    bool IsVisibleLinked() override;
    // OnClick is the action's own handler (both may be empty).
    bool IsOnExecuteLinked() override;
    void SetCaption(const QString& value) override;
    void SetEnabled(bool value) override;
    void SetHelpContext(int value) override;
    void SetHelpKeyword(const QString& value) override;
    void SetHelpType(THelpType value) override;
    void SetHint(const QString& value) override;
    void SetVisible(bool value) override;
    void SetOnExecute(const TNotifyEvent& value) override;

protected:
    virtual void AssignClient(TControl* client) { FClient = client; }
    // The control drops its action (and so this link).
    void ActionFreed() override;
    TControl* FClient = nullptr;
};

class TMenuItem;

// A menu item's link: caption, checked, enabled, visible, hint, help context, image index,
// shortcut and OnClick follow the action, each while the item's value equals the action's.
class TMenuActionLink : public TActionLink {
public:
    explicit TMenuActionLink(TMenuItem* client) : FClient(client) {}
    TMenuItem* Client() const { return FClient; }

    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpLinked() override;
    bool IsHintLinked() override;
    bool IsImageIndexLinked() override;
    bool IsShortCutLinked() override;
    bool IsVisibleLinked() override;
    // OnClick is the action's own handler (both may be empty).
    bool IsOnExecuteLinked() override;
    void SetCaption(const QString& value) override;
    void SetChecked(bool value) override;
    void SetEnabled(bool value) override;
    void SetHelpContext(int value) override;
    void SetHint(const QString& value) override;
    void SetImageIndex(int value) override;
    void SetShortCut(TShortCut value) override;
    void SetVisible(bool value) override;
    void SetOnExecute(const TNotifyEvent& value) override;

protected:
    // The item drops its action (and so this link).
    void ActionFreed() override;

private:
    TMenuItem* FClient;
};

// The link of a button that can stay down and belong to a group (B has Down, SetDown,
// GroupIndex and SetGroupIndex): Checked is linked while the action's Checked equals the
// button's Down, GroupIndex while the two group indexes are equal; each setter acts only while
// linked.
template <class B>
class TDownButtonActionLink : public TControlActionLink {
public:
    explicit TDownButtonActionLink(TControl* client) : TControlActionLink(client) { AssignClient(client); }

    bool IsCheckedLinked() override
    {
        return TControlActionLink::IsCheckedLinked() && FButton && CustomAction()->Checked() == FButton->Down();
    }
    bool IsGroupIndexLinked() override
    {
        return FButton && CustomAction() && CustomAction()->GroupIndex() == FButton->GroupIndex();
    }
    void SetChecked(bool value) override
    {
        if (IsCheckedLinked())
            FButton->SetDown(value);
    }
    void SetGroupIndex(int value) override
    {
        if (IsGroupIndexLinked())
            FButton->SetGroupIndex(value);
    }

protected:
    void AssignClient(TControl* client) override
    {
        TControlActionLink::AssignClient(client);
        FButton = dynamic_cast<B*>(client);
    }

private:
    B* FButton = nullptr;
};

// A link class for GetActionLinkClass: makes a link of class L for a client.
template <class L>
TControlActionLink* NewActionLink(TControl* client)
{
    return new L(client);
}

// The OnClick a control takes from its action: the action's handler, remembering its action.
struct TActionExecuteHandler {
    TBasicAction* Action = nullptr;
    TNotifyEvent Handler;
    void operator()(TObject* sender) const
    {
        if (Handler)
            Handler(sender);
    }
};

// The OnClick that makes a control run action's handler (empty when the action has none).
TNotifyEvent ActionClickHandler(TBasicAction* action);
// True when handler is action's own (made by ActionClickHandler), or both are empty.
bool IsActionClickHandler(const TNotifyEvent& handler, const TBasicAction* action);

// Registers TBasicAction, TContainedAction, TCustomAction, TAction, TCustomActionList,
// TActionList and TActionManager with their published properties.
void RegisterActnListClasses();
