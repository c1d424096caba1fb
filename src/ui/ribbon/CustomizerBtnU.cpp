/*
 * Builds and lays out the small dialog that edits one toolbar item, and holds the helpers it
 * shares with the main customizer dialog: form frame, label placing, and filling and drawing an
 * icon combo. The dialog does not touch the item itself: its caller fills the controls, decides
 * which of them show, calls ArrangeControls, runs the form and reads the controls back after mrOk.
 * FillIconChoices and DrawIconChoice share one index scheme, picture indexes first and the text
 * entry last, so a change to one needs the same change in the other.
 */
#include "ui/ribbon/CustomizerBtnU.h"

#include "platform/gui/FormBuilder.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/ribbon/VodToolBarCustomizer.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <algorithm>

TLabel* PlaceCustomizerLabel(
    TFormBuilder& builder, const QString& name, TWinControl* parent, int left, int top, const QString& caption)
{
    auto* label = builder.Place<TLabel>(name, parent, left, top, 0, 13);
    label->SetCaption(caption);
    return label;
}

void SetCustomizerFormFrame(TForm* form, const QString& caption, int clientWidth, int clientHeight)
{
    form->SetCaption(caption);
    form->SetBorderStyle(bsToolWindow);
    form->SetBorderIcons(BorderIconBit(biSystemMenu));
    form->SetBounds(form->Left(), form->Top(), clientWidth, clientHeight);
    form->SetColor(clBtnFace);
    form->Font()->SetName(QStringLiteral("MS Sans Serif"));
    form->Font()->SetHeight(-11);
}

void FillIconChoices(TComboBox* combo, TCustomImageList* images, const QString& noneCaption)
{
    TStrings* items = combo->Items();
    items->BeginUpdate();
    items->Clear();
    if (images) {
        // DrawIconChoice starts a picture 2 pixels below the top of the entry, so 3 extra pixels
        // leave one free below it.
        combo->SetItemHeight(images->Height() + 3);
        // The texts stay empty because the entry index alone names the picture: with 3 pictures
        // the entries are 0 to 2 and the text entry is 3.
        for (int i = 0; i < images->Count(); ++i)
            items->Add(QString());
    }
    items->Add(noneCaption);
    items->EndUpdate();
}

void DrawIconChoice(
    TComboBox* combo, TCustomImageList* images, int index, const TRect& rect, const QString& measureText)
{
    TCanvas* canvas = combo->Canvas();
    canvas->FillRect(rect);
    if (!images)
        return;
    if (index < images->Count())
        images->Draw(canvas, rect.Left + 2, rect.Top + 2, index);
    else if (index == images->Count())
        canvas->TextOut(rect.Left + 4, rect.Top + (combo->ItemHeight() - canvas->TextHeight(measureText)) / 2,
            combo->Items()->Strings(index));
}

TCusBtnForm::TCusBtnForm(TComponent* owner)
    : TForm(owner)
{
    TFormBuilder builder(this, QStringLiteral("CusBtnForm"));
    SetCustomizerFormFrame(this, QStringLiteral("CusBtnForm"), 248, 140);

    GroupBox1 = builder.Place<TGroupBox>(QStringLiteral("GroupBox1"), this, 8, 0, 233, 102);
    LblBtnCaption
        = PlaceCustomizerLabel(builder, QStringLiteral("LblBtnCaption"), GroupBox1, 9, 17, QStringLiteral("Caption"));
    EdtBtnCaption = builder.Place<TEdit>(QStringLiteral("EdtBtnCaption"), GroupBox1, 50, 14, 73, 21);
    LblBtnHint = PlaceCustomizerLabel(builder, QStringLiteral("LblBtnHint"), GroupBox1, 26, 42, QStringLiteral("Hint"));
    EdtBtnHint = builder.Place<TEdit>(QStringLiteral("EdtBtnHint"), GroupBox1, 50, 38, 73, 21);
    LblGlyph = PlaceCustomizerLabel(builder, QStringLiteral("LblGlyph"), GroupBox1, 23, 67, QStringLiteral("Icon"));
    CmBxGlyph = builder.Place<TComboBox>(QStringLiteral("CmBxGlyph"), GroupBox1, 50, 62, 74, 19);
    CmBxGlyph->SetStyle(csOwnerDrawFixed);
    CmBxGlyph->SetItemHeight(13);
    CmBxGlyph->OnDrawItem = [this](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        CmBxGlyphDrawItem(control, index, rect, state);
    };
    LblBtnCaption->SetFocusControl(EdtBtnCaption);
    LblBtnHint->SetFocusControl(EdtBtnHint);
    LblGlyph->SetFocusControl(CmBxGlyph);
    ChkBtnShowCap = builder.Place<TCheckBox>(QStringLiteral("ChkBtnShowCap"), GroupBox1, 129, 17, 100, 17);
    ChkBtnShowCap->SetCaption(QStringLiteral("Show Captions"));
    ChkBtnVis = builder.Place<TCheckBox>(QStringLiteral("ChkBtnVis"), GroupBox1, 129, 38, 99, 17);
    ChkBtnVis->SetCaption(QStringLiteral("Visible"));

    BtnOk = builder.Place<TButton>(QStringLiteral("BtnOk"), this, 49, 109, 75, 25);
    BtnOk->SetCaption(QStringLiteral("&OK"));
    BtnOk->SetDefault(true);
    // OK gets its modal result in the handler, Cancel straight from its ModalResult.
    BtnOk->OnClick = [this](TObject* sender) { OkBitBtnClick(sender); };
    BtnCancel = builder.Place<TButton>(QStringLiteral("BtnCancel"), this, 124, 109, 75, 25);
    BtnCancel->SetCaption(QStringLiteral("&Cancel"));
    BtnCancel->SetCancel(true);
    BtnCancel->SetModalResult(mrCancel);
    builder.Finish();
}

// Measures label widths and reads Visible, so captions and visibility must be final before the
// call.
void TCusBtnForm::ArrangeControls()
{
    int column = 0;
    if (EdtBtnCaption->Visible())
        column = std::max(column, LblBtnCaption->Width());
    if (EdtBtnHint->Visible())
        column = std::max(column, LblBtnHint->Width());
    if (CmBxGlyph->Visible())
        column = std::max(column, LblGlyph->Width());
    // With no labelled control showing there is no column to align to, and the positions from the
    // constructor stay.
    if (column <= 0)
        return;
    const std::pair<TLabel*, TWinControl*> rows[]
        = {{LblBtnCaption, EdtBtnCaption}, {LblBtnHint, EdtBtnHint}, {LblGlyph, CmBxGlyph}};
    for (const auto& [label, control] : rows) {
        // Labels end 5 pixels before their controls: with a column of 40 the controls start at 52,
        // and a label 30 wide starts at 17 and ends at 47.
        control->SetLeft(column + 12);
        label->SetLeft(column + 7 - label->Width());
    }
    // A column of 40 gives 40 + 73 + 16 = 129, the check boxes' initial place; the maximum below
    // means they move right but not left.
    const int checkLeft = column + EdtBtnCaption->Width() + 16;
    ChkBtnShowCap->SetLeft(std::max(ChkBtnShowCap->Left(), checkLeft));
    ChkBtnVis->SetLeft(std::max(ChkBtnVis->Left(), checkLeft));
    // The edit's width stands in for the room a check box needs. With check boxes at 161, 161 + 73
    // = 234 reaches the box width of 233, so the box grows to 237.
    if (ChkBtnShowCap->Left() + EdtBtnCaption->Width() >= GroupBox1->Width()) {
        GroupBox1->SetWidth(ChkBtnShowCap->Left() + EdtBtnCaption->Width() + 3);
        const int right = GroupBox1->Left() + GroupBox1->Width();
        if (right >= ClientWidth())
            SetWidth(right + 6);
    }
    // The two buttons meet at the middle of the client area: at a width of 248, OK starts at 49
    // and Cancel at 124.
    BtnOk->SetLeft(ClientWidth() / 2 - BtnOk->Width());
    BtnCancel->SetLeft(BtnOk->Left() + BtnOk->Width());
}

void TCusBtnForm::CmBxGlyphDrawItem(TWinControl*, int index, TRect rect, TOwnerDrawState)
{
    TCustomImageList* images = nullptr;
    if (FToolBarCustomizer && FToolBarCustomizer->VodToolBar())
        images = FToolBarCustomizer->VodToolBar()->Images();
    DrawIconChoice(CmBxGlyph, images, index, rect, QStringLiteral("X"));
}

void TCusBtnForm::OkBitBtnClick(TObject*)
{
    SetModalResult(mrOk);
}
