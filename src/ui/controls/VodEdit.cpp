// The styled masked edit: colour bookkeeping, keys, clipboard events and styles.
#include "ui/controls/VodEdit.h"

#include "platform/gui/Forms.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <cmath>

// Implements a masked edit that swaps its background and font colours as it gains and loses focus
// or is disabled, decides where Enter and Escape go, and keeps an attached label beside it.
// FNormalColor and FFontColor hold the colours to return to, so code that shows a temporary colour
// has to keep or restore them. While a form loads, setters mostly just store values; Loaded then
// applies them in a fixed order. Label changes go through UpdateLabel, which picks the font, and
// PositionLabel, which measures and places. The label font is scaled from FLblFntHeight, with
// FScalingLabelFont telling LabelFontChanged to ignore the scaled height.
TVodCustomMaskEdit::TVodCustomMaskEdit(TComponent* owner)
    : TCustomMaskEdit(owner), FLabelFont(std::make_unique<TFont>())
{
    // Set before OnChange is assigned, so this first height does not run LabelFontChanged;
    // FLblFntHeight already starts at the same -11.
    FLabelFont->SetHeight(-11);
    FLabelFont->OnChange = [this](TObject*) { LabelFontChanged(); };
    FFontColor = Font()->Color();
    FIsThemed = IsComCtl6();
    const bool designing = IsDesigning() && !(owner && owner->IsLoading());
    if (designing) {
        const TVodStyle style = FindFormStyle(owner, tsOffice2019White);
        SetComponentStyle(style);
        // Has to come after SetComponentStyle: that recolours FLabelFont, and in a designer
        // LabelFontChanged answers a font change by turning ParentFont off.
        if (IsLightStyle(style))
            SetParentFont(true);
    }
    // The preset leaves only its colours behind; UIStyle reports tsCustom from the start.
    FVodStyle = tsCustom;
}

TVodCustomMaskEdit::~TVodCustomMaskEdit()
{
    // The handler captures this, so it is detached before the members and the base class are torn
    // down.
    FLabelFont->OnChange = nullptr;
}

QString TVodCustomMaskEdit::Version() const
{
    const int nr = GetVersionNr();
    // One byte per part, highest first: 0x03050401 >> 24 is 3, then (0x0305 & 0xFF) is 5, then 4
    // and 1. The top part needs no mask because nothing lies above it.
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
    // The alignment is more than visual: IsMultiLine and the Escape undo in KeyDown both test
    // FAlignment.
    LineEdit()->setAlignment(alignment | Qt::AlignVCenter);
}

void TVodCustomMaskEdit::SetColor(TColor value)
{
    // During loading the colour is only noted in FLoadedColor, and FNormalColor stays untouched
    // until Loaded sets the colour again.
    if (IsLoading())
        FLoadedColor = value;
    TCustomMaskEdit::SetColor(value);
    // FSettingColor marks a temporary focus colour, which must not become the colour to return to.
    if (!IsLoading() && !FSettingColor)
        FNormalColor = value;
}

#define WL_STORE_INVALIDATE(Name, Type, Field)                                                                         \
    void TVodCustomMaskEdit::Set##Name(Type value)                                                                     \
    {                                                                                                                  \
        Field = value;                                                                                                 \
        Invalidate();                                                                                                  \
    }
// These setters repaint even when the value is unchanged. Storing FlatParentColor does not
// recolour the edit by itself; the flag is read in SetFlat, in Loaded and in the fallback case of
// SetComponentStyle.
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
    // Besides saving work, this keeps a second SetFlat(true) from recording bsNone as the border
    // to restore.
    if (FFlat == value)
        return;
    FFlat = value;
    if (value) {
        if (!IsLoading() && FFlatParentColor)
            SetColor(ParentBrushColor());
        // Read before the next line replaces it; leaving the flat state puts this style back.
        FOldBorder = BorderStyle();
        SetBorderStyle(bsNone);
        SetFlatRect(true);
    } else {
        // Leaving the flat state goes to clWindow, not to the background used before. Outside
        // loading, SetColor also makes it the new FNormalColor.
        SetColor(clWindow);
        SetBorderStyle(FOldBorder);
        SetFlatRect(false);
    }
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
    // Read before the base class changes it, so that a real change can be told from a repeated
    // call.
    const bool was = Enabled();
    TCustomMaskEdit::SetEnabled(value);
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(value);
    // A repeated disable must stop here: ShowDisabledColor would take the disabled colour on
    // screen for the normal one, and enabling would then stay grey. When loading, Loaded does the
    // colouring instead.
    if (IsLoading() || IsDesigning() || was == value)
        return;
    if (value)
        SetColor(FNormalColor);
    else
        ShowDisabledColor();
}

void TVodCustomMaskEdit::ShowDisabledColor()
{
    // SetColor overwrites FNormalColor outside loading, so the current colour is saved first and
    // put back afterwards. With a white edit and the default DisabledColor, Color becomes 0xC0C0C0
    // while FNormalColor stays white.
    const TColor normal = Color();
    SetColor(FDisabledColor);
    FNormalColor = normal;
}

void TVodCustomMaskEdit::WMSetFocus(TMessage& message)
{
    if (!IsLoading()) {
        if (FFocusColor != clNone) {
            // The flag and the saved copy both protect FNormalColor, which WMKillFocus needs to
            // undo the focus colour.
            const TColor normal = FNormalColor;
            FSettingColor = true;
            TCustomMaskEdit::SetColor(FFocusColor);
            FSettingColor = false;
            FNormalColor = normal;
        }
        // With ShowModified the font colour carries the modified mark, so focus leaves it alone,
        // and WMKillFocus makes the same test. Otherwise the present colour is saved here for the
        // way back.
        if (!FShowModified) {
            FFontColor = Font()->Color();
            if (FFocusFontColor != clNone)
                Font()->SetColor(FFocusFontColor);
        }
        // The text that Escape restores in KeyDown when CanUndo is set; each new focus replaces
        // it.
        FOriginalValue = Text();
        if (FFocusLabel && FLabel) {
            // Bold changes the width of the caption, so the label is measured and placed again,
            // both here and when the bold style is removed.
            FLabel->Font()->SetStyle(FLabel->Font()->Style() | FontStyleBit(fsBold));
            PositionLabel();
        }
        if (FFocusBorder || FFocusBorderColor != clNone) {
            if (BorderStyle() == bsNone)
                SetFlatRect(true);
            Invalidate();
        }
    }
    TCustomMaskEdit::WMSetFocus(message);
}

void TVodCustomMaskEdit::WMKillFocus(TMessage& message)
{
    if (!IsLoading()) {
        // Calls the base setter under the flag, as on gaining focus, so that returning to the
        // normal colour is not treated as a new colour choice.
        FSettingColor = true;
        TCustomMaskEdit::SetColor(FNormalColor);
        FSettingColor = false;
        if (!FShowModified)
            Font()->SetColor(FFontColor);
        if (FFocusLabel && FLabel) {
            FLabel->Font()->SetStyle(FLabel->Font()->Style() & ~FontStyleBit(fsBold));
            PositionLabel();
        }
        // The frame of the focused state goes.
        if (FFocusBorder || FFocusBorderColor != clNone || FBorderColor != clNone)
            Invalidate();
    }
    TCustomMaskEdit::WMKillFocus(message);
}

void TVodCustomMaskEdit::DoEnter()
{
    TCustomMaskEdit::DoEnter();
    // Comes after the base class's DoEnter, so this one-character selection is the one that
    // remains.
    if (IsMasked() && FSelectFirstChar) {
        SetSelStart(0);
        SetSelLength(1);
    }
}

void TVodCustomMaskEdit::CMMouseEnter(TMessage& message)
{
    TCustomMaskEdit::CMMouseEnter(message);
    FMouseInControl = true;
    if (FFocusBorder)
        Invalidate();
    // Hovering alone takes the focus. CanFocus keeps SetFocus from being called on an edit that
    // cannot accept it.
    if (FAutoFocus && CanFocus() && !Focused())
        SetFocus();
}

void TVodCustomMaskEdit::CMMouseLeave(TMessage& message)
{
    TCustomMaskEdit::CMMouseLeave(message);
    FMouseInControl = false;
    if (FFocusBorder)
        Invalidate();
}

void TVodCustomMaskEdit::CMFontChanged(TMessage& message)
{
    TCustomMaskEdit::CMFontChanged(message);
    // The formatting rectangle is set again after a font change, in whichever form FFlat asks for.
    SetFlatRect(FFlat);
}

void TVodCustomMaskEdit::MoveToNextControl()
{
    // GetKeyState is negative while a key is held down, so Shift makes the move go backwards, as
    // Shift+Tab does.
    if (TWinControl* form = GetParentForm(this))
        form->SelectNext(this, !(GetKeyState(VK_SHIFT) < 0), true);
}

// The messages are queued, not sent, so the parent handles them after the current key handler has
// returned. Callers check that Parent() is not null first.
void TVodCustomMaskEdit::PostKeyToParent(WORD key)
{
    // Forms here never preview keys, so the key-up always follows.
    PostMessage(Parent(), WM_KEYDOWN, key, 0);
    PostMessage(Parent(), WM_KEYUP, key, 0);
}

bool TVodCustomMaskEdit::IsMultiLine() const
{
    // For example, a left-aligned edit with a password character is single-line; the same edit
    // right-aligned counts as multi-line.
    return PasswordChar().isNull() || FAlignment != taLeftJustify;
}

void TVodCustomMaskEdit::WMGetDlgCode(TMessage& message)
{
    // A multi-line edit receives Enter and Escape itself: its key handling decides whether
    // they go on to the parent, where the form's default and Cancel buttons run. A
    // single-line one leaves them to the form first.
    TCustomMaskEdit::WMGetDlgCode(message);
    // Added with OR after the base handler, so the flags it returned are kept.
    if (IsMultiLine())
        message.Result |= DLGC_WANTALLKEYS;
}

void TVodCustomMaskEdit::CMWantSpecialKey(TMessage& message)
{
    if (!GetParentForm(this))
        return;
    const int key = int(message.WParam);
    if (key == VK_RETURN && FDefaultHandling && Parent() && Parent()->Focused())
        PostKeyToParent(VK_RETURN);
    // A modified masked edit claims Escape, so the form's Cancel button does not run; the text
    // stays as typed (only KeyDown's undo of a right- or centre-aligned edit restores it).
    if (key == VK_ESCAPE && Modified() && IsMasked()) {
        message.Result = 1;
        return;
    }
    TCustomMaskEdit::CMWantSpecialKey(message);
}

void TVodCustomMaskEdit::KeyDown(WORD& key, TShiftState shift)
{
    // Set for each key-down and cleared by KeyUp. Enter moves on below only if this flag still
    // holds after the base handler has run.
    FGotReturn = key == VK_RETURN;
    if (key == VK_ESCAPE && FAlignment != taLeftJustify) {
        if (FCanUndo) {
            SetText(FOriginalValue);
            SelectAll();
        }
        // The parent sees the Escape as typed there: the form's Cancel button runs.
        PostMessage(Parent(), WM_KEYDOWN, VK_ESCAPE, 0);
    }
    TCustomMaskEdit::KeyDown(key, shift);
    // The key is tested again because the base KeyDown takes it by reference and may have changed
    // it. Setting it to 0 marks it as used up.
    if (key == VK_RETURN && FReturnIsTab && FGotReturn) {
        key = 0;
        MoveToNextControl(); // Enter moves on as Tab does; its character still follows
    }
}

void TVodCustomMaskEdit::KeyPress(QChar& key)
{
    // The virtual key codes can be compared with characters here because VK_RETURN is 13, the
    // carriage return, and VK_ESCAPE is 27, the escape character.
    if (key.unicode() == VK_RETURN) {
        // OnKeyPress sees Enter; the character goes no further here. Without DefaultHandling
        // and ReturnIsTab the parent gets the key, so the form's default button runs.
        TCustomMaskEdit::KeyPress(key);
        key = QChar();
        if (!FDefaultHandling && !FReturnIsTab && Parent())
            PostKeyToParent(VK_RETURN);
        return;
    }
    // Unlike Enter, the Escape character also continues to the base class after being posted.
    if (key.unicode() == VK_ESCAPE && !FDefaultHandling && Parent())
        PostKeyToParent(VK_ESCAPE);
    TCustomMaskEdit::KeyPress(key);
    // Tested after the base class has handled the character, so the colour follows the modified
    // state it leaves.
    if (FShowModified && Modified())
        Font()->SetColor(FModifiedColor);
}

void TVodCustomMaskEdit::KeyUp(WORD& key, TShiftState shift)
{
    TCustomMaskEdit::KeyUp(key, shift);
    FGotReturn = false;
    const QString text = Text();
    // A space in the text counts as a position not yet filled, so "12:30" with the cursor at 5 is
    // complete and "12:3 " is not. Any key-up that meets the test counts, even one that only moved
    // the cursor to the end.
    if (!text.contains(QLatin1Char(' ')) && SelStart() == int(EditText().size()) && IsMasked() && !text.isEmpty()) {
        // Starts as true, so without a handler AutoTab moves on by itself.
        bool accept = true;
        if (OnMaskComplete)
            OnMaskComplete(this, text, accept);
        if (FAutoTab && accept)
            MoveToNextControl();
    }
}

void TVodCustomMaskEdit::CopyToClipboard()
{
    // No handler means permission. The after-event fires only when the copy was let through;
    // cutting and pasting work the same way.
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
    // Checked first, so that no paste event fires when the command does not apply to the edit's
    // state.
    if (!EditCommandApplies(EditState(), emPaste))
        return;
    const QString text = QGuiApplication::clipboard()->text();
    QString result;
    int selStart = 0;
    int selLength = 0;
    // The handler is given the previewed result rather than the raw clipboard text, and can only
    // accept or refuse it. The previewed selection is applied once the base class has pasted.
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
    // tsCustom is only recorded; the present colours stay.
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
    // In the named styles Flat alone selects the parent's colour; the default case also requires
    // FlatParentColor.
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
    // Outside loading this also sets FNormalColor, so the preset's background is what the edit
    // returns to after focus.
    SetColor(color);
    SetFlatLineColor(line);
    SetFocusFontColor(focusFont);
    Font()->SetColor(fontColor);
    FLabelFont->SetColor(fontColor);
    // Keeps the colour restored on losing focus, or on clearing Modified, in step with the preset.
    FFontColor = fontColor;
    // Focus colour and background are made equal, so under a preset focus does not change the
    // background.
    SetFocusColor(Color());
}

// ---------------------------------------------------------------------------------------
// The attached label
// ---------------------------------------------------------------------------------------

void TCustomVodEditLabel::SetEnabled(bool value)
{
    // The calls name TLabel explicitly, so enabling the label again does not re-enter this
    // override.
    TLabel::SetEnabled(value);
    if (!value && FAlwaysEnable)
        TLabel::SetEnabled(true);
}

float TVodCustomMaskEdit::EditScaleFactor() const
{
    // Forms here are always scaled; a form's font carries the pixels per inch of the screen
    // it is scaled to.
    if (auto* form = dynamic_cast<TForm*>(GetParentForm(const_cast<TVodCustomMaskEdit*>(this))))
        return TextScaleAtPPI(form->Font()->PixelsPerInch());
    // Used when there is no parent form or the parent form is not a TForm.
    return ScreenFontScale(nullptr, true);
}

int TVodCustomMaskEdit::ScaledLabelMargin() const
{
    // nearbyint rounds halves to the even number in the default rounding mode: at a factor of 1.5
    // a margin of 4 gives 6, and a margin of 3 gives 4.5, hence 4.
    return int(std::nearbyint(EditScaleFactor() * float(FLabelMargin)));
}

void TVodCustomMaskEdit::ScaleLabelFont()
{
    // Every form here is scaled, so only the edit's own state decides.
    if (ParentFont() || LabelCaption().isEmpty() || IsDesigning() || IsLoading())
        return;
    // The scaled height is not the new unscaled one.
    FScalingLabelFont = true;
    // Starts from the unscaled height, so repeated calls do not add up: at a factor of 1.5, -11
    // gives -16.5, rounded to -16, each time. SetHeight runs LabelFontChanged, which is why the
    // flag surrounds it.
    FLabelFont->SetHeight(int(std::nearbyint(EditScaleFactor() * float(FLblFntHeight))));
    FScalingLabelFont = false;
    PositionLabel();
}

QString TVodCustomMaskEdit::LabelCaption() const
{
    return FLabel ? FLabel->Caption() : QString();
}

void TVodCustomMaskEdit::SetLabelCaption(const QString& value)
{
    const bool made = !FLabel;
    if (made)
        CreateLabel();
    // The caption has to be set before ScaleLabelFont, which returns at once when it is empty.
    FLabel->SetCaption(value);
    if (made && Parent())
        ScaleLabelFont();
    UpdateLabel();
}

void TVodCustomMaskEdit::SetLabelPosition(TLabelPosition value)
{
    FLabelPosition = value;
    if (FLabel)
        UpdateLabel();
}

void TVodCustomMaskEdit::SetLabelMargin(int value)
{
    FLabelMargin = value;
    if (FLabel)
        UpdateLabel();
}

void TVodCustomMaskEdit::SetLabelTransparent(bool value)
{
    FLabelTransparent = value;
    if (FLabel)
        UpdateLabel();
}

void TVodCustomMaskEdit::CreateLabel()
{
    // Expects that no label exists yet; SetLabelCaption tests for that first. The edit owns the
    // label, and Notification clears the pointer if the label is removed earlier.
    FLabel = new TLabel(this);
    FLabel->SetFocusControl(this);
    FLabel->SetParent(Parent());
    FLabel->SetFont(FLabelFont.get());
    FLabel->SetParentFont(ParentFont());
}

void TVodCustomMaskEdit::UpdateLabel()
{
    // A label made before the edit has a parent waits here; SetParent calls again once there is
    // one.
    if (!FLabel || !FLabel->Parent())
        return;
    FLabel->SetTransparent(FLabelTransparent);
    // FParentFnt is a copy of ParentFont taken in Loaded and is false until then.
    if (FParentFnt)
        FLabel->SetFont(Font());
    else
        FLabel->SetFont(FLabelFont.get());
    PositionLabel();
}

void TVodCustomMaskEdit::PositionLabel()
{
    if (!FLabel)
        return;
    // The caption's width as drawn, prefixes resolved.
    TRect measured(0, 0, 1000, 255);
    TCanvas* canvas = FLabel->Canvas();
    canvas->SetFont(FLabel->Font());
    // Makes sure the device context exists and has the label's font selected, as DrawText measures
    // with whatever font is current. DT_CALCRECT only resizes the rectangle and draws nothing.
    HDC dc = canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid);
    DrawText(dc, FLabel->Caption(), -1, &measured, DT_CALCRECT | DT_HIDEPREFIX);
    const int w = measured.Right - measured.Left;
    const int m = ScaledLabelMargin();
    const int l = Left();
    const int t = Top();
    const int width = Width();
    const int height = Height();
    const int lw = FLabel->Width();
    const int lh = FLabel->Height();
    int left = l;
    int top = t;
    switch (FLabelPosition) {
    // The measured width is used only by the three positions that end at the edit's left side.
    // With the edit at 100, a caption of 40 and a margin of 4, the label starts at 56 and ends at
    // 96.
    case lpLeftTop: left = l - w - m; top = t; break;
    case lpLeftCenter: left = l - w - m; top = t + (height - lh) / 2; break;
    case lpLeftBottom: left = l - w - m; top = t + height - lh; break;
    case lpTopLeft: left = l; top = t - lh - m; break;
    case lpBottomLeft: left = l; top = t + height + m; break;
    // Here the label's left edge, not its right one, lies one margin left of the edit, so the
    // caption runs on from there.
    case lpLeftTopLeft: left = l - m; top = t; break;
    case lpLeftCenterLeft: left = l - m; top = t + (height - lh) / 2; break;
    case lpLeftBottomLeft: left = l - m; top = t + height - lh; break;
    case lpTopCenter: left = l + (width - lw) / 2; top = t - lh - m; break;
    case lpBottomCenter: left = l + (width - lw) / 2; top = t + height + m; break;
    case lpRightTop: left = l + width + m; top = t; break;
    case lpRightCenter: left = l + width + m; top = t + (height - lh) / 2; break;
    case lpRighBottom: left = l + width + m; top = t + height - lh; break;
    case lpTopRight: left = l + width - lw; top = t - lh - m; break;
    case lpBottomRight: left = l + width - lw; top = t + height + m; break;
    }
    FLabel->SetBounds(left, top, lw, lh);
    FLabel->SetVisible(Visible());
}

void TVodCustomMaskEdit::SetParent(TWinControl* parent)
{
    // The base class goes first, so that Parent() and the scale factor already belong to the new
    // form when the label is placed and its font scaled.
    TCustomMaskEdit::SetParent(parent);
    if (FLabel) {
        FLabel->SetParent(parent);
        UpdateLabel();
    }
    if (parent)
        ScaleLabelFont();
}

void TVodCustomMaskEdit::SetBounds(int left, int top, int width, int height)
{
    if (FLabel) {
        const int m = ScaledLabelMargin();
        const TAlign align = Align();
        switch (FLabelPosition) {
        case lpLeftTop:
        case lpLeftCenter:
        case lpLeftBottom:
            if (align == alTop || align == alBottom || align == alClient) {
                // The left edge moves in and the width shrinks by the same amount, so the right
                // edge stays: with margin 4 and label width 40, 0 and 200 become 44 and 156.
                left += m + FLabel->Width();
                width -= m + FLabel->Width();
            }
            break;
        case lpTopLeft:
        case lpTopCenter:
        case lpTopRight:
            if (align == alTop || align == alLeft || align == alRight || align == alClient)
                top += FLabel->Height();
            break;
        case lpRightTop:
        case lpRightCenter:
        case lpRighBottom:
            if (align == alTop || align == alBottom || align == alClient)
                width -= m + FLabel->Width();
            break;
        default: break;
        }
    }
    // The label is updated only after this, because PositionLabel reads the edit's new bounds.
    TCustomMaskEdit::SetBounds(left, top, width, height);
    if (FLabel && FLabel->Parent())
        UpdateLabel();
    // The flat text area depends on the control's size, so it is set again after each change of
    // bounds.
    if (FFlat)
        SetFlatRect(true);
}

void TVodCustomMaskEdit::SetVisible(bool value)
{
    TCustomMaskEdit::SetVisible(value);
    if (FLabel)
        FLabel->SetVisible(value);
}

void TVodCustomMaskEdit::Loaded()
{
    TCustomMaskEdit::Loaded();
    FFontColor = Font()->Color();
    // A flat edit keeps the border it had before going flat (recorded by the setter).
    if (!FFlat)
        FOldBorder = BorderStyle();
    // Applied again because a border style read after Flat can have replaced bsNone.
    if (FFlat) {
        SetBorderStyle(bsNone);
        SetFlatRect(true);
    }
    if (FLabel && !Enabled() && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(false);
    // The colour read from the form is the one focus and enabling return to.
    SetColor(FLoadedColor);
    // Has to be taken before UpdateLabel runs below, which chooses the label's font by it.
    FParentFnt = ParentFont();
    if (FFlat && FFlatParentColor)
        SetColor(ParentBrushColor());
    // Comes after the background is settled, because ShowDisabledColor keeps the current colour as
    // the one to return to.
    if (!Enabled())
        ShowDisabledColor();
    if (FLabel) {
        UpdateLabel();
        if (ParentFont())
            FLabel->SetFont(Font());
        PositionLabel();
    }
    // Recorded before ScaleLabelFont changes the height. That call does nothing while loading, so
    // the first scaling of a loaded label happens here.
    FLblFntHeight = FLabelFont->Height();
    if (Parent())
        ScaleLabelFont();
}

void TVodCustomMaskEdit::CMParentFontChanged(TMessage& message)
{
    TCustomMaskEdit::CMParentFontChanged(message);
    if (FLabel && ParentFont()) {
        FLabel->SetFont(Font());
        UpdateLabel();
    }
}

void TVodCustomMaskEdit::LabelFontChanged()
{
    if (!FScalingLabelFont)
        FLblFntHeight = FLabelFont->Height();
    if (FLabel)
        FLabel->SetFont(FLabelFont.get());
    // In a designer, editing the label font means the edit has a font choice of its own, so
    // ParentFont goes off; a change caused by scaling does not count.
    if (IsDesigning() && !FScalingLabelFont)
        SetParentFont(false);
}

void TVodCustomMaskEdit::Notification(TComponent* component, TOperation operation)
{
    TCustomMaskEdit::Notification(component, operation);
    // The label can be removed before the edit. Clearing the pointer keeps the FLabel tests in the
    // other methods valid.
    if (operation == opRemove && component == FLabel)
        FLabel = nullptr;
}
