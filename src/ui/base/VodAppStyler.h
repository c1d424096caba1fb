#pragma once
// The form and application stylers: non-visual components that give one style (or one set
// of colour tones) to a form and everything it owns, and to every form of an application.
//
// TVodFormStyler, dropped on a form or frame, gives its Style to the form (its colour and,
// when the form takes one, the style itself) and to every component the form owns that
// implements IVodStyleEx or IVodStyle, entering owned frames; or its Metro tones to those
// that implement IVodTones; its ComboBox lists the styles and sets Style from the user's
// choice. TVodAppStyler keeps the form stylers that chose it as AppStyle and hands its
// style, Metro settings and application colour to all of them.
//
// Frames are recognised by class name: a component whose class inherits from
// "TCustomFrame" is entered as a frame (and one that inherits from "TFrame" takes tones).
//
// Both stylers can follow the detected Office or Windows theme (AutoThemeAdapt): their
// hidden window re-detects the theme when WM_THEMECHANGED reaches it.
//
// Error model: no operation raises its own error; receivers without the asked interface are
// skipped. Thread-safety: UI thread only.
#include "ui/base/VodStyleIF.h"

#include <functional>
#include <memory>
#include <vector>

class TComboBox;
class TCustomForm;
class TStringList;
class TVodAppStyler;

// Asked before a style or tones go to AComponent; Allow arrives true, clear it to skip.
using TApplyStyleEvent = std::function<void(TObject* Sender, TComponent* AComponent, bool& Allow)>;
// Told after a style or tones went to AComponent.
using TAppliedStyleEvent = std::function<void(TObject* Sender, TComponent* AComponent)>;

namespace VodAppStyler {

// The stylers' hidden window: calls OnThemeChange(this) when WM_THEMECHANGED arrives.
class TThemeNotifierWindow : public TComponent {
    WL_CLASS(TThemeNotifierWindow, TComponent)
public:
    explicit TThemeNotifierWindow(TComponent* owner);
    ~TThemeNotifierWindow() override;

    HWND Handle() const { return FHandle; }
    void WndProc(TMessage& message);

    TNotifyEvent OnThemeChange;

private:
    HWND FHandle = 0;
};

} // namespace VodAppStyler

class TVodFormStyler : public TComponent {
    WL_CLASS(TVodFormStyler, TComponent)
public:
    explicit TVodFormStyler(TComponent* owner);
    // Unregisters from AppStyle first.
    ~TVodFormStyler() override;

    // Copies AutoThemeAdapt and Style (through their setters) from another form styler;
    // anything else raises the class library's conversion error.
    void Assign(const TPersistent* source) override;
    // Applies the stored style once (or the app styler's), then the tones when Metro is set,
    // then follows the theme when AutoThemeAdapt is set.
    void Loaded() override;

    // Published properties.
    TColor AppColor() const { return FAppColor; }
    void SetAppColor(TColor value);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Metro() const { return FMetro; }
    void SetMetro(bool value);
    TColor MetroColor() const { return FMetroColor; }
    void SetMetroColor(TColor value);
    TColor MetroTextColor() const { return FMetroTextColor; }
    void SetMetroTextColor(TColor value);
    TMetroStyle MetroStyle() const { return FMetroStyle; }
    void SetMetroStyle(TMetroStyle value);
    TVodStyle Style() const { return FStyle; }
    void SetStyle(TVodStyle value);
    TVodAppStyler* AppStyle() const { return FAppStyle; }
    // Registers with the new application styler (and leaves the previous one's list).
    void SetAppStyle(TVodAppStyler* value);
    TComboBox* ComboBox() const { return FComboBox; }
    // Fills the combo box with GetStyles, makes it a drop-down list whose OnSelect is
    // HandleStyleSelect, and selects the current Style's item (none when no item has it).
    // Freeing the combo box clears the property.
    void SetComboBox(TComboBox* value);
    // "2.4.0.1"; writing it does nothing.
    QString Version() const;
    void SetVersion(const QString&) {}

    // The combo box's select handler: Style := the style of the selected item (nothing when
    // none is selected). A Sender that is not a combo box raises EInvalidCast.
    void HandleStyleSelect(TObject* Sender);

    // Gives Style to the owner form or frame (nothing while Enabled is clear), then Changed.
    void ApplyStyle();
    void ApplyStyleToForm(TCustomForm* Form, TVodStyle AStyle);
    // Frame: a component whose class inherits from "TCustomFrame".
    void ApplyStyleToFrame(TComponent* Frame, TVodStyle AStyle);
    // Marks the styler Metro-coloured with style tsCustom and gives ATones to the owner form
    // or frame.
    void SetColorTones(const TColorTones& ATones);
    void ApplyColorTonesToForm(TCustomForm* Form, const TColorTones& ATones);
    void ApplyColorTonesToFrame(TComponent* Frame, const TColorTones& ATones);
    // The style names and their TVodStyle values (as the items' objects, see StyleOfItem),
    // in display order; tsWhidbey has none.
    static std::unique_ptr<TStringList> GetStyles();
    int GetVersionNr() const { return 0x02040001; }

    // The Metro tones built last.
    const TColorTones& Tones() const { return FTones; }
    VodAppStyler::TThemeNotifierWindow* Notifier() const { return FNotifier; }
    // Re-detects the theme when AutoThemeAdapt is set.
    void ThemeChanged();

    TApplyStyleEvent OnApplyStyle;
    TAppliedStyleEvent OnAppliedStyle;
    TApplyStyleEvent OnApplyColorTones;
    TAppliedStyleEvent OnAppliedColorTones;
    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Rebuilds the Metro tones and gives them when Style is tsCustom and Metro is set.
    virtual void MetroChanged();
    // Fires OnChange.
    virtual void Changed();

private:
    void ServeStyle(TComponent* component, TVodStyle style);
    void ServeTones(TComponent* component, const TColorTones& tones);

    TColor FAppColor = 0;
    bool FAutoThemeAdapt = false;
    bool FEnabled = true;
    bool FMetro = false;
    TColor FMetroColor = clHighlight;
    TColor FMetroTextColor = 0;
    TMetroStyle FMetroStyle = msLight;
    TVodStyle FStyle = tsCustom;
    TVodAppStyler* FAppStyle = nullptr;
    TComboBox* FComboBox = nullptr;
    TColorTones FTones;
    VodAppStyler::TThemeNotifierWindow* FNotifier = nullptr;
};

class TVodAppStyler : public TComponent {
    WL_CLASS(TVodAppStyler, TComponent)
public:
    explicit TVodAppStyler(TComponent* owner);
    // Clears AppStyle of every registered form styler.
    ~TVodAppStyler() override;

    // Copies Style and AutoThemeAdapt (through their setters) from another app styler.
    void Assign(const TPersistent* source) override;
    void Loaded() override;

    TColor AppColor() const { return FAppColor; }
    void SetAppColor(TColor value);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Metro() const { return FMetro; }
    void SetMetro(bool value);
    TColor MetroColor() const { return FMetroColor; }
    void SetMetroColor(TColor value);
    TColor MetroTextColor() const { return FMetroTextColor; }
    void SetMetroTextColor(TColor value);
    TMetroStyle MetroStyle() const { return FMetroStyle; }
    void SetMetroStyle(TMetroStyle value);
    TVodStyle Style() const { return FStyle; }
    void SetStyle(TVodStyle value);
    QString Version() const;
    void SetVersion(const QString&) {}

    // Adds the form styler once / removes it when present.
    void RegisterFormStyler(TVodFormStyler* AFormStyler);
    void UnRegisterFormStyler(TVodFormStyler* AFormStyler);
    // The registered form stylers, in registration order.
    const std::vector<TVodFormStyler*>& FormStylers() const { return FForms; }

    // Hands Metro settings, application colour and Style to every registered form styler
    // (nothing while Enabled is clear), then Changed.
    void ApplyStyle();
    // Takes ATones as the Metro tones and hands them to every registered form styler.
    void SetColorTones(const TColorTones& ATones);
    int GetVersionNr() const { return 0x02040001; }

    const TColorTones& Tones() const { return FTones; }
    VodAppStyler::TThemeNotifierWindow* Notifier() const { return FNotifier; }
    void ThemeChanged();

    TNotifyEvent OnChange;

protected:
    virtual void MetroChanged();
    virtual void Changed();

private:
    bool LoadingOrDesigning() const { return IsLoading() || IsDesigning(); }

    TColor FAppColor = clNone;
    bool FAutoThemeAdapt = false;
    bool FEnabled = true;
    bool FMetro = false;
    TColor FMetroColor = clHighlight;
    TColor FMetroTextColor = 0;
    TMetroStyle FMetroStyle = msLight;
    TVodStyle FStyle = tsCustom;
    TColorTones FTones;
    std::vector<TVodFormStyler*> FForms;
    VodAppStyler::TThemeNotifierWindow* FNotifier = nullptr;
};

// The TVodStyle a GetStyles item carries as its object.
TVodStyle StyleOfItem(TObject* itemObject);

// Registers the style classes of the styled UI library (the stylers and the theme
// notifier) and their published properties in the property registry. Called once at
// start-up after the core registration; a second call does nothing.
void RegisterUiBaseStyleClasses();
