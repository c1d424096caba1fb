#pragma once
// TDBVodGlowButton: a glow button bound to a data source that performs one operation on its
// data set (first, prior, next, last, insert, append, delete, edit, post, cancel, refresh, or
// none for dbCustom), can ask before it acts, enables and disables itself from the data
// set's state, and shows a built-in 16 x 16 glyph of its operation.
//
// Enabled state (with AutoDisable): the button is disabled while its data link is inactive
// (no data source, the source disabled, no data set or a closed one). Otherwise the state
// set holds drBOF at the beginning, drEOF at the end, drReadonly when the data set cannot
// be modified, drEmpty when it is at both ends, and drEditing or drNotEditing; the button
// is enabled exactly when DisableControl (without drEvent) and the state set are disjoint.
// With drEvent, OnGetEnabled may change that first; OnEnabledChanged fires once per real
// change. Every data link notification, a DataSource change, Loaded and every enabled
// change made from outside update it. DBButtonType gives DisableControl its type's default.
//
// Glyphs: the resources "DBIMG<TYPE>" (enabled) and "DBIMG<TYPE>D" (disabled), fuchsia
// transparent, are loaded into the internal image list at ImageIndex 0, unless the button
// has Images (or DisabledImages while disabled), is dbCustom, or is loading. Insert and
// append share "DBIMGINSERT".
//
// Click: the glow button's click, then DoAction: AskConfirmation (with ConfirmAction, a
// confirmation box of ConfirmActionString with OK and Cancel, which OnGetConfirm may change;
// OK or Yes goes on), OnBeforeAction may change whether the operation runs (dbCustom has
// none), the operation, then OnAfterAction(ShowException False); when the operation raises,
// OnAfterAction(ShowException True) and the exception passes on only while ShowException
// stays True.
//
// Error model: the data set's EDatabaseError from an operation (see above); a missing glyph
// resource raises EResNotFound when the glyphs are loaded. Exceptions of the handlers pass
// on; the re-entry guard of UpdateEnabled is always cleared.
//
// Lifetime: the button owns its data link; freeing the data source or the data set clears
// the button's references (it becomes disabled). The button marks itself destroying before
// it frees its link, so a last notification changes nothing. Thread-safety: UI thread only.
#include "platform/core/DB.h"
#include "platform/gui/MessageDlg.h"
#include "ui/controls/VodGlowButton.h"

#include <functional>
#include <memory>

enum TDBGlowButtonType { dbCustom, dbFirst, dbPrior, dbNext, dbLast, dbInsert, dbAppend, dbDelete, dbEdit, dbPost,
                         dbCancel, dbRefresh };
enum TDBBDisableControl { drBOF, drEOF, drReadonly, drNotEditing, drEditing, drEmpty, drEvent };
// A set of TDBBDisableControl: bit n = element n.
using TDBBDisableControls = unsigned;
constexpr TDBBDisableControls DisableBit(TDBBDisableControl control) { return 1u << unsigned(control); }

using TBeforeActionEvent = std::function<void(TObject* Sender, bool& DoAction)>;
using TAfterActionEvent = std::function<void(TObject* Sender, bool& ShowException)>;
using TGetConfirmEvent =
    std::function<void(TObject* Sender, QString& Question, TMsgDlgButtons& Buttons, int& HelpCtx)>;
using TGetEnabledEvent = std::function<void(TObject* Sender, bool& Enabled)>;

// The text dbDelete asks with when ConfirmActionString is empty.
extern const char* const SDeleteRecordQuestion; // "Delete record?"

// The default DisableControl of a type (dbCustom: empty).
TDBBDisableControls DefaultDisableControl(TDBGlowButtonType type);
// The glyph resource of a type ("" for dbCustom); the disabled one has the "D" suffix.
QString GlyphResourceName(TDBGlowButtonType type, bool enabled);

// The data link of the button: each notification fires its event with the link as sender.
class TDBGlowButtonDataLink : public TDataLink {
public:
    TNotifyEvent FOnEditingChanged;
    TNotifyEvent FOnDataSetChanged;
    TNotifyEvent FOnActiveChanged;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
};

class TDBVodGlowButton : public TVodCustomGlowButton {
    Q_OBJECT
    WL_CLASS(TDBVodGlowButton, TVodCustomGlowButton)
public:
    explicit TDBVodGlowButton(TComponent* owner);
    ~TDBVodGlowButton() override;

    void Loaded() override;
    void Click() override;
    void CMEnabledChanged(TMessage& message) override;

    bool AutoDisable() const { return FAutoDisable; }
    void SetAutoDisable(bool value) { FAutoDisable = value; }
    bool ConfirmAction() const { return FConfirmAction; }
    void SetConfirmAction(bool value) { FConfirmAction = value; }
    QString ConfirmActionString() const { return FConfirmActionString; }
    void SetConfirmActionString(const QString& value) { FConfirmActionString = value; }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    TDBGlowButtonType DBButtonType() const { return FDBButtonType; }
    void SetDBButtonType(TDBGlowButtonType value);
    TDBBDisableControls DisableControl() const { return FDisableControls; }
    void SetDisableControl(TDBBDisableControls value) { FDisableControls = value; }
    TDBGlowButtonDataLink* DataLink() const { return FDataLink.get(); }

    TBeforeActionEvent OnBeforeAction;
    TAfterActionEvent OnAfterAction;
    TGetConfirmEvent OnGetConfirm;
    TGetEnabledEvent OnGetEnabled;
    TNotifyEvent OnEnabledChanged;

protected:
    virtual void DoBeforeAction(bool& DoAction);
    virtual void GetConfirmation(QString& Question, TMsgDlgButtons& Buttons, int& HelpCtx);
    virtual bool AskConfirmation();
    virtual void DoAction();
    virtual void UpdateEnabled();
    virtual void LoadTypeGlyphs();
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TDBGlowButtonDataLink> FDataLink;
    bool FAutoDisable = true;
    TDBBDisableControls FDisableControls = 0;
    TDBGlowButtonType FDBButtonType = dbCustom;
    bool FConfirmAction = false;
    QString FConfirmActionString;
    bool FInProcUpdateEnabled = false;
};

// Registers TDBVodGlowButton with its published properties.
void RegisterDBVodGlowButtonClasses();
