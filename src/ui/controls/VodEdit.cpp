// The styled masked edit: colour bookkeeping, keys, clipboard events and styles.
#include "ui/controls/VodEdit.h"

#include "platform/gui/Forms.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

TVodCustomMaskEdit::TVodCustomMaskEdit(TComponent* owner) : TCustomMaskEdit(owner)
{
    FFontColor = Font()->Color();
    const bool designing = IsDesigning() && !(owner && owner->IsLoading());
    if (designing) {
        const TVodStyle style = FindFormStyle(owner, tsOffice2019White);
        SetComponentStyle(style);
        if (IsLightStyle(style))
            SetParentFont(true);
    }
    FVodStyle = tsCustom;
}

TVodCustomMaskEdit::~TVodCustomMaskEdit() = default;

QString TVodCustomMaskEdit::Version() const
{
    const int nr = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4").arg(nr >> 24).arg((nr >> 16) & 0xFF).arg((nr >> 8) & 0xFF).arg(nr & 0xFF);
}

void TVodCustomMaskEdit::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Qt::Alignment alignment = Qt::AlignLeft;
    if (value == taRightJustify)
        alignment = Qt::AlignRight;
    else if (value == taCenter)
        alignment = Qt::AlignHCenter;
    LineEdit()->setAlignment(alignment | Qt::AlignVCenter);
}

void TVodCustomMaskEdit::SetColor(TColor value)
{
    if (IsLoading())
        FLoadedColor = value;
    TCustomMaskEdit::SetColor(value);
    if (!IsLoading() && !FSettingColor)
        FNormalColor = value;
}

#define WL_STORE_INVALIDATE(Name, Type, Field)                                                                         \
    void TVodCustomMaskEdit::Set##Name(Type value)                                                                     \
    {                                                                                                                  \
        Field = value;                                                                                                 \
        Invalidate();                                                                                                  \
    }
WL_STORE_INVALIDATE(DisabledColor, TColor, FDisabledColor)
WL_STORE_INVALIDATE(DisabledBorder, bool, FDisabledBorder)
WL_STORE_INVALIDATE(SoftBorder, bool, FSoftBorder)
WL_STORE_INVALIDATE(FlatLineColor, TColor, FFlatLineColor)
WL_STORE_INVALIDATE(FlatParentColor, bool, FFlatParentColor)
WL_STORE_INVALIDATE(FocusBorderColor, TColor, FFocusBorderColor)
WL_STORE_INVALIDATE(FocusBorder, bool, FFocusBorder)
#undef WL_STORE_INVALIDATE

void TVodCustomMaskEdit::SetBorderColor(TColor value)
{
    if (FBorderColor == value)
        return;
    FBorderColor = value;
    Invalidate();
}

TColor TVodCustomMaskEdit::ParentBrushColor() const
{
    return Parent() ? Parent()->Color() : clBtnFace;
}

void TVodCustomMaskEdit::SetFlat(bool value)
{
    if (FFlat == value)
        return;
    FFlat = value;
    if (value) {
        if (!IsLoading() && FFlatParentColor)
            SetColor(ParentBrushColor());
    } else {
        SetColor(clWindow);
    }
    LineEdit()->setFrame(!value);
    Invalidate();
}

void TVodCustomMaskEdit::SetModified(bool value)
{
    if (FShowModified)
        Font()->SetColor(value ? FModifiedColor : FFontColor);
    TCustomMaskEdit::SetModified(value);
}

void TVodCustomMaskEdit::SetEnabled(bool value)
{
    const bool was = Enabled();
    TCustomMaskEdit::SetEnabled(value);
    if (IsLoading() || IsDesigning() || was == value)
        return;
    if (value) {
        SetColor(FNormalColor);
    } else {
        const TColor normal = Color();
        SetColor(FDisabledColor);
        FNormalColor = normal;
    }
}

void TVodCustomMaskEdit::WMSetFocus(TMessage& message)
{
    if (!IsLoading()) {
        if (FFocusColor != clNone) {
            const TColor normal = FNormalColor;
            FSettingColor = true;
            TCustomMaskEdit::SetColor(FFocusColor);
            FSettingColor = false;
            FNormalColor = normal;
        }
        if (!FShowModified) {
            FFontColor = Font()->Color();
            if (FFocusFontColor != clNone)
                Font()->SetColor(FFocusFontColor);
        }
        FOriginalValue = Text();
    }
    TCustomMaskEdit::WMSetFocus(message);
}

void TVodCustomMaskEdit::WMKillFocus(TMessage& message)
{
    if (!IsLoading()) {
        FSettingColor = true;
        TCustomMaskEdit::SetColor(FNormalColor);
        FSettingColor = false;
        if (!FShowModified)
            Font()->SetColor(FFontColor);
    }
    TCustomMaskEdit::WMKillFocus(message);
}

void TVodCustomMaskEdit::DoEnter()
{
    TCustomMaskEdit::DoEnter();
    if (IsMasked() && FSelectFirstChar) {
        SetSelStart(0);
        SetSelLength(1);
    }
}

void TVodCustomMaskEdit::CMMouseEnter(TMessage& message)
{
    TCustomMaskEdit::CMMouseEnter(message);
    if (FAutoFocus && CanFocus() && !Focused())
        SetFocus();
}

void TVodCustomMaskEdit::MoveToNextControl()
{
    if (TWinControl* form = GetParentForm(this))
        form->SelectNext(this, !(GetKeyState(VK_SHIFT) < 0), true);
}

void TVodCustomMaskEdit::CMWantSpecialKey(TMessage& message)
{
    const int key = int(message.WParam);
    if (key == VK_RETURN && FReturnIsTab) {
        message.Result = 1; // Enter comes to KeyDown, which moves on
        return;
    }
    if (key == VK_ESCAPE && (FCanUndo && FAlignment != taLeftJustify)) {
        message.Result = 1;
        return;
    }
    if (key == VK_ESCAPE && IsMasked() && Modified()) {
        message.Result = 1;
        return;
    }
    TCustomMaskEdit::CMWantSpecialKey(message);
}

void TVodCustomMaskEdit::KeyDown(WORD& key, TShiftState shift)
{
    FGotReturn = key == VK_RETURN;
    if (key == VK_ESCAPE && FAlignment != taLeftJustify && FCanUndo) {
        SetText(FOriginalValue);
        SelectAll();
    }
    TCustomMaskEdit::KeyDown(key, shift);
    if (key == VK_RETURN && FReturnIsTab && FGotReturn) {
        key = 0;
        MoveToNextControl(); // Enter moves on as Tab does; its character still follows
    }
}

void TVodCustomMaskEdit::KeyPress(QChar& key)
{
    if (key.unicode() == 13) {
        // OnKeyPress sees Enter; the character goes no further.
        TCustomMaskEdit::KeyPress(key);
        key = QChar();
        return;
    }
    TCustomMaskEdit::KeyPress(key);
    if (FShowModified && Modified())
        Font()->SetColor(FModifiedColor);
}

void TVodCustomMaskEdit::KeyUp(WORD& key, TShiftState shift)
{
    TCustomMaskEdit::KeyUp(key, shift);
    FGotReturn = false;
    const QString text = Text();
    if (!text.contains(QLatin1Char(' ')) && SelStart() == int(EditText().size()) && IsMasked() && !text.isEmpty()) {
        bool accept = true;
        if (OnMaskComplete)
            OnMaskComplete(this, text, accept);
        if (FAutoTab && accept)
            MoveToNextControl();
    }
}

void TVodCustomMaskEdit::CopyToClipboard()
{
    bool allow = true;
    if (OnClipboardCopy)
        OnClipboardCopy(this, SelText(), allow);
    if (!allow)
        return;
    TCustomMaskEdit::CopyToClipboard();
    if (OnAfterClipboardCopy)
        OnAfterClipboardCopy(this);
}

void TVodCustomMaskEdit::CutToClipboard()
{
    bool allow = true;
    if (OnClipboardCut)
        OnClipboardCut(this, SelText(), allow);
    if (!allow)
        return;
    TCustomMaskEdit::CutToClipboard();
    if (OnAfterClipboardCut)
        OnAfterClipboardCut(this);
}

void TVodCustomMaskEdit::PasteFromClipboard()
{
    if (ReadOnly())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QString result;
    int selStart = 0;
    int selLength = 0;
    PreviewPaste(text, result, selStart, selLength);
    bool allow = true;
    if (OnClipboardPaste)
        OnClipboardPaste(this, result, allow);
    if (!allow)
        return;
    TCustomMaskEdit::PasteFromClipboard();
    SetSelStart(selStart);
    SetSelLength(selLength);
    if (OnAfterClipboardPaste)
        OnAfterClipboardPaste(this);
}

void TVodCustomMaskEdit::ValidateEdit()
{
    if (OnValidateEdit)
        OnValidateEdit(this);
    TCustomMaskEdit::ValidateEdit();
}

void TVodCustomMaskEdit::ValidateError()
{
    if (OnValidateError)
        OnValidateError(this);
}

void TVodCustomMaskEdit::SetComponentStyle(TVodStyle AStyle)
{
    FVodStyle = AStyle;
    if (AStyle == tsCustom)
        return;
    const TColor parent = ParentBrushColor();
    TColor color = 0xFFFFFF;
    TColor line = clWindowText;
    TColor focusFont = clWindowText;
    TColor fontColor = clWindowText;
    switch (AStyle) {
    case tsOffice2013LightGray:
    case tsOffice2013Gray:
    case tsOffice2016White: color = FFlat ? parent : 0xFFFFFF; break;
    case tsOffice2016Gray: color = FFlat ? parent : 0xB2B2B2; line = 0x444444; break;
    case tsOffice2016Black:
        color = FFlat ? parent : 0x363636;
        line = 0x444444;
        focusFont = 0xC0C0C0;
        fontColor = 0xC0C0C0;
        break;
    case tsOffice2019White:
        color = FFlat ? parent : 0xFFFFFF;
        line = 0xABABAB;
        focusFont = 0x3B3B3B;
        fontColor = 0x444648;
        break;
    case tsOffice2019Gray:
        color = FFlat ? parent : 0xB8BBBE;
        line = 0x808080;
        focusFont = FFlat ? 0xFFFFFF : 0x1E1F20;
        fontColor = 0x232425;
        break;
    case tsOffice2019Black:
        color = FFlat ? parent : 0x444444;
        line = 0x686868;
        focusFont = 0xFFFFFF;
        fontColor = 0xFFFFFF;
        break;
    default: color = FFlat && FFlatParentColor ? parent : 0xFFFFFF; break;
    }
    SetColor(color);
    SetFlatLineColor(line);
    SetFocusFontColor(focusFont);
    Font()->SetColor(fontColor);
    FFontColor = fontColor;
    SetFocusColor(Color());
}
