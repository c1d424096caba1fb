// The appearance objects of the toolbar library.
#include "ui/toolbar/VodToolBarAppearance.h"

#include "platform/core/Properties.h"
#include "ui/base/VodStyleIF.h"

namespace {

// A new font on the system UI font; a height other than 0 replaces the rule's
// height.
std::unique_ptr<TFont> NewSystemFont(int height = 0)
{
    auto font = std::make_unique<TFont>();
    // This sets both the name and the height, so it has to run before the override below; the
    // other way round the requested height would be lost.
    VodToolBar::ApplySystemUIFont(font.get());
    // 0 stands for "keep the rule's height", so it cannot be asked for as a real height. With -11
    // passed on Vista or later, the rule first gives -12 and this line makes it -11; on older
    // systems both are -11 already.
    if (height != 0)
        font->SetHeight(height);
    font->SetStyle(0);
    return font;
}

// The system-font switch of the appearance objects: True resets the font, False
// leaves it.
void SwitchSystemFont(bool& field, bool value, TFont* font)
{
    // Setting True a second time does nothing, so a font customized after the first time survives.
    // To get the system font back then, the switch has to go to False and to True again.
    if (field == value)
        return;
    // The flag and the font both belong to the caller, which lets several appearance classes share
    // this one rule. Nothing is notified from here.
    field = value;
    if (value)
        VodToolBar::ApplySystemUIFont(font);
}

} // namespace

namespace VodToolBar {

// Touches the name and the height only; style and colour stay as they were, which is why
// NewSystemFont clears the style itself. The font is used without a null test, so the caller must
// pass a real one.
void ApplySystemUIFont(TFont* font)
{
    font->SetName(DefaultUIFontName());
    // A negative font height counts the character height in pixels without the internal leading.
    // At 96 DPI, -12 is 12 * 72 / 96 = 9 points and -11 is about 8 points.
    font->SetHeight(IsVistaOrLater() ? -12 : -11);
}

// ---------------------------------------------------------------------------------------
// TButtonAppearance
// ---------------------------------------------------------------------------------------

TButtonAppearance::TButtonAppearance() : FCaptionFont(NewSystemFont()) {}

TButtonAppearance::~TButtonAppearance() = default;

void TButtonAppearance::Changed()
{
    // An appearance works without a listener, so an unset handler is simply passed over. The
    // handler receives this object as the sender.
    if (OnChange)
        OnChange(this);
}

void TButtonAppearance::SetCaptionFont(const TFont* value)
{
    // The owned font object stays and only takes over the settings of value, so a pointer to the
    // caption font obtained earlier remains valid and value remains the caller's. OnChange follows
    // on each call, even when the new font equals the old one.
    FCaptionFont->Assign(value);
    Changed();
}

void TButtonAppearance::SetSystemFont(bool value)
{
    SwitchSystemFont(FSystemFont, value, FCaptionFont.get());
}

void TButtonAppearance::Assign(const TPersistent* source)
{
    // A dynamic_cast of nullptr gives nullptr, so the one test below covers both a missing source
    // and one of another class. Either way the call returns with nothing changed and no error.
    const auto* other = dynamic_cast<const TButtonAppearance*>(source);
    if (!other)
        return;
    // The fields are written directly instead of through the setters, so a copy does not send
    // OnChange once per colour. Code that has to react to the new look cannot rely on a
    // notification from this method.
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FColorChecked = other->FColorChecked;
    FColorCheckedTo = other->FColorCheckedTo;
    FColorDown = other->FColorDown;
    FColorDownTo = other->FColorDownTo;
    FColorHot = other->FColorHot;
    FColorHotTo = other->FColorHotTo;
    FCaptionTextColor = other->FCaptionTextColor;
    FCaptionTextColorHot = other->FCaptionTextColorHot;
    FCaptionTextColorDown = other->FCaptionTextColorDown;
    FCaptionTextColorChecked = other->FCaptionTextColorChecked;
    FGradientDirection = other->FGradientDirection;
    FBorderColor = other->FBorderColor;
    FBorderHotColor = other->FBorderHotColor;
    FBorderDownColor = other->FBorderDownColor;
    FBorderCheckedColor = other->FBorderCheckedColor;
}

} // namespace VodToolBar

// ---------------------------------------------------------------------------------------
// TGradientBackground, TMirrorGradient, TVistaGradientBackground
// ---------------------------------------------------------------------------------------

void TGradientBackground::Changed()
{
    // There is room for one handler only. For the background inside a TCustomTabAppearance the
    // owner takes that place in its constructor, so putting another handler there cuts the
    // background off from the tab's own OnChange.
    if (OnChange)
        OnChange(this);
}

void TGradientBackground::Assign(const TPersistent* source)
{
    // Descendants pass this cast too: from a TVistaGradientBackground source a plain gradient
    // takes the four fields below, and the mirror part is left out. Sources of other classes are
    // ignored silently.
    const auto* other = dynamic_cast<const TGradientBackground*>(source);
    if (!other)
        return;
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FDirection = other->FDirection;
    FSteps = other->FSteps;
}

void TMirrorGradient::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TMirrorGradient::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TMirrorGradient*>(source);
    if (!other) {
        // A source of another class, and also nullptr, is handed to the base class, which decides
        // what happens. No field of this object has been changed by then.
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FColorMirror = other->FColorMirror;
    FColorMirrorTo = other->FColorMirrorTo;
}

// The mirror exists from construction on, which is what lets Assign dereference it on both sides
// without a test.
TVistaGradientBackground::TVistaGradientBackground() : FMirror(std::make_unique<TMirrorGradient>()) {}

TVistaGradientBackground::~TVistaGradientBackground() = default;

void TVistaGradientBackground::Assign(const TPersistent* source)
{
    // The base copies colours, direction and steps and ignores sources that are no gradient. The
    // mirror follows only when the source has one, so assigning a plain TGradientBackground
    // changes the four base fields and keeps the present mirror.
    TGradientBackground::Assign(source);
    if (const auto* other = dynamic_cast<const TVistaGradientBackground*>(source))
        FMirror->Assign(other->FMirror.get());
}

// ---------------------------------------------------------------------------------------
// TContainerAppearance
// ---------------------------------------------------------------------------------------

void TContainerAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TContainerAppearance::Assign(const TPersistent* source)
{
    // This test has to come before the cast: a null source would also make the cast give nullptr
    // and would then end in the branch for foreign classes. Here null means "leave everything as
    // it is".
    if (!source)
        return;
    const auto* other = dynamic_cast<const TContainerAppearance*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Both values go through the setters instead of the fields, so whatever a setter does besides
    // storing its value also happens during a copy.
    SetLineColor(other->FLineColor);
    SetLine3D(other->FLine3D);
}

// ---------------------------------------------------------------------------------------
// TCustomTabAppearance
// ---------------------------------------------------------------------------------------

TCustomTabAppearance::TCustomTabAppearance()
    : FFont(NewSystemFont(-11)), FBackGround(std::make_unique<TGradientBackground>())
{
    // Passes a change of the background on as a change of the tab appearance, so a listener needs
    // to watch only the outer object. Capturing this is sound because the background is owned here
    // and is destroyed together with this object.
    FBackGround->OnChange = [this](TObject*) { Changed(); };
}

TCustomTabAppearance::~TCustomTabAppearance() = default;

void TCustomTabAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TCustomTabAppearance::SetFont(const TFont* value)
{
    // Copies into the owned font, so the object behind FFont stays the same one for as long as the
    // appearance lives. The font's height is taken from value here, unlike in Assign, which keeps
    // the present one.
    FFont->Assign(value);
}

void TCustomTabAppearance::SetSystemFont(bool value)
{
    // The system rule can give another height than the constructor: on Vista or later, switching
    // from False to True sets -12, where a new tab appearance starts with -11.
    SwitchSystemFont(FSystemFont, value, FFont.get());
}

void TCustomTabAppearance::ClearColors()
{
    // Lists the address of each colour that is published for this class at the end of the file, so
    // a new colour field needs an entry here as well as in Assign and in the registration.
    // Gradients, the font and the colours of the background object are not touched. The writes
    // bypass the setters, so no OnChange is sent.
    for (TColor* colour : {&FBorderColor,
                           &FBorderColorHot,
                           &FBorderColorSelected,
                           &FBorderColorSelectedHot,
                           &FBorderColorDisabled,
                           &FBorderColorDown,
                           &FColor,
                           &FColorTo,
                           &FColorSelected,
                           &FColorSelectedTo,
                           &FColorDisabled,
                           &FColorDisabledTo,
                           &FColorHot,
                           &FColorHotTo,
                           &FColorMirror,
                           &FColorMirrorTo,
                           &FColorMirrorHot,
                           &FColorMirrorHotTo,
                           &FColorMirrorSelected,
                           &FColorMirrorSelectedTo,
                           &FColorMirrorDisabled,
                           &FColorMirrorDisabledTo,
                           &FTextColor,
                           &FTextColorHot,
                           &FTextColorSelected,
                           &FTextColorDisabled,
                           &FShadowColor,
                           &FHighLightColor,
                           &FHighLightColorHot,
                           &FHighLightColorSelected,
                           &FHighLightColorSelectedHot,
                           &FHighLightColorDown})
        *colour = clNone;
}

void TCustomTabAppearance::Assign(const TPersistent* source)
{
    // Accepts this class and its descendants, so a TTabAppearance can be the source for a plain
    // tab appearance. Null and foreign sources leave the object unchanged, without going to
    // TPersistent.
    const auto* other = dynamic_cast<const TCustomTabAppearance*>(source);
    if (!other)
        return;
    // From here to the font the values are stored directly; the two text colours written by setter
    // come near the end, when borders, fills, gradients and font already hold their new values.
    FBorderColor = other->FBorderColor;
    FBorderColorHot = other->FBorderColorHot;
    FBorderColorSelected = other->FBorderColorSelected;
    FBorderColorSelectedHot = other->FBorderColorSelectedHot;
    FBorderColorDisabled = other->FBorderColorDisabled;
    FBorderColorDown = other->FBorderColorDown;
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FColorSelected = other->FColorSelected;
    FColorSelectedTo = other->FColorSelectedTo;
    FColorDisabled = other->FColorDisabled;
    FColorDisabledTo = other->FColorDisabledTo;
    FColorHot = other->FColorHot;
    FColorHotTo = other->FColorHotTo;
    FColorMirror = other->FColorMirror;
    FColorMirrorTo = other->FColorMirrorTo;
    FColorMirrorHot = other->FColorMirrorHot;
    FColorMirrorHotTo = other->FColorMirrorHotTo;
    FColorMirrorSelected = other->FColorMirrorSelected;
    FColorMirrorSelectedTo = other->FColorMirrorSelectedTo;
    FColorMirrorDisabled = other->FColorMirrorDisabled;
    FColorMirrorDisabledTo = other->FColorMirrorDisabledTo;
    FGradient = other->FGradient;
    FGradientMirror = other->FGradientMirror;
    FGradientHot = other->FGradientHot;
    FGradientMirrorHot = other->FGradientMirrorHot;
    FGradientSelected = other->FGradientSelected;
    FGradientMirrorSelected = other->FGradientMirrorSelected;
    FGradientDisabled = other->FGradientDisabled;
    FGradientMirrorDisabled = other->FGradientMirrorDisabled;
    FTextColorDisabled = other->FTextColorDisabled;
    FTextColorSelected = other->FTextColorSelected;
    FShadowColor = other->FShadowColor;
    FHighLightColor = other->FHighLightColor;
    FHighLightColorHot = other->FHighLightColorHot;
    FHighLightColorSelected = other->FHighLightColorSelected;
    FHighLightColorSelectedHot = other->FHighLightColorSelectedHot;
    FHighLightColorDown = other->FHighLightColorDown;
    // The tab text keeps its own height (scaled by the pager); the rest follows
    // the source.
    const int height = FFont->Height();
    // Assign overwrites the height too, hence the copy taken above and the restore below. With an
    // own height of -16 and a source of -11, name and style come from the source and the height
    // ends at -16.
    FFont->Assign(other->FFont.get());
    FFont->SetHeight(height);
    // These two use their setters, so any reaction a setter causes sees the colours and the font
    // copied above. Moving them up would let such a reaction run on a mixture of old and new
    // values.
    SetTextColor(other->FTextColor);
    SetTextColorHot(other->FTextColorHot);
    // TGradientBackground::Assign stores its fields without calling Changed, so this step does not
    // trigger the relay set up in the constructor.
    FBackGround->Assign(other->FBackGround.get());
}

// ---------------------------------------------------------------------------------------
// TVistaBackground, TVistaTextBackground
// ---------------------------------------------------------------------------------------

namespace VodToolBar {

void TVistaBackground::Changed()
{
    // Descendants such as TVistaTextBackground share this notification, and the sender is then the
    // descendant object itself.
    if (OnChange)
        OnChange(this);
}

void TVistaBackground::Assign(const TPersistent* source)
{
    // Null is a quiet no-op. This also covers TVistaTextBackground::Assign, which passes its
    // source on to this method before looking at it.
    if (!source)
        return;
    const auto* other = dynamic_cast<const TVistaBackground*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FSteps = other->FSteps;
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FColorMirror = other->FColorMirror;
    FColorMirrorTo = other->FColorMirrorTo;
    FBorderColor = other->FBorderColor;
    // Shadow and highlight are copied at this level, although of the Vista backgrounds only
    // TVistaPageBackground publishes them. A copy between two page backgrounds is therefore
    // complete in these colours without code of its own.
    FShadowColor = other->FShadowColor;
    FHighLightColor = other->FHighLightColor;
    // The gradients come last and through their setters, so the colours are already in place when
    // a setter does more than store its value.
    SetGradient(other->FGradient);
    SetGradientMirror(other->FGradientMirror);
}

} // namespace VodToolBar

// Starts at the fixed height of -11 like the tab font, whatever the Windows version, whereas the
// fonts made without an argument follow the system rule.
TVistaTextBackground::TVistaTextBackground() : FFont(NewSystemFont(-11)) {}

TVistaTextBackground::~TVistaTextBackground() = default;

void TVistaTextBackground::SetFont(const TFont* value)
{
    FFont->Assign(value);
}

void TVistaTextBackground::SetSystemFont(bool value)
{
    // Only a change of the flag acts: turning it on replaces name and height, and turning it off
    // keeps the font as it is at that moment.
    SwitchSystemFont(FSystemFont, value, FFont.get());
}

void TVistaTextBackground::Assign(const TPersistent* source)
{
    // The base part runs first and deals with null and foreign sources as well. The cast below
    // then fails for those and for a plain TVistaBackground, so in these cases the text colours
    // and the font keep their values.
    VodToolBar::TVistaBackground::Assign(source);
    if (const auto* other = dynamic_cast<const TVistaTextBackground*>(source)) {
        SetTextColor(other->FTextColor);
        SetTextColorExtended(other->FTextColorExtended);
        // The height comes along with the rest here; only the tab appearance holds on to its own
        // height.
        FFont->Assign(other->FFont.get());
    }
}

// ---------------------------------------------------------------------------------------
// TCaptionAppearance, TToolBarAppearance
// ---------------------------------------------------------------------------------------

void TCaptionAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TCaptionAppearance::Assign(const TPersistent* source)
{
    // Keeps null apart from a foreign class: null returns without effect, while a foreign object
    // goes on to the base class below.
    if (!source)
        return;
    const auto* other = dynamic_cast<const TCaptionAppearance*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FCaptionColor = other->FCaptionColor;
    FCaptionColorTo = other->FCaptionColorTo;
    FCaptionTextColor = other->FCaptionTextColor;
    FCaptionBorderColor = other->FCaptionBorderColor;
    FCaptionBorderColorHot = other->FCaptionBorderColorHot;
    FCaptionColorHot = other->FCaptionColorHot;
    // The last two colours go through their setters after the other six are stored, so a reaction
    // to them finds those six already updated.
    SetCaptionColorHotTo(other->FCaptionColorHotTo);
    SetCaptionTextColorHot(other->FCaptionTextColorHot);
}

TToolBarAppearance::TToolBarAppearance()
    : FColor(std::make_unique<TGradientBackground>()), FColorHot(std::make_unique<TGradientBackground>())
{
    // Both ends are cleared, so a new toolbar appearance has no hover fill of its own, while
    // FColor keeps the defaults of TGradientBackground. A hover fill appears in the data only once
    // somebody sets one.
    FColorHot->SetColor(clNone);
    FColorHot->SetColorTo(clNone);
}

TToolBarAppearance::~TToolBarAppearance() = default;

void TToolBarAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TToolBarAppearance::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TToolBarAppearance*>(source);
    // There is no separate null test in this method, so a null source takes the same way to the
    // base class as a foreign one.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The two gradients are copied by content into the owned objects. Sharing the source's
    // pointers would give them two owners, and replacing the objects would drop any OnChange
    // handler set on them.
    FColor->Assign(other->FColor.get());
    FColorHot->Assign(other->FColorHot.get());
    FBorderColor = other->FBorderColor;
    FBorderColorHot = other->FBorderColorHot;
}

// ---------------------------------------------------------------------------------------
// TGroupAppearance
// ---------------------------------------------------------------------------------------

TGroupAppearance::TGroupAppearance()
    : FFont(NewSystemFont()), FCaptionAppearance(std::make_unique<TCaptionAppearance>()),
      FPageAppearance(std::make_unique<TVistaPageBackground>()),
      FTabAppearance(std::make_unique<TCustomTabAppearance>()),
      FToolBarAppearance(std::make_unique<TToolBarAppearance>())
{
    // One handler serves all four parts and reports the group, not the part, as the sender. A
    // colour change in the tab's background thus travels in three steps: the background calls the
    // tab's Changed, the tab calls this handler, and the handler calls the group's OnChange.
    const auto relay = [this](TObject*) { Changed(); };
    FCaptionAppearance->OnChange = relay;
    FPageAppearance->OnChange = relay;
    FTabAppearance->OnChange = relay;
    FToolBarAppearance->OnChange = relay;
}

TGroupAppearance::~TGroupAppearance() = default;

void TGroupAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TGroupAppearance::SetFont(const TFont* value)
{
    // The settings are copied into the font the group owns, so value can be changed or freed
    // afterwards without effect here.
    FFont->Assign(value);
}

void TGroupAppearance::SetSystemFont(bool value)
{
    // Acts on the group's own font only; the font of the tab appearance inside has a switch of its
    // own.
    SwitchSystemFont(FSystemFont, value, FFont.get());
}

void TGroupAppearance::Assign(const TPersistent* source)
{
    // A null source is dropped here, so the nested copies below always start from a real group,
    // whose parts were created in its constructor.
    if (!source)
        return;
    const auto* other = dynamic_cast<const TGroupAppearance*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FBackground = other->FBackground;
    // Each part copies itself by its own rules, and the part objects stay in place. The relay
    // handlers from the constructor therefore survive: none of these Assign methods writes
    // OnChange.
    FCaptionAppearance->Assign(other->FCaptionAppearance.get());
    FPageAppearance->Assign(other->FPageAppearance.get());
    // The tab part keeps its own font height, so copying a whole group does not resize the tab
    // text. If it is at -14 here and at -11 in the source, it stays at -14.
    FTabAppearance->Assign(other->FTabAppearance.get());
    FToolBarAppearance->Assign(other->FToolBarAppearance.get());
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FColorMirror = other->FColorMirror;
    FColorMirrorTo = other->FColorMirrorTo;
    FBorderColor = other->FBorderColor;
    FTextColor = other->FTextColor;
    // Unlike the tab text, the group's font takes over the height of the source as well.
    FFont->Assign(other->FFont.get());
    // With these setters at the end, a listener called through them would find the parts, the
    // colours and the font already copied.
    SetGradient(other->FGradient);
    SetGradientMirror(other->FGradientMirror);
}

// ---------------------------------------------------------------------------------------
// TQATAppearance, TAppColor
// ---------------------------------------------------------------------------------------

void TQATAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQATAppearance::Assign(const TPersistent* source)
{
    if (!source)
        return;
    const auto* other = dynamic_cast<const TQATAppearance*>(source);
    // A source that is no TQATAppearance is left to the base class before any colour has been
    // stored, so this method never leaves a half-made copy behind in that case.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FBorderColor = other->FBorderColor;
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FFullSizeBorderColor = other->FFullSizeBorderColor;
    FFullSizeColor = other->FFullSizeColor;
    // Five colours are stored directly and the sixth goes through its setter, so anything that
    // setter triggers comes once, after the other five are in place.
    SetFullSizeColorTo(other->FFullSizeColorTo);
}

void TAppColor::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TAppColor::Assign(const TPersistent* source)
{
    // Null and foreign sources are both ignored here without involving the base class, as in
    // TButtonAppearance::Assign.
    const auto* other = dynamic_cast<const TAppColor*>(source);
    if (!other)
        return;
    // Plain field writes: this copy sends no OnChange, so whoever fills the record has to refresh
    // what depends on it.
    FAppButtonColor = other->FAppButtonColor;
    FAppButtonHoverColor = other->FAppButtonHoverColor;
    FTextColor = other->FTextColor;
    FHoverColor = other->FHoverColor;
    FHoverTextColor = other->FHoverTextColor;
    FSelectedColor = other->FSelectedColor;
    FSelectedTextColor = other->FSelectedTextColor;
    FSelectedBorderColor = other->FSelectedBorderColor;
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

namespace {

// The order is that of VodToolBar::TGradientDirection, where gdHorizontal is 0 and gdVertical is
// 1, so a name's position equals its enum value. The menus' own direction type lists the two the
// other way round and cannot share this list.
const QStringList DirectionNames{"gdHorizontal", "gdVertical"};
const QStringList GDIPGradientNames{"ggRadial", "ggVertical", "ggDiagonalForward", "ggDiagonalBackward"};

} // namespace

// Published properties of class C on registration r, named after their
// accessors.
#define WL_COLOR(Name) r.Color(QStringLiteral(#Name), &C::Name, &C::Set##Name)
// The macros expect a type C and a registration r in the scope where they are used.
// WL_GRADIENT(GradientHot) becomes the property "GradientHot" with &C::GradientHot to read and
// &C::SetGradientHot to write, so renaming an accessor also renames the published property.
#define WL_GRADIENT(Name) r.Enum(QStringLiteral(#Name), "TGDIPGradient", GDIPGradientNames, &C::Name, &C::Set##Name)
#define WL_DIRECTION(Name) r.Enum(QStringLiteral(#Name), "TGradientDirection", DirectionNames, &C::Name, &C::Set##Name)
#define WL_PLAIN(Name) r.Property(QStringLiteral(#Name), &C::Name, &C::Set##Name)
// Type is the registered class name of the object behind the property, given as text, so the
// compiler does not check it against the accessor's type.
#define WL_OBJECT(Name, Type) r.Object(QStringLiteral(#Name), Type, &C::Name, &C::Set##Name)
// Binds the public OnChange member itself, so there is no getter and setter pair as with the other
// macros.
#define WL_ON_CHANGE() r.Event(QStringLiteral("OnChange"), "TNotifyEvent", &C::OnChange)

// Each class has a block of its own, because every block defines C and r anew for the macros. Base
// classes come before their descendants: TGradientBackground before TVistaGradientBackground,
// TCustomTabAppearance before TTabAppearance, and TVistaBackground before the page and text
// backgrounds. Keep that order when adding a class.
void RegisterVodToolBarAppearanceClasses()
{
    {
        using C = VodToolBar::TButtonAppearance;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(Color);
        WL_COLOR(ColorTo);
        WL_COLOR(ColorChecked);
        WL_COLOR(ColorCheckedTo);
        WL_COLOR(ColorDown);
        WL_COLOR(ColorDownTo);
        WL_COLOR(ColorHot);
        WL_COLOR(ColorHotTo);
        WL_COLOR(CaptionTextColor);
        WL_COLOR(CaptionTextColorHot);
        WL_COLOR(CaptionTextColorDown);
        WL_COLOR(CaptionTextColorChecked);
        WL_DIRECTION(GradientDirection);
        WL_DIRECTION(GradientDirectionHot);
        WL_DIRECTION(GradientDirectionDown);
        WL_DIRECTION(GradientDirectionChecked);
        WL_COLOR(BorderColor);
        WL_COLOR(BorderDownColor);
        WL_COLOR(BorderHotColor);
        WL_COLOR(BorderCheckedColor);
        WL_OBJECT(CaptionFont, "TFont");
        WL_PLAIN(SystemFont);
    }
    {
        using C = TGradientBackground;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(Color);
        WL_COLOR(ColorTo);
        WL_DIRECTION(Direction);
        WL_PLAIN(Steps);
        WL_ON_CHANGE();
    }
    {
        using C = TMirrorGradient;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(Color);
        WL_COLOR(ColorTo);
        WL_COLOR(ColorMirror);
        WL_COLOR(ColorMirrorTo);
        WL_ON_CHANGE();
    }
    {
        using C = TVistaGradientBackground;
        auto r = RegisterClass<C, TGradientBackground>();
        r.Persistent();
        // Only the addition is listed; colours, direction and steps belong to the registration of
        // the base class named above.
        WL_OBJECT(Mirror, "TMirrorGradient");
    }
    {
        using C = TContainerAppearance;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(LineColor);
        WL_PLAIN(Line3D);
        WL_ON_CHANGE();
    }
    {
        using C = TCustomTabAppearance;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(BorderColor);
        WL_COLOR(BorderColorHot);
        WL_COLOR(BorderColorSelected);
        WL_COLOR(BorderColorSelectedHot);
        WL_COLOR(BorderColorDisabled);
        WL_COLOR(BorderColorDown);
        WL_COLOR(Color);
        WL_COLOR(ColorTo);
        WL_COLOR(ColorSelected);
        WL_COLOR(ColorSelectedTo);
        WL_COLOR(ColorDisabled);
        WL_COLOR(ColorDisabledTo);
        WL_COLOR(ColorHot);
        WL_COLOR(ColorHotTo);
        WL_COLOR(ColorMirror);
        WL_COLOR(ColorMirrorTo);
        WL_COLOR(ColorMirrorHot);
        WL_COLOR(ColorMirrorHotTo);
        WL_COLOR(ColorMirrorSelected);
        WL_COLOR(ColorMirrorSelectedTo);
        WL_COLOR(ColorMirrorDisabled);
        WL_COLOR(ColorMirrorDisabledTo);
        WL_OBJECT(Font, "TFont");
        WL_GRADIENT(Gradient);
        WL_GRADIENT(GradientMirror);
        WL_GRADIENT(GradientHot);
        WL_GRADIENT(GradientMirrorHot);
        WL_GRADIENT(GradientSelected);
        WL_GRADIENT(GradientMirrorSelected);
        WL_GRADIENT(GradientDisabled);
        WL_GRADIENT(GradientMirrorDisabled);
        WL_PLAIN(SystemFont);
        WL_COLOR(TextColor);
        WL_COLOR(TextColorHot);
        WL_COLOR(TextColorSelected);
        WL_COLOR(TextColorDisabled);
        WL_COLOR(ShadowColor);
        WL_COLOR(HighLightColor);
        WL_COLOR(HighLightColorHot);
        WL_COLOR(HighLightColorSelected);
        WL_COLOR(HighLightColorSelectedHot);
        WL_COLOR(HighLightColorDown);
    }
    {
        using C = TTabAppearance;
        auto r = RegisterClass<C, TCustomTabAppearance>();
        r.Persistent();
        // The background object is created and owned by TCustomTabAppearance, but it is published
        // only at this level. The TabAppearance of a group is registered as the custom class, so
        // its background does not appear among the published properties there.
        WL_OBJECT(BackGround, "TGradientBackground");
    }
    {
        using C = VodToolBar::TVistaBackground;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(BorderColor);
        WL_COLOR(Color);
        WL_COLOR(ColorTo);
        WL_COLOR(ColorMirror);
        WL_COLOR(ColorMirrorTo);
        WL_GRADIENT(Gradient);
        WL_GRADIENT(GradientMirror);
        WL_PLAIN(Steps);
        WL_ON_CHANGE();
    }
    {
        using C = TVistaPageBackground;
        auto r = RegisterClass<C, VodToolBar::TVistaBackground>();
        r.Persistent();
        // The fields behind these two are copied by TVistaBackground::Assign, so publishing them
        // here needs no Assign in this class.
        WL_COLOR(ShadowColor);
        WL_COLOR(HighLightColor);
    }
    {
        using C = TVistaTextBackground;
        auto r = RegisterClass<C, VodToolBar::TVistaBackground>();
        r.Persistent();
        WL_COLOR(TextColor);
        WL_COLOR(TextColorExtended);
        WL_OBJECT(Font, "TFont");
        WL_PLAIN(SystemFont);
    }
    {
        using C = TCaptionAppearance;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(CaptionColor);
        WL_COLOR(CaptionColorTo);
        WL_COLOR(CaptionTextColor);
        WL_COLOR(CaptionBorderColor);
        WL_COLOR(CaptionColorHot);
        WL_COLOR(CaptionColorHotTo);
        WL_COLOR(CaptionTextColorHot);
        WL_COLOR(CaptionBorderColorHot);
    }
    {
        using C = TToolBarAppearance;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(BorderColor);
        WL_COLOR(BorderColorHot);
        // Color and ColorHot are gradient objects in this class, not single colours as in the
        // other blocks, hence WL_OBJECT instead of WL_COLOR.
        WL_OBJECT(Color, "TGradientBackground");
        WL_OBJECT(ColorHot, "TGradientBackground");
    }
    {
        using C = TGroupAppearance;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(Background);
        WL_COLOR(BorderColor);
        WL_COLOR(Color);
        WL_COLOR(ColorTo);
        WL_COLOR(ColorMirror);
        WL_COLOR(ColorMirrorTo);
        WL_OBJECT(Font, "TFont");
        WL_GRADIENT(Gradient);
        WL_GRADIENT(GradientMirror);
        WL_COLOR(TextColor);
        WL_OBJECT(CaptionAppearance, "TCaptionAppearance");
        // Asks the class for its registered name where the other objects use a literal, so this
        // entry follows if that name changes.
        WL_OBJECT(PageAppearance, TVistaPageBackground::StaticRegistryName());
        WL_PLAIN(SystemFont);
        WL_OBJECT(TabAppearance, "TCustomTabAppearance");
        WL_OBJECT(ToolBarAppearance, "TToolBarAppearance");
    }
    {
        using C = TQATAppearance;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(BorderColor);
        WL_COLOR(Color);
        WL_COLOR(ColorTo);
        WL_COLOR(FullSizeBorderColor);
        WL_COLOR(FullSizeColor);
        WL_COLOR(FullSizeColorTo);
        WL_PLAIN(Steps);
    }
    {
        using C = TAppColor;
        auto r = RegisterClass<C, TPersistent>();
        r.Persistent();
        WL_COLOR(AppButtonColor);
        WL_COLOR(AppButtonHoverColor);
        WL_COLOR(TextColor);
        WL_COLOR(HoverColor);
        WL_COLOR(HoverTextColor);
        WL_COLOR(HoverBorderColor);
        WL_COLOR(SelectedColor);
        WL_COLOR(SelectedTextColor);
        WL_COLOR(SelectedBorderColor);
        WL_ON_CHANGE();
    }
}

#undef WL_COLOR
#undef WL_GRADIENT
#undef WL_DIRECTION
#undef WL_PLAIN
#undef WL_OBJECT
#undef WL_ON_CHANGE
