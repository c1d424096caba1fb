#pragma once
// The shared style vocabulary of the styled UI library: the visual styles, the installed
// Office theme, the colour tones, the interfaces through which a style or a set of tones
// reaches a control, theme detection from the registry store, the global theme notifier
// that tells registered windows when the Office theme changes, and the colour and DPI
// routines the styled controls draw with.
//
// Interfaces: IVodStyle, IVodStyleEx and IVodTones are abstract classes. A component offers
// one by deriving from it; a caller asks for it with dynamic_cast on the component
// (nullptr: the component does not take it). Asking has no effect on the component's
// lifetime.
//
// Platform: this system answers as a current Windows desktop would (version 10.0, no
// visual-style library); the Office theme is read from the registry store, so it follows
// whatever keys the store holds.
//
// Error model: detection treats missing keys and values as "no answer"; a "Theme" value that
// is not a 32-bit number raises ERegistryException out of DetectOfficeTheme. HSVtoRGB raises
// Exception for a grey colour with a hue. Nothing else raises.
// Thread-safety: everything runs on the UI thread except TRegMonitorThread's own work and
// the colour routines, which are pure and may run anywhere.
#include "platform/core/Component.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/Thread.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiTypes.h"
#include "platform/rtl/Registry.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class TCanvas;
class TControl;
class TCustomForm;
class TFont;

// The visual styles, in the order form resources store them.
enum TVodStyle : quint8 {
    tsOffice2003Blue,
    tsOffice2003Silver,
    tsOffice2003Olive,
    tsOffice2003Classic,
    tsOffice2007Luna,
    tsOffice2007Obsidian,
    tsWindowsXP,
    tsWhidbey,
    tsCustom,
    tsOffice2007Silver,
    tsWindowsVista,
    tsWindows7,
    tsTerminal,
    tsOffice2010Blue,
    tsOffice2010Silver,
    tsOffice2010Black,
    tsWindows8,
    tsOffice2013White,
    tsOffice2013LightGray,
    tsOffice2013Gray,
    tsWindows10,
    tsOffice2016White,
    tsOffice2016Gray,
    tsOffice2016Black,
    tsOffice2019White,
    tsOffice2019Gray,
    tsOffice2019Black,
};

// The value names of TVodStyle in ordinal order (for the property registry).
QStringList VodStyleNames();

// The installed Office's theme.
enum TOfficeTheme : quint8 {
    ot2003Blue,
    ot2003Silver,
    ot2003Olive,
    ot2003Classic,
    ot2007Blue,
    ot2007Silver,
    ot2007Black,
    ot2010Blue,
    ot2010Silver,
    ot2010Black,
    ot2013White,
    ot2013Silver,
    ot2013Gray,
    ot2016White,
    ot2016Gray,
    ot2016Black,
    ot2019White,
    ot2019Gray,
    ot2019Black,
    otUnknown,
};

enum TMetroStyle : quint8 { msLight, msDark };
// The direction a gauge fills (progress bars and progress panels).
enum TGaugeOrientation { goHorizontal, goVertical };

// Brush, border and text colour of one state; clNone means "unset".
struct TColorTone {
    TColor BrushColor = 0;
    TColor BorderColor = 0;
    TColor TextColor = 0;
    bool operator==(const TColorTone&) const = default;
};

// The colours of the five states a Metro-coloured control draws.
struct TColorTones {
    TColorTone Background;
    TColorTone Foreground;
    TColorTone Selected;
    TColorTone Hover;
    TColorTone Disabled;
    bool operator==(const TColorTones&) const = default;
};

// A control that takes a style preset.
class IVodStyle {
public:
    virtual ~IVodStyle() = default;
    virtual void SetComponentStyle(TVodStyle AStyle) = 0;
};

// A control that takes a style preset together with an application colour. Callers that
// have an application colour ask for this first and fall back to IVodStyle.
class IVodStyleEx : public IVodStyle {
public:
    virtual void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor) = 0;
};

// A control that takes a set of colour tones.
class IVodTones {
public:
    virtual ~IVodTones() = default;
    virtual void SetColorTones(const TColorTones& ATones) = 0;
};

// The message a theme notifier's watcher posts to registered windows when the watched
// Office key changes: WParam the registry root, LParam a pointer to the zero-terminated
// UTF-16 key path (text that lives until the program ends).
inline constexpr unsigned WM_OFFICETHEMECHANGE = WM_USER + 1969; // 2993

// A list of window handles.
class THandleList {
public:
    int Count() const { return int(FItems.size()); }
    void Add(HWND handle) { FItems.push_back(handle); }
    // Raises EListError for an index outside 0..Count.
    void Insert(int index, HWND handle);
    // Raises EListError for an index outside 0..Count-1.
    void Delete(int index);
    // Removes the first equal handle; nothing when it is absent.
    void DeleteValue(HWND handle);
    bool HasValue(HWND handle) const;
    // Raise EListError for an index outside 0..Count-1.
    HWND GetInteger(int index) const;
    void SetInteger(int index, HWND handle);

private:
    void CheckIndex(int index) const;
    std::vector<HWND> FItems;
};

// The registry watcher: waits for changes below one key on its own thread and posts
// WM_OFFICETHEMECHANGE to FWnd and then to every registered window. Created suspended; set
// the key and the windows, then Start. It frees itself when it ends (FreeOnTerminate).
// It watches from the moment it has opened the key: changes before that are not reported.
// A key that cannot be opened ends the thread with the exception "Unable to open registry
// key <key>" (kept as its FatalException).
// Thread-safety: RegisterWindow, UnRegisterWindow, HasWindow and Stop may be called from any
// thread while the thread runs; the window list is guarded by a lock and notifications are
// posted from a copy of it, so a window that unregisters meanwhile is never read out of
// range (a post to a window that is already gone is refused by the message-window table).
class TRegMonitorThread : public TThread {
    WL_CLASS(TRegMonitorThread, TThread)
public:
    TRegMonitorThread();
    ~TRegMonitorThread() override;

    // Set before Start.
    void SetKey(const QString& key) { FKey = key; }
    void SetRootKey(HKEY rootKey) { FRootKey = rootKey; }
    void SetWatchSub(bool value) { FWatchSub = value; }
    // The change filter (REG_NOTIFY_CHANGE_* bits; 0: all change kinds): with
    // REG_NOTIFY_CHANGE_LAST_SET alone only value changes are told, not subkeys created or
    // deleted.
    void SetFilter(int filter) { FFilter = filter; }
    void SetWnd(HWND window) { FWnd = window; }
    const QString& Key() const { return FKey; }
    HKEY RootKey() const { return FRootKey; }
    int Filter() const { return FFilter; }

    // Adds the window unless present / removes it when present.
    void RegisterWindow(HWND window);
    void UnRegisterWindow(HWND window);
    bool HasWindow(HWND window) const;
    // Ends the thread: it stops waiting at once and frees itself.
    void Stop();

protected:
    void Execute() override;

private:
    void NotifyWindows();

    std::unique_ptr<TRegistry> FReg;
    std::unique_ptr<TRegistryChangeWaiter> FEvent;
    QString FKey;
    HKEY FRootKey = HKEY_CURRENT_USER;
    bool FWatchSub = false;
    int FFilter = 0;
    HWND FWnd = 0;
    THandleList FWinList;
    mutable std::mutex FLock; // guards FWinList and FEvent
};

class TThemeNotifier;

// The notifier's hidden window: a message window that calls OnOfficeThemeChange(this) when
// WM_OFFICETHEMECHANGE arrives. A window registered with a notifier through RegisterWith
// leaves its list again when it is freed, so the watcher keeps no handle of a gone window.
class TThemeNotifierWindow : public TComponent {
    WL_CLASS(TThemeNotifierWindow, TComponent)
public:
    explicit TThemeNotifierWindow(TComponent* owner);
    ~TThemeNotifierWindow() override;

    HWND Handle() const { return FHandle; }
    // The window procedure (also reachable through SendMessage to Handle()); windows made
    // from this one may answer more messages.
    virtual void WndProc(TMessage& message);

    // Registers the window with the notifier (free-notified); nothing while registered or
    // for nullptr.
    void RegisterWith(TThemeNotifier* notifier);
    // Leaves the notifier's list; nothing when not registered.
    void UnRegister();
    TThemeNotifier* RegisteredWith() const { return FRegisteredWith; }

    TNotifyEvent OnOfficeThemeChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    HWND FHandle = 0;
    TThemeNotifier* FRegisteredWith = nullptr;
};

// Tells registered windows, and its own OnOfficeThemeChange, when the installed Office's
// theme key changes. Only with an installed Office 2007 or newer (InstalledOfficeVersion 1-4)
// does it make its window and its watcher; without them RegisterWindow does nothing.
class TThemeNotifier : public TComponent {
    WL_CLASS(TThemeNotifier, TComponent)
public:
    explicit TThemeNotifier(TComponent* owner);
    // Stops the watcher and clears the global notifier when it is this one.
    ~TThemeNotifier() override;

    // Adds the window to the watcher's list unless present; nothing without a watcher.
    void RegisterWindow(HWND window);
    // Removes the window from the watcher's list when a watcher exists.
    void UnRegisterWindow(HWND window);

    // The watcher while it runs (nullptr without Office, or once it ended).
    TRegMonitorThread* RegMonitorThread() const { return FRegMonitorThread; }
    TThemeNotifierWindow* Notifier() const { return FNotifier; }

    TNotifyEvent OnOfficeThemeChange;

private:
    void Stop();

    TRegMonitorThread* FRegMonitorThread = nullptr;
    TThemeNotifierWindow* FNotifier = nullptr;
};

// ---------------------------------------------------------------------------------------
// Platform and theme detection (each call reads the registry store afresh)
// ---------------------------------------------------------------------------------------

bool IsVistaOrLater();
bool IsWindowsXPOrLater();
bool IsComCtl6();
// 0 none, 1 Office 2007, 2 Office 2010, 3 Office 2013, 4 Office 2016 or newer: the newest
// "Software\Microsoft\Office\<v>\Common\General" key of HKCU.
int InstalledOfficeVersion();
// 0 older, 1 Windows 7, 2 Windows 8 or 8.1, 3 Windows 10 or newer.
int WindowsVersionClass();
// 0 classic, 1 XP blue, 2 XP olive, 3 XP silver (always 0 here: no visual-style library).
int DetectXPVisualStyle();
// The key's "Theme" number; -1 when the key or the value is missing. Raises
// ERegistryException when the value is not a 32-bit number.
int ReadOfficeTheme(TRegistry& registry, const QString& key);
// The key's "UI Theme" as a number (text or number data); -1 when the key is missing, 0
// when the value is missing or does not parse.
int ReadOfficeUITheme(TRegistry& registry, const QString& key);
// The same for the value "AppsUseLightTheme".
int ReadAppsUseLightTheme(TRegistry& registry, const QString& key);
// tsOffice2019Black for a dark Windows 10 app theme, tsWindows10 for a light one, tsCustom
// when the setting is missing.
TVodStyle DetectWindows10Theme();
// The style of the installed Office's theme, else of the Windows theme.
TVodStyle DetectOfficeTheme(bool UseVisualStyle);
// DetectOfficeTheme(true) as an Office theme.
TOfficeTheme CurrentOfficeTheme();
// False for the dark styles tsOffice2016Black, tsOffice2019Gray and tsOffice2019Black.
bool IsLightStyle(TVodStyle AStyle);

// The global theme notifier, made on the first call with the main form (when there is one)
// as owner, else AOwner. Its owner frees it; the next call then makes a new one.
TThemeNotifier* GetGlobalThemeNotifier(TComponent* AOwner = nullptr);
// The unit's start-up: no global theme notifier yet (the first GetGlobalThemeNotifier makes it).
void InitializeVodStyleIF();

// The style of the first enabled form styler with a style other than tsCustom on the form of
// AComponent (the form itself, or a control's top parent form); ADefault when there is none.
TVodStyle FindFormStyle(TComponent* AComponent, TVodStyle ADefault);

// ---------------------------------------------------------------------------------------
// Colour tones and colour conversions
// ---------------------------------------------------------------------------------------

// Default tones from the system colours.
TColorTones SystemColorTones();
// All fifteen colours clNone.
TColorTones ClearColorTones();
// True when Background's three colours are all clNone.
bool ColorTonesUnset(const TColorTones& ATones);
// Metro tones from an accent colour, light or dark; TextColor is not used.
TColorTones TonesFromColor(bool Light, TColor Accent, TColor TextColor);
// Each channel of the colour's RGB value times (100 - Percent) / 100, rounded half to even
// and kept in 0..255.
TColor DarkenColorByPercent(TColor Color, int Percent);
// The colour's HSV value changed by Percent % (below full value), else its saturation; the
// value is kept in 0..255 and the saturation in 0..1.
TColor AdjustColorBrightness(TColor Color, int Percent);
// HSV of channels 0..255: H in degrees (NaN for a grey), S in 0..1, V in 0..255.
void RGBToHSV(double R, double G, double B, double& H, double& S, double& V);
// The inverse; raises Exception "HSVtoRGB: S = 0 and H has a value" for a grey with a hue.
void HSVtoRGB(double H, double S, double V, double& R, double& G, double& B);
// Overwrites tones from the class library's active visual style. This system has no such
// styles (its default style is "Windows"), so the tones stay as they are.
void VclStyleColorTones(TColorTones& Tones);
// "Segoe UI" (the platform answers as Vista or later).
QString DefaultUIFontName();

// ---------------------------------------------------------------------------------------
// DPI and text scale (this platform draws at 96 pixels per inch; forms count as scaled)
// ---------------------------------------------------------------------------------------

// The canvas font takes all of Font's attributes, then Font's height times Scale (truncated
// toward zero); returns the canvas font's resulting point size.
int ScaleCanvasFont(TCanvas* Canvas, TFont* Font, float Scale);
// The height of the text "0" in the default canvas font of Size points at PPI pixels per
// inch, measured on the screen.
int FontTextHeightAtPPI(int PPI, int Size);
// The text scale of a resolution: 1 at 96 pixels per inch; else the height of "0" in a
// 9-point font at PPI over its height at 96. A factor that is not above 0 gives 1.
float TextScaleAtPPI(int PPI);
// 1 when Enabled is clear; else TextScaleAtPPI of the device context's resolution (the
// screen's when DC is null).
float ScreenFontScale(HDC DC, bool Enabled);
// ScreenFontScale of the canvas's device context (when it has one), enabled for no form or
// a TForm.
float CanvasTextScale(TCanvas* Canvas, TCustomForm* Form);
// The pixels per inch / 96 of the control's form's monitor (for a control on a TForm),
// else of the canvas's device context, else of the screen; 0 gives 1.
float ControlDPIScale(TControl* Control, TCanvas* Canvas);
