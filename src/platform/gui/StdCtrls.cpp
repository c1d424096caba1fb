// The painted standard controls (label, group box), the Qt widget host of the others, and
// the registration of them all.
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdCtrlsQt.h"
#include "platform/gui/ControlsRegistration.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>

#include <cstdlib>

namespace {


} // namespace

// ---------------------------------------------------------------------------------------
// TLabel
// ---------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    // csOpaque goes with FTransparent's initial value of false; SetTransparent later changes the
    // two together.
    SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
    // The 65 by 17 size stays where AdjustBounds returns early, that is while the label is
    // loading.
    SetBounds(Left(), Top(), 65, 17);
    AdjustBounds();
}

TLabel::~TLabel() = default;

// Switching it on measures the text at once. Switching it off keeps the current size, because
// AdjustBounds then returns without doing anything.
void TLabel::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    // The text's size does not depend on the alignment, so a repaint is enough. The new value also
    // decides which edge the next AdjustBounds keeps in place.
    Invalidate();
}

void TLabel::SetLayout(TTextLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Invalidate();
}

void TLabel::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    AdjustBounds();
    // AdjustBounds may leave the bounds as they are, for example with AutoSize off, while the
    // lines still break differently, so the repaint is asked for separately.
    Invalidate();
}

void TLabel::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    // The style flag has to match what Paint does: a transparent label skips the background fill
    // and so must not claim to cover its area.
    SetControlStyle(value ? ControlStyle() & ~csOpaque : ControlStyle() | csOpaque);
    Invalidate();
}

void TLabel::SetShowAccelChar(bool value)
{
    if (value == FShowAccelChar)
        return;
    FShowAccelChar = value;
    // The setting changes the measured text: "a&b" takes the width of "ab" while "&" marks an
    // accelerator, and the width of all three characters otherwise.
    AdjustBounds();
    Invalidate();
}

void TLabel::SetEllipsisPosition(TEllipsisPosition value)
{
    if (value == FEllipsisPosition)
        return;
    FEllipsisPosition = value;
    // No new measuring here: AdjustBounds passes no ellipsis flag, so the label's size is the same
    // for each value.
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* value)
{
    // The label does not own the control, so the pointer is set through SetNotifiedField, and
    // Notification below clears it when that control is removed.
    SetNotifiedField(FFocusControl, value);
}

// Without this reset CMDialogChar would call CanFocus and SetFocus through a pointer to a
// destroyed control.
void TLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

// Measuring and painting share this method so that both use the same font, prefix rule and text.
// With DT_CALCRECT, DrawText paints nothing and writes the needed size back into rect; without it
// rect is the area to draw in.
void TLabel::DoDrawText(TRect& rect, UINT flags)
{
    QString text = Caption();
    // An empty caption (or a lone "&") still measures one line high.
    if ((flags & DT_CALCRECT) && (text.isEmpty() || (FShowAccelChar && text == QLatin1String("&"))))
        text += QLatin1Char(' ');
    // DT_NOPREFIX makes DrawText show "&" as a plain character instead of underlining the one
    // after it.
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    TCanvas* canvas = Canvas();
    // The label's font is set on each call, before the grey: the other way round, the label's own
    // font colour would replace clGrayText on a disabled label.
    canvas->SetFont(Font());
    if (!Enabled())
        canvas->Font()->SetColor(clGrayText);
    // A clear brush leaves the area behind the letters alone, so the fill made by Paint, or what
    // lies under a transparent label, shows through.
    canvas->Brush()->SetStyle(bsClear);
    // DrawText works on the raw device context, so the canvas must first supply a handle that
    // carries the font and brush chosen above.
    HDC dc = canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid | TCanvas::csBrushValid);
    DrawText(dc, text, -1, &rect, flags);
}

void TLabel::AdjustBounds()
{
    // While loading, properties arrive one after another; measuring waits for Loaded, which calls
    // this method again.
    if (!FAutoSize || IsLoading())
        return;
    // The rectangle starts at the label's current size. With DT_WORDBREAK its width is the limit
    // at which lines wrap and the height follows from the number of lines; without it the width
    // follows from the text.
    TRect rect = ClientRect();
    DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
    int x = Left();
    // Keeps the right edge in place. With Left 100, Width 65 and a measured width of 40, x becomes
    // 100 + 65 - 40 = 125, and the right edge stays at 165. Width() must be read before SetBounds
    // changes it. The other alignments keep the left edge.
    if (FAlignment == taRightJustify)
        x += Width() - rect.Right;
    SetBounds(x, Top(), rect.Right, rect.Bottom);
}

void TLabel::Paint()
{
    TCanvas* canvas = Canvas();
    if (!FTransparent) {
        canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(ClientRect());
    }
    TRect rect = ClientRect();
    UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
    // Shortening applies to unwrapped text; a wrapped label goes on to the next line instead.
    if (!FWordWrap) {
        // Indexed by TEllipsisPosition, so the entries must stay in the order of that enum:
        // epEndEllipsis is 2 and picks DT_END_ELLIPSIS.
        static const UINT ellipsis[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
        flags |= ellipsis[FEllipsisPosition];
    }
    if (FAlignment == taCenter)
        flags |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        flags |= DT_RIGHT;
    // DrawText's own vertical alignment flags work with DT_SINGLELINE, and a label may have
    // several lines, so the text is measured and its rectangle moved by hand. In a label 50 high
    // with text 20 high, tlBottom moves it down by 30 and tlCenter by 15. Text taller than the
    // label gives a negative offset and starts above the top edge.
    if (FLayout != tlTop) {
        // Measuring works on a copy because DT_CALCRECT overwrites the rectangle, and the full
        // width is still needed for centred or right-justified drawing.
        TRect measured = rect;
        DoDrawText(measured, flags | DT_CALCRECT);
        const int offset = FLayout == tlBottom ? Height() - measured.Bottom : (Height() - measured.Bottom) / 2;
        rect.Top += offset;
        rect.Bottom += offset;
    }
    DoDrawText(rect, flags);
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    // Makes up for the calls that AdjustBounds turned away during loading. It follows the base
    // class's Loaded because it has an effect only once IsLoading() is false.
    AdjustBounds();
}

void TLabel::CMTextChanged(TMessage& message)
{
    TGraphicControl::CMTextChanged(message);
    // The caption decides the measured size, so an AutoSize label is fitted again after the base
    // class has dealt with the change.
    AdjustBounds();
}

void TLabel::CMFontChanged(TMessage& message)
{
    TGraphicControl::CMFontChanged(message);
    AdjustBounds();
}

void TLabel::CMDialogChar(TMessage& message)
{
    // WParam holds the typed character, so "N" matches the caption "&Name". If one of the
    // conditions fails, including a target that cannot take the focus now, the base class gets the
    // message.
    if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(int(message.WParam), Caption())
        && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        // A Result of 1 reports the character as used.
        message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(message);
}

// ---------------------------------------------------------------------------------------
// TGroupBox
// ---------------------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls | csReplicatable);
    SetBounds(Left(), Top(), 185, 105);
}

TGroupBox::~TGroupBox() = default;

void TGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    // The height of "0" stands for one caption line, so the frame sits at the same place with or
    // without a caption.
    const int textHeight = canvas->TextHeight(QStringLiteral("0"));
    // An etched frame: a highlight frame one pixel right and down, a shadow frame over it.
    TRect frame{0, textHeight / 2 - 1, Width(), Height()};
    // With a size of 185 by 105 and a text height of 13, frame starts as {0, 5, 185, 105}. The
    // highlight is drawn at {1, 6, 185, 105} and the shadow at {0, 5, 184, 104}, so both stay
    // inside the control. The shadow comes second because it must win where the two cross.
    frame.Left += 1;
    frame.Top += 1;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnHighlight);
    canvas->FrameRect(frame);
    frame.Left -= 1;
    frame.Top -= 1;
    frame.Right -= 1;
    frame.Bottom -= 1;
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect(frame);
    const QString text = Caption();
    if (text.isEmpty())
        return;
    TRect textRect{8, 0, 0, textHeight};
    // The brush is still solid, so the text is drawn on a background in the control's colour. That
    // background covers the frame line behind the caption and makes the gap.
    canvas->Brush()->SetColor(Color());
    HDC dc = canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid | TCanvas::csBrushValid);
    // The first call sets the right edge from the text's width; the rectangle starts with Right at
    // 0, which would leave the second call no room to draw in.
    DrawText(dc, text, -1, &textRect, DT_SINGLELINE | DT_CALCRECT);
    // The grey goes straight to the device context, after RequiredState has put the canvas font
    // into it, so the font object keeps its own colour.
    if (!Enabled())
        SetTextColor(dc, ColorToColorRef(clGrayText));
    DrawText(dc, text, -1, &textRect, DT_SINGLELINE);
}

void TGroupBox::AdjustClientRect(TRect& rect)
{
    TCustomControl::AdjustClientRect(rect);
    // This can run outside Paint, when the canvas may still hold another font, so the font is set
    // before measuring.
    Canvas()->SetFont(Font());
    // One caption line plus 2 pixels goes off the top, and 2 pixels off each other side. With a
    // text height of 13, a rectangle of {0, 0, 185, 105} becomes {2, 15, 183, 103}.
    rect.Top += Canvas()->TextHeight(QStringLiteral("0"));
    rect.Left += 2;
    rect.Top += 2;
    rect.Right -= 2;
    rect.Bottom -= 2;
}

void TGroupBox::CMTextChanged(TMessage& message)
{
    TCustomControl::CMTextChanged(message);
    Realign();
}

void TGroupBox::CMFontChanged(TMessage& message)
{
    TCustomControl::CMFontChanged(message);
    // The caption's height is part of AdjustClientRect, so a new font moves the area in which
    // aligned children are laid out.
    Realign();
}

void TGroupBox::CMDialogChar(TMessage& message)
{
    // The accelerator of the caption focuses the first control inside.
    if (IsAccel(int(message.WParam), Caption()) && CanFocus()) {
        SelectNext(nullptr, true, true);
        // The character counts as used whether or not SelectNext found a control to focus.
        message.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(message);
}

// ---------------------------------------------------------------------------------------
// TWidgetControl
// ---------------------------------------------------------------------------------------

TWidgetControl::TWidgetControl(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
}

TWidgetControl::~TWidgetControl() = default;

// Expects a widget that is not null. FWidget is set first because eventFilter compares against it.
// Qt hides a widget when its parent changes, hence the show(). The focus proxy sends focus given
// to the control on to the widget. UpdateAppearance is virtual, so whatever an override reads must
// be ready before this call.
void TWidgetControl::SetWidget(QWidget* widget)
{
    FWidget = widget;
    widget->setParent(this);
    widget->setGeometry(0, 0, width(), height());
    widget->installEventFilter(this);
    setFocusProxy(widget);
    widget->show();
    UpdateAppearance();
}

void TWidgetControl::UpdateAppearance()
{
    // Font and colour messages can arrive before SetWidget has run; SetWidget calls this method
    // itself, so nothing is lost.
    if (!FWidget)
        return;
    FWidget->setFont(QtFontOf(Font()));
    // This is a copy, and the changes take effect through setPalette below. The three roles cover
    // the kinds of widget in use: Text for entry fields, WindowText for plain labels and
    // ButtonText for buttons.
    QPalette palette = FWidget->palette();
    const QColor text = QtColorOf(Font()->Color());
    // The disabled group keeps the style's grey.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    FWidget->setPalette(palette);
}

void TWidgetControl::CMFontChanged(TMessage& message)
{
    TWinControl::CMFontChanged(message);
    UpdateAppearance();
}

void TWidgetControl::CMColorChanged(TMessage& message)
{
    TWinControl::CMColorChanged(message);
    UpdateAppearance();
}

void TWidgetControl::CMEnabledChanged(TMessage& message)
{
    TWinControl::CMEnabledChanged(message);
    if (FWidget)
        FWidget->setEnabled(Enabled());
}

void TWidgetControl::resizeEvent(QResizeEvent* event)
{
    TWinControl::resizeEvent(event);
    // No Qt layout manages the widget, so it is stretched here each time. The check covers a
    // resize that comes before SetWidget.
    if (FWidget)
        FWidget->setGeometry(0, 0, width(), height());
}

// eventFilter and FilterKeyPress call TWinControl::TranslateEvent by its full name and so bypass
// this override. Were they to make a virtual call, the keys would be swallowed here before a
// handler saw them.
bool TWidgetControl::TranslateEvent(QEvent* event)
{
    // The widget has the focus, so a key reaching the control itself is one the widget let
    // pass on after it was translated already.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // Qt offers an ignored key to the next parent, so accepting it ends its way here and the
        // parent does not handle the same key a second time.
        event->accept();
        return true;
    }
    return TWinControl::TranslateEvent(event);
}

// Runs before the widget sees the event. Returning true keeps the event from the widget; a key
// press is the one case that can do so, and other events leave result false and go on.
bool TWidgetControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FWidget)
        return TWinControl::eventFilter(watched, event);
    // The disabled widget ignores the input itself, and Qt offers it to the parent.
    if (IsUserInputEvent(event) && !TakesUserInput(FWidget))
        return false;
    bool result = false;
    // The handlers run inside Qt's event delivery, which exceptions must not cross, so the work is
    // done within GuardedCall.
    Application->GuardedCall([&] {
        switch (event->type()) {
        case QEvent::KeyPress:
            result = FilterKeyPress(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyRelease:
            // The return value is not used: the widget receives the release whatever the handlers
            // did with it.
            TWinControl::TranslateEvent(event);
            event->setAccepted(false);
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // A popup (a combo box's list, a menu) takes the focus only for a while.
            if (!IsControlFocusChange(event))
                break;
            Perform(event->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
            break;
        }
        default: break;
        }
    });
    return result;
}

// Sends the key through the control's messages first and watches what comes out at the end. CNChar
// and CNSysChar collect the characters offered, DefaultHandler those that got through. An
// untouched "a" gives "a" and "a", and the widget takes the original event. A handler that turns
// it into "b" gives "a" and "b", and the widget gets a new event. A cleared one gives "a" and
// nothing, and the key ends here. An arrow key has no text, so FKeyPassed alone decides.
bool TWidgetControl::FilterKeyPress(QKeyEvent* event)
{
    if (FInKey)
        return false; // the changed key this filter hands on
    FInKey = true;
    FKeyPassed = false;
    FOfferedText.clear();
    FPassedText.clear();
    // A handler may destroy the control, and the widget with it. After that no member may be
    // touched, and an event filter must return true once the watched object is gone.
    QPointer<TWidgetControl> self(this);
    TWinControl::TranslateEvent(event);
    if (!self)
        return true;
    FInKey = false;
    if (FKeyPassed && FPassedText == FOfferedText) {
        // A text control runs the widget's cut, copy and paste keys by the rule of the edit
        // commands; the widget's own handling skips it.
        if (RunEditorClipboardKey(dynamic_cast<IEditMenuTarget*>(this), event))
            return true;
        event->setAccepted(false);
        return false; // the widget takes the key as it came
    }
    if (FPassedText.isEmpty())
        return true; // a handler or the form took the key
    // KeyPress changed characters: the widget gets them instead.
    QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), FPassedText, event->isAutoRepeat(),
                      ushort(event->count()));
    // sendEvent passes through eventFilter again. With FInKey set, the check at the top of this
    // method lets the event go to the widget instead of translating it a second time.
    FInKey = true;
    QCoreApplication::sendEvent(FWidget, &changed);
    // The widget's change signals can run handlers that destroy the control, so the pointer is
    // checked again before the flag is reset.
    if (self)
        FInKey = false;
    return true;
}

void TWidgetControl::CNChar(TMessage& message)
{
    // Recorded before the base class goes on with the message, so this is the character as typed.
    // Outside a filtered key press nothing is collected.
    if (FInKey)
        FOfferedText += QChar(char16_t(message.WParam));
    TWinControl::CNChar(message);
}

void TWidgetControl::CNSysChar(TMessage& message)
{
    if (FInKey)
        FOfferedText += QChar(char16_t(message.WParam));
    TWinControl::CNSysChar(message);
}

// A message that gets this far was not consumed on the way, and WParam holds the character as the
// handlers left it. FilterKeyPress reads both facts after the translation returns.
void TWidgetControl::DefaultHandler(TMessage& message)
{
    if (FInKey) {
        switch (message.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: FKeyPassed = true; break;
        case WM_CHAR:
        case WM_SYSCHAR: FPassedText += QChar(char16_t(message.WParam)); break;
        default: break;
        }
    }
    TWinControl::DefaultHandler(message);
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

namespace {

// The names stand in the order of the enum's values, since a name's position is all that ties it
// to its value.
const QStringList AlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};
const QStringList CharCaseNames{"ecNormal", "ecUpperCase", "ecLowerCase"};

// A string list property travels as its Text (the run-time library's lists are not objects).
template <class T, TStrings* (T::*List)() const>
std::function<QVariant(const TObject*)> StringsGetter()
{
    // The list accessor is a template argument, so the lambda captures nothing. The cast is
    // unchecked: the object passed in must really be a T.
    return [](const TObject* object) { return QVariant((static_cast<const T*>(object)->*List)()->Text()); };
}

template <class T, TStrings* (T::*List)() const>
std::function<void(TObject*, const QVariant&)> StringsSetter()
{
    // Fills the control's existing list instead of replacing it, so the control keeps its
    // ownership and pointers to the list stay valid.
    return [](TObject* object, const QVariant& value) { (static_cast<T*>(object)->*List)()->SetText(value.toString()); };
}

template <class T>
void RegisterCaption(TClassRegistration<T>& registration)
{
    registration.Property("Caption", &T::Caption, &T::SetCaption);
}

} // namespace

// A class registered here comes after its ancestors from this function. Default belongs to the
// property named just before it and should equal the value a new control starts with, such as
// FItemHeight = 13 for TListBox, so a changed initial value in the header needs the same change
// here.
void RegisterStdCtrlsClasses()
{
    {
        using T = TLabel;
        auto registration = RegisterClass<T, TGraphicControl>();
        registration.Component();
        RegisterControlBasics(registration);
        RegisterCaption(registration);
        registration.Enum("Alignment", "TAlignment", AlignmentNames, &T::Alignment, &T::SetAlignment)
            .Default(int(taLeftJustify))
            .Property("AutoSize", &T::AutoSize, &T::SetAutoSize)
            .Default(true)
            .Enum("Layout", "TTextLayout", {"tlTop", "tlCenter", "tlBottom"}, &T::Layout, &T::SetLayout)
            .Default(int(tlTop))
            .Property("WordWrap", &T::WordWrap, &T::SetWordWrap)
            .Default(false)
            .Property("Transparent", &T::Transparent, &T::SetTransparent)
            .Default(false)
            .Property("ShowAccelChar", &T::ShowAccelChar, &T::SetShowAccelChar)
            .Default(true)
            .Enum("EllipsisPosition", "TEllipsisPosition", {"epNone", "epPathEllipsis", "epEndEllipsis", "epWordEllipsis"},
                  &T::EllipsisPosition, &T::SetEllipsisPosition)
            .Default(int(epNone))
            .Object("FocusControl", "TWinControl", &T::FocusControl, &T::SetFocusControl);
    }
    // Registered as the ancestor of the controls below, without Component() or properties of its
    // own.
    RegisterClass<TWidgetControl, TWinControl>();
    {
        using T = TEdit;
        auto registration = RegisterClass<T, TWidgetControl>();
        registration.Component();
        RegisterWinControlBasics(registration);
        // TEdit declares its own Text and SetText, which hide those of TControl, so the pointers
        // must be taken through T to reach the edit's versions.
        registration.Property("Text", &T::Text, &T::SetText)
            .Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly)
            .Default(false)
            .Property("MaxLength", &T::MaxLength, &T::SetMaxLength)
            .Default(0)
            .Enum("CharCase", "TEditCharCase", CharCaseNames, &T::CharCase, &T::SetCharCase)
            .Default(int(ecNormal))
            .Enum("Alignment", "TAlignment", AlignmentNames, &T::Alignment, &T::SetAlignment)
            .Default(int(taLeftJustify))
            .Property("AutoSelect", &T::AutoSelect, &T::SetAutoSelect)
            .Default(true)
            .Event("OnChange", "TNotifyEvent", &T::OnChange);
    }
    {
        using T = TMemo;
        auto registration = RegisterClass<T, TWidgetControl>();
        registration.Component();
        RegisterWinControlBasics(registration);
        // Lines is a list object, not a plain value, so it is added with the text getter and
        // setter from above.
        registration.Add("Lines", TPropertyKind::String, "TStrings", StringsGetter<T, &T::Lines>(),
                         StringsSetter<T, &T::Lines>(), {})
            .Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly)
            .Default(false)
            .Property("MaxLength", &T::MaxLength, &T::SetMaxLength)
            .Default(0)
            .Enum("ScrollBars", "TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, &T::ScrollBars,
                  &T::SetScrollBars)
            .Default(int(ssNone))
            .Property("WordWrap", &T::WordWrap, &T::SetWordWrap)
            .Default(true)
            .Property("WantReturns", &T::WantReturns, &T::SetWantReturns)
            .Default(true)
            .Property("WantTabs", &T::WantTabs, &T::SetWantTabs)
            .Default(false)
            .Event("OnChange", "TNotifyEvent", &T::OnChange);
    }
    {
        using T = TButton;
        auto registration = RegisterClass<T, TWidgetControl>();
        registration.Component();
        RegisterWinControlBasics(registration);
        RegisterCaption(registration);
        registration.Property("Default", &T::Default, &T::SetDefault)
            .Default(false)
            .Property("Cancel", &T::Cancel, &T::SetCancel)
            .Default(false)
            .Property("ModalResult", &T::ModalResult, &T::SetModalResult)
            .Default(0);
    }
    {
        using T = TCheckBox;
        auto registration = RegisterClass<T, TWidgetControl>();
        registration.Component();
        RegisterWinControlBasics(registration);
        RegisterCaption(registration);
        // Both properties work on the same FState. Checked reads false for cbGrayed, so State is
        // needed to tell grayed from unchecked.
        registration.Property("Checked", &T::Checked, &T::SetChecked)
            .Default(false)
            .Enum("State", "TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}, &T::State, &T::SetState)
            .Default(int(cbUnchecked))
            .Property("AllowGrayed", &T::AllowGrayed, &T::SetAllowGrayed)
            .Default(false)
            .Enum("Alignment", "TLeftRight", {"taLeftJustify", "taRightJustify"}, &T::Alignment, &T::SetAlignment)
            .Default(int(taRightJustify));
    }
    {
        using T = TRadioButton;
        auto registration = RegisterClass<T, TWidgetControl>();
        registration.Component();
        RegisterWinControlBasics(registration);
        RegisterCaption(registration);
        registration.Property("Checked", &T::Checked, &T::SetChecked)
            .Default(false)
            .Enum("Alignment", "TLeftRight", {"taLeftJustify", "taRightJustify"}, &T::Alignment, &T::SetAlignment)
            .Default(int(taRightJustify));
    }
    {
        using T = TGroupBox;
        // The ancestor is TCustomControl, not TWidgetControl, because the group box paints itself
        // and has no Qt widget inside.
        auto registration = RegisterClass<T, TCustomControl>();
        registration.Component();
        RegisterWinControlBasics(registration);
        RegisterCaption(registration);
    }
    {
        using T = TComboBox;
        auto registration = RegisterClass<T, TWidgetControl>();
        registration.Component();
        RegisterWinControlBasics(registration);
        registration
            .Enum("Style", "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed"},
                &T::Style, &T::SetStyle)
            .Default(int(csDropDown))
            .Property("ItemHeight", &T::ItemHeight, &T::SetItemHeight)
            .Default(16)
            .Event("OnDrawItem", "TDrawItemEvent", &T::OnDrawItem)
            .Add("Items", TPropertyKind::String, "TStrings", StringsGetter<T, &T::Items>(),
                StringsSetter<T, &T::Items>(), {})
            .Property("ItemIndex", &T::ItemIndex, &T::SetItemIndex)
            .Default(-1)
            .Property("Text", &T::Text, &T::SetText)
            .Enum("CharCase", "TEditCharCase", CharCaseNames, &T::CharCase, &T::SetCharCase)
            .Default(int(ecNormal))
            .Property("MaxLength", &T::MaxLength, &T::SetMaxLength)
            .Default(0)
            .Property("Sorted", &T::Sorted, &T::SetSorted)
            .Default(false)
            .Property("DropDownCount", &T::DropDownCount, &T::SetDropDownCount)
            .Default(8)
            .Event("OnChange", "TNotifyEvent", &T::OnChange)
            .Event("OnSelect", "TNotifyEvent", &T::OnSelect)
            .Event("OnDropDown", "TNotifyEvent", &T::OnDropDown)
            .Event("OnCloseUp", "TNotifyEvent", &T::OnCloseUp);
    }
    {
        using T = TCustomListBox;
        auto registration = RegisterClass<T, TWidgetControl>();
        RegisterWinControlBasics(registration);
        // ItemIndex depends on Items: an index set while the list is empty is out of range and
        // selects nothing.
        registration
            .Add("Items", TPropertyKind::String, "TStrings", StringsGetter<T, &T::Items>(),
                StringsSetter<T, &T::Items>(), {})
            .Property("ItemIndex", &T::ItemIndex, &T::SetItemIndex)
            .Default(-1);
    }
    {
        using T = TListBox;
        // Adds just what TListBox has beyond TCustomListBox, whose registration above already
        // covers Items, ItemIndex and the basics.
        RegisterClass<T, TCustomListBox>()
            .Component()
            .Enum("Style", "TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed"}, &T::Style, &T::SetStyle)
            .Default(int(lbStandard))
            .Property("ItemHeight", &T::ItemHeight, &T::SetItemHeight)
            .Default(13)
            .Event("OnDrawItem", "TDrawItemEvent", &T::OnDrawItem);
    }
}
