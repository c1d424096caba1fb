// The customizer's model: commands, the persistent option objects, the toolbar link and the
// showing of the dialog.
#include "ui/ribbon/VodToolBarCustomizer.h"

#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/MessageDlg.h"
#include "ui/ribbon/CustomizerU.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <memory>

// ---- TATBCommand ----------------------------------------------------------------------------

TATBCommand::TATBCommand(TCollection* Collection)
    : TCollectionItem(Collection)
{
}

TATBCommand::~TATBCommand() = default;

void TATBCommand::SetCaption(const QString& Value)
{
    QString caption = Value;
    // Spaces become underscores: "Save As" is stored as "Save_As".
    FCaption = caption.replace(QLatin1Char(' '), QLatin1Char('_'));
}

void TATBCommand::SetAction(TBasicAction* Value)
{
    // The link is kept in any case, but the free notification is requested only for a command
    // inside a TATBCommands collection; a loose command has no customizer to ask.
    FAction = Value;
    // The customizer clears the link when the action is freed.
    if (auto* commands = dynamic_cast<TATBCommands*>(Collection()); commands && Value)
        commands->Customizer()->FreeNotification(Value);
    // The caption follows a custom action, underscores included. Clearing the link with null fails
    // this cast and leaves the caption as it is.
    if (auto* action = dynamic_cast<TCustomAction*>(Value))
        SetCaption(action->Caption());
}

void TATBCommand::Assign(const TPersistent* Source)
{
    if (auto* command = dynamic_cast<const TATBCommand*>(Source)) {
        // A command that sits in a collection hands over only its caption and handler, not its
        // action link or item index.
        SetCaption(command->Caption());
        OnExecute = command->OnExecute;
        // A loose item, outside any collection, is what the streaming system reads a stored
        // item into: it hands over everything.
        if (!command->Collection()) {
            FItemIndex = command->FItemIndex;
            SetAction(command->FAction);
            // Comes after SetAction, which may just have replaced the caption with the action's;
            // the stored caption has to win.
            FCaption = command->FCaption;
        }
        return;
    }
    TCollectionItem::Assign(Source);
}

QString TATBCommand::DisplayName() const
{
    return FCaption.isEmpty() ? TCollectionItem::DisplayName() : FCaption;
}

// ---- TATBCommands ---------------------------------------------------------------------------

TATBCommands::TATBCommands(TVodToolBarCustomizer* AOwner)
    : TCollection(
        AOwner, TATBCommand::StaticRegistryName(), [](TCollection* collection) { return new TATBCommand(collection); })
    , FOwner(AOwner)
{
}

TATBCommand* TATBCommands::Add()
{
    // Valid because the factory given to the base constructor creates TATBCommand objects; the
    // casts below rely on the same.
    return static_cast<TATBCommand*>(TCollection::Add());
}

TATBCommand* TATBCommands::Insert(int Index)
{
    return static_cast<TATBCommand*>(TCollection::Insert(Index));
}

TATBCommand* TATBCommands::Items(int Index) const
{
    return static_cast<TATBCommand*>(TCollection::Items(Index));
}

void TATBCommands::SetItems(int Index, const TATBCommand* Value)
{
    TCollection::SetItems(Index, Value);
}

// ---- TButtonProperties ----------------------------------------------------------------------

namespace {
// Stores a changed value and tells the owner.
template <class T, class F> void ChangeValue(T& field, const T& value, F change)
{
    if (field == value)
        return;
    // Written before the callback, so an OnChange handler already reads the new value; an equal
    // value returned above without an event.
    field = value;
    change();
}
} // namespace

void TButtonProperties::Change()
{
    if (OnChange)
        OnChange(this);
}

void TButtonProperties::SetCaption(bool Value)
{
    // ChangeValue is a free function shared with TCustomizedOptions, so each setter hands it its
    // own Change() wrapped in a lambda.
    ChangeValue(FCaption, Value, [this] { Change(); });
}

void TButtonProperties::SetShowCaption(bool Value)
{
    ChangeValue(FShowCaption, Value, [this] { Change(); });
}

void TButtonProperties::SetVisible(bool Value)
{
    ChangeValue(FVisible, Value, [this] { Change(); });
}

void TButtonProperties::SetHint(bool Value)
{
    ChangeValue(FHint, Value, [this] { Change(); });
}

void TButtonProperties::SetGlyph(bool Value)
{
    ChangeValue(FGlyph, Value, [this] { Change(); });
}

void TButtonProperties::Assign(const TPersistent* Source)
{
    if (auto* p = dynamic_cast<const TButtonProperties*>(Source)) {
        // The fields are copied directly, so this raises no OnChange even when values differ.
        FCaption = p->FCaption;
        FShowCaption = p->FShowCaption;
        FVisible = p->FVisible;
        FHint = p->FHint;
        FGlyph = p->FGlyph;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TCustomizedOptions ---------------------------------------------------------------------

void TCustomizedOptions::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomizedOptions::SetAddButton(bool Value)
{
    ChangeValue(FAddButton, Value, [this] { Change(); });
}

void TCustomizedOptions::SetReOrder(bool Value)
{
    ChangeValue(FReOrder, Value, [this] { Change(); });
}

void TCustomizedOptions::SetDelete(bool Value)
{
    ChangeValue(FDelete, Value, [this] { Change(); });
}

void TCustomizedOptions::SetDeleteAll(bool Value)
{
    ChangeValue(FDeleteAll, Value, [this] { Change(); });
}

void TCustomizedOptions::SetAddSeparator(bool Value)
{
    ChangeValue(FAddSeparator, Value, [this] { Change(); });
}

void TCustomizedOptions::SetAddGlowButton(bool Value)
{
    ChangeValue(FAddGlowButton, Value, [this] { Change(); });
}

void TCustomizedOptions::SetEditButton(bool Value)
{
    ChangeValue(FEditButton, Value, [this] { Change(); });
}

void TCustomizedOptions::Assign(const TPersistent* Source)
{
    if (auto* o = dynamic_cast<const TCustomizedOptions*>(Source)) {
        FAddButton = o->FAddButton;
        FReOrder = o->FReOrder;
        FDelete = o->FDelete;
        FDeleteAll = o->FDeleteAll;
        FAddSeparator = o->FAddSeparator;
        FAddGlowButton = o->FAddGlowButton;
        // The one option that goes through its setter, and the last: if it differs, OnChange fires
        // once, with the other six already copied.
        SetEditButton(o->FEditButton);
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TDialogSettings ------------------------------------------------------------------------

void TDialogSettings::Assign(const TPersistent* Source)
{
    // Copies with the class's assignment operator instead of field by field; a null or unrelated
    // source goes to the base class.
    if (auto* d = dynamic_cast<const TDialogSettings*>(Source)) {
        *this = *d;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TVodToolBarCustomizer ------------------------------------------------------------------

TVodToolBarCustomizer::TVodToolBarCustomizer(TComponent* AOwner)
    : TComponent(AOwner)
    , FCommands(new TATBCommands(this))
    , FButtonProperties(new TButtonProperties)
    , FDialogSettings(new TDialogSettings)
    , FOptions(new TCustomizedOptions)
{
    // The owner listens to its objects' changes without acting on them.
    FCommands->OnChange = [](TObject*) {};
    FButtonProperties->OnChange = [](TObject*) {};
    FOptions->OnChange = [](TObject*) {};
}

TVodToolBarCustomizer::~TVodToolBarCustomizer()
{
    // The toolbar forgets this customizer while it can still be told through its interface.
    if (FVodToolBar && FVodToolBar->Customizer() == static_cast<IVodToolBarCustomizer*>(this))
        FVodToolBar->SetCustomizer(nullptr);
    // From here on the customizer has no toolbar, so FindToolBarControl and CanPersist report
    // nothing while the objects below are deleted.
    FVodToolBar = nullptr;
    // The list holds plain pointers: clearing it forgets the parked controls without freeing them.
    FDeleteItems.clear();
    delete FCommands;
    delete FButtonProperties;
    delete FDialogSettings;
    delete FOptions;
}

void TVodToolBarCustomizer::SetVodToolBar(TVodToolBar* Value)
{
    if (FVodToolBar == Value)
        return;
    if (FVodToolBar) {
        // Another customizer may have taken over the old toolbar in the meantime; its link must
        // not be cut.
        if (FVodToolBar->Customizer() == static_cast<IVodToolBarCustomizer*>(this))
            FVodToolBar->SetCustomizer(nullptr);
        RemoveFreeNotification(FVodToolBar);
    }
    // Parked controls belong to the toolbar they came from: a reset must not bring them to
    // another toolbar, nor reach them after that toolbar freed them.
    FDeleteItems.clear();
    FVodToolBar = Value;
    if (FVodToolBar) {
        // The notification lets the pointer be dropped when the toolbar is freed first.
        // FVodToolBar is already set by now, so code that the toolbar runs inside SetCustomizer
        // finds the new link.
        FreeNotification(FVodToolBar);
        FVodToolBar->SetCustomizer(this);
    }
}

void TVodToolBarCustomizer::SetLargeImages(TCustomImageList* Value)
{
    // Notification sets the field back to null when the image list is freed; the small images work
    // the same way.
    SetNotifiedField(FLargeImages, Value);
}

void TVodToolBarCustomizer::SetSmallImages(TCustomImageList* Value)
{
    SetNotifiedField(FSmallImages, Value);
}

void TVodToolBarCustomizer::SetCommands(TATBCommands* Value)
{
    // Copies into the owned collection, as the three setters below do with their objects: the
    // caller keeps Value, and pointers to the owned object stay valid.
    FCommands->Assign(Value);
}

void TVodToolBarCustomizer::SetButtonProperties(TButtonProperties* Value)
{
    FButtonProperties->Assign(Value);
}

void TVodToolBarCustomizer::SetDialogSettings(TDialogSettings* Value)
{
    FDialogSettings->Assign(Value);
}

void TVodToolBarCustomizer::SetOptions(TCustomizedOptions* Value)
{
    FOptions->Assign(Value);
}

void TVodToolBarCustomizer::SetFileName(const QString& Value)
{
    if (FFileName == Value)
        return;
    FFileName = Value;
    // Nothing is read or saved in the designer or while the component is still loading; in the
    // latter case ToolBarLoaded makes the same two calls later.
    if (!FFileName.isEmpty() && !IsDesigning() && !IsLoading()) {
        // The order matters: the default has to be taken before a stored layout is applied, since
        // a reset in the dialog goes back to it.
        SaveDefaultLayout();
        LoadLayout();
    }
}

void TVodToolBarCustomizer::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    if (AComponent == FVodToolBar) {
        // Its controls, parked ones included, go with it. This holds while the form frees
        // both, too: the destructor must not reach a toolbar freed before this customizer.
        FDeleteItems.clear();
        FVodToolBar = nullptr;
    }
    // The destructor deletes FCommands without clearing the pointer, so the loop below must not
    // run once destruction has begun.
    if (IsDestroying())
        return;
    if (AComponent == FLargeImages)
        SetLargeImages(nullptr);
    if (AComponent == FSmallImages)
        SetSmallImages(nullptr);
    // Several commands may share one action, so the loop does not stop at the first match.
    // SetAction(nullptr) keeps each command's caption.
    for (int i = 0; i < FCommands->Count(); ++i)
        if (FCommands->Items(i)->Action() == AComponent)
            FCommands->Items(i)->SetAction(nullptr);
    // A parked control freed by its owner leaves the list.
    std::erase_if(FDeleteItems, [AComponent](TControl* c) { return c == AComponent; });
}

QString TVodToolBarCustomizer::CustomizeText() const
{
    return FDialogSettings->Customize();
}

void TVodToolBarCustomizer::ToolBarLoaded()
{
    SaveDefaultLayout();
    LoadLayout();
}

bool TVodToolBarCustomizer::CanPersist() const
{
    return FVodToolBar && FEnablePersistence && !FFileName.isEmpty() && !IsDesigning();
}

TControl* TVodToolBarCustomizer::FindToolBarControl(const QString& Name) const
{
    // An empty name is refused because unnamed controls have an empty Name too, and the first of
    // them would match.
    if (!FVodToolBar || Name.isEmpty())
        return nullptr;
    for (int i = 0; i < FVodToolBar->ToolBarControlCount(); ++i) {
        // An entry may be null and is then skipped. Names are compared without regard to case, and
        // the first match wins.
        TControl* control = FVodToolBar->ToolBarControls(i);
        if (control && control->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return control;
    }
    return nullptr;
}

// ---- Showing the dialog ---------------------------------------------------------------------

TPoint TVodToolBarCustomizer::DialogPosition(int width, int height) const
{
    if (!FVodToolBar)
        return {};
    TVodToolBar* bar = FVodToolBar;
    // Starts 12 pixels left of the bar's right edge and 1 below its bottom: a 400 by 50 bar at 0,
    // 0 gives 388, 51. These are parent coordinates, so both points are converted to the screen
    // below; without a parent they are used as they are.
    TPoint at {bar->Left() + bar->Width() - 12, bar->Top() + bar->Height() + 1};
    TPoint barLeft {bar->Left(), bar->Top()};
    if (TWinControl* parent = bar->Parent()) {
        at = parent->ClientToScreen(at);
        barLeft = parent->ClientToScreen(barLeft);
    }
    const QRect work = Screen->WorkAreaRect();
    const int workBottom = work.y() + work.height();
    const int workRight = work.x() + work.width();
    // Moves the dialog up to end 2 pixels above the work area's bottom: with a height of 300, a
    // bottom of 1040 and Y at 800, 1102 is too low and Y becomes 738.
    if (at.Y + height + 2 > workBottom)
        at.Y = workBottom - height - 2;
    // A bar docked right gets the dialog on its left side: with the bar at 1800 and a width of
    // 500, X is 1300. Otherwise the dialog ends at the work area's right edge, so 1920 gives 1420.
    if (at.X + width > workRight)
        at.X = (bar->Position() == daRight ? barLeft.X : workRight) - width;
    return at;
}

void TVodToolBarCustomizer::ShowDialog()
{
    // One dialog at a time; nothing without a toolbar.
    if (!FVodToolBar || FDialogShowing)
        return;
    FDialogShowing = true;
    // Clears the flag on every way out, whether by the veto, the normal end or an exception.
    // Declared before the form, it is destroyed after it, so the flag stays set until the form is
    // gone.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset {FDialogShowing};

    // Makes the unique_ptr release the form through the platform's Free instead of delete.
    struct FormDeleter {
        void operator()(TCustomizerForm* form) const { Free(form); }
    };
    std::unique_ptr<TCustomizerForm, FormDeleter> form(new TCustomizerForm(this));
    form->SetToolBarCustomizer(this);
    form->Configure();
    // The position depends on the form's size, so the form is linked and configured before it is
    // measured.
    const TPoint at = DialogPosition(form->Width(), form->Height());
    int x = at.X;
    int y = at.Y;
    bool canShow = true;
    // The handler can move the dialog through x and y or veto it through canShow. Its coordinates
    // are used as given, without being fitted to the work area again.
    if (OnCanShow)
        OnCanShow(this, x, y, canShow);
    if (!canShow)
        return;
    form->SetBounds(x, y, form->Width(), form->Height());
    if (OnBeforeDisplay)
        OnBeforeDisplay(this);
    const int result = form->ShowModal();
    // Read now, because the form is destroyed on the next step.
    const bool modified = form->Modified();
    // The dialog goes before the layout is touched, so LoadLayout and OnAfterPost run without it.
    // FDialogShowing is still set then, so a ShowDialog call from that handler does nothing.
    form.reset();
    // OK without a modification changes nothing, a reset restores the default whether or not
    // anything was modified, and any other result leaves the toolbar alone.
    if (result == mrOk) {
        if (modified) {
            LoadLayout();
            if (OnAfterPost)
                OnAfterPost(this);
        }
    } else if (result == mrCustomizerReset) {
        RestoreDefaultLayout();
    }
}
