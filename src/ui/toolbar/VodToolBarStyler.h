#pragma once
// The base toolbar styler: the non-visual component that holds everything
// toolbars, dock panels and ribbon pagers paint with (the appearance objects,
// two glow-button appearances, a menu styler, background, grip and handle
// pictures, two fonts and single colours), keeps the list of controls that use
// it and tells each of them, with a change code, what changed.
//
// Change codes (StylerChanged):
//   1  BackGround, BackGroundDisplay, BackGroundTransparent or Font changed
//   2  borders, right-handle colours and picture, floating window border,
//   CaptionFont,
//      RoundEdges, UseBevel, bevel, shadow, 3D; Color, DockColor or
//      CaptionAppearance reported a change; UpdateStyle
//   4  ContainerAppearance reported a change
//   5  DragGripStyle changed
//   6  VodMenuStyler set (even to the same value)
//   7  GlowButtonAppearance or CompactGlowButtonAppearance reported a change
//   10 TabAppearance, PageAppearance or GroupAppearance reported a change
//   11 PagerCaption reported a change, or SysButtonColor changed
//   12 QATAppearance reported a change
// Nothing is sent while the styler is loaded or destroyed, nor between
// BeginStyleUpdate and EndStyleUpdate; a control without a Name gets nothing;
// an exception from one control is swallowed and the broadcast goes on.
//
// The controls reach the styler through IVodToolBarStylerClient, which dock
// panels, toolbars and ribbon pagers implement; the styler tells them apart by
// its kind.
//
// Error model: Assign from an object that is no toolbar styler raises
// EConvertError. Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Controls.h"
#include "ui/base/VodDbgList.h"
#include "ui/base/VodStyleIF.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarAppearance.h"

#include <memory>

class TCustomVodMenuStyler;
class TGlowButtonAppearance;
class TCustomVodToolBarStyler;

enum TDragGripStyle : quint8 { dsDots, dsSingleLine, dsDoubleLine, dsFlatDots, dsNone };
enum TBackGroundDisplay : quint8 { bdTile, bdCenter, bdStretch };

// What a control using a toolbar styler is.
enum class TToolBarStylerClientKind { DockPanel, ToolBar, Pager };

// The appearance objects of a ribbon pager in colour-tone mode (owned by the
// pager; a member is nullptr while the pager has not made that one).
struct TPagerAppearances {
    TVistaPageBackground* PageAppearance = nullptr;
    TTabAppearance* TabAppearance = nullptr;
    TGroupAppearance* GroupAppearance = nullptr;
    TCaptionAppearance* CaptionAppearance = nullptr;
    TGlowButtonAppearance* GlowButtonAppearance = nullptr;
    TVistaTextBackground* PagerCaption = nullptr;
    TContainerAppearance* ContainerAppearance = nullptr;
};

// What a styler calls on a dock panel, toolbar or ribbon pager that registered
// with it. Only TCustomControl descendants implement it; the styler reaches it
// from its control list. The defaults suit a kind that lacks the operation.
class IVodToolBarStylerClient {
public:
    virtual ~IVodToolBarStylerClient() = default;
    virtual TToolBarStylerClientKind StylerClientKind() const = 0;
    // A change notice with one of the codes above; the control repaints.
    virtual void StylerChanged(int code) = 0;

    // Dock panels and pagers: the assigned styler; setting nullptr hands the
    // control back to its internal styler (it withdraws from this styler's list
    // meanwhile).
    virtual TCustomVodToolBarStyler* ToolBarStyler() const { return nullptr; }
    virtual void SetToolBarStyler(TCustomVodToolBarStyler*) {}

    // Toolbars: whether the toolbar is collapsed to its compact button, and the
    // toolbar shown inside its compact window (nullptr when none).
    virtual bool IsCompact() const { return false; }
    virtual IVodToolBarStylerClient* CompactWindowToolBar() const { return nullptr; }

    // Pagers: the style flags (tab glass, scenic ribbon, shaded tab background,
    // help button).
    virtual bool TabSettingsGlass() const { return false; }
    virtual void SetTabSettingsGlass(bool) {}
    virtual void SetWin7ScenicRibbon(bool) {}
    virtual bool IsAeroVista() const { return false; }
    virtual void SetTabBackGroundShaded(bool) {}
    // Rebuilds the help button with a freshly loaded picture.
    virtual void RebuildHelpButton() {}
    // Pagers: office tones (the Office styler's flat styles) and the quick access
    // toolbar.
    virtual void ClearOfficeTones() {}
    virtual void SetOfficeTones(const TOfficeTones&, TGroupStyle) {}
    virtual void UpdateQAT() {}
    virtual TPagerAppearances PagerAppearances() const { return {}; }
};

class TCustomVodToolBarStyler : public TComponent {
    WL_CLASS(TCustomVodToolBarStyler, TComponent)
public:
    explicit TCustomVodToolBarStyler(TComponent* owner);
    // Hands dock panels and pagers that name this styler back to their internal
    // stylers, then frees the owned objects.
    ~TCustomVodToolBarStyler() override;

    // Appends the control (nullptr is ignored, a second registration too) and
    // asks for its free notification.
    void AddControl(TCustomControl* control);
    // Removes the control's entry; nothing when absent or while the list is gone.
    void RemoveControl(TCustomControl* control);
    const TDbgList& ControlList() const { return *FControlList; }

    // Sends code 2.
    void UpdateStyle();
    // Sends code to every registered control (see the header comment).
    void NotifyStyleChange(int code);
    void BeginStyleUpdate() { ++FUpdateCount; }
    // Ends one update level; sends nothing (the caller broadcasts afterwards).
    void EndStyleUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // The first registered ribbon pager, or nullptr.
    IVodToolBarStylerClient* GetFirstPager() const;
    // Sets each registered pager's glass and scenic-ribbon flags for a form-wide
    // style: the Office 2010 styles both on, Windows 7 and 8 scenic only, every
    // other style both off.
    void SetPagerStyleFlags(TVodStyle style);

    // From another toolbar styler: the menu colours (when it has a menu styler),
    // Color, DockColor, BackGround, the background flags, Font, the grip,
    // pictures, floating window border, CaptionAppearance, FormBorderColor,
    // ButtonAppearance, shadow and 3D.
    void Assign(const TPersistent* source) override;

    // Follow the Office theme; the base stores only.
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    virtual void SetAutoThemeAdapt(bool value) { FAutoThemeAdapt = value; }
    // Re-applies the current style; empty here.
    virtual void ApplyCurrentStyle() {}

    // Owned objects: their setters copy the argument in with Assign.
    TAppColor* AppColor() const { return FAppColor.get(); }
    void SetAppColor(const TAppColor* value) { FAppColor->Assign(value); }
    TBitmap* BackGround() const { return FBackGround.get(); }
    void SetBackGround(const TBitmap* value);
    VodToolBar::TButtonAppearance* ButtonAppearance() const { return FButtonAppearance.get(); }
    void SetButtonAppearance(const VodToolBar::TButtonAppearance* value) { FButtonAppearance->Assign(value); }
    TCaptionAppearance* CaptionAppearance() const { return FCaptionAppearance.get(); }
    void SetCaptionAppearance(const TCaptionAppearance* value) { FCaptionAppearance->Assign(value); }
    TFont* CaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(const TFont* value);
    TContainerAppearance* ContainerAppearance() const { return FContainerAppearance.get(); }
    void SetContainerAppearance(const TContainerAppearance* value) { FContainerAppearance->Assign(value); }
    TVistaGradientBackground* Color() const { return FColor.get(); }
    void SetColor(const TVistaGradientBackground* value) { FColor->Assign(value); }
    TVistaGradientBackground* ColorHot() const { return FColorHot.get(); }
    void SetColorHot(const TVistaGradientBackground* value) { FColorHot->Assign(value); }
    TGlowButtonAppearance* CompactGlowButtonAppearance() const { return FCompactGlowButtonAppearance.get(); }
    void SetCompactGlowButtonAppearance(const TGlowButtonAppearance* value);
    TGradientBackground* DockColor() const { return FDockColor.get(); }
    void SetDockColor(const TGradientBackground* value) { FDockColor->Assign(value); }
    TBitmap* DragGripImage() const { return FDragGripImage.get(); }
    void SetDragGripImage(const TBitmap* value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value);
    TGlowButtonAppearance* GlowButtonAppearance() const { return FGlowButtonAppearance.get(); }
    void SetGlowButtonAppearance(const TGlowButtonAppearance* value);
    TGroupAppearance* GroupAppearance() const { return FGroupAppearance.get(); }
    void SetGroupAppearance(const TGroupAppearance* value) { FGroupAppearance->Assign(value); }
    TVistaPageBackground* PageAppearance() const { return FPageAppearance.get(); }
    void SetPageAppearance(const TVistaPageBackground* value) { FPageAppearance->Assign(value); }
    TVistaTextBackground* PagerCaption() const { return FPagerCaption.get(); }
    void SetPagerCaption(const TVistaTextBackground* value) { FPagerCaption->Assign(value); }
    TQATAppearance* QATAppearance() const { return FQATAppearance.get(); }
    void SetQATAppearance(const TQATAppearance* value) { FQATAppearance->Assign(value); }
    TBitmap* RightHandleImage() const { return FRightHandleImage.get(); }
    void SetRightHandleImage(const TBitmap* value);
    TTabAppearance* TabAppearance() const { return FTabAppearance.get(); }
    void SetTabAppearance(const TTabAppearance* value) { FTabAppearance->Assign(value); }

    // The menu styler the toolbars' menus use; nullptr falls back to the internal
    // one. Setting it always sends 6. An assigned styler is free-notified: its
    // destruction sets nullptr.
    TCustomVodMenuStyler* VodMenuStyler() const { return FVodMenuStyler; }
    void SetVodMenuStyler(TCustomVodMenuStyler* value);
    // VodMenuStyler when assigned, else the internal one.
    TCustomVodMenuStyler* CurrentVodMenuStyler() const { return FCurrentVodMenuStyler; }
    TCustomVodMenuStyler* InternalVodMenuStyler() const { return FInternalVodMenuStyler; }

    // Single values; "compare" setters send their code only on a change.
    bool BackGroundTransparent() const { return FBackGroundTransparent; }
    void SetBackGroundTransparent(bool value);
    TBackGroundDisplay BackGroundDisplay() const { return FBackGroundDisplay; }
    void SetBackGroundDisplay(TBackGroundDisplay value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor BorderColorHot() const { return FBorderColorHot; }
    void SetBorderColorHot(TColor value);
    TDragGripStyle DragGripStyle() const { return FDragGripStyle; }
    void SetDragGripStyle(TDragGripStyle value);
    TColor FloatingWindowBorderColor() const { return FFloatingWindowBorderColor; }
    void SetFloatingWindowBorderColor(TColor value);
    int FloatingWindowBorderWidth() const { return FFloatingWindowBorderWidth; }
    void SetFloatingWindowBorderWidth(int value);
    TColor RightHandleColor() const { return FRightHandleColor; }
    void SetRightHandleColor(TColor value);
    TColor RightHandleColorTo() const { return FRightHandleColorTo; }
    void SetRightHandleColorTo(TColor value);
    TColor RightHandleColorHot() const { return FRightHandleColorHot; }
    void SetRightHandleColorHot(TColor value);
    TColor RightHandleColorHotTo() const { return FRightHandleColorHotTo; }
    void SetRightHandleColorHotTo(TColor value);
    TColor RightHandleColorDown() const { return FRightHandleColorDown; }
    void SetRightHandleColorDown(TColor value);
    TColor RightHandleColorDownTo() const { return FRightHandleColorDownTo; }
    void SetRightHandleColorDownTo(TColor value);
    // True puts Font back on the system UI font and CaptionFont on the system
    // font name (keeping its size); sends nothing.
    bool SystemFont() const { return FSystemFont; }
    void SetSystemFont(bool value);
    TColor SysButtonColor() const { return FSysButtonColor; }
    void SetSysButtonColor(TColor value);
    bool UseBevel() const { return FUseBevel; }
    void SetUseBevel(bool value);
    // Stored only; read by the pager's and the ribbon form's painting.
    TColor FormBorderColor() const { return FFormBorderColor; }
    void SetFormBorderColor(TColor value) { FFormBorderColor = value; }
    // Sends 2 on every call.
    bool RoundEdges() const { return FRoundEdges; }
    void SetRoundEdges(bool value);
    TBevelCut Bevel() const { return FBevel; }
    void SetBevel(TBevelCut value);
    bool ShowShadow() const { return FShowShadow; }
    void SetShowShadow(bool value);
    bool Show3D() const { return FShow3D; }
    void SetShow3D(bool value);

    // Fields the controls and the Office styler read and write directly.
    bool FTransparent = false;
    bool FQatSharpCurve = false;
    // The form-wide style the Office styler applied last.
    TVodStyle FVodStyle = tsOffice2003Blue;
    // The style last given to SetPagerStyleFlags.
    TVodStyle FNewRUZStyle = tsOffice2003Blue;

protected:
    void Notification(TComponent* component, TOperation operation) override;

    int FUpdateCount = 0;
    bool FAutoThemeAdapt = false;

private:
    void DetachControls();
    void BroadcastTo(IVodToolBarStylerClient* client, int code);

    std::unique_ptr<TAppColor> FAppColor;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBitmap> FBackGround;
    std::unique_ptr<TBitmap> FDragGripImage;
    std::unique_ptr<TBitmap> FRightHandleImage;
    std::unique_ptr<TDbgList> FControlList;
    std::unique_ptr<VodToolBar::TButtonAppearance> FButtonAppearance;
    std::unique_ptr<TVistaGradientBackground> FColor;
    std::unique_ptr<TGradientBackground> FDockColor;
    std::unique_ptr<TVistaGradientBackground> FColorHot;
    std::unique_ptr<TFont> FCaptionFont;
    std::unique_ptr<TContainerAppearance> FContainerAppearance;
    std::unique_ptr<TGlowButtonAppearance> FGlowButtonAppearance;
    std::unique_ptr<TGlowButtonAppearance> FCompactGlowButtonAppearance;
    std::unique_ptr<TVistaTextBackground> FPagerCaption;
    std::unique_ptr<TTabAppearance> FTabAppearance;
    std::unique_ptr<TVistaPageBackground> FPageAppearance;
    std::unique_ptr<TGroupAppearance> FGroupAppearance;
    std::unique_ptr<TCaptionAppearance> FCaptionAppearance;
    std::unique_ptr<TQATAppearance> FQATAppearance;
    // Owned as a component of the styler.
    TCustomVodMenuStyler* FInternalVodMenuStyler = nullptr;
    TCustomVodMenuStyler* FCurrentVodMenuStyler = nullptr;
    TCustomVodMenuStyler* FVodMenuStyler = nullptr;

    bool FBackGroundTransparent = true;
    TBackGroundDisplay FBackGroundDisplay = bdTile;
    TColor FBorderColor = clNone;
    TColor FBorderColorHot = clNone;
    TDragGripStyle FDragGripStyle = dsDots;
    TColor FFloatingWindowBorderColor = 0x6D6D6D;
    int FFloatingWindowBorderWidth = 2;
    TColor FRightHandleColor = 0x9E9E9E;
    TColor FRightHandleColorTo = clBlack;
    TColor FRightHandleColorHot = 0xD2BDB6;
    TColor FRightHandleColorHotTo = clBlack;
    TColor FRightHandleColorDown = 0x76C1FF;
    TColor FRightHandleColorDownTo = 0x2DA0FF;
    bool FSystemFont = true;
    TColor FSysButtonColor = clBlack;
    bool FUseBevel = false;
    TColor FFormBorderColor = clGray;
    bool FRoundEdges = true;
    TBevelCut FBevel = bvNone;
    bool FShowShadow = true;
    bool FShow3D = true;
};

// Registers the published properties of the styler (the Office styler derives
// them).
void RegisterVodToolBarStylerClasses();
