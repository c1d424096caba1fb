#pragma once
// The toolbar customizer's button dialog: caption, hint, icon, caption visibility and
// visibility of one item of the main dialog's list. The main dialog fills and arranges it
// (TCustomizerForm::BtnEditClick) and reads it back after OK.
//
// Error model: nothing raises. Thread-safety: UI thread only.
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TButton;
class TCheckBox;
class TComboBox;
class TCustomImageList;
class TEdit;
class TFormBuilder;
class TGroupBox;
class TLabel;
class TVodToolBarCustomizer;

// The frame both customizer dialogs share: caption, a tool window with only the system menu
// button, the client size, the button face colour and the dialog font.
void SetCustomizerFormFrame(TForm* form, const QString& caption, int clientWidth, int clientHeight);
// A label of the dialogs' resources, sized by its caption.
TLabel* PlaceCustomizerLabel(
    TFormBuilder& builder, const QString& name, TWinControl* parent, int left, int top, const QString& caption);
// The icon choices of both dialogs: with images, one empty entry per picture (the item height
// fitting a picture); always noneCaption last.
void FillIconChoices(TComboBox* combo, TCustomImageList* images, const QString& noneCaption);
// Draws icon choice index of combo: the picture of images, or, for the entry after the last
// picture, its text vertically centred by the height of measureText. Nothing without images.
void DrawIconChoice(
    TComboBox* combo, TCustomImageList* images, int index, const TRect& rect, const QString& measureText);

class TCusBtnForm : public TForm {
    Q_OBJECT
    WL_CLASS(TCusBtnForm, TForm)
public:
    // Builds the dialog from its resource (client 248 x 140).
    explicit TCusBtnForm(TComponent* owner);

    TVodToolBarCustomizer* ToolBarCustomizer() const { return FToolBarCustomizer; }
    void SetToolBarCustomizer(TVodToolBarCustomizer* value) { FToolBarCustomizer = value; }

    // Places the labels in a column as wide as the widest label whose control shows, the
    // edits after it and the check boxes after the edits, widening the group box and the
    // form where they need it, and centres OK and Cancel.
    void ArrangeControls();

    void CmBxGlyphDrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
    void OkBitBtnClick(TObject* sender);

    TGroupBox* GroupBox1 = nullptr;
    TLabel* LblBtnCaption = nullptr;
    TEdit* EdtBtnCaption = nullptr;
    TLabel* LblBtnHint = nullptr;
    TEdit* EdtBtnHint = nullptr;
    TLabel* LblGlyph = nullptr;
    TComboBox* CmBxGlyph = nullptr;
    TCheckBox* ChkBtnShowCap = nullptr;
    TCheckBox* ChkBtnVis = nullptr;
    TButton* BtnOk = nullptr;
    TButton* BtnCancel = nullptr;

private:
    TVodToolBarCustomizer* FToolBarCustomizer = nullptr;
};
