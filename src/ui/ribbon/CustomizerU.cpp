/*
 * Runs the main toolbar customizer dialog: it lists the toolbar's controls, lets the user reorder,
 * add, edit and delete entries, and writes the result as a layout on OK. Configure applies the
 * customizer's texts and options and then calls LoadComponents, which makes a record for the kinds
 * of control it knows and hangs it on the list row. The editing handlers change rows and records,
 * not the toolbar's controls, and finish with UpdateButtons. FItemProps owns the records while the
 * rows hold plain pointers, and FLoading keeps the filling of the dialog from counting as a
 * modification.
 */
#include "ui/ribbon/CustomizerU.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckLst.h"
#include "platform/gui/FormBuilder.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/CustomizerBtnU.h"
#include "ui/ribbon/CustomizerGlyphs.h"
#include "ui/ribbon/VodToolBarCustomizer.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <algorithm>

namespace {

// A speed button of the resource: flat, showing its hint, with its glyph.
TSpeedButton* PlaceSpeedButton(
    TFormBuilder& builder, const QString& name, TWinControl* parent, int top, const QString& hint, TNotifyEvent onClick)
{
    // The buttons share one column between the two lists: the left list ends at 7 + 162 = 169, the
    // buttons span 173 to 196 and the command list starts at 199.
    auto* button = builder.Place<TSpeedButton>(name, parent, 173, top, 23, 22);
    button->SetFlat(true);
    button->SetShowHint(true);
    button->SetHint(hint);
    // The component name also picks the picture, so renaming a button here needs a picture
    // resource of the same name.
    LoadCustomizerGlyph(button, name);
    button->OnClick = std::move(onClick);
    return button;
}

// An item that already has a control is judged by that control's class, because LoadComponents
// does not set the kind flags. The flag decides just for items added in this dialog, which have no
// control yet.
bool IsToolBarButtonItem(const TATBItemProp* record)
{
    return record->DEZItem ? dynamic_cast<TVodToolBarButton*>(record->DEZItem) != nullptr : record->IsDEZButton;
}

// Same rule as IsToolBarButtonItem, for glow buttons: the class of an existing control first, the
// flag for a new item.
bool IsGlowButtonItem(const TATBItemProp* record)
{
    return record->DEZItem ? dynamic_cast<TVodCustomGlowButton*>(record->DEZItem) != nullptr : record->IsGlowButton;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The form resource
// ---------------------------------------------------------------------------------------

TCustomizerForm::TCustomizerForm(TComponent* owner)
    : TForm(owner)
{
    TFormBuilder builder(this, QStringLiteral("CustomizerForm"));
    SetCustomizerFormFrame(this, QStringLiteral("CustomizerForm"), 387, 363);
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };

    GroupBox1 = builder.Place<TGroupBox>(QStringLiteral("GroupBox1"), this, 9, 3, 369, 253);
    LblToolbarItems = PlaceCustomizerLabel(
        builder, QStringLiteral("LblToolbarItems"), GroupBox1, 9, 10, QStringLiteral("Toolbar Items:"));
    LblCommands
        = PlaceCustomizerLabel(builder, QStringLiteral("LblCommands"), GroupBox1, 201, 10, QStringLiteral("Commands:"));

    LstBxToolBarItems = builder.Place<TListBox>(QStringLiteral("LstBxToolBarItems"), GroupBox1, 7, 26, 162, 219);
    // Rows are drawn by LstBxToolBarItemsDrawItem; LoadComponents replaces this height when the
    // toolbar has an image list.
    LstBxToolBarItems->SetStyle(lbOwnerDrawFixed);
    LstBxToolBarItems->SetItemHeight(20);
    LstBxToolBarItems->SetDragMode(dmAutomatic);
    LstBxToolBarItems->OnClick = [this](TObject* sender) { LstBxToolBarItemsClick(sender); };
    LstBxToolBarItems->OnDblClick = [this](TObject* sender) { LstBxToolBarItemsDblClick(sender); };
    LstBxToolBarItems->OnDragDrop
        = [this](TObject* sender, TObject* source, int x, int y) { LstBxToolBarItemsDragDrop(sender, source, x, y); };
    LstBxToolBarItems->OnDragOver
        = [this](TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept) {
              LstBxToolBarItemsDragOver(sender, source, x, y, state, accept);
          };
    LstBxToolBarItems->OnDrawItem = [this](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        LstBxToolBarItemsDrawItem(control, index, rect, state);
    };
    LstBxToolBarItems->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        LstBxToolBarItemsMouseUp(sender, button, shift, x, y);
    };

    // The tops run from 26 in steps of 22, the button height, so the column has no gaps. Configure
    // closes it up again when options hide some of the buttons.
    TopButton = PlaceSpeedButton(builder, QStringLiteral("TopButton"), GroupBox1, 26,
        QStringLiteral("Move currently selected item to the beginning of the list"),
        [this](TObject* sender) { TopButtonClick(sender); });
    UpButton = PlaceSpeedButton(builder, QStringLiteral("UpButton"), GroupBox1, 48,
        QStringLiteral("Move currently selected item up one place"),
        [this](TObject* sender) { UpButtonClick(sender); });
    DownButton = PlaceSpeedButton(builder, QStringLiteral("DownButton"), GroupBox1, 70,
        QStringLiteral("Move selected item down one place"), [this](TObject* sender) { DownButtonClick(sender); });
    BottomButton = PlaceSpeedButton(builder, QStringLiteral("BottomButton"), GroupBox1, 92,
        QStringLiteral("Move selected item to the end of the list"),
        [this](TObject* sender) { BottomButtonClick(sender); });
    AddButton = PlaceSpeedButton(builder, QStringLiteral("AddButton"), GroupBox1, 114, QStringLiteral("Insert command"),
        [this](TObject* sender) { AddButtonClick(sender); });
    AddGlowButton = PlaceSpeedButton(builder, QStringLiteral("AddGlowButton"), GroupBox1, 136,
        QStringLiteral("Insert GlowButton"), [this](TObject* sender) { AddGlowButtonClick(sender); });
    SeparatorButton = PlaceSpeedButton(builder, QStringLiteral("SeparatorButton"), GroupBox1, 158,
        QStringLiteral("Insert Separator"), [this](TObject* sender) { SeparatorButtonClick(sender); });
    DeleteButton = PlaceSpeedButton(builder, QStringLiteral("DeleteButton"), GroupBox1, 180,
        QStringLiteral("Delete currently selected item"), [this](TObject* sender) { DeleteButtonClick(sender); });
    ClearButton = PlaceSpeedButton(builder, QStringLiteral("ClearButton"), GroupBox1, 202,
        QStringLiteral("Clear all toolbar items"), [this](TObject* sender) { ClearButtonClick(sender); });
    BtnEdit = PlaceSpeedButton(builder, QStringLiteral("BtnEdit"), GroupBox1, 224, QStringLiteral("Edit Item"),
        [this](TObject* sender) { BtnEditClick(sender); });

    LstBxCommand = builder.Place<TListBox>(QStringLiteral("LstBxCommand"), GroupBox1, 199, 26, 162, 193);
    LstBxCommand->SetItemHeight(13);
    LstBxCommand->SetDragMode(dmAutomatic);
    LstBxCommand->OnClick = [this](TObject* sender) { LstBxCommandClick(sender); };
    CmBxIcon = builder.Place<TComboBox>(QStringLiteral("CmBxIcon"), GroupBox1, 199, 223, 162, 22);
    CmBxIcon->SetStyle(csOwnerDrawFixed);
    CmBxIcon->OnDrawItem = [this](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        CmBxIconDrawItem(control, index, rect, state);
    };
    LblToolbarItems->SetFocusControl(LstBxToolBarItems);
    LblCommands->SetFocusControl(LstBxCommand);

    GroupBox2 = builder.Place<TGroupBox>(QStringLiteral("GroupBox2"), this, 9, 258, 369, 65);
    LblCaption
        = PlaceCustomizerLabel(builder, QStringLiteral("LblCaption"), GroupBox2, 7, 20, QStringLiteral("Caption"));
    EdtCaption = builder.Place<TEdit>(QStringLiteral("EdtCaption"), GroupBox2, 64, 16, 103, 21);
    EdtCaption->OnChange = [this](TObject* sender) { EdtCaptionChange(sender); };
    LblGlphPos = PlaceCustomizerLabel(
        builder, QStringLiteral("LblGlphPos"), GroupBox2, 200, 21, QStringLiteral("Glyph Position"));
    CmBxGlphPos = builder.Place<TComboBox>(QStringLiteral("CmBxGlphPos"), GroupBox2, 301, 16, 60, 21);
    CmBxGlphPos->SetStyle(csDropDownList);
    // The order matters: LoadComponents selects an entry by the number of the button's glyph
    // position, and SaveToIniFile stores the entry index. Configure replaces the texts but keeps
    // the order.
    CmBxGlphPos->Items()->Assign(
        QStringList {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"), QStringLiteral("Bottom")});
    CmBxGlphPos->OnChange = [this](TObject* sender) { CmBxGlphPosChange(sender); };
    LblCaption->SetFocusControl(EdtCaption);
    LblGlphPos->SetFocusControl(CmBxGlphPos);
    ChkLargeIcon = builder.Place<TCheckBox>(QStringLiteral("ChkLargeIcon"), GroupBox2, 7, 43, 162, 16);
    ChkLargeIcon->SetCaption(QStringLiteral("Large Icon"));
    ChkLargeIcon->OnClick = [this](TObject* sender) { ChkLargeIconClick(sender); };

    BtnOk = builder.Place<TButton>(QStringLiteral("BtnOk"), this, 122, 333, 75, 25);
    BtnOk->SetCaption(QStringLiteral("&OK"));
    BtnOk->SetDefault(true);
    // OK has no ModalResult of its own, since the handler has to save the layout before the form
    // closes.
    BtnOk->OnClick = [this](TObject* sender) { OkBitBtnClick(sender); };
    BtnCancel = builder.Place<TButton>(QStringLiteral("BtnCancel"), this, 197, 333, 75, 25);
    BtnCancel->SetCaption(QStringLiteral("&Cancel"));
    BtnCancel->SetCancel(true);
    BtnCancel->SetModalResult(mrCancel);
    BtnReset = builder.Place<TButton>(QStringLiteral("BtnReset"), this, 303, 334, 75, 24);
    BtnReset->SetCaption(QStringLiteral("&Reset"));
    // Reset closes the dialog with its own result and saves nothing here; acting on it is up to
    // whoever showed the form.
    BtnReset->SetModalResult(mrCustomizerReset);
    builder.Finish();
}

TCustomizerForm::~TCustomizerForm()
{
    // OnDestroy frees the records, which live in this class: it runs before they go.
    BeforeDestruction();
}

void TCustomizerForm::FormCreate(TObject*)
{
    // Stays set until the end of LoadComponents, so change events raised while the controls are
    // being filled do not mark the layout as modified.
    FLoading = true;
}

void TCustomizerForm::FormDestroy(TObject*)
{
    // The rows point into FItemProps, so they are cleared first; otherwise the list would hold
    // dangling pointers between the clear and its own destruction.
    if (LstBxToolBarItems)
        for (int i = 0; i < LstBxToolBarItems->Count(); ++i)
            LstBxToolBarItems->Items()->SetObjects(i, nullptr);
    FItemProps.clear();
}

// Adds an empty record that the form owns until FormDestroy. Records are allocated one by one, so
// the returned pointer stays valid when the vector grows, and it outlives the row that carries it.
TATBItemProp* TCustomizerForm::NewItemProp()
{
    FItemProps.push_back(std::make_unique<TATBItemProp>());
    return FItemProps.back().get();
}

// Gives the record of a row, or null for an index outside the list, such as -1 for no selection,
// and for a row whose control is of a kind LoadComponents makes no record for. Callers have to
// expect null.
TATBItemProp* TCustomizerForm::ItemProp(int index) const
{
    if (index < 0 || index >= LstBxToolBarItems->Count())
        return nullptr;
    return static_cast<TATBItemProp*>(LstBxToolBarItems->Items()->Objects(index));
}

void TCustomizerForm::SetModified()
{
    if (!FLoading)
        FModified = true;
}

// ---------------------------------------------------------------------------------------
// Configuration and loading
// ---------------------------------------------------------------------------------------

void TCustomizerForm::Configure()
{
    if (!FToolBarCustomizer)
        return;
    TDialogSettings* settings = FToolBarCustomizer->DialogSettings();
    UpButton->SetHint(settings->UpHint());
    TopButton->SetHint(settings->TopHint());
    DeleteButton->SetHint(settings->DeleteHint());
    BtnEdit->SetHint(settings->EditHint());
    AddButton->SetHint(settings->AddHint());
    SeparatorButton->SetHint(settings->AddSeparatorHint());
    ClearButton->SetHint(settings->DeleteAllHint());
    BottomButton->SetHint(settings->BottomHint());
    DownButton->SetHint(settings->DownHint());
    AddGlowButton->SetHint(settings->AddGlowButtonHint());
    BtnOk->SetHint(settings->OKButtonHint());
    BtnCancel->SetHint(settings->CancelButtonHint());
    BtnReset->SetHint(settings->ResetButtonHint());
    LblToolbarItems->SetCaption(settings->ToolBarLabel());
    LblCaption->SetCaption(settings->CaptionLabel());
    LblGlphPos->SetCaption(settings->GlyphPosLabel());
    LblCommands->SetCaption(settings->CommandLabel());
    ChkLargeIcon->SetCaption(settings->LargeIconCheck());
    SetCaption(settings->Caption());
    BtnOk->SetCaption(settings->OKButtonCaption());
    BtnCancel->SetCaption(settings->CancelButtonCaption());
    BtnReset->SetCaption(settings->ResetButtonCaption());
    const QString positions[] = {settings->GlyphPositionLeftCaption(), settings->GlyphPositionTopCaption(),
        settings->GlyphPositionRightCaption(), settings->GlyphPositionBottomCaption()};
    // Overwrites the four entries made in the constructor, so the index still means left, top,
    // right, bottom.
    for (int i = 0; i < 4; ++i)
        CmBxGlphPos->Items()->SetStrings(i, positions[i]);

    // The visibility of the caption edit, the glyph position combo and the large icon box is
    // settled before LoadComponents, because ArrangeCaptionGroup, called from there, lays the
    // group out by it.
    SetCaptionEditing(settings->EditCaption());
    SetGlyphPosition(settings->EditGlyphPosition());
    // The box needs both the setting and a large image list to switch to.
    ChkLargeIcon->SetVisible(settings->LargeIcon() && FToolBarCustomizer->LargeImages());

    LoadComponents();
    CmBxIcon->SetEnabled(settings->EditGlyph());

    TCustomizedOptions* options = FToolBarCustomizer->Options();
    for (TSpeedButton* button : {TopButton, UpButton, DownButton, BottomButton})
        button->SetVisible(options->ReOrder());
    DeleteButton->SetVisible(options->Delete());
    ClearButton->SetVisible(options->DeleteAll());
    // Without commands there is nothing to insert, so the option alone does not show the button.
    AddButton->SetVisible(options->AddButton() && FToolBarCustomizer->Commands()->Count() > 0);
    SeparatorButton->SetVisible(options->AddSeparator());
    AddGlowButton->SetVisible(options->AddGlowButton());
    BtnEdit->SetVisible(options->EditButton());

    // The action buttons close up under the move buttons, or take their place.
    int y = TopButton->Visible() ? BottomButton->Top() + BottomButton->Height() : TopButton->Top();
    // Stacks the visible buttons in this order from y, which is 92 + 22 = 114 below the move
    // buttons or 26 in their place. With the move buttons and AddButton hidden, AddGlowButton goes
    // to 26 and SeparatorButton to 48.
    for (TSpeedButton* button : {AddButton, AddGlowButton, SeparatorButton, DeleteButton, ClearButton, BtnEdit})
        if (button->Visible()) {
            button->SetTop(y);
            y += button->Height();
        }
    // The drop handler does not look at the ReOrder option itself; manual mode blocks reordering
    // by mouse because no drag starts from the list on its own.
    LstBxToolBarItems->SetDragMode(options->ReOrder() ? dmAutomatic : dmManual);
}

void TCustomizerForm::SetCaptionEditing(bool value)
{
    EdtCaption->SetVisible(value);
    LblCaption->SetVisible(value);
}

void TCustomizerForm::SetGlyphPosition(bool value)
{
    CmBxGlphPos->SetVisible(value);
    LblGlphPos->SetVisible(value);
}

// Fills the dialog from the toolbar and ends the loading phase. It appends rows and commands
// without clearing the lists first, so it is meant to run once per form. Without a customizer or
// toolbar it returns early and the lists stay empty.
void TCustomizerForm::LoadComponents()
{
    if (!FToolBarCustomizer || !FToolBarCustomizer->VodToolBar())
        return;
    TVodToolBar* toolBar = FToolBarCustomizer->VodToolBar();
    TCustomImageList* images = toolBar->Images();
    if (images)
        LstBxToolBarItems->SetItemHeight(images->Height() + 3);

    TStrings* items = LstBxToolBarItems->Items();
    items->BeginUpdate();
    TVodToolBarButton* firstButton = nullptr;
    for (int i = 0; i < toolBar->ToolBarControlCount(); ++i) {
        TControl* control = toolBar->ToolBarControls(i);
        // The branches go by the control's class. The record keeps a pointer to the live control
        // in DEZItem and copies of the editable values, so edits in the dialog stay in the record
        // and leave the control as it is.
        if (auto* button = dynamic_cast<TVodToolBarButton*>(control)) {
            if (!firstButton)
                firstButton = button;
            TATBItemProp* record = NewItemProp();
            record->DEZItem = button;
            record->CommandID = button->CommandID();
            record->CustomizerCreated = button->CustomizerCreated();
            record->Caption = button->Caption();
            record->Hint = button->Hint();
            record->Visible = button->Visible();
            record->ImageIndex = button->ImageIndex();
            record->ForceImageIndex = button->ForceImageIndex();
            record->ShowCaption = button->ShowCaption();
            items->AddObject(button->Caption(), record);
        } else if (dynamic_cast<TVodToolBarSeparator*>(control)) {
            TATBItemProp* record = NewItemProp();
            // The separator's IsSeparator flag stays unset: code that needs to recognise it tests
            // the class of DEZItem, and the flag marks separators added in this dialog.
            record->DEZItem = control;
            items->AddObject(QStringLiteral("Separator"), record);
        } else if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control)) {
            TATBItemProp* record = NewItemProp();
            record->DEZItem = glow;
            record->CommandID = glow->CommandID();
            record->CustomizerCreated = glow->CustomizerCreated();
            record->Caption = glow->Caption();
            record->Hint = glow->Hint();
            record->Visible = glow->Visible();
            record->ImageIndex = glow->ImageIndex();
            record->ShowCaption = glow->ShowCaption();
            items->AddObject(glow->Caption(), record);
        } else if (auto* container = dynamic_cast<TVodToolBarContainer*>(control)) {
            TATBItemProp* record = NewItemProp();
            record->DEZItem = container;
            record->Visible = container->Visible();
            // A container without a caption is listed by its component name, so the row is not
            // blank.
            items->AddObject(container->Caption().isEmpty() ? container->Name() : container->Caption(), record);
        } else if (control) {
            // Other controls get a row without a record: they can be moved and deleted, but not
            // edited, and SaveToIniFile passes null for them.
            items->AddObject(control->Name(), nullptr);
        }
    }
    items->EndUpdate();

    TATBCommands* commands = FToolBarCustomizer->Commands();
    for (int i = 0; i < commands->Count(); ++i)
        LstBxCommand->Items()->Add(commands->Items(i)->Caption());

    // The icon choices have to exist before LstBxCommandClick runs below, since it selects one of
    // them.
    FillIconChoices(CmBxIcon, images, FToolBarCustomizer->DialogSettings()->GlyphEditNoneIconCaption());
    CmBxIcon->SetVisible(images && images->Count() > 0 && FToolBarCustomizer->DialogSettings()->EditGlyphVisible());
    // At 193 the list ends at 219, just above the combo at 223. Without the combo it takes 219 and
    // ends at 245, level with the toolbar item list.
    LstBxCommand->SetHeight(CmBxIcon->Visible() ? 193 : 219);

    EdtCaption->SetText(toolBar->Caption());
    CmBxGlphPos->SetItemIndex(0);
    // The dialog has one glyph position for the whole toolbar, and the first toolbar button found
    // supplies the initial value; with no such button the first entry stays selected.
    if (firstButton)
        CmBxGlphPos->SetItemIndex(int(firstButton->GlyphPosition()));
    // Checked when the toolbar is using the large image list at this moment, found by comparing
    // the list pointers.
    ChkLargeIcon->SetChecked(FToolBarCustomizer->LargeImages() && FToolBarCustomizer->LargeImages() == images);

    if (commands->Count() > 0) {
        LstBxCommand->SetItemIndex(0);
        // Calls the handler directly to bring the icon choice in line with the command just
        // selected.
        LstBxCommandClick(LstBxCommand);
    }
    if (LstBxToolBarItems->Count() > 0)
        LstBxToolBarItems->SetItemIndex(0);

    TButtonProperties* properties = FToolBarCustomizer->ButtonProperties();
    // Editing makes sense when at least one property may be changed; UpdateButtons combines this
    // with the kind of the selected item.
    FCanEditBtn = properties->Caption() || properties->Hint() || properties->Glyph() || properties->ShowCaption()
        || properties->Visible();
    ArrangeCaptionGroup();
    UpdateButtons();
    // Comes last, after the caption, combo and check box have been set, so that from here on
    // changes count as the user's.
    FLoading = false;
}

// Lays out the caption group for whichever of its three editors show, and removes the group's
// space when none does. It shrinks the form by the group's height on every call without visible
// editors, so it must run once, after visibility and captions are set.
void TCustomizerForm::ArrangeCaptionGroup()
{
    LblCaption->SetVisible(EdtCaption->Visible());
    LblGlphPos->SetVisible(CmBxGlphPos->Visible());
    const bool largeIcon = ChkLargeIcon->Visible();
    auto placeLargeIcon = [&](int left, int top) {
        if (largeIcon)
            ChkLargeIcon->SetBounds(left, top, ChkLargeIcon->Width(), ChkLargeIcon->Height());
    };
    // The place under the caption row, used when both the edit and the combo show; the branches
    // below override it when a place beside or instead of them is free.
    placeLargeIcon(50, 43);
    if (!EdtCaption->Visible()) {
        if (CmBxGlphPos->Visible()) {
            // With the caption hidden the glyph position pair moves to the left edge. For a label
            // 70 wide the combo goes to 6 + 70 + 5 = 81, and the label formula further down gives
            // 81 - 70 - 5 = 6 again.
            LblGlphPos->SetLeft(6);
            CmBxGlphPos->SetLeft(LblGlphPos->Left() + LblGlphPos->Width() + 5);
            placeLargeIcon(200, 19);
        } else {
            placeLargeIcon(7, 16);
        }
    } else if (!CmBxGlphPos->Visible()) {
        placeLargeIcon(200, 19);
    }
    // Captions come from the settings and may be of any length, so the edit follows its label,
    // while the glyph position label is set back from its combo.
    EdtCaption->SetLeft(LblCaption->Left() + LblCaption->Width() + 5);
    LblGlphPos->SetLeft(CmBxGlphPos->Left() - LblGlphPos->Width() - 5);

    GroupBox2->SetVisible(EdtCaption->Visible() || CmBxGlphPos->Visible() || largeIcon);
    if (!GroupBox2->Visible()) {
        // The form and the bottom buttons move up by the same amount: with a group height of 65,
        // OK goes from 333 to 268.
        const int lower = GroupBox2->Height();
        SetHeight(Height() - lower);
        BtnOk->SetTop(BtnOk->Top() - lower);
        BtnCancel->SetTop(BtnCancel->Top() - lower);
        BtnReset->SetTop(BtnOk->Top());
    }
}

// Sets the enabled state of the buttons from the current selection, row count and options. Nothing
// else in the form does so, so code that changes the selection or the rows must call it
// afterwards.
void TCustomizerForm::UpdateButtons()
{
    const int selected = LstBxToolBarItems->ItemIndex();
    const int count = LstBxToolBarItems->Count();
    const TATBItemProp* record = ItemProp(selected);
    // A row without a record, a separator or a container cannot be edited, whatever the properties
    // allow.
    BtnEdit->SetEnabled(FCanEditBtn && record && (IsToolBarButtonItem(record) || IsGlowButtonItem(record)));
    const bool reorder = FToolBarCustomizer && FToolBarCustomizer->Options()->ReOrder();
    // Moving up needs a row above and moving down a row below: of 3 rows, the first can go down
    // only, the last up only, and the middle one both ways. Without a selection all four are off.
    TopButton->SetEnabled(selected > 0 && reorder);
    UpButton->SetEnabled(selected > 0 && reorder);
    DownButton->SetEnabled(selected >= 0 && selected < count - 1 && reorder);
    BottomButton->SetEnabled(selected >= 0 && selected < count - 1 && reorder);
    AddButton->SetEnabled(LstBxCommand->ItemIndex() >= 0);
    DeleteButton->SetEnabled(selected >= 0);
    ClearButton->SetEnabled(count > 0);
}

// ---------------------------------------------------------------------------------------
// List actions
// ---------------------------------------------------------------------------------------

void TCustomizerForm::MoveSelectedItem(int index)
{
    const int selected = LstBxToolBarItems->ItemIndex();
    if (selected >= 0 && LstBxToolBarItems->Count() > 0) {
        // Move takes the row out and puts it back at index, shifting those between: C moved to 0
        // in A B C D gives C A B D. The row lands exactly on index, so the selection can follow
        // it.
        LstBxToolBarItems->Items()->Move(selected, index);
        LstBxToolBarItems->SetItemIndex(index);
        SetModified();
    }
    UpdateButtons();
}

void TCustomizerForm::TopButtonClick(TObject*)
{
    MoveSelectedItem(0);
}

void TCustomizerForm::BottomButtonClick(TObject*)
{
    // On an empty list this passes -1, which does no harm because MoveSelectedItem first checks
    // for a selection.
    MoveSelectedItem(LstBxToolBarItems->Count() - 1);
}

void TCustomizerForm::UpButtonClick(TObject*)
{
    const int count = LstBxToolBarItems->Count();
    const int selected = LstBxToolBarItems->ItemIndex();
    if (selected < 0) {
        // With nothing selected the click just selects the last row, or nothing in an empty list,
        // and the order is unchanged.
        LstBxToolBarItems->SetItemIndex(count - 1);
    } else {
        const int target = selected > 0 ? selected - 1 : count - 1;
        // The first row trades places with the last instead of rotating the list: A B C with A
        // selected becomes C B A. For neighbours an exchange equals a move.
        LstBxToolBarItems->Items()->Exchange(selected, target);
        LstBxToolBarItems->SetItemIndex(target);
        SetModified();
    }
    UpdateButtons();
}

void TCustomizerForm::DownButtonClick(TObject*)
{
    const int count = LstBxToolBarItems->Count();
    const int selected = LstBxToolBarItems->ItemIndex();
    if (selected < 0) {
        if (count > 0)
            LstBxToolBarItems->SetItemIndex(0);
    } else {
        // Mirrors UpButtonClick: the last row trades places with the first, and a click without a
        // selection selects the first row.
        const int target = selected < count - 1 ? selected + 1 : 0;
        LstBxToolBarItems->Items()->Exchange(selected, target);
        LstBxToolBarItems->SetItemIndex(target);
        SetModified();
    }
    UpdateButtons();
}

// Puts a new row after the selected one and selects it, so that repeated inserts follow each other
// in order. Of 5 rows with row 1 selected the new row becomes 2; with the last row or none
// selected it becomes 5, the end.
void TCustomizerForm::InsertItem(const QString& text, TATBItemProp* record)
{
    const int selected = LstBxToolBarItems->ItemIndex();
    const int count = LstBxToolBarItems->Count();
    int index = count;
    if (selected >= 0 && selected < count - 1)
        index = selected + 1;
    LstBxToolBarItems->Items()->InsertObject(index, text, record);
    LstBxToolBarItems->SetItemIndex(index);
    SetModified();
}

// Needs a customizer and a valid command index; the caller checks both.
int TCustomizerForm::CommandImageIndex(int index) const
{
    return FToolBarCustomizer->Commands()->Items(index)->ItemIndex();
}

// Turns the selected command into a new row with a record of its own, either as a toolbar button
// or as a glow button. DEZItem is not set, which is how the rest of the form tells a new item from
// one with a control. Without a selected command nothing is added.
void TCustomizerForm::AddCommandItem(bool glowButton)
{
    const int command = LstBxCommand->ItemIndex();
    if (command >= 0 && FToolBarCustomizer) {
        const QString text = LstBxCommand->Items()->Strings(command);
        TATBItemProp* record = NewItemProp();
        record->IsDEZButton = !glowButton;
        record->IsGlowButton = glowButton;
        record->CustomizerCreated = true;
        // The "None" entry (the last) stands for no image.
        const int icon = CmBxIcon->ItemIndex();
        // With 3 pictures the combo has entries 0 to 3: entry 3 gives -1, entry 1 gives 1. A combo
        // without a selection gives -1 as well.
        record->ImageIndex = icon == CmBxIcon->Items()->Count() - 1 ? -1 : icon;
        record->ForceImageIndex = true;
        record->Caption = text;
        record->Hint = text;
        record->Visible = true;
        // The command list is filled in the order of the Commands collection and not sorted here,
        // so the row index is also the index into Commands.
        record->CommandID = command;
        InsertItem(text, record);
    }
    UpdateButtons();
}

void TCustomizerForm::AddButtonClick(TObject*)
{
    AddCommandItem(false);
}

void TCustomizerForm::AddGlowButtonClick(TObject*)
{
    AddCommandItem(true);
}

// Finds the lowest numbered separator name that is still free. With VodToolBarSeparator1 and
// VodToolBarSeparator3 taken it returns VodToolBarSeparator2. The loop ends because the list of
// taken names is finite.
QString TCustomizerForm::NewSeparatorName() const
{
    QStringList taken;
    if (FToolBarCustomizer && FToolBarCustomizer->VodToolBar()) {
        TVodToolBar* toolBar = FToolBarCustomizer->VodToolBar();
        // Goes over the toolbar's controls rather than the rows, so the name of a separator whose
        // row was deleted here still counts as taken while the control exists.
        for (int i = 0; i < toolBar->ControlCount(); ++i)
            taken.append(toolBar->Controls(i)->Name());
    }
    // Separators added in this dialog have no control yet; their names are found in the record
    // captions. Without this, two new separators in one session would get the same name.
    for (int i = 0; i < LstBxToolBarItems->Count(); ++i)
        if (const TATBItemProp* record = ItemProp(i); record && record->IsSeparator)
            taken.append(record->Caption);
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("VodToolBarSeparator%1").arg(n);
        if (!taken.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

void TCustomizerForm::SeparatorButtonClick(TObject*)
{
    TATBItemProp* record = NewItemProp();
    record->IsSeparator = true;
    record->CustomizerCreated = true;
    // The generated name goes into the record's caption, while the row shows the plain word.
    record->Caption = NewSeparatorName();
    InsertItem(QStringLiteral("Separator"), record);
    UpdateButtons();
}

void TCustomizerForm::DeleteButtonClick(TObject*)
{
    const int selected = LstBxToolBarItems->ItemIndex();
    if (selected >= 0) {
        // Removes the row only: the record stays in FItemProps until the form is destroyed, and
        // the toolbar's control is not touched.
        LstBxToolBarItems->Items()->Delete(selected);
        const int count = LstBxToolBarItems->Count();
        // The row that moves up takes over the selection. Deleting row 3 of 4 leaves 3 rows and
        // selects row 2; deleting the only row gives -1, no selection.
        LstBxToolBarItems->SetItemIndex(selected < count ? selected : count - 1);
        SetModified();
    }
    UpdateButtons();
}

void TCustomizerForm::ClearButtonClick(TObject*)
{
    if (MessageDlg(QStringLiteral("Are you sure that you want to clear ToolBar?"), mtConfirmation, mbYesNo) != mrNo) {
        LstBxToolBarItems->Clear();
        SetModified();
    }
    UpdateButtons();
}

void TCustomizerForm::LstBxCommandClick(TObject*)
{
    const int command = LstBxCommand->ItemIndex();
    if (command >= 0 && FToolBarCustomizer) {
        const int image = CommandImageIndex(command);
        // Translates the command's image index to a combo entry, the reverse of AddCommandItem:
        // with 3 pictures -1 becomes entry 3. An index beyond the entries, such as 7, leaves the
        // combo as it was.
        const int choice = image == -1 ? CmBxIcon->Items()->Count() - 1 : image;
        if (choice >= 0 && choice < CmBxIcon->Items()->Count())
            CmBxIcon->SetItemIndex(choice);
    }
    UpdateButtons();
}

void TCustomizerForm::LstBxToolBarItemsClick(TObject*)
{
    UpdateButtons();
}

void TCustomizerForm::LstBxToolBarItemsMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    UpdateButtons();
}

void TCustomizerForm::LstBxToolBarItemsDblClick(TObject* sender)
{
    // A double click does no more than the edit button would: its visibility carries the option,
    // its enabled state the kind of the selected item.
    if (BtnEdit->Visible() && BtnEdit->Enabled())
        BtnEditClick(sender);
}

void TCustomizerForm::LstBxToolBarItemsDragOver(TObject*, TObject* source, int, int, TDragState, bool& accept)
{
    // Drags from other controls are refused, so the drop handler has just these two sources to
    // tell apart.
    accept = source == LstBxToolBarItems || source == LstBxCommand;
}

void TCustomizerForm::LstBxToolBarItemsDragDrop(TObject*, TObject* source, int x, int y)
{
    if (source == LstBxToolBarItems) {
        const int from = LstBxToolBarItems->ItemIndex();
        // The true argument asks for existing rows only, so a drop below the last row gives -1 and
        // moves nothing.
        const int to = LstBxToolBarItems->ItemAtPos(TPoint(x, y), true);
        if (from >= 0 && to >= 0) {
            LstBxToolBarItems->Items()->Move(from, to);
            LstBxToolBarItems->SetItemIndex(to);
            SetModified();
        }
    } else if (source == LstBxCommand && LstBxCommand->ItemIndex() >= 0) {
        // A dropped command is inserted as by the button, after the selected row; the drop point
        // plays no part.
        AddButtonClick(source);
    }
    UpdateButtons();
}

void TCustomizerForm::EdtCaptionChange(TObject*)
{
    SetModified();
}

void TCustomizerForm::CmBxGlphPosChange(TObject*)
{
    SetModified();
}

void TCustomizerForm::ChkLargeIconClick(TObject*)
{
    SetModified();
}

void TCustomizerForm::OkBitBtnClick(TObject*)
{
    // The layout is written on every OK, whether or not anything was modified, and before the
    // modal result closes the form.
    SaveToIniFile();
    SetModalResult(mrOk);
}

void TCustomizerForm::SaveToIniFile()
{
    if (!FToolBarCustomizer)
        return;
    // Editors that are hidden leave their field at the layout's initial value, so a setting the
    // user was not offered is not taken from a control.
    TCustomizedLayout layout;
    if (EdtCaption->Visible())
        layout.Caption = EdtCaption->Text();
    if (CmBxGlphPos->Visible())
        layout.GlyphPosition = CmBxGlphPos->ItemIndex();
    if (ChkLargeIcon->Visible())
        layout.LargeIcon = ChkLargeIcon->Checked();
    // The row order is the new toolbar order. The row text goes along with the record because the
    // record can be null.
    for (int i = 0; i < LstBxToolBarItems->Count(); ++i)
        layout.Items.emplace_back(LstBxToolBarItems->Items()->Strings(i), ItemProp(i));
    WriteCustomizedSection(FToolBarCustomizer, layout);
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

void TCustomizerForm::LstBxToolBarItemsDrawItem(TWinControl*, int index, TRect rect, TOwnerDrawState)
{
    TCanvas* canvas = LstBxToolBarItems->Canvas();
    canvas->FillRect(rect);
    TCustomImageList* images = nullptr;
    if (FToolBarCustomizer && FToolBarCustomizer->VodToolBar())
        images = FToolBarCustomizer->VodToolBar()->Images();
    const int left = rect.Left + 2;
    const int top = rect.Top + 2;
    int x = 2;
    // x is the text offset from the left edge of the row: it starts at 2, grows by the picture,
    // and gets 8 more at the end. A 16 pixel picture from an image list gives 2 + 16 + 8 + 8 = 34;
    // a row without a record gives 10.
    if (const TATBItemProp* record = ItemProp(index)) {
        auto drawFromList = [&](TCustomImageList* list) {
            // Uses the record's index rather than the control's, so a picture chosen in the edit
            // dialog shows in the list at once.
            list->Draw(canvas, left, top, record->ImageIndex);
            x += list->Width() + 8;
        };
        if (auto* button = dynamic_cast<TVodToolBarButton*>(record->DEZItem)) {
            TBitmap* glyph = button->Glyph();
            // A button's own glyph takes precedence over the image list.
            if (glyph && !glyph->Empty()) {
                canvas->Draw(left, top, glyph);
                x += glyph->Width();
            } else if (button->ImageIndex() >= 0 && images) {
                drawFromList(images);
            } else if (images) {
                // A button without a picture keeps the space of one, so its text lines up with
                // that of buttons drawn from the list.
                x += images->Width() + 8;
            }
        } else if (dynamic_cast<TVodToolBarSeparator*>(record->DEZItem) || (!record->DEZItem && record->IsSeparator)) {
            x += 8;
        } else if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(record->DEZItem)) {
            TGraphic* picture = glow->Picture();
            if (picture && !picture->Empty()) {
                canvas->Draw(left, top, picture);
                x += picture->Width();
            } else if (glow->ImageIndex() >= 0 && glow->Images()) {
                drawFromList(glow->Images());
            }
        } else if (!record->DEZItem && (record->IsDEZButton || record->IsGlowButton) && images
            && record->ImageIndex >= 0) {
            drawFromList(images);
        }
    }
    x += 8;
    // The height of a fixed text with a tall letter and a descender keeps the baseline the same in
    // all rows, whatever letters a row contains.
    canvas->TextOut(rect.Left + x,
        rect.Top + (LstBxToolBarItems->ItemHeight() - canvas->TextHeight(QStringLiteral("Wg"))) / 2,
        LstBxToolBarItems->Items()->Strings(index));
}

void TCustomizerForm::CmBxIconDrawItem(TWinControl*, int index, TRect rect, TOwnerDrawState)
{
    TCustomImageList* images = nullptr;
    if (FToolBarCustomizer && FToolBarCustomizer->VodToolBar())
        images = FToolBarCustomizer->VodToolBar()->Images();
    DrawIconChoice(CmBxIcon, images, index, rect, QStringLiteral("Wg"));
}

// ---------------------------------------------------------------------------------------
// Editing one button
// ---------------------------------------------------------------------------------------

void TCustomizerForm::BtnEditClick(TObject*)
{
    if (!FToolBarCustomizer)
        return;
    TDialogSettings* settings = FToolBarCustomizer->DialogSettings();
    TButtonProperties* properties = FToolBarCustomizer->ButtonProperties();
    TCustomImageList* images = FToolBarCustomizer->VodToolBar() ? FToolBarCustomizer->VodToolBar()->Images() : nullptr;

    // The form is also owned by this dialog, but the unique_ptr frees it on return, so edit forms
    // do not pile up until the customizer closes.
    std::unique_ptr<TCusBtnForm> form(new TCusBtnForm(this));
    form->SetToolBarCustomizer(FToolBarCustomizer);
    form->LblBtnCaption->SetCaption(settings->ButtonEditCaptionLabel());
    form->LblGlyph->SetCaption(settings->ButtonEditIconLabel());
    form->ChkBtnVis->SetCaption(settings->ButtonEditVisibleCheck());
    form->ChkBtnShowCap->SetCaption(settings->ButtonEditCaptionCheck());
    form->LblBtnHint->SetCaption(settings->ButtonEditHintLabel());
    form->SetCaption(settings->ButtonEditCaption());
    form->BtnOk->SetCaption(settings->OKButtonCaption());
    form->BtnOk->SetHint(settings->OKButtonHint());
    form->BtnCancel->SetCaption(settings->CancelButtonCaption());
    form->BtnCancel->SetHint(settings->CancelButtonHint());

    TComboBox* glyphs = form->CmBxGlyph;
    // Hidden unless the icon may be edited and there are images to choose from; the visibility is
    // read again below to decide on the label.
    glyphs->SetVisible(false);
    if (properties->Glyph() && images) {
        FillIconChoices(glyphs, images, settings->GlyphEditNoneIconCaption());
        glyphs->SetVisible(true);
    }

    const int selected = LstBxToolBarItems->ItemIndex();
    // Null when nothing is selected or the row has no record; the dialog then opens with its
    // controls unfilled and its result is dropped.
    TATBItemProp* record = ItemProp(selected);
    if (record) {
        form->EdtBtnCaption->SetText(record->Caption);
        form->EdtBtnHint->SetText(record->Hint);
        form->ChkBtnShowCap->SetChecked(record->ShowCaption);
        form->ChkBtnVis->SetChecked(record->Visible);
        // A glow button of the design keeps its own pictures: its icon is not edited here.
        const bool foreignGlow = dynamic_cast<TVodCustomGlowButton*>(record->DEZItem) && !record->CustomizerCreated;
        glyphs->SetEnabled(!foreignGlow);
        if (foreignGlow)
            glyphs->SetItemIndex(-1);
        else if (record->ImageIndex < glyphs->Items()->Count())
            glyphs->SetItemIndex(record->ImageIndex);
    }

    // A caption that may not be changed stays readable but disabled, whereas the other properties
    // are hidden.
    form->EdtBtnCaption->SetEnabled(properties->Caption());
    form->LblBtnCaption->SetVisible(form->EdtBtnCaption->Visible());
    form->EdtBtnHint->SetVisible(properties->Hint());
    form->LblBtnHint->SetVisible(properties->Hint());
    glyphs->SetVisible(glyphs->Visible() && properties->Glyph());
    form->LblGlyph->SetVisible(glyphs->Visible());
    form->ChkBtnShowCap->SetVisible(properties->ShowCaption());
    form->ChkBtnVis->SetVisible(properties->Visible());
    // When the visibility box is the only one showing, it moves up to take the place of the
    // missing one.
    if (!form->ChkBtnShowCap->Visible() && form->ChkBtnVis->Visible())
        form->ChkBtnVis->SetBounds(139, 11, form->ChkBtnVis->Width(), form->ChkBtnVis->Height());
    // Has to follow the caption and visibility settings above, as it measures the labels and skips
    // hidden controls.
    form->ArrangeControls();

    const TPoint place = ClientToScreen(TPoint(75, 120));
    form->SetBounds(place.X, place.Y, form->Width(), form->Height());
    // The result is copied only for an item that is a button of either kind, the same test that
    // enables the edit button.
    if (form->ShowModal() == mrOk && record && (IsToolBarButtonItem(record) || IsGlowButtonItem(record))) {
        record->Caption = form->EdtBtnCaption->Text();
        record->Hint = form->EdtBtnHint->Text();
        record->Visible = form->ChkBtnVis->Checked();
        record->ShowCaption = form->ChkBtnShowCap->Checked();
        const int choice = glyphs->ItemIndex();
        // A disabled combo or one without a selection says nothing about the icon, so the record's
        // image index is left alone.
        if (properties->Glyph() && glyphs->Enabled() && choice >= 0) {
            // The last entry stands for no image: with 3 pictures, choice 3 becomes -1 and choice
            // 2 stays 2.
            const int image = choice == glyphs->Items()->Count() - 1 ? -1 : choice;
            if (image != record->ImageIndex) {
                // Set just when another image was picked, so confirming the dialog with the same
                // icon does not force an index.
                record->ForceImageIndex = true;
                record->ImageIndex = image;
            }
        }
        // The row text is what the list draws and what SaveToIniFile hands on, so it has to follow
        // the record's caption.
        LstBxToolBarItems->Items()->SetStrings(selected, record->Caption);
        SetModified();
    }
    UpdateButtons();
}
