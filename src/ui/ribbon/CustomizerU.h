#pragma once
// The toolbar customizer's main dialog. It lists the toolbar's items (one TATBItemProp record
// per entry, a private copy: the toolbar itself is not touched) beside the customizer's
// commands, and offers reordering, adding buttons, glow buttons and separators, deleting and
// editing one button (TCusBtnForm). OK writes the customized section of the layout file
// (SaveToIniFile); the customizer then applies it when Modified. The form is played from its
// resource by the constructor; ShowDialog configures it (Configure) before showing it.
//
// Error model: nothing raises; a dialog without customizer or toolbar loads nothing.
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include <memory>
#include <vector>

class TATBItemProp;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TSpeedButton;
class TVodToolBarCustomizer;

// The modal result of the Reset button: ShowDialog restores the default layout on it.
constexpr int mrCustomizerReset = 100;

class TCustomizerForm : public TForm {
    Q_OBJECT
    WL_CLASS(TCustomizerForm, TForm)
public:
    // Builds the dialog from its resource (client 387 x 363), loading, unmodified.
    explicit TCustomizerForm(TComponent* owner);
    ~TCustomizerForm() override;

    TVodToolBarCustomizer* ToolBarCustomizer() const { return FToolBarCustomizer; }
    void SetToolBarCustomizer(TVodToolBarCustomizer* value) { FToolBarCustomizer = value; }

    // Configuration by the customizer: texts and hints from its DialogSettings, which parts
    // show, LoadComponents, the enabled icon choice, the action buttons Options offers stacked
    // under the move buttons, and the item list's drag mode.
    void Configure();
    // Fills the item list, the command list, the icon choices and the caption group from the
    // customizer's toolbar, then arranges the caption group and ends loading (changes from
    // here on set Modified).
    void LoadComponents();
    // Shows or hides the caption edit and its label.
    void SetCaptionEditing(bool value);
    // Shows or hides the glyph position choice and its label.
    void SetGlyphPosition(bool value);
    // Places the visible parts of the lower group box; without any of them the box goes and
    // the form becomes its height lower, the buttons moving up with it.
    void ArrangeCaptionGroup();
    // Enables each button for the current selection and options.
    void UpdateButtons();
    // Writes the customized section of the layout file from the item list.
    void SaveToIniFile();

    bool Modified() const { return FModified; }
    bool Loading() const { return FLoading; }
    // Sets Modified unless the dialog is still loading.
    void SetModified();

    // The record of item list entry index (nullptr for none or a foreign control).
    TATBItemProp* ItemProp(int index) const;

    // The handlers of the resource's events.
    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void TopButtonClick(TObject* sender);
    void UpButtonClick(TObject* sender);
    void DownButtonClick(TObject* sender);
    void BottomButtonClick(TObject* sender);
    void AddButtonClick(TObject* sender);
    void AddGlowButtonClick(TObject* sender);
    void SeparatorButtonClick(TObject* sender);
    void DeleteButtonClick(TObject* sender);
    void ClearButtonClick(TObject* sender);
    void BtnEditClick(TObject* sender);
    void LstBxToolBarItemsClick(TObject* sender);
    void LstBxToolBarItemsDblClick(TObject* sender);
    void LstBxToolBarItemsMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void LstBxToolBarItemsDragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept);
    void LstBxToolBarItemsDragDrop(TObject* sender, TObject* source, int x, int y);
    void LstBxToolBarItemsDrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
    void LstBxCommandClick(TObject* sender);
    void CmBxIconDrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
    void EdtCaptionChange(TObject* sender);
    void CmBxGlphPosChange(TObject* sender);
    void ChkLargeIconClick(TObject* sender);
    void OkBitBtnClick(TObject* sender);

    TGroupBox* GroupBox1 = nullptr;
    TLabel* LblToolbarItems = nullptr;
    TLabel* LblCommands = nullptr;
    TListBox* LstBxToolBarItems = nullptr;
    TSpeedButton* TopButton = nullptr;
    TSpeedButton* UpButton = nullptr;
    TSpeedButton* DownButton = nullptr;
    TSpeedButton* BottomButton = nullptr;
    TSpeedButton* AddButton = nullptr;
    TSpeedButton* AddGlowButton = nullptr;
    TSpeedButton* SeparatorButton = nullptr;
    TSpeedButton* DeleteButton = nullptr;
    TSpeedButton* ClearButton = nullptr;
    TSpeedButton* BtnEdit = nullptr;
    TListBox* LstBxCommand = nullptr;
    TComboBox* CmBxIcon = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* LblCaption = nullptr;
    TEdit* EdtCaption = nullptr;
    TLabel* LblGlphPos = nullptr;
    TComboBox* CmBxGlphPos = nullptr;
    TCheckBox* ChkLargeIcon = nullptr;
    TButton* BtnOk = nullptr;
    TButton* BtnCancel = nullptr;
    TButton* BtnReset = nullptr;

private:
    // A new record, owned by the form until it is freed.
    TATBItemProp* NewItemProp();
    // Inserts a new entry after the selected one (appended when the selection is the last
    // entry or there is none), selects it and marks the dialog modified.
    void InsertItem(const QString& text, TATBItemProp* record);
    // Add and Add glow button: a record for the selected command.
    void AddCommandItem(bool glowButton);
    // "VodToolBarSeparator" + the smallest N from 1 that neither a child control of the toolbar
    // nor a separator added in this dialog bears (without regard to case).
    QString NewSeparatorName() const;
    // The image index of command index (its ItemIndex; -1 for none).
    int CommandImageIndex(int index) const;
    // Moves the selected entry to index and selects it.
    void MoveSelectedItem(int index);

    bool FModified = false;
    bool FLoading = false;
    bool FCanEditBtn = false;
    TVodToolBarCustomizer* FToolBarCustomizer = nullptr;
    std::vector<std::unique_ptr<TATBItemProp>> FItemProps;
};
