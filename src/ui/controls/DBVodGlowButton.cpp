// The data-aware navigator glow button and its data link.
#include "ui/controls/DBVodGlowButton.h"

#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"

#include <QPointer>

// Implements a button that runs one data set operation and keeps its enabled state and glyph in
// step with that data set. Notifications from the owned data link reach UpdateEnabled, which
// compares the data set's state with the disable set, sets Enabled and then reloads the glyph. A
// click goes through confirmation, a before event, the operation and an after event. Event
// handlers may free the button, so DoAction checks a QPointer before it touches the button again.
// While a form loads, glyph and state changes are put off until Loaded.
const char* const SDeleteRecordQuestion = "Delete record?";

namespace {

// Indexed by TDBGlowButtonType, so the entries must keep the order of the enum, as must TypeNames
// below.
const char* const TypeGlyphNames[] = {"",       "DBIMGFIRST",  "DBIMGPRIOR",  "DBIMGNEXT", "DBIMGLAST",
                                      "DBIMGINSERT", "DBIMGINSERT", "DBIMGDELETE", "DBIMGEDIT", "DBIMGPOST",
                                      "DBIMGCANCEL", "DBIMGREFRESH"};

const QStringList TypeNames{"dbCustom", "dbFirst",  "dbPrior", "dbNext", "dbLast",   "dbInsert",
                            "dbAppend", "dbDelete", "dbEdit",  "dbPost", "dbCancel", "dbRefresh"};
// Position n names bit n of the disable set, as DisableBit computes it: "drEditing" at position 4
// is 16.
const QStringList DisableControlNames{"drBOF",     "drEOF",   "drReadonly", "drNotEditing",
                                      "drEditing", "drEmpty", "drEvent"};

// Clears a flag when the scope ends, also by an exception.
struct FlagGuard {
    bool& flag;
    // The flag becomes true here and false at the end whatever it was before, so guards on one
    // flag must not nest; UpdateEnabled tests the flag first.
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

} // namespace

// The glyph resources live in this library: they are registered with Qt's resource system
// on first use.
static void EnsureGlyphResources()
{
    // The static local runs the lambda once, on the first call. Q_INIT_RESOURCE cannot be used
    // inside a namespace, which is why this function stands outside the anonymous one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(DBVodGlowButton);
        return true;
    }();
    (void)registered;
}

// Each bit returned names a state in which the button is to be disabled.
TDBBDisableControls DefaultDisableControl(TDBGlowButtonType type)
{
    switch (type) {
    case dbFirst:
    case dbPrior:
        return DisableBit(drBOF) | DisableBit(drEditing) | DisableBit(drEmpty);
    case dbNext:
    case dbLast:
        return DisableBit(drEOF) | DisableBit(drEditing) | DisableBit(drEmpty);
    case dbInsert:
    case dbAppend:
        // drEmpty is absent here, since a record can be added to an empty data set, whereas delete
        // and edit need an existing one.
        return DisableBit(drReadonly) | DisableBit(drEditing);
    case dbDelete:
    case dbEdit:
        return DisableBit(drReadonly) | DisableBit(drEditing) | DisableBit(drEmpty);
    case dbPost:
    case dbCancel:
        return DisableBit(drNotEditing);
    case dbRefresh:
        return DisableBit(drEditing);
    case dbCustom:
        break;
    }
    return 0;
}

QString GlyphResourceName(TDBGlowButtonType type, bool enabled)
{
    const QString name = QString::fromLatin1(TypeGlyphNames[type]);
    // dbNext gives "DBIMGNEXT" when enabled and "DBIMGNEXTD" when disabled; an empty name gets no
    // suffix.
    return name.isEmpty() || enabled ? name : name + u'D';
}

// ---- TDBGlowButtonDataLink --------------------------------------------------------------------

void TDBGlowButtonDataLink::ActiveChanged()
{
    if (FOnActiveChanged)
        FOnActiveChanged(this);
}

void TDBGlowButtonDataLink::DataSetChanged()
{
    if (FOnDataSetChanged)
        FOnDataSetChanged(this);
}

void TDBGlowButtonDataLink::EditingChanged()
{
    if (FOnEditingChanged)
        FOnEditingChanged(this);
}

// ---- TDBVodGlowButton -------------------------------------------------------------------------

TDBVodGlowButton::TDBVodGlowButton(TComponent* owner)
    : TVodCustomGlowButton(owner), FDataLink(std::make_unique<TDBGlowButtonDataLink>())
{
    // The lambdas hold a bare pointer to the button, which is valid because the button owns the
    // link and frees it in its destructor.
    FDataLink->FOnActiveChanged = [this](TObject*) { UpdateEnabled(); };
    FDataLink->FOnDataSetChanged = [this](TObject*) { UpdateEnabled(); };
    FDataLink->FOnEditingChanged = [this](TObject*) { UpdateEnabled(); };
}

TDBVodGlowButton::~TDBVodGlowButton()
{
    // A last notification while the link goes finds UpdateEnabled doing nothing.
    Destroying();
    // Freed in the destructor body, while the button's members still exist. Left to member
    // destruction, the link would go after the members declared below it, which UpdateEnabled
    // reads.
    FDataLink.reset();
}

void TDBVodGlowButton::SetDataSource(TDataSource* value)
{
    TDataSource* old = FDataLink->DataSource();
    if (value == old)
        return;
    if (old)
        old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
    if (!IsLoading())
        UpdateEnabled();
}

void TDBVodGlowButton::Notification(TComponent* component, TOperation operation)
{
    TVodCustomGlowButton::Notification(component, operation);
    // The null test matters when no source is set: a null component would otherwise equal
    // DataSource().
    if (operation == opRemove && component && component == DataSource())
        SetDataSource(nullptr);
}

void TDBVodGlowButton::SetDBButtonType(TDBGlowButtonType value)
{
    if (value == FDBButtonType)
        return;
    // A text that is already set is kept, and the default text stays when the type changes again
    // later.
    if (value == dbDelete && FConfirmActionString.isEmpty())
        FConfirmActionString = QString::fromLatin1(SDeleteRecordQuestion);
    FDBButtonType = value;
    if (!IsLoading() && !(ComponentState() & unsigned(TComponentStateFlag::csReading)))
        LoadTypeGlyphs();
    // Replaces any DisableControl set earlier, so a custom set must be assigned after the type.
    // Changing to dbCustom keeps the current set.
    if (value != dbCustom)
        FDisableControls = DefaultDisableControl(value);
}

void TDBVodGlowButton::Loaded()
{
    TVodCustomGlowButton::Loaded();
    // UpdateEnabled returns early at design time or without AutoDisable, so the glyph is loaded
    // here first. An index above 0 is left alone.
    if (ImageIndex() <= 0)
        LoadTypeGlyphs();
    UpdateEnabled();
}

void TDBVodGlowButton::LoadTypeGlyphs()
{
    if (IsLoading() || Images() || (!Enabled() && DisabledImages()) || FDBButtonType == dbCustom)
        return;
    EnsureGlyphResources();
    TCustomImageList* list = EnsureInternalImages();
    // Emptying the list first makes the new glyph land at index 0, the index set below.
    list->Clear();
    TResourceStream stream(GlyphResourceName(FDBButtonType, Enabled()));
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    list->AddMasked(&bitmap, clFuchsia);
    SetImageIndex(0);
    Invalidate();
}

void TDBVodGlowButton::UpdateEnabled()
{
    if (IsDesigning() || IsDestroying() || !FAutoDisable || FInProcUpdateEnabled)
        return;
    // SetEnabled and the handlers below can lead back here through CMEnabledChanged; the flag
    // stops that recursion.
    FlagGuard guard(FInProcUpdateEnabled);
    const bool wasEnabled = Enabled();
    bool value = false;
    if (FDataLink->Active()) {
        TDataSet* data = FDataLink->DataSet();
        TDBBDisableControls state = 0;
        if (data->Bof())
            state |= DisableBit(drBOF);
        if (data->Eof())
            state |= DisableBit(drEOF);
        if (!data->CanModify())
            state |= DisableBit(drReadonly);
        if (data->Bof() && data->Eof())
            state |= DisableBit(drEmpty);
        state |= DisableBit(FDataLink->Editing() ? drEditing : drNotEditing);
        // For dbFirst the disable set is 1 + 16 + 32 = 49. On the first of several records, not
        // editing, a modifiable data set gives state 1 + 8 = 9; they share bit 1, so the button is
        // disabled. Further on, the state is 8 and it is enabled.
        value = (FDisableControls & ~DisableBit(drEvent) & state) == 0;
        // The handler receives the computed value and may overrule it, but it is not asked while
        // the link is inactive.
        if ((FDisableControls & DisableBit(drEvent)) && OnGetEnabled)
            OnGetEnabled(this, value);
    }
    QPointer<TDBVodGlowButton> self(this);
    SetEnabled(value);
    if (self && value != wasEnabled && OnEnabledChanged)
        OnEnabledChanged(this);
    if (self)
        LoadTypeGlyphs();
}

void TDBVodGlowButton::CMEnabledChanged(TMessage& message)
{
    TVodCustomGlowButton::CMEnabledChanged(message);
    // With AutoDisable, an outside change of Enabled is thus replaced at once by what the data
    // set's state calls for.
    if (!FInProcUpdateEnabled && !IsLoading() && !IsDestroying())
        UpdateEnabled();
}

void TDBVodGlowButton::Click()
{
    QPointer<TDBVodGlowButton> self(this);
    TVodCustomGlowButton::Click();
    if (self)
        DoAction();
}

void TDBVodGlowButton::GetConfirmation(QString& Question, TMsgDlgButtons& Buttons, int& HelpCtx)
{
    // An empty question means no confirmation is needed, so OnGetConfirm can also suppress the box
    // by clearing it.
    Question.clear();
    if (!FConfirmAction)
        return;
    Question = FConfirmActionString;
    Buttons = TMsgDlgButtons{mbOK, mbCancel};
    HelpCtx = 0;
    if (OnGetConfirm)
        OnGetConfirm(this, Question, Buttons, HelpCtx);
}

bool TDBVodGlowButton::AskConfirmation()
{
    QString question;
    TMsgDlgButtons buttons;
    int helpContext = 0;
    GetConfirmation(question, buttons, helpContext);
    if (question.isEmpty())
        return true;
    const int answer = MessageDlg(question, mtConfirmation, buttons, helpContext);
    return answer == mrOk || answer == mrYes;
}

void TDBVodGlowButton::DoBeforeAction(bool& DoAction)
{
    if (!IsDesigning() && OnBeforeAction)
        OnBeforeAction(this, DoAction);
}

void TDBVodGlowButton::DoAction()
{
    // Any handler below may free this button: nothing of it is touched afterwards.
    QPointer<TDBVodGlowButton> self(this);
    // The order counts: the confirmation runs first, then the check that the button survived it.
    if (!AskConfirmation() || !self)
        return;
    // OnBeforeAction can veto the operation. If it sets the flag for dbCustom, no operation runs
    // but OnAfterAction still fires.
    bool doAction = FDBButtonType != dbCustom;
    DoBeforeAction(doAction);
    if (!self)
        return;
    try {
        TDataSource* source = DataSource();
        if (doAction && source && source->State() != dsInactive) {
            TDataSet* data = source->DataSet();
            switch (FDBButtonType) {
            case dbFirst: data->First(); break;
            case dbPrior: data->Prior(); break;
            case dbNext: data->Next(); break;
            case dbLast: data->Last(); break;
            case dbInsert: data->Insert(); break;
            case dbAppend: data->Append(); break;
            case dbDelete: data->Delete(); break;
            case dbEdit: data->Edit(); break;
            case dbPost: data->Post(); break;
            case dbCancel: data->Cancel(); break;
            case dbRefresh: data->Refresh(); break;
            case dbCustom: break;
            }
        }
    } catch (...) {
        // Starts as true, so the exception is passed on when the button is gone or has no handler.
        bool showException = true;
        if (self && OnAfterAction)
            OnAfterAction(this, showException);
        if (showException)
            throw;
        return;
    }
    if (self && doAction && OnAfterAction) {
        bool showException = false;
        OnAfterAction(this, showException);
    }
}

void RegisterDBVodGlowButtonClasses()
{
    using D = TDBVodGlowButton;
    // The defaults repeat the member initialisers in the class and must change with them.
    // DBButtonType precedes DisableControl because its setter overwrites the disable set; applied
    // in this order, an explicit DisableControl wins.
    RegisterClass<D, TVodCustomGlowButton>()
        .Component()
        .Object("Appearance", "TGlowButtonAppearance", [](const D* b) { return b->Appearance(); },
                [](D* b, TGlowButtonAppearance* v) { b->SetAppearance(v); })
        .Enum("Layout", "TButtonLayout",
              {"blGlyphLeft", "blGlyphTop", "blGlyphRight", "blGlyphBottom", "blGlyphLeftAdjusted",
               "blGlyphRightAdjusted", "blGlyphTopAdjusted", "blGlyphBottomAdjusted"},
              &D::Layout, &D::SetLayout)
        .Default(int(blGlyphLeft))
        .Property("Enabled", &D::Enabled, &D::SetEnabled)
        .Default(true)
        .Property("AutoDisable", &D::AutoDisable, &D::SetAutoDisable)
        .Default(true)
        .Property("ConfirmAction", &D::ConfirmAction, &D::SetConfirmAction)
        .Default(false)
        .Property("ConfirmActionString", &D::ConfirmActionString, &D::SetConfirmActionString)
        .Default(QString())
        .Object("DataSource", "TDataSource", &D::DataSource, &D::SetDataSource)
        .Enum("DBButtonType", "TDBGlowButtonType", TypeNames, &D::DBButtonType, &D::SetDBButtonType)
        .Default(int(dbCustom))
        .Set("DisableControl", "TDBBDisableControls", DisableControlNames, &D::DisableControl, &D::SetDisableControl)
        .Default(quint64(0))
        .Event("OnBeforeAction", "TBeforeActionEvent", &D::OnBeforeAction)
        .Event("OnAfterAction", "TAfterActionEvent", &D::OnAfterAction)
        .Event("OnGetConfirm", "TGetConfirmEvent", &D::OnGetConfirm)
        .Event("OnGetEnabled", "TGetEnabledEvent", &D::OnGetEnabled)
        .Event("OnEnabledChanged", "TNotifyEvent", &D::OnEnabledChanged);
}
