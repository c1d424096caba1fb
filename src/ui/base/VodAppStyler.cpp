/*
 * Spreads a visual style, an application colour and a set of colour tones over the components of
 * forms and frames. An application styler pushes its settings to the form stylers registered with
 * it, and each form styler walks the components of its owner, serving those that implement the
 * style or tone interfaces. The two modes exclude each other: handing out tones sets the style to
 * tsCustom, and tsCustom set through SetStyle is only stored. With AutoThemeAdapt on, both stylers
 * follow system theme changes through a hidden window. While a form styler is loading its setters
 * mostly just store values, and Loaded applies them afterwards.
 */
#include "ui/base/VodAppStyler.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// The class is recognised by name through InheritsFrom, so frames can stay plain TComponent
// pointers throughout. Null counts as no frame.
bool IsFrame(const TComponent* component)
{
    return component && component->InheritsFrom(QStringLiteral("TCustomFrame"));
}

QString VersionText(int versionNumber)
{
    const quint32 number = quint32(versionNumber);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(number >> 24)
        .arg((number >> 16) & 0xFF)
        .arg((number >> 8) & 0xFF)
        .arg(number & 0xFF);
}

// The colour ApplyStyleToForm gives the form for a style.
TColor FormColorOfStyle(TVodStyle style)
{
    // The fixed colours are all greys, with three equal bytes, so the byte order of TColor makes
    // no difference to them. A style not listed gets the system's button face colour.
    switch (style) {
    case tsOffice2013White:
    case tsOffice2016White:
    case tsOffice2019White:
        return 0xFFFFFF;
    case tsOffice2013LightGray:
        return 0xC0C0C0;
    case tsOffice2013Gray:
    case tsOffice2016Gray:
        return 0x808080;
    case tsOffice2019Gray:
        return 0x666666;
    case tsOffice2016Black:
    case tsOffice2019Black:
        return 0x000000;
    default:
        return clBtnFace;
    }
}

// The OnSelect handler a form styler gives its combo box; a type of its own, so that the
// styler can tell its handler from one assigned later.
struct TStyleSelectHandler {
    // Not owned. The styler's destructor takes the handler off the combo box, so this pointer is
    // not used after the styler is gone.
    TVodFormStyler* Styler;
    void operator()(TObject* Sender) const { Styler->HandleStyleSelect(Sender); }
};

} // namespace

// The item's object pointer is the style's number itself, as GetStyles stores it, and must never
// be dereferenced. A null pointer reads as the style whose value is 0.
TVodStyle StyleOfItem(TObject* itemObject)
{
    return TVodStyle(reinterpret_cast<quintptr>(itemObject));
}

// ---------------------------------------------------------------------------------------
// The stylers' hidden window
// ---------------------------------------------------------------------------------------

namespace VodAppStyler {

TThemeNotifierWindow::TThemeNotifierWindow(TComponent* owner) : TComponent(owner)
{
    // The window procedure captures this object, so the window must not outlive it; the destructor
    // frees it.
    FHandle = AllocateMessageWindow([this](TMessage& message) { WndProc(message); });
}

TThemeNotifierWindow::~TThemeNotifierWindow()
{
    DeallocateMessageWindow(FHandle);
}

void TThemeNotifierWindow::WndProc(TMessage& message)
{
    if (message.Msg == WM_THEMECHANGED && OnThemeChange)
        OnThemeChange(this);
}

} // namespace VodAppStyler

// ---------------------------------------------------------------------------------------
// TVodFormStyler
// ---------------------------------------------------------------------------------------

TVodFormStyler::TVodFormStyler(TComponent* owner) : TComponent(owner)
{
    // The form styler starts from the system's tones, and its metro colour from the brush of their
    // selected state, until a setter or an application styler changes them.
    FTones = SystemColorTones();
    FMetroColor = FTones.Selected.BrushColor;
    // No window is made in the designer, so a theme change there leaves the designed style alone.
    if (!IsDesigning()) {
        FNotifier = new VodAppStyler::TThemeNotifierWindow(this);
        FNotifier->OnThemeChange = [this](TObject*) { ThemeChanged(); };
    }
}

TVodFormStyler::~TVodFormStyler()
{
    // The application styler holds plain pointers; without this it would go on serving a destroyed
    // form styler.
    if (FAppStyle)
        FAppStyle->UnRegisterFormStyler(this);
    // A combo box that outlives the styler must not call it any more.
    if (FComboBox) {
        // target gives null when OnSelect holds some other kind of callable, so a handler assigned
        // by the application stays. The Styler check also spares the handler of another form
        // styler that has since taken over the same box.
        const auto* handler = FComboBox->OnSelect.target<TStyleSelectHandler>();
        if (handler && handler->Styler == this)
            FComboBox->OnSelect = nullptr;
    }
}

void TVodFormStyler::Assign(const TPersistent* source)
{
    if (auto* other = dynamic_cast<const TVodFormStyler*>(source)) {
        // The order matters: switching adaptation on may set the detected style at once, and the
        // source's own style is then set over it.
        SetAutoThemeAdapt(other->AutoThemeAdapt());
        SetStyle(other->Style());
        return;
    }
    TComponent::Assign(source);
}

void TVodFormStyler::Loaded()
{
    TComponent::Loaded();
    if (IsDesigning())
        return;
    // With an application styler its settings win over the ones stored with this form styler.
    if (FAppStyle) {
        SetStyle(FAppStyle->Style());
        // This is a starting value: each metro setter below that sees a change recomputes FTones
        // from the metro colours while the styler is enabled.
        FTones = FAppStyle->Tones();
        SetMetro(FAppStyle->Metro());
        SetMetroStyle(FAppStyle->MetroStyle());
        SetMetroTextColor(FAppStyle->MetroTextColor());
        SetMetroColor(FAppStyle->MetroColor());
    } else {
        // SetStyle ignores an unchanged value, and the stored style was only recorded during
        // loading. Passing through tsCustom, which is stored without being applied, makes the
        // second call a real change: for a stored tsWindows10, FStyle goes to tsCustom and back,
        // and only the way back applies it.
        const TVodStyle stored = FStyle;
        SetStyle(tsCustom);
        SetStyle(stored);
    }
    // Tones take precedence over the style just applied, since SetColorTones leaves FStyle at
    // tsCustom.
    if (FMetro)
        SetColorTones(FTones);
    // Comes last so that a detected theme, when adaptation is on, replaces both the stored style
    // and the tones' tsCustom.
    ThemeChanged();
}

void TVodFormStyler::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Once a linked component is being removed its pointer must go, because the destructor and the
    // setters still call through it. Both links are tested independently.
    if (operation != opRemove)
        return;
    if (component == FAppStyle)
        FAppStyle = nullptr;
    if (component == FComboBox)
        FComboBox = nullptr;
}

void TVodFormStyler::ThemeChanged()
{
    if (FAutoThemeAdapt)
        SetStyle(DetectOfficeTheme(false));
}

void TVodFormStyler::SetAutoThemeAdapt(bool value)
{
    // There is no test for an unchanged value, so setting true again detects the theme anew.
    FAutoThemeAdapt = value;
    ThemeChanged();
}

void TVodFormStyler::SetStyle(TVodStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // The value is kept in either case: tsCustom stands for no predefined look to hand out, and
    // during loading the work is left to Loaded.
    if (value == tsCustom || IsLoading())
        return;
    ApplyStyle();
}

void TVodFormStyler::SetAppColor(TColor value)
{
    if (value == FAppColor)
        return;
    // Components receive the colour only together with a style, so a new colour repeats the whole
    // style pass. Under tsCustom it waits for the next style.
    FAppColor = value;
    if (FStyle == tsCustom || IsLoading())
        return;
    ApplyStyle();
}

void TVodFormStyler::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    // Setters go on storing values while the styler is disabled, so enabling it has to apply what
    // they left.
    if (value)
        ApplyStyle();
}

void TVodFormStyler::SetMetro(bool value)
{
    if (value == FMetro)
        return;
    // Switching off only records the flag: tones already handed out stay on the components until a
    // style is applied.
    FMetro = value;
    if (value)
        MetroChanged();
}

void TVodFormStyler::SetMetroColor(TColor value)
{
    if (value == FMetroColor)
        return;
    FMetroColor = value;
    MetroChanged();
}

void TVodFormStyler::SetMetroTextColor(TColor value)
{
    if (value == FMetroTextColor)
        return;
    FMetroTextColor = value;
    MetroChanged();
}

void TVodFormStyler::SetMetroStyle(TMetroStyle value)
{
    if (value == FMetroStyle)
        return;
    FMetroStyle = value;
    MetroChanged();
}

// Accepts null to detach; the form then keeps the style it has.
void TVodFormStyler::SetAppStyle(TVodAppStyler* value)
{
    // Leave the previous application styler's list, so no list ever holds a form styler
    // that chose another one (or that is gone).
    if (FAppStyle && FAppStyle != value)
        FAppStyle->UnRegisterFormStyler(this);
    FAppStyle = value;
    // During loading the style is not taken over here, as Loaded does that once the settings have
    // been read.
    if (!IsLoading() && value)
        SetStyle(value->Style());
    // Happens even during loading, so the application styler knows its forms early. Setting the
    // same styler again is harmless because its list takes no duplicates.
    if (FAppStyle && !IsDesigning())
        FAppStyle->RegisterFormStyler(this);
}

void TVodFormStyler::SetComboBox(TComboBox* value)
{
    // Setting the same box again fills it again.
    SetNotifiedField(FComboBox, value);
    if (!value)
        return;
    value->SetItems(GetStyles().get());
    // Replaces any earlier OnSelect handler. The named type, rather than a lambda, is what lets
    // the destructor recognise it.
    value->OnSelect = TStyleSelectHandler {this};
    value->SetStyle(csDropDownList);
    // Stays -1, meaning no selection, when the current style is not among the items.
    int selected = -1;
    for (int i = 0; i < value->Items()->Count(); ++i)
        if (StyleOfItem(value->Items()->Objects(i)) == FStyle) {
            selected = i;
            break;
        }
    value->SetItemIndex(selected);
}

void TVodFormStyler::HandleStyleSelect(TObject* Sender)
{
    auto* comboBox = dynamic_cast<TComboBox*>(Sender);
    if (!comboBox)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    const int index = comboBox->ItemIndex();
    // An index of -1 means nothing is selected, and the style then stays as it is.
    if (index >= 0)
        SetStyle(StyleOfItem(comboBox->Items()->Objects(index)));
}

QString TVodFormStyler::Version() const
{
    return VersionText(GetVersionNr());
}

void TVodFormStyler::MetroChanged()
{
    if (!FEnabled)
        return;
    // The tones are recomputed even while metro is off or a predefined style is active, so FTones
    // matches the metro colours when they are needed; they are handed out only for tsCustom with
    // metro on.
    FTones = TonesFromColor(FMetroStyle == msLight, FMetroColor, FMetroTextColor);
    if (FStyle == tsCustom && FMetro)
        SetColorTones(FTones);
}

void TVodFormStyler::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TVodFormStyler::ApplyStyle()
{
    if (!FEnabled)
        return;
    // An owner that is neither a form nor a frame gets no style, but OnChange still fires.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()))
        ApplyStyleToForm(form, FStyle);
    else if (IsFrame(Owner()))
        ApplyStyleToFrame(Owner(), FStyle);
    Changed();
}

// A component with both interfaces is served once, through IVodStyleEx, the one that also takes
// the application colour. An OnApplyStyle handler can clear allow to leave the component out, and
// then OnAppliedStyle does not fire for it. A component with neither interface is passed over
// without events.
void TVodFormStyler::ServeStyle(TComponent* component, TVodStyle style)
{
    if (auto* styleEx = dynamic_cast<IVodStyleEx*>(component)) {
        bool allow = true;
        if (OnApplyStyle)
            OnApplyStyle(this, component, allow);
        if (allow) {
            styleEx->SetComponentStyleAndAppColor(style, FAppColor);
            if (OnAppliedStyle)
                OnAppliedStyle(this, component);
        }
    } else if (auto* plain = dynamic_cast<IVodStyle*>(component)) {
        bool allow = true;
        if (OnApplyStyle)
            OnApplyStyle(this, component, allow);
        if (allow) {
            plain->SetComponentStyle(style);
            if (OnAppliedStyle)
                OnAppliedStyle(this, component);
        }
    }
}

void TVodFormStyler::ApplyStyleToForm(TCustomForm* Form, TVodStyle AStyle)
{
    if (!Form)
        return;
    // The form's colour is set before the form itself is served, so a form that implements a style
    // interface has the last word on its colour.
    Form->SetColor(FormColorOfStyle(AStyle));
    ServeStyle(Form, AStyle);
    // By index, re-reading the count: a receiver may add or remove components.
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent* component = Form->Components(i);
        // A frame directly on the form has its contents served before the frame itself; frames
        // nested in frames are served the other way round, in ApplyStyleToFrame.
        if (IsFrame(component))
            ApplyStyleToFrame(component, AStyle);
        ServeStyle(component, AStyle);
    }
}

// Serves the components inside the frame, not the frame itself: that is left to the caller's loop.
// When the styler's owner is a frame, only its contents are therefore styled. Nested frames are
// reached by recursion.
void TVodFormStyler::ApplyStyleToFrame(TComponent* Frame, TVodStyle AStyle)
{
    if (!Frame)
        return;
    for (int i = 0; i < Frame->ComponentCount(); ++i) {
        TComponent* component = Frame->Components(i);
        ServeStyle(component, AStyle);
        if (IsFrame(component))
            ApplyStyleToFrame(component, AStyle);
    }
}

void TVodFormStyler::SetColorTones(const TColorTones& ATones)
{
    // The fields are written directly, since going through SetMetro would recompute tones and hand
    // those out first. With FStyle at tsCustom, choosing the earlier predefined style again counts
    // as a change and is applied.
    FMetro = true;
    FStyle = tsCustom;
    if (auto* form = dynamic_cast<TForm*>(Owner()))
        ApplyColorTonesToForm(form, ATones);
    else if (Owner() && Owner()->InheritsFrom(QStringLiteral("TFrame")))
        ApplyColorTonesToFrame(Owner(), ATones);
}

// Follows the same allow protocol as ServeStyle, but with its own pair of events. Components
// without IVodTones are skipped silently.
void TVodFormStyler::ServeTones(TComponent* component, const TColorTones& tones)
{
    auto* receiver = dynamic_cast<IVodTones*>(component);
    if (!receiver)
        return;
    bool allow = true;
    if (OnApplyColorTones)
        OnApplyColorTones(this, component, allow);
    if (allow) {
        receiver->SetColorTones(tones);
        if (OnAppliedColorTones)
            OnAppliedColorTones(this, component);
    }
}

// Walks the form in the same order as ApplyStyleToForm, but leaves the form's colour to the form's
// own IVodTones, if it has one.
void TVodFormStyler::ApplyColorTonesToForm(TCustomForm* Form, const TColorTones& ATones)
{
    if (!Form)
        return;
    ServeTones(Form, ATones);
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent* component = Form->Components(i);
        if (IsFrame(component))
            ApplyColorTonesToFrame(component, ATones);
        ServeTones(component, ATones);
    }
}

void TVodFormStyler::ApplyColorTonesToFrame(TComponent* Frame, const TColorTones& ATones)
{
    if (!Frame)
        return;
    // The count is read again on every pass, as handlers called by ServeTones may add or remove
    // components.
    for (int i = 0; i < Frame->ComponentCount(); ++i) {
        TComponent* component = Frame->Components(i);
        ServeTones(component, ATones);
        if (IsFrame(component))
            ApplyColorTonesToFrame(component, ATones);
    }
}

std::unique_ptr<TStringList> TVodFormStyler::GetStyles()
{
    // The table's order is the order in which the combo box shows the styles.
    static const std::pair<const char*, TVodStyle> styles[] = {
        {"Office 2003 Blue", tsOffice2003Blue},
        {"Office 2003 Silver", tsOffice2003Silver},
        {"Office 2003 Olive", tsOffice2003Olive},
        {"Office 2003 Classic", tsOffice2003Classic},
        {"Office 2007 Blue", tsOffice2007Luna},
        {"Office 2007 Silver", tsOffice2007Silver},
        {"Office 2007 Black", tsOffice2007Obsidian},
        {"Windows XP", tsWindowsXP},
        {"Windows Vista", tsWindowsVista},
        {"Windows 7", tsWindows7},
        {"Windows 8", tsWindows8},
        {"Windows 10", tsWindows10},
        {"Terminal", tsTerminal},
        {"Office 2010 Blue", tsOffice2010Blue},
        {"Office 2010 Silver", tsOffice2010Silver},
        {"Office 2010 Black", tsOffice2010Black},
        {"Office 2013 White", tsOffice2013White},
        {"Office 2013 Light gray", tsOffice2013LightGray},
        {"Office 2013 Gray", tsOffice2013Gray},
        {"Office 2016 White", tsOffice2016White},
        {"Office 2016 Gray", tsOffice2016Gray},
        {"Office 2016 Black", tsOffice2016Black},
        {"Office 2019 White", tsOffice2019White},
        {"Office 2019 Gray", tsOffice2019Gray},
        {"Office 2019 Black", tsOffice2019Black},
        {"Custom", tsCustom},
    };
    // The caller owns the list. Its object entries are style numbers cast to pointers, which
    // StyleOfItem turns back, so nothing may treat them as objects to use or free.
    auto list = std::make_unique<TStringList>();
    for (const auto& [text, style] : styles)
        list->AddObject(QString::fromLatin1(text), reinterpret_cast<TObject*>(quintptr(style)));
    return list;
}

// ---------------------------------------------------------------------------------------
// TVodAppStyler
// ---------------------------------------------------------------------------------------

TVodAppStyler::TVodAppStyler(TComponent* owner) : TComponent(owner)
{
    FTones = TColorTones{};
    if (!IsDesigning()) {
        FNotifier = new VodAppStyler::TThemeNotifierWindow(this);
        FNotifier->OnThemeChange = [this](TObject*) { ThemeChanged(); };
    }
}

TVodAppStyler::~TVodAppStyler()
{
    // Empty the list first: clearing a form styler's AppStyle makes it unregister.
    const std::vector<TVodFormStyler*> forms = std::move(FForms);
    // A moved-from vector is only sure to be valid, so it is emptied explicitly. Each
    // SetAppStyle(nullptr) below then calls UnRegisterFormStyler, finds nothing there, and cannot
    // disturb the loop, which runs over the local copy.
    FForms.clear();
    for (TVodFormStyler* form : forms)
        if (form)
            form->SetAppStyle(nullptr);
}

void TVodAppStyler::Assign(const TPersistent* source)
{
    if (auto* other = dynamic_cast<const TVodAppStyler*>(source)) {
        // The opposite order to the form styler's Assign: if adaptation is on, the theme detected
        // afterwards replaces the copied style.
        SetStyle(other->Style());
        SetAutoThemeAdapt(other->AutoThemeAdapt());
        return;
    }
    TComponent::Assign(source);
}

void TVodAppStyler::Loaded()
{
    TComponent::Loaded();
    // Without adaptation nothing is pushed from here: SetStyle only stored the value during
    // loading, and the form stylers fetch it in their own Loaded.
    if (FAutoThemeAdapt)
        ThemeChanged();
}

void TVodAppStyler::ThemeChanged()
{
    if (FAutoThemeAdapt)
        SetStyle(DetectOfficeTheme(false));
}

void TVodAppStyler::SetAutoThemeAdapt(bool value)
{
    FAutoThemeAdapt = value;
    ThemeChanged();
}

void TVodAppStyler::SetStyle(TVodStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // The form stylers are not touched while loading or designing, although the new value is
    // already stored.
    if (LoadingOrDesigning())
        return;
    ApplyStyle();
}

void TVodAppStyler::ApplyStyle()
{
    if (!FEnabled)
        return;
    // From a copy: a form styler's handlers may register or unregister stylers.
    const std::vector<TVodFormStyler*> forms = FForms;
    for (TVodFormStyler* form : forms) {
        // Metro settings go first, so a form styler has its tones ready before the style arrives.
        // The colour precedes the style so that the style pass already carries it; the second
        // SetAppColor returns at once unless a handler changed the colour in between.
        form->SetMetro(FMetro);
        form->SetMetroStyle(FMetroStyle);
        form->SetMetroColor(FMetroColor);
        form->SetMetroTextColor(FMetroTextColor);
        form->SetAppColor(FAppColor);
        form->SetStyle(FStyle);
        form->SetAppColor(FAppColor);
    }
    Changed();
}

void TVodAppStyler::SetAppColor(TColor value)
{
    // An unchanged colour is not filtered out: OnChange fires again, while form stylers that
    // already have this style and colour do nothing.
    FAppColor = value;
    if (!LoadingOrDesigning()) {
        const std::vector<TVodFormStyler*> forms = FForms;
        for (TVodFormStyler* form : forms) {
            form->SetStyle(FStyle);
            form->SetAppColor(value);
        }
    }
    Changed();
}

void TVodAppStyler::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    // ApplyStyle does nothing while disabled, so enabling brings the form stylers up to date with
    // all that was set meanwhile.
    FEnabled = value;
    if (value)
        ApplyStyle();
}

void TVodAppStyler::SetMetro(bool value)
{
    if (value == FMetro)
        return;
    FMetro = value;
    // Switching metro off ends early in MetroChanged; the form stylers receive the new flag with
    // the next ApplyStyle.
    MetroChanged();
}

void TVodAppStyler::SetMetroColor(TColor value)
{
    if (value == FMetroColor)
        return;
    FMetroColor = value;
    MetroChanged();
}

void TVodAppStyler::SetMetroTextColor(TColor value)
{
    if (value == FMetroTextColor)
        return;
    FMetroTextColor = value;
    MetroChanged();
}

void TVodAppStyler::SetMetroStyle(TMetroStyle value)
{
    if (value == FMetroStyle)
        return;
    FMetroStyle = value;
    MetroChanged();
}

QString TVodAppStyler::Version() const
{
    return VersionText(GetVersionNr());
}

void TVodAppStyler::MetroChanged()
{
    const TColorTones tones = TonesFromColor(FMetroStyle == msLight, FMetroColor, FMetroTextColor);
    // Metro colours show only under tsCustom with metro on. Otherwise the new values are merely
    // stored, and OnChange does not fire.
    if (FStyle != tsCustom || !FMetro)
        return;
    if (!LoadingOrDesigning()) {
        const std::vector<TVodFormStyler*> forms = FForms;
        for (TVodFormStyler* form : forms)
            form->SetColorTones(tones);
    }
    Changed();
}

void TVodAppStyler::SetColorTones(const TColorTones& ATones)
{
    // Fields are set directly, because each setter would call MetroChanged and send out tones
    // computed from half-updated colours.
    FTones = ATones;
    FMetro = true;
    FStyle = tsCustom;
    FMetroColor = ATones.Selected.BrushColor;
    FMetroTextColor = ATones.Selected.BrushColor;
    // Only a pure white or pure black background decides between light and dark; with any other
    // colour the metro style stays as it was.
    if (ATones.Background.BrushColor == 0xFFFFFF)
        FMetroStyle = msLight;
    else if (ATones.Background.BrushColor == 0)
        FMetroStyle = msDark;
    if (!LoadingOrDesigning()) {
        const std::vector<TVodFormStyler*> forms = FForms;
        for (TVodFormStyler* form : forms)
            form->SetColorTones(ATones);
    }
    Changed();
}

void TVodAppStyler::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TVodAppStyler::RegisterFormStyler(TVodFormStyler* AFormStyler)
{
    // The check for duplicates keeps a form styler from being served twice in one pass. The
    // pointers are not owned: form stylers take themselves out when they change their application
    // styler or are destroyed.
    if (std::find(FForms.begin(), FForms.end(), AFormStyler) == FForms.end())
        FForms.push_back(AFormStyler);
}

void TVodAppStyler::UnRegisterFormStyler(TVodFormStyler* AFormStyler)
{
    const auto it = std::find(FForms.begin(), FForms.end(), AFormStyler);
    // A form styler that is not in the list is no error; this happens while the application styler
    // is being destroyed, when the list is already empty.
    if (it != FForms.end())
        FForms.erase(it);
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterUiBaseStyleClasses()
{
    const QStringList metroStyles = {"msLight", "msDark"};

    RegisterClass<TThemeNotifier, TComponent>().Component().Event("OnOfficeThemeChange",
                                                                   QStringLiteral("TNotifyEvent"));

    // Loading goes through the registered setters, which is why SetStyle has to check for the
    // loading state before it touches the form stylers.
    RegisterClass<TVodAppStyler, TComponent>()
        .Component()
        .Color("AppColor", &TVodAppStyler::AppColor, &TVodAppStyler::SetAppColor)
        .Default(clNone)
        .Property("AutoThemeAdapt", &TVodAppStyler::AutoThemeAdapt, &TVodAppStyler::SetAutoThemeAdapt)
        .Default(false)
        .Property("Enabled", &TVodAppStyler::Enabled, &TVodAppStyler::SetEnabled)
        .Default(true)
        .Property("Metro", &TVodAppStyler::Metro, &TVodAppStyler::SetMetro)
        .Default(false)
        .Color("MetroColor", &TVodAppStyler::MetroColor, &TVodAppStyler::SetMetroColor)
        .Default(clHighlight)
        .Color("MetroTextColor", &TVodAppStyler::MetroTextColor, &TVodAppStyler::SetMetroTextColor)
        .Default(0)
        .Enum("MetroStyle", QStringLiteral("TMetroStyle"), metroStyles, &TVodAppStyler::MetroStyle,
              &TVodAppStyler::SetMetroStyle)
        .Default(int(msLight))
        .Enum("Style", QStringLiteral("TVodStyle"), VodStyleNames(), &TVodAppStyler::Style, &TVodAppStyler::SetStyle)
        .Default(int(tsCustom))
        .Property("Version", &TVodAppStyler::Version, &TVodAppStyler::SetVersion)
        .Event("OnChange", QStringLiteral("TNotifyEvent"));

    // Mirrors the application styler's properties, but AppColor has the default 0 here and clNone
    // there. AppStyle and ComboBox are links to other components, and the four apply events exist
    // on the form styler alone, since it is the one that serves components.
    RegisterClass<TVodFormStyler, TComponent>()
        .Component()
        .Color("AppColor", &TVodFormStyler::AppColor, &TVodFormStyler::SetAppColor)
        .Default(0)
        .Property("AutoThemeAdapt", &TVodFormStyler::AutoThemeAdapt, &TVodFormStyler::SetAutoThemeAdapt)
        .Default(false)
        .Property("Enabled", &TVodFormStyler::Enabled, &TVodFormStyler::SetEnabled)
        .Default(true)
        .Property("Metro", &TVodFormStyler::Metro, &TVodFormStyler::SetMetro)
        .Default(false)
        .Color("MetroColor", &TVodFormStyler::MetroColor, &TVodFormStyler::SetMetroColor)
        .Default(clHighlight)
        .Color("MetroTextColor", &TVodFormStyler::MetroTextColor, &TVodFormStyler::SetMetroTextColor)
        .Default(0)
        .Enum("MetroStyle", QStringLiteral("TMetroStyle"), metroStyles, &TVodFormStyler::MetroStyle,
              &TVodFormStyler::SetMetroStyle)
        .Default(int(msLight))
        .Enum("Style", QStringLiteral("TVodStyle"), VodStyleNames(), &TVodFormStyler::Style,
              &TVodFormStyler::SetStyle)
        .Default(int(tsCustom))
        .Object("AppStyle", TVodAppStyler::StaticClassName(), &TVodFormStyler::AppStyle,
                &TVodFormStyler::SetAppStyle)
        .Object("ComboBox", TComboBox::StaticClassName(), &TVodFormStyler::ComboBox, &TVodFormStyler::SetComboBox)
        .Event("OnApplyStyle", QStringLiteral("TApplyStyleEvent"))
        .Event("OnAppliedStyle", QStringLiteral("TAppliedStyleEvent"))
        .Event("OnApplyColorTones", QStringLiteral("TApplyStyleEvent"))
        .Event("OnAppliedColorTones", QStringLiteral("TAppliedStyleEvent"))
        .Event("OnChange", QStringLiteral("TNotifyEvent"))
        .Property("Version", &TVodFormStyler::Version, &TVodFormStyler::SetVersion);
}
