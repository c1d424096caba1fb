// The button controls: push button, check box and radio button over their Qt widgets.
#include "platform/gui/StdCtrls.h"

#include "platform/core/Application.h"
#include "platform/gui/Forms.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The caption on a Qt button; accelerators are the form's business (CM_DIALOGCHAR), so the
// button's own mnemonic shortcut is removed.
void SetButtonCaption(QAbstractButton* button, const QString& caption)
{
    // setText derives a shortcut from an ampersand in the caption, so the empty key sequence has
    // to come second; in the other order each new caption would bring the mnemonic back.
    button->setText(caption);
    button->setShortcut(QKeySequence());
}

// The side of a check or radio button's caption: taLeftJustify puts it left of the box,
// anything else right. Returns the alignment kept.
TAlignment SetButtonAlignment(QAbstractButton* button, TAlignment value)
{
    // Everything but taLeftJustify folds to taRightJustify, so a caller that passes taCenter gets
    // taRightJustify back and stores that.
    const TAlignment alignment = value == taLeftJustify ? taLeftJustify : taRightJustify;
    // A right-to-left layout mirrors the button, which moves the box to the right and the caption
    // to its left.
    button->setLayoutDirection(alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    return alignment;
}

// A QCheckBox whose click asks its control for the next state.
class TCheckBoxWidget : public QCheckBox {
public:
    explicit TCheckBoxWidget(TCheckBox* owner) : FOwner(owner) {}

protected:
    // Qt calls this for a click. The base is not called: Toggle picks the next state and SetState
    // writes it to the box, so FState and the widget change together.
    void nextCheckState() override
    {
        GuardedCall([this] { FOwner->Toggle(); });
    }
    // The whole control is the button, not only the box and the text.
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    TCheckBox* FOwner;
};

// A QRadioButton whose click checks its control (a checked one stays checked).
class TRadioButtonWidget : public QRadioButton {
public:
    // With auto-exclusion Qt would uncheck siblings by itself, leaving their FChecked behind, and
    // would refuse to uncheck the checked one. TRadioButton::SetChecked does the exclusion
    // instead.
    explicit TRadioButtonWidget(TRadioButton* owner) : FOwner(owner) { setAutoExclusive(false); }

protected:
    void nextCheckState() override
    {
        GuardedCall([this] { FOwner->SetChecked(true); });
    }
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void checkStateSet() override {}

private:
    TRadioButton* FOwner;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TButton
// ---------------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWidgetControl(owner)
{
    FButton = new QPushButton;
    // An auto-default button can become a QDialog's default by taking the focus; here FActive
    // alone decides.
    FButton->setAutoDefault(false);
    SetBounds(Left(), Top(), 75, 25);
    SetWidget(FButton);
    QObject::connect(FButton, &QPushButton::clicked, this, [this] { GuardedCall([this] { Click(); }); });
}

TButton::~TButton() = default;

// Recomputes FActive, the flag CMDialogKey tests for Return, by the same rule as CMFocusChanged.
void TButton::SetDefault(bool value)
{
    FDefault = value;
    // Return clicks the default button unless another button has the focus.
    TWinControl* focused = nullptr;
    if (auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this)))
        focused = form->ActiveControl();
    // Without a form or a focused TButton, FDefault decides. With the focus on another button, a
    // default button gets false here, while the focused one answers Return even if its own
    // FDefault is false.
    FActive = dynamic_cast<TButton*>(focused) ? focused == this : FDefault;
    FButton->setDefault(FActive);
}

void TButton::Click()
{
    // The result is set before the inherited Click, so whatever that runs finds it on the form
    // already. Zero leaves the form's result alone.
    if (FModalResult != 0)
        if (auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this)))
            form->SetModalResult(FModalResult);
    TWidgetControl::Click();
}

void TButton::CMTextChanged(TMessage& message)
{
    TWidgetControl::CMTextChanged(message);
    SetButtonCaption(FButton, Caption());
}

void TButton::CMFocusChanged(TMessage& message)
{
    // LParam carries the control that has the focus now; null fails the cast and falls back to
    // FDefault.
    auto* focused = reinterpret_cast<TControl*>(message.LParam);
    FActive = dynamic_cast<TButton*>(focused) ? focused == this : FDefault;
    FButton->setDefault(FActive);
    TWidgetControl::CMFocusChanged(message);
}

void TButton::CMDialogKey(TMessage& message)
{
    const int key = int(message.WParam);
    const bool noShift = (KeyDataToShiftState(message.LParam) & (ssShift | ssAlt | ssCtrl)) == 0;
    // Return belongs to the active button, Escape to a cancel button, and Shift, Alt or Ctrl rules
    // out both: Ctrl+Return goes on to the inherited handler.
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && noShift && CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    TWidgetControl::CMDialogKey(message);
}

void TButton::CMDialogChar(TMessage& message)
{
    // SetButtonCaption took Qt's own shortcut away, so the accelerator arrives here. The click
    // does not move the focus to the button, unlike in the check box and the radio button.
    if (IsAccel(int(message.WParam), Caption()) && CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    TWidgetControl::CMDialogChar(message);
}

void TButton::WMGetDlgCode(TMessage& message)
{
    // Claims no arrows, Tab or characters, which leaves those keys to the form.
    message.Result = DLGC_BUTTON;
}

// ---------------------------------------------------------------------------------------
// TCheckBox
// ---------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TWidgetControl(owner)
{
    FBox = new TCheckBoxWidget(this);
    SetBounds(Left(), Top(), 97, 17);
    SetWidget(FBox);
}

TCheckBox::~TCheckBox() = default;

void TCheckBox::SetState(TCheckBoxState value)
{
    // Setting the current state again raises no click.
    if (value == FState)
        return;
    FState = value;
    // Code may set cbGrayed while FAllowGrayed is false. The widget then stays tristate
    // afterwards, which does not affect clicks, as Toggle goes by FAllowGrayed.
    if (value == cbGrayed)
        FBox->setTristate(true);
    FBox->setCheckState(value == cbChecked ? Qt::Checked : value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    // A change from code clicks just like one by the user, except while loading. FState is set by
    // now, so a handler reads the new state.
    if (!IsLoading())
        Click();
}

void TCheckBox::SetAllowGrayed(bool value)
{
    FAllowGrayed = value;
    FBox->setTristate(value || FState == cbGrayed);
}

void TCheckBox::SetAlignment(TAlignment value)
{
    FAlignment = SetButtonAlignment(FBox, value);
}

// With FAllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it a box that code
// has grayed still goes to checked and then alternates between two states.
void TCheckBox::Toggle()
{
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCheckBox::CMTextChanged(TMessage& message)
{
    TWidgetControl::CMTextChanged(message);
    SetButtonCaption(FBox, Caption());
}

void TCheckBox::CMDialogChar(TMessage& message)
{
    if (IsAccel(int(message.WParam), Caption()) && CanFocus()) {
        // The focus may not arrive, and then the state stays as it is; the character counts as
        // used either way.
        SetFocus();
        if (Focused())
            Toggle();
        message.Result = 1;
        return;
    }
    TWidgetControl::CMDialogChar(message);
}

void TCheckBox::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_BUTTON;
}

// ---------------------------------------------------------------------------------------
// TRadioButton
// ---------------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TWidgetControl(owner)
{
    FRadio = new TRadioButtonWidget(this);
    SetBounds(Left(), Top(), 113, 17);
    SetWidget(FRadio);
    // An unchecked radio button is no tab stop. SetChecked moves the stop along with the check, so
    // Tab enters a group at its checked button.
    SetTabStop(false);
}

TRadioButton::~TRadioButton() = default;

void TRadioButton::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    // Set before the siblings are visited. If A is checked and B gets SetChecked(true), B is
    // marked first, then A is cleared through this same method and returns at the test below
    // without a click of its own.
    FChecked = value;
    SetTabStop(value);
    FRadio->setChecked(value);
    if (!value)
        return;
    // The group is the set of TRadioButton controls directly under the same parent; without a
    // parent there is nothing to clear.
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling != this)
                sibling->SetChecked(false);
        }
    }
    // Comes last, so that a click handler finds the siblings cleared already.
    if (!IsLoading())
        Click();
}

void TRadioButton::SetAlignment(TAlignment value)
{
    FAlignment = SetButtonAlignment(FRadio, value);
}

void TRadioButton::CMTextChanged(TMessage& message)
{
    TWidgetControl::CMTextChanged(message);
    SetButtonCaption(FRadio, Caption());
}

void TRadioButton::CMDialogChar(TMessage& message)
{
    if (IsAccel(int(message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        SetChecked(true);
        message.Result = 1;
        return;
    }
    TWidgetControl::CMDialogChar(message);
}

void TRadioButton::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_BUTTON;
}
