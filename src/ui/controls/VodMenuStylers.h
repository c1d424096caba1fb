#pragma once
// Menu stylers: everything the styled menus paint with (fonts, icon bar, selected item,
// menu bar items, side bar, background, separator, check/radio/submenu glyphs) and the
// appearance part classes they consist of.
//
// Every part remembers the menu it serves (nullptr until its styler is attached with
// SetMenu). After a change most setters ask the menu to refresh through RefreshMenu, with a
// rebuild (the items are measured again) or without (colours only); plain colours, borders
// and directions refresh nothing. A part without a menu refreshes nothing.
//
// Error model: the indexed colour accessors (SetColorProp/ColorProp and the named ones)
// raise EInvalidPropertyIndex "Invalid property index %d." for an index out of range;
// Assign from an unsuited source is ignored or handed to the inherited assignment.
// Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/gdiplus/GdiTypes.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/Mask.h"
#include "ui/controls/VodMenuUtil.h"

#include <memory>

class TBitmap;
class TCanvas;
class TFont;
class TMenu;
class TPicture;
class TCustomVodMenuStyler;

// Which image list of an item's action a styled menu draws: the action list's Images
// (aiNormal) or an action manager's LargeImages (aiLarge).
enum TActionImage { aiNormal, aiLarge };

// What a styled menu offers its styler and painters.
class IVodMenu {
public:
    virtual ~IVodMenu() = default;
    virtual TCustomVodMenuStyler* GetCurrentMenuStyler() const = 0;
    // Makes the system measure and lay out the items again.
    virtual void RebuildItems() = 0;
    virtual quint8 MenuOpacity() const = 0;
    virtual void SetMenuOpacity(quint8 value) = 0;
    // Whether text after a backslash-n pair in a caption is drawn as note lines (true by default).
    virtual bool GetShowNotes() const { return true; }
    // Whether shortcut texts use the keyboard layout's key names (false by default).
    virtual bool GetIntlKeybShortCuts() const { return false; }
    // Which image list of an item's action is drawn (aiNormal by default).
    virtual TActionImage GetActionImages() const { return aiNormal; }
};

// Refreshes a styled menu: nothing for a menu that is no IVodMenu (or nullptr); either flag
// set rebuilds its items.
void RefreshMenu(TMenu* menu, bool rebuild, bool resize);

// Base of the gradient parts: Color (index 0) and ColorTo (index 1) and a direction.
class TGradientBar : public TPersistent {
    WL_CLASS(TGradientBar, TPersistent)
public:
    TGradientBar();
    TColor Color() const { return ColorProp(0); }
    void SetColor(TColor value) { SetColorProp(0, value); }
    TColor ColorTo() const { return ColorProp(1); }
    void SetColorTo(TColor value) { SetColorProp(1, value); }
    // Index 0: Color, 1: ColorTo; other indexes raise EInvalidPropertyIndex.
    TColor ColorProp(int index) const;
    void SetColorProp(int index, TColor value);
    TGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TGradientDirection value) { FGradientDirection = value; }
    TMenu* Menu() const { return FMenu; }
    void SetMenu(TMenu* value) { FMenu = value; }
    void Assign(const TPersistent* source) override;

protected:
    TGradientDirection FGradientDirection = gdVertical;
    TMenu* FMenu = nullptr;
    TColor FColor = 0xD8BDAF;
    TColor FColorTo = clNone;
};

// The strip behind the item images and its check and radio backgrounds.
class TIconBar : public TGradientBar {
    WL_CLASS(TIconBar, TGradientBar)
public:
    TIconBar();
    // Index 0: CheckColor, 1: CheckColorTo (refresh without rebuild).
    TColor CheckColorProp(int index) const;
    void SetCheckColorProp(int index, TColor value);
    TColor CheckColor() const { return CheckColorProp(0); }
    void SetCheckColor(TColor value) { SetCheckColorProp(0, value); }
    TColor CheckColorTo() const { return CheckColorProp(1); }
    void SetCheckColorTo(TColor value) { SetCheckColorProp(1, value); }
    TColor RadioColorProp(int index) const;
    void SetRadioColorProp(int index, TColor value);
    TColor RadioColor() const { return RadioColorProp(0); }
    void SetRadioColor(TColor value) { SetRadioColorProp(0, value); }
    TColor RadioColorTo() const { return RadioColorProp(1); }
    void SetRadioColorTo(TColor value) { SetRadioColorProp(1, value); }
    TColor CheckBorder() const { return FCheckBorder; }
    void SetCheckBorder(TColor value) { FCheckBorder = value; }
    TGradientDirection CheckGradientDirection() const { return FCheckGradientDirection; }
    void SetCheckGradientDirection(TGradientDirection value) { FCheckGradientDirection = value; }
    TColor RadioBorder() const { return FRadioBorder; }
    void SetRadioBorder(TColor value) { FRadioBorder = value; }
    TGradientDirection RadioGradientDirection() const { return FRadioGradientDirection; }
    void SetRadioGradientDirection(TGradientDirection value) { FRadioGradientDirection = value; }
    // The line at the icon bar's right edge (clNone: none).
    TColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TColor value) { FSeparatorColor = value; }
    // The icon bar's width at 96 dots per inch; at least 16 is stored. Refresh with rebuild.
    int Size() const { return FSize; }
    void SetSize(int value);
    void Assign(const TPersistent* source) override;

private:
    TColor FCheckColor = 0x6FC0FF, FCheckColorTo = clNone, FCheckBorder = 0x6F4B4B;
    TGradientDirection FCheckGradientDirection = gdVertical;
    TColor FRadioColor = 0x6FC0FF, FRadioColorTo = clNone, FRadioBorder = 0x6F4B4B;
    TGradientDirection FRadioGradientDirection = gdVertical;
    TColor FSeparatorColor = clNone;
    int FSize = 24;
};

// The look of a selected popup item.
class TSelectedItem : public TGradientBar {
    WL_CLASS(TSelectedItem, TGradientBar)
public:
    TSelectedItem();
    ~TSelectedItem() override;
    TColor ColorMirror() const { return FColorMirror; }
    void SetColorMirror(TColor value) { FColorMirror = value; }
    TColor ColorMirrorTo() const { return FColorMirrorTo; }
    void SetColorMirrorTo(TColor value) { FColorMirrorTo = value; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value) { FBorderColor = value; }
    // Copies the font; refresh with rebuild.
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value);
    TFont* NotesFont() const { return FNotesFont.get(); }
    void SetNotesFont(const TFont* value);
    bool UseSystemFont() const { return FUseSystemFont; }
    void SetUseSystemFont(bool value);
    TColor CheckColorProp(int index) const;
    void SetCheckColorProp(int index, TColor value);
    TColor CheckColor() const { return CheckColorProp(0); }
    void SetCheckColor(TColor value) { SetCheckColorProp(0, value); }
    TColor CheckColorTo() const { return CheckColorProp(1); }
    void SetCheckColorTo(TColor value) { SetCheckColorProp(1, value); }
    TColor RadioColorProp(int index) const;
    void SetRadioColorProp(int index, TColor value);
    TColor RadioColor() const { return RadioColorProp(0); }
    void SetRadioColor(TColor value) { SetRadioColorProp(0, value); }
    TColor RadioColorTo() const { return RadioColorProp(1); }
    void SetRadioColorTo(TColor value) { SetRadioColorProp(1, value); }
    TColor CheckBorder() const { return FCheckBorder; }
    void SetCheckBorder(TColor value) { FCheckBorder = value; }
    TGradientDirection CheckGradientDirection() const { return FCheckGradientDirection; }
    void SetCheckGradientDirection(TGradientDirection value) { FCheckGradientDirection = value; }
    TColor RadioBorder() const { return FRadioBorder; }
    void SetRadioBorder(TColor value) { FRadioBorder = value; }
    TGradientDirection RadioGradientDirection() const { return FRadioGradientDirection; }
    void SetRadioGradientDirection(TGradientDirection value) { FRadioGradientDirection = value; }
    void Assign(const TPersistent* source) override;

private:
    TColor FColorMirror = clNone, FColorMirrorTo = clNone, FBorderColor = 0x6F4B4B;
    std::unique_ptr<TFont> FFont, FNotesFont;
    bool FUseSystemFont = true;
    TColor FCheckColor = 0x3E80FE, FCheckColorTo = clNone, FCheckBorder = 0x6F4B4B;
    TGradientDirection FCheckGradientDirection = gdVertical;
    TColor FRadioColor = 0x3E80FE, FRadioColorTo = clNone, FRadioBorder = 0x6F4B4B;
    TGradientDirection FRadioGradientDirection = gdVertical;
};

// The look of the menu bar's items.
class TRootItem : public TGradientBar {
    WL_CLASS(TRootItem, TGradientBar)
public:
    TRootItem();
    ~TRootItem() override;
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value);
    bool UseSystemFont() const { return FUseSystemFont; }
    void SetUseSystemFont(bool value);
    // When UseSystemFont, Font := the screen menu font.
    void UpdateFont();
    // Index 0 SelectedColor, 1 SelectedColorTo, 2 SelectedColorMirror, 3 SelectedColorMirrorTo;
    // refresh with rebuild.
    TColor SelectedColorProp(int index) const;
    void SetSelectedColorProp(int index, TColor value);
    // Index 0 HoverColor, 1 HoverColorTo, 2 HoverColorMirror, 3 HoverColorMirrorTo.
    TColor HoverColorProp(int index) const;
    void SetHoverColorProp(int index, TColor value);
    TColor SelectedColor() const { return SelectedColorProp(0); }
    void SetSelectedColor(TColor v) { SetSelectedColorProp(0, v); }
    TColor SelectedColorTo() const { return SelectedColorProp(1); }
    void SetSelectedColorTo(TColor v) { SetSelectedColorProp(1, v); }
    TColor SelectedColorMirror() const { return SelectedColorProp(2); }
    void SetSelectedColorMirror(TColor v) { SetSelectedColorProp(2, v); }
    TColor SelectedColorMirrorTo() const { return SelectedColorProp(3); }
    void SetSelectedColorMirrorTo(TColor v) { SetSelectedColorProp(3, v); }
    TColor HoverColor() const { return HoverColorProp(0); }
    void SetHoverColor(TColor v) { SetHoverColorProp(0, v); }
    TColor HoverColorTo() const { return HoverColorProp(1); }
    void SetHoverColorTo(TColor v) { SetHoverColorProp(1, v); }
    TColor HoverColorMirror() const { return HoverColorProp(2); }
    void SetHoverColorMirror(TColor v) { SetHoverColorProp(2, v); }
    TColor HoverColorMirrorTo() const { return HoverColorProp(3); }
    void SetHoverColorMirrorTo(TColor v) { SetHoverColorProp(3, v); }
    TGradientDirection SelectedGradientDirection() const { return FSelectedGradientDirection; }
    void SetSelectedGradientDirection(TGradientDirection v) { FSelectedGradientDirection = v; }
    TColor SelectedBorderColor() const { return FSelectedBorderColor; }
    void SetSelectedBorderColor(TColor v) { FSelectedBorderColor = v; }
    TColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TColor v) { FSelectedTextColor = v; }
    TGradientDirection HoverGradientDirection() const { return FHoverGradientDirection; }
    void SetHoverGradientDirection(TGradientDirection v) { FHoverGradientDirection = v; }
    TColor HoverBorderColor() const { return FHoverBorderColor; }
    void SetHoverBorderColor(TColor v) { FHoverBorderColor = v; }
    TColor HoverTextColor() const { return FHoverTextColor; }
    void SetHoverTextColor(TColor v) { FHoverTextColor = v; }
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TFont> FFont;
    bool FUseSystemFont = true;
    TColor FSelected[4] = {0xF2E8E8, 0xCDB8B9, clNone, clNone};
    TColor FHover[4] = {0xCFF6FF, 0x9DD8FF, clNone, clNone};
    TGradientDirection FSelectedGradientDirection = gdVertical, FHoverGradientDirection = gdVertical;
    TColor FSelectedBorderColor = 0x947C7C, FSelectedTextColor = clWindowText;
    TColor FHoverBorderColor = 0x6F4B4B, FHoverTextColor = clWindowText;
};

enum TBackgroundPosition { bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpTopCenter, bpBottomCenter,
                           bpTiled, bpStretched, bpCenter, bpXY };

// The popup background: gradient and an optional picture.
class TBackground : public TGradientBar {
    WL_CLASS(TBackground, TGradientBar)
public:
    TBackground();
    ~TBackground() override;
    // Created on first read; a bitmap graphic is made transparent (tmAuto).
    TPicture* Image();
    // True when a picture exists and holds a graphic (does not create it).
    bool HasImage() const;
    // nullptr frees the picture, anything else is copied; refresh without rebuild.
    void SetImage(TPicture* value);
    TBackgroundPosition Position() const { return FPosition; }
    void SetPosition(TBackgroundPosition v) { FPosition = v; }
    int OffsetX() const { return FOffsetX; }
    void SetOffsetX(int v) { FOffsetX = v; }
    int OffsetY() const { return FOffsetY; }
    void SetOffsetY(int v) { FOffsetY = v; }
    int MarginX() const { return FMarginX; }
    void SetMarginX(int v) { FMarginX = v; }
    int MarginY() const { return FMarginY; }
    void SetMarginY(int v) { FMarginY = v; }
    // Where the picture goes in ARect by Position and the offsets (ARect's top-left without
    // a picture).
    void CalcPicturePosition(const TRect& rect, int& x, int& y);
    // The bitmap DrawMenuBackground paints into (created on first use).
    TBitmap* Bitmap();
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TPicture> FImage;
    std::unique_ptr<TBitmap> FBitmap;
    TBackgroundPosition FPosition = bpCenter;
    int FOffsetX = 0, FOffsetY = 0, FMarginX = 0, FMarginY = 0;
};

// The separator line.
class TSeparator : public TGradientBar {
    WL_CLASS(TSeparator, TGradientBar)
public:
    TSeparator();
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    int Margin() const { return FMargin; }
    void SetMargin(int v) { FMargin = v; }
    TGradientType GradientType() const { return FGradientType; }
    void SetGradientType(TGradientType v) { FGradientType = v; }
    int GradientWidth() const { return FGradientWidth; }
    void SetGradientWidth(int v) { FGradientWidth = v; }
    void Assign(const TPersistent* source) override;

private:
    int FWidth = 1, FMargin = 2;
    TGradientType FGradientType = gtBoth;
    int FGradientWidth = 0;
};

enum TResType { rtx1, rtx15, rtx2, rtundefined };

// The check, radio and submenu glyphs, per DPI class.
class TMenuGlyphs : public TPersistent {
    WL_CLASS(TMenuGlyphs, TPersistent)
public:
    TMenuGlyphs();
    ~TMenuGlyphs() override;
    TBitmap* SubMenu() const { return FSubMenu.get(); }
    void SetSubMenu(TBitmap* value);
    TBitmap* Check() const { return FCheck.get(); }
    void SetCheck(TBitmap* value);
    TBitmap* Radio() const { return FRadio.get(); }
    void SetRadio(TBitmap* value);
    TResType ResType() const { return FResType; }
    // Loads the glyph set of dpi's class (rtx1 below 1.5, rtx15 below 2, rtx2 from 2): the
    // check and radio glyphs 16, 24 or 32 pixels square and the submenu arrow 4 x 7, 6 x 10
    // or 8 x 14. The same class with a SubMenu glyph present reloads nothing.
    void UpdateResources(float dpi);
    TMenu* Menu() const { return FMenu; }
    void SetMenu(TMenu* value) { FMenu = value; }
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TBitmap> FSubMenu, FCheck, FRadio;
    TMenu* FMenu = nullptr;
    TResType FResType = rtundefined;
};

enum TDirection { dDownToUp, dUpToDown };
enum TSideBarPosition { spLeft, spRight };
enum TSideBarVisibleIn { viFirstVisible, viFirstLevel, viAnyLevel };

// A rotated caption.
class TBarCaption : public TPersistent {
    WL_CLASS(TBarCaption, TPersistent)
public:
    TBarCaption();
    ~TBarCaption() override;
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    TFont* Font() const { return FFont.get(); }
    // Copies the font; refresh with rebuild.
    void SetFont(const TFont* value);
    int CaptionOffset() const { return FCaptionOffset; }
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection v) { FDirection = v; }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor v) { FShadowColor = v; }
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor v) { FHighlightColor = v; }
    int Depth() const { return FDepth; }
    void SetDepth(int v) { FDepth = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; }
    TMenu* Menu() const { return FMenu; }
    void SetMenu(TMenu* value) { FMenu = value; }
    void Assign(const TPersistent* source) override;

protected:
    QString FCaption;
    std::unique_ptr<TFont> FFont;
    int FCaptionOffset = 6;
    TDirection FDirection = dDownToUp;
    TColor FShadowColor = clNone, FHighlightColor = clNone;
    int FDepth = 1;
    TAlignment FAlignment = taLeftJustify;
    TMenu* FMenu = nullptr;
};

// The side bar of popups.
class TSideBar : public TBarCaption {
    WL_CLASS(TSideBar, TBarCaption)
public:
    TSideBar();
    ~TSideBar() override;
    TBackground* Background() const { return FBackground.get(); }
    void SetBackground(const TBackground* value);
    TBackground* Image() const { return FImage.get(); }
    void SetImage(const TBackground* value);
    int SplitterWidth() const { return FSplitterWidth; }
    void SetSplitterWidth(int v) { FSplitterWidth = v; }
    TSideBarPosition Position() const { return FPosition; }
    void SetPosition(TSideBarPosition v) { FPosition = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    int SplitterMargin() const { return FSplitterMargin; }
    void SetSplitterMargin(int v) { FSplitterMargin = v; }
    int SplitterGradientWidth() const { return FSplitterGradientWidth; }
    void SetSplitterGradientWidth(int v) { FSplitterGradientWidth = v; }
    TGradientType SplitterGradientType() const { return FSplitterGradientType; }
    void SetSplitterGradientType(TGradientType v) { FSplitterGradientType = v; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    TColor SplitterColor() const { return FSplitterColor; }
    void SetSplitterColor(TColor v) { FSplitterColor = v; }
    TColor SplitterColorTo() const { return FSplitterColorTo; }
    void SetSplitterColorTo(TColor v) { FSplitterColorTo = v; }
    TSideBarVisibleIn VisibleIn() const { return FVisibleIn; }
    void SetVisibleIn(TSideBarVisibleIn v) { FVisibleIn = v; }
    // The height of the popup the side bar was last painted in.
    int PopupHeight() const { return FPopupHeight; }
    void SetPopupHeight(int v) { FPopupHeight = v; }
    bool Visible() const { return FVisible; }
    // Refreshes with rebuild when the menu's window exists (a TVodMainMenu on a form).
    void SetVisible(bool value);
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TBackground> FBackground, FImage;
    int FSplitterWidth = 1;
    TSideBarPosition FPosition = spLeft;
    int FSize = 24, FSplitterMargin = 0, FSplitterGradientWidth = 0;
    TGradientType FSplitterGradientType = gtBoth;
    TColor FBorderColor = 0xA19D9D, FSplitterColor = 0x808080, FSplitterColorTo = clNone;
    TSideBarVisibleIn FVisibleIn = viFirstVisible;
    int FPopupHeight = 0;
    bool FVisible = false;
};

enum TGlyphPosition { gpLeft, gpRight };

// Button colours kept for the toolbar library (the menus do not paint with them). Every
// setter stores a changed value and calls OnChange.
class TButtonAppearance : public TPersistent {
    WL_CLASS(TButtonAppearance, TPersistent)
public:
    TButtonAppearance();
    ~TButtonAppearance() override;
#define WL_BA_COLOR(Name)                                                                   \
    TColor Name() const { return F##Name; }                                                 \
    void Set##Name(TColor value)                                                            \
    {                                                                                       \
        if (F##Name != value) {                                                             \
            F##Name = value;                                                                \
            Changed();                                                                      \
        }                                                                                   \
    }
    WL_BA_COLOR(HoverColor)
    WL_BA_COLOR(ColorTo)
    WL_BA_COLOR(Color)
    WL_BA_COLOR(HoverColorTo)
    WL_BA_COLOR(DownColorTo)
    WL_BA_COLOR(DownColor)
    WL_BA_COLOR(DownBorderColor)
    WL_BA_COLOR(BorderColor)
    WL_BA_COLOR(HoverBorderColor)
#undef WL_BA_COLOR
    TGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TGradientDirection value);
    TFont* CaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(const TFont* value);
    TGlyphPosition GlyphPosition() const { return FGlyphPosition; }
    bool UseSystemFont() const { return FUseSystemFont; }
    // Stores; True renames CaptionFont to the system's UI face ("Segoe UI").
    void SetUseSystemFont(bool value);
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    void Changed();
    TColor FHoverColor = 0xD2BDB6, FColorTo = clNone, FColor = clNone, FHoverColorTo = clNone,
           FDownColorTo = clNone, FDownColor = 0xB59285, FDownBorderColor = 0x6A240A, FBorderColor = clNone,
           FHoverBorderColor = 0x6A240A;
    TGradientDirection FGradientDirection = gdVertical;
    std::unique_ptr<TFont> FCaptionFont;
    TGlyphPosition FGlyphPosition = gpLeft;
    bool FUseSystemFont = true;
};

// The working menu styler.
class TCustomVodMenuStyler : public TComponent {
    WL_CLASS(TCustomVodMenuStyler, TComponent)
public:
    explicit TCustomVodMenuStyler(TComponent* owner);
    ~TCustomVodMenuStyler() override;

    bool UseSystemFont() const { return FUseSystemFont; }
    void SetUseSystemFont(bool value);
    TSeparator* Separator() const { return FSeparator.get(); }
    void SetSeparator(const TSeparator* value);
    TBackground* Background() const { return FBackground.get(); }
    void SetBackground(const TBackground* value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value);
    TIconBar* IconBar() const { return FIconBar.get(); }
    void SetIconBar(const TIconBar* value);
    TMenuGlyphs* Glyphs() const { return FGlyphs.get(); }
    void SetGlyphs(const TMenuGlyphs* value);
    TRootItem* RootItem() const { return FRootItem.get(); }
    void SetRootItem(const TRootItem* value);
    TSelectedItem* SelectedItem() const { return FSelectedItem.get(); }
    void SetSelectedItem(const TSelectedItem* value);
    TSideBar* SideBar() const { return FSideBar.get(); }
    void SetSideBar(const TSideBar* value);
    TColor MenuBorderColor() const { return FMenuBorderColor; }
    void SetMenuBorderColor(TColor value) { FMenuBorderColor = value; }
    TFont* NotesFont() const { return FNotesFont.get(); }
    void SetNotesFont(const TFont* value);
    TAntiAlias AntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias value);
    TButtonAppearance* ButtonAppearance() const { return FButtonAppearance.get(); }
    void SetButtonAppearance(const TButtonAppearance* value);
    // The background picture cache of the item painting (created on first use).
    TBitmap* BackgroundBitmap();

    // Attaches the styler and all its parts to a menu (nullptr detaches), then refreshes.
    TMenu* Menu() const { return FMenu; }
    void SetMenu(TMenu* value);

    // Copies parts, fonts and UseSystemFont from another styler; not MenuBorderColor,
    // AntiAlias nor ButtonAppearance. Other sources are ignored.
    void Assign(const TPersistent* source) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool FUseSystemFont = true;
    std::unique_ptr<TSeparator> FSeparator;
    std::unique_ptr<TBackground> FBackground;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TIconBar> FIconBar;
    std::unique_ptr<TMenuGlyphs> FGlyphs;
    std::unique_ptr<TRootItem> FRootItem;
    std::unique_ptr<TSelectedItem> FSelectedItem;
    std::unique_ptr<TSideBar> FSideBar;
    TColor FMenuBorderColor = 0x7C7C94;
    TMenu* FMenu = nullptr;
    std::unique_ptr<TBitmap> FBackgroundBitmap;
    std::unique_ptr<TFont> FNotesFont;
    TAntiAlias FAntiAlias = aaNone;
    std::unique_ptr<TButtonAppearance> FButtonAppearance;
};

// The styler with its properties published.
class TVodMenuStyler : public TCustomVodMenuStyler {
    WL_CLASS(TVodMenuStyler, TCustomVodMenuStyler)
public:
    explicit TVodMenuStyler(TComponent* owner);
};

// The named colour presets of the Office menu styler.
enum TOfficeStyle {
    osOffice2003Blue, osOffice2003Silver, osOffice2003Olive, osOfficeXP, osOffice2007Luna, osOffice2007Obsidian,
    osCustom, osOffice2007Silver, osVista, osWhidbey, osWindows7, osTerminal, osOffice2010Blue, osOffice2010Silver,
    osOffice2010Black, osWindows8, osOffice2013White, osOffice2013LightGray, osOffice2013Gray, osWindows10,
    osOffice2016White, osOffice2016Gray, osOffice2016Black, osOffice2019White, osOffice2019Gray, osOffice2019Black
};

// A menu styler filled from a named preset. Writing Style resets the font colour and
// UseSystemFont, then writes the preset's colours through the ordinary setters (so the
// attached menu refreshes as those setters say); colours a preset leaves out keep their
// values. osWindows8 uses the osWindows10 preset; osCustom writes no colours.
// AutoThemeAdapt follows the desktop's classic colour scheme; this platform has none, so it
// selects osOfficeXP.
class TVodMenuOfficeStyler : public TCustomVodMenuStyler, public IVodStyle {
    WL_CLASS(TVodMenuOfficeStyler, TCustomVodMenuStyler)
public:
    explicit TVodMenuOfficeStyler(TComponent* owner);

    TOfficeStyle Style() const { return FStyle; }
    void SetStyle(TOfficeStyle value);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value);
    // Maps a TVodStyle to its preset; tsCustom changes nothing.
    void SetComponentStyle(TVodStyle style) override;
    void Loaded() override;
    // Re-reads the desktop's colour scheme when AutoThemeAdapt is on.
    void ThemeChanged();

private:
    TOfficeStyle FStyle = osOffice2003Blue;
    bool FAutoThemeAdapt = false;
};

// 1 (blue), 2 (olive), 3 (silver) for the desktop's classic colour schemes, else 0: always 0
// on this platform, which has no such schemes.
int DetectXPThemeStyle();
