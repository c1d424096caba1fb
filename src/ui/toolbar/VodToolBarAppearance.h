#pragma once
// The appearance objects of the toolbar library: small colour and font sets
// from which toolbars, dock panels, the ribbon pager, its pages, tab groups and
// quick access toolbar paint. They draw nothing; each reports its changes
// through OnChange (Sender: the object) and copies another of its kind with
// Assign.
//
// Setters follow one of three rules, named at each property: "compare" stores a
// different value and calls Changed; "always" stores and calls Changed on every
// call; "store" stores silently. Owned sub-objects and fonts are never
// replaced: their setters copy the argument in with the sub-object's Assign.
// Assign writes most fields directly (nothing is reported); the few it copies
// through setters are named at each class.
//
// Error model: Assign from an unsuited source either is ignored or raises the
// class library's EConvertError, as stated at each class. Thread-safety: UI
// thread only.
#include "platform/core/Component.h"
#include "platform/gdi/Graphics.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBar.h"

#include <memory>

// Accessors of the three setter rules; F<Name> is the field.
// clang-format off
#define WL_TBA_COMPARE(Type, Name)                                                                                     \
    Type Name() const { return F##Name; }                                                                              \
    void Set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        if (F##Name != value) {                                                                                        \
            F##Name = value;                                                                                           \
            Changed();                                                                                                 \
        }                                                                                                              \
    }
#define WL_TBA_ALWAYS(Type, Name)                                                                                      \
    Type Name() const { return F##Name; }                                                                              \
    void Set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        F##Name = value;                                                                                               \
        Changed();                                                                                                     \
    }
#define WL_TBA_STORE(Type, Name)                                                                                       \
    Type Name() const { return F##Name; }                                                                              \
    void Set##Name(Type value) { F##Name = value; }
// clang-format on

namespace VodToolBar {

// The colours of toolbar buttons per state (normal, hot, down, checked) and
// their caption font. Assign from another button appearance copies the state,
// caption text and border colours and GradientDirection directly (not the other
// three directions, the font nor SystemFont); any other source is ignored.
class TButtonAppearance : public TPersistent {
    WL_UNIT_CLASS(VodToolBar, TButtonAppearance, TPersistent)
public:
    TButtonAppearance();
    ~TButtonAppearance() override;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, Color)
    WL_TBA_COMPARE(TColor, ColorTo)
    WL_TBA_COMPARE(TColor, ColorChecked)
    WL_TBA_COMPARE(TColor, ColorCheckedTo)
    WL_TBA_COMPARE(TColor, ColorDown)
    WL_TBA_COMPARE(TColor, ColorDownTo)
    WL_TBA_COMPARE(TColor, ColorHot)
    WL_TBA_COMPARE(TColor, ColorHotTo)
    WL_TBA_COMPARE(TColor, CaptionTextColor)
    WL_TBA_COMPARE(TColor, CaptionTextColorHot)
    WL_TBA_COMPARE(TColor, CaptionTextColorDown)
    WL_TBA_COMPARE(TColor, CaptionTextColorChecked)
    WL_TBA_COMPARE(TGradientDirection, GradientDirection)
    WL_TBA_STORE(TGradientDirection, GradientDirectionHot)
    WL_TBA_STORE(TGradientDirection, GradientDirectionDown)
    WL_TBA_STORE(TGradientDirection, GradientDirectionChecked)
    WL_TBA_COMPARE(TColor, BorderColor)
    WL_TBA_STORE(TColor, BorderDownColor)
    WL_TBA_STORE(TColor, BorderHotColor)
    WL_TBA_COMPARE(TColor, BorderCheckedColor)
    // Copies value into the owned font, then reports.
    TFont* CaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(const TFont* value);
    // True resets CaptionFont to the system UI font; False leaves it. Reports
    // nothing.
    bool SystemFont() const { return FSystemFont; }
    void SetSystemFont(bool value);

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FColor = clNone, FColorTo = clNone;
    TColor FColorChecked = 0xD8D5D4, FColorCheckedTo = clNone;
    TColor FColorDown = 0xB59285, FColorDownTo = clNone;
    TColor FColorHot = 0xD2BDB6, FColorHotTo = clNone;
    TColor FCaptionTextColor = clBlack, FCaptionTextColorHot = clBlack, FCaptionTextColorDown = clBlack,
           FCaptionTextColorChecked = clBlack;
    TGradientDirection FGradientDirection = gdVertical, FGradientDirectionHot = gdVertical,
                       FGradientDirectionDown = gdVertical, FGradientDirectionChecked = gdVertical;
    TColor FBorderColor = clNone, FBorderDownColor = 0x6A240A, FBorderHotColor = 0x6A240A,
           FBorderCheckedColor = 0x6A240A;
    std::unique_ptr<TFont> FCaptionFont;
    bool FSystemFont = true;
};

} // namespace VodToolBar

// A two-colour gradient. Every setter reports, even an unchanged value. Assign
// copies the four values directly from another gradient background; other
// sources are ignored.
class TGradientBackground : public TPersistent {
    WL_CLASS(TGradientBackground, TPersistent)
public:
    TGradientBackground() = default;
    void Assign(const TPersistent* source) override;

    WL_TBA_ALWAYS(TColor, Color)
    WL_TBA_ALWAYS(TColor, ColorTo)
    WL_TBA_ALWAYS(VodToolBar::TGradientDirection, Direction)
    WL_TBA_ALWAYS(int, Steps)

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FColor = clWhite, FColorTo = clBtnFace;
    VodToolBar::TGradientDirection FDirection = VodToolBar::gdHorizontal;
    int FSteps = 64;
};

// The lower (mirror) half of a glass-like background. Assign copies the four
// colours directly from another mirror gradient; nil or any other source raises
// EConvertError.
class TMirrorGradient : public TPersistent {
    WL_CLASS(TMirrorGradient, TPersistent)
public:
    TMirrorGradient() = default;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, Color)
    WL_TBA_COMPARE(TColor, ColorTo)
    WL_TBA_COMPARE(TColor, ColorMirror)
    WL_TBA_COMPARE(TColor, ColorMirrorTo)

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FColor = clWhite, FColorTo = clBtnFace, FColorMirror = 0xEDD9C8, FColorMirrorTo = 0xFFF4E3;
};

// A gradient background with a mirror half. The mirror's changes are not
// reported. Assign copies as the gradient background does and, from another
// vista gradient, the mirror too.
class TVistaGradientBackground : public TGradientBackground {
    WL_CLASS(TVistaGradientBackground, TGradientBackground)
public:
    TVistaGradientBackground();
    ~TVistaGradientBackground() override;
    void Assign(const TPersistent* source) override;

    TMirrorGradient* Mirror() const { return FMirror.get(); }
    void SetMirror(const TMirrorGradient* value) { FMirror->Assign(value); }

private:
    std::unique_ptr<TMirrorGradient> FMirror;
};

// The separator lines of the toolbar container. Assign copies through the
// setters; nil is ignored, another class raises EConvertError.
class TContainerAppearance : public TPersistent {
    WL_CLASS(TContainerAppearance, TPersistent)
public:
    TContainerAppearance() = default;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, LineColor)
    WL_TBA_COMPARE(bool, Line3D)

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FLineColor = clBtnShadow;
    bool FLine3D = true;
};

// Ribbon tab colours per state (normal, hot, selected, disabled, down), each an
// upper gradient and a lower mirror gradient, with text, highlight and shadow
// colours, a font and an owned background gradient whose changes are reported
// as this object's. Assign from another tab appearance: colours, gradients,
// highlights and the shadow directly; the font's attributes except its height;
// TextColor and TextColorHot through the setters; then the background.
// SystemFont is not copied; other sources are ignored.
class TCustomTabAppearance : public TPersistent {
    WL_CLASS(TCustomTabAppearance, TPersistent)
public:
    TCustomTabAppearance();
    ~TCustomTabAppearance() override;
    void Assign(const TPersistent* source) override;
    // Sets every colour (highlights and shadow included) to clNone without
    // reporting; the gradient kinds, the font and the background stay.
    void ClearColors();

    WL_TBA_COMPARE(TColor, BorderColor)
    WL_TBA_STORE(TColor, BorderColorHot)
    WL_TBA_COMPARE(TColor, BorderColorSelected)
    WL_TBA_COMPARE(TColor, BorderColorSelectedHot)
    WL_TBA_COMPARE(TColor, BorderColorDisabled)
    WL_TBA_COMPARE(TColor, BorderColorDown)
    WL_TBA_COMPARE(TColor, Color)
    WL_TBA_COMPARE(TColor, ColorTo)
    WL_TBA_COMPARE(TColor, ColorSelected)
    WL_TBA_COMPARE(TColor, ColorSelectedTo)
    WL_TBA_COMPARE(TColor, ColorDisabled)
    WL_TBA_COMPARE(TColor, ColorDisabledTo)
    WL_TBA_COMPARE(TColor, ColorHot)
    WL_TBA_COMPARE(TColor, ColorHotTo)
    WL_TBA_COMPARE(TColor, ColorMirror)
    WL_TBA_COMPARE(TColor, ColorMirrorTo)
    WL_TBA_COMPARE(TColor, ColorMirrorHot)
    WL_TBA_COMPARE(TColor, ColorMirrorHotTo)
    WL_TBA_COMPARE(TColor, ColorMirrorSelected)
    WL_TBA_COMPARE(TColor, ColorMirrorSelectedTo)
    WL_TBA_COMPARE(TColor, ColorMirrorDisabled)
    WL_TBA_COMPARE(TColor, ColorMirrorDisabledTo)
    WL_TBA_COMPARE(TGDIPGradient, Gradient)
    WL_TBA_COMPARE(TGDIPGradient, GradientMirror)
    WL_TBA_COMPARE(TGDIPGradient, GradientHot)
    WL_TBA_COMPARE(TGDIPGradient, GradientMirrorHot)
    WL_TBA_COMPARE(TGDIPGradient, GradientSelected)
    WL_TBA_COMPARE(TGDIPGradient, GradientMirrorSelected)
    WL_TBA_COMPARE(TGDIPGradient, GradientDisabled)
    WL_TBA_COMPARE(TGDIPGradient, GradientMirrorDisabled)
    WL_TBA_COMPARE(TColor, TextColor)
    WL_TBA_COMPARE(TColor, TextColorHot)
    WL_TBA_COMPARE(TColor, TextColorSelected)
    WL_TBA_COMPARE(TColor, TextColorDisabled)
    WL_TBA_STORE(TColor, ShadowColor)
    WL_TBA_STORE(TColor, HighLightColor)
    WL_TBA_STORE(TColor, HighLightColorHot)
    WL_TBA_STORE(TColor, HighLightColorSelected)
    WL_TBA_STORE(TColor, HighLightColorSelectedHot)
    WL_TBA_STORE(TColor, HighLightColorDown)
    // Copies value into the owned font; reports nothing.
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value);
    // True resets Font to the system UI font; False leaves it. Reports nothing.
    bool SystemFont() const { return FSystemFont; }
    void SetSystemFont(bool value);
    TGradientBackground* BackGround() const { return FBackGround.get(); }
    void SetBackGround(const TGradientBackground* value) { FBackGround->Assign(value); }

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FBorderColor = clBtnFace, FBorderColorHot = clBlue, FBorderColorSelected = clBtnFace,
           FBorderColorSelectedHot = clNone, FBorderColorDisabled = clNone, FBorderColorDown = clNone;
    TColor FColor = clBtnFace, FColorTo = clWhite, FColorSelected = clWhite, FColorSelectedTo = clBtnFace,
           FColorDisabled = clNone, FColorDisabledTo = clNone, FColorHot = clYellow, FColorHotTo = clNone;
    TColor FColorMirror = clWhite, FColorMirrorTo = clWhite, FColorMirrorHot = clNone, FColorMirrorHotTo = clNone,
           FColorMirrorSelected = clWhite, FColorMirrorSelectedTo = clWhite, FColorMirrorDisabled = clNone,
           FColorMirrorDisabledTo = clNone;
    TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical, FGradientHot = ggVertical,
                  FGradientMirrorHot = ggVertical, FGradientSelected = ggVertical, FGradientMirrorSelected = ggVertical,
                  FGradientDisabled = ggVertical, FGradientMirrorDisabled = ggVertical;
    TColor FTextColor = clBlue, FTextColorHot = clBlue, FTextColorSelected = clBlue, FTextColorDisabled = clWhite;
    TColor FShadowColor = 0xE8C7AE, FHighLightColor = 0xFFFABF, FHighLightColorHot = 0xFDF4ED,
           FHighLightColorSelected = 0x63CCF8, FHighLightColorSelectedHot = 0xBDFFFF, FHighLightColorDown = 0xFFFBD0;
    std::unique_ptr<TFont> FFont;
    bool FSystemFont = true;
    std::unique_ptr<TGradientBackground> FBackGround;
};

// The tab appearance with its background published.
class TTabAppearance : public TCustomTabAppearance {
    WL_CLASS(TTabAppearance, TCustomTabAppearance)
public:
    TTabAppearance() = default;
};

namespace VodToolBar {

// A glass-like background (upper gradient and lower mirror gradient) of ribbon
// pages and the pager caption. Assign from another: the colours, steps, shadow
// and highlight directly, the two gradient kinds through the setters; nil is
// ignored, another class raises EConvertError.
class TVistaBackground : public TPersistent {
    WL_UNIT_CLASS(VodToolBar, TVistaBackground, TPersistent)
public:
    TVistaBackground() = default;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, BorderColor)
    WL_TBA_COMPARE(TColor, Color)
    WL_TBA_COMPARE(TColor, ColorTo)
    WL_TBA_COMPARE(TColor, ColorMirror)
    WL_TBA_COMPARE(TColor, ColorMirrorTo)
    WL_TBA_COMPARE(TGDIPGradient, Gradient)
    WL_TBA_COMPARE(TGDIPGradient, GradientMirror)
    WL_TBA_COMPARE(int, Steps)
    // Published by the page background only.
    WL_TBA_STORE(TColor, ShadowColor)
    WL_TBA_STORE(TColor, HighLightColor)

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FBorderColor = clGray, FColor = clWhite, FColorTo = clWhite, FColorMirror = clSilver,
           FColorMirrorTo = clWhite;
    TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical;
    int FSteps = 64;
    TColor FShadowColor = 0xC4AA96, FHighLightColor = 0xFDF9CE;
};

} // namespace VodToolBar

// The ribbon page background (publishes the shadow and highlight colours).
class TVistaPageBackground : public VodToolBar::TVistaBackground {
    WL_UNIT_CLASS(VodToolBar, TVistaPageBackground, VodToolBar::TVistaBackground)
public:
    TVistaPageBackground() = default;
};

// The pager caption background with its text colours and font. Assign copies as
// the vista background does and, from another text background, the text colours
// through the setters and the font.
class TVistaTextBackground : public VodToolBar::TVistaBackground {
    WL_UNIT_CLASS(VodToolBar, TVistaTextBackground, VodToolBar::TVistaBackground)
public:
    TVistaTextBackground();
    ~TVistaTextBackground() override;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, TextColor)
    WL_TBA_COMPARE(TColor, TextColorExtended)
    // Copies value into the owned font; reports nothing.
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value);
    // True resets Font to the system UI font; False leaves it. Reports nothing.
    bool SystemFont() const { return FSystemFont; }
    void SetSystemFont(bool value);

private:
    TColor FTextColor = clBlue, FTextColorExtended = clGray;
    std::unique_ptr<TFont> FFont;
    bool FSystemFont = true;
};

// The colours of a caption bar: a toolbar's, the ribbon pager's and a tab
// group's. Assign from another: six colours directly, CaptionColorHotTo and
// CaptionTextColorHot through the setters; nil is ignored, another class raises
// EConvertError.
class TCaptionAppearance : public TPersistent {
    WL_CLASS(TCaptionAppearance, TPersistent)
public:
    TCaptionAppearance() = default;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, CaptionColor)
    WL_TBA_COMPARE(TColor, CaptionColorTo)
    WL_TBA_COMPARE(TColor, CaptionTextColor)
    WL_TBA_COMPARE(TColor, CaptionBorderColor)
    WL_TBA_COMPARE(TColor, CaptionColorHot)
    WL_TBA_COMPARE(TColor, CaptionColorHotTo)
    WL_TBA_COMPARE(TColor, CaptionTextColorHot)
    WL_TBA_COMPARE(TColor, CaptionBorderColorHot)

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FCaptionColor = clGray, FCaptionColorTo = clNone, FCaptionTextColor = clWhite, FCaptionBorderColor = clNone,
           FCaptionColorHot = clNone, FCaptionColorHotTo = clNone, FCaptionTextColorHot = clWhite,
           FCaptionBorderColorHot = clNone;
};

// The colours of a toolbar standing in a ribbon group. Changes inside the two
// owned gradients are not reported. Assign from another copies both gradients
// and the two border colours; nil or another class raises EConvertError.
class TToolBarAppearance : public TPersistent {
    WL_CLASS(TToolBarAppearance, TPersistent)
public:
    TToolBarAppearance();
    ~TToolBarAppearance() override;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, BorderColor)
    WL_TBA_COMPARE(TColor, BorderColorHot)
    TGradientBackground* Color() const { return FColor.get(); }
    void SetColor(const TGradientBackground* value) { FColor->Assign(value); }
    TGradientBackground* ColorHot() const { return FColorHot.get(); }
    void SetColorHot(const TGradientBackground* value) { FColorHot->Assign(value); }

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FBorderColor = clNone, FBorderColorHot = clNone;
    std::unique_ptr<TGradientBackground> FColor;
    std::unique_ptr<TGradientBackground> FColorHot;
};

// The colours of one ribbon tab group. Changes of its four sub-appearances are
// reported as its own. Assign from another: Background directly, the
// sub-appearances by their Assign, colours directly, the font, then the two
// gradient kinds through the setters; nil is ignored, another class raises
// EConvertError.
class TGroupAppearance : public TPersistent {
    WL_CLASS(TGroupAppearance, TPersistent)
public:
    TGroupAppearance();
    ~TGroupAppearance() override;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, Background)
    WL_TBA_COMPARE(TColor, BorderColor)
    WL_TBA_COMPARE(TColor, Color)
    WL_TBA_COMPARE(TColor, ColorTo)
    WL_TBA_COMPARE(TColor, ColorMirror)
    WL_TBA_COMPARE(TColor, ColorMirrorTo)
    WL_TBA_COMPARE(TGDIPGradient, Gradient)
    WL_TBA_COMPARE(TGDIPGradient, GradientMirror)
    WL_TBA_COMPARE(TColor, TextColor)
    // Copies value into the owned font; reports nothing.
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value);
    // True resets Font to the system UI font; False leaves it. Reports nothing.
    bool SystemFont() const { return FSystemFont; }
    void SetSystemFont(bool value);
    TCaptionAppearance* CaptionAppearance() const { return FCaptionAppearance.get(); }
    void SetCaptionAppearance(const TCaptionAppearance* value) { FCaptionAppearance->Assign(value); }
    TVistaPageBackground* PageAppearance() const { return FPageAppearance.get(); }
    void SetPageAppearance(const TVistaPageBackground* value) { FPageAppearance->Assign(value); }
    TCustomTabAppearance* TabAppearance() const { return FTabAppearance.get(); }
    void SetTabAppearance(const TCustomTabAppearance* value) { FTabAppearance->Assign(value); }
    TToolBarAppearance* ToolBarAppearance() const { return FToolBarAppearance.get(); }
    void SetToolBarAppearance(const TToolBarAppearance* value) { FToolBarAppearance->Assign(value); }

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FBackground = clInfoBk, FBorderColor = 0xA3B8AC, FColor = clWhite, FColorTo = clWhite,
           FColorMirror = clSilver, FColorMirrorTo = clWhite;
    TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical;
    TColor FTextColor = clBlue;
    std::unique_ptr<TFont> FFont;
    bool FSystemFont = true;
    std::unique_ptr<TCaptionAppearance> FCaptionAppearance;
    std::unique_ptr<TVistaPageBackground> FPageAppearance;
    std::unique_ptr<TCustomTabAppearance> FTabAppearance;
    std::unique_ptr<TToolBarAppearance> FToolBarAppearance;
};

// The quick access toolbar's colours, normal and full-size (below the ribbon).
// Assign from another: five colours directly, FullSizeColorTo through its
// setter, not Steps; nil is ignored, another class raises EConvertError.
class TQATAppearance : public TPersistent {
    WL_CLASS(TQATAppearance, TPersistent)
public:
    TQATAppearance() = default;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, BorderColor)
    WL_TBA_COMPARE(TColor, Color)
    WL_TBA_COMPARE(TColor, ColorTo)
    WL_TBA_COMPARE(TColor, FullSizeBorderColor)
    WL_TBA_COMPARE(TColor, FullSizeColor)
    WL_TBA_COMPARE(TColor, FullSizeColorTo)
    WL_TBA_COMPARE(int, Steps)

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TColor FBorderColor = clGray, FColor = clWhite, FColorTo = clSilver, FFullSizeBorderColor = 0xC59F81,
           FFullSizeColor = 0xE3B28D, FFullSizeColorTo = 0xE3B28D;
    int FSteps = 64;
};

// The colours of the application button and of highlighted entries of the
// application menu. Assign from another copies every colour but
// HoverBorderColor directly; other sources are ignored.
class TAppColor : public TPersistent {
    WL_CLASS(TAppColor, TPersistent)
public:
    TAppColor() = default;
    void Assign(const TPersistent* source) override;

    WL_TBA_COMPARE(TColor, AppButtonColor)
    WL_TBA_COMPARE(TColor, AppButtonHoverColor)
    WL_TBA_COMPARE(TColor, TextColor)
    WL_TBA_COMPARE(TColor, HoverColor)
    WL_TBA_COMPARE(TColor, HoverTextColor)
    WL_TBA_COMPARE(TColor, HoverBorderColor)
    WL_TBA_COMPARE(TColor, SelectedColor)
    WL_TBA_COMPARE(TColor, SelectedTextColor)
    WL_TBA_COMPARE(TColor, SelectedBorderColor)

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    TColor FAppButtonColor = 0xE29E00, FAppButtonHoverColor = 0xFFAC3C, FTextColor = clWhite, FHoverColor = 0xF7E6CD,
           FHoverTextColor = clBlack, FHoverBorderColor = 0xE7BE7A, FSelectedColor = 0xE7BE7A,
           FSelectedTextColor = clBlack, FSelectedBorderColor = 0xE7BE7A;
};

#undef WL_TBA_COMPARE
#undef WL_TBA_ALWAYS
#undef WL_TBA_STORE

namespace VodToolBar {
// The system UI font of the appearance objects and stylers: DefaultUIFontName
// with height -12 on Windows Vista or later, else -11.
void ApplySystemUIFont(TFont* font);
} // namespace VodToolBar

// Registers the published properties of the appearance classes.
void RegisterVodToolBarAppearanceClasses();
