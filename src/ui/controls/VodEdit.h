#pragma once
// TVodMaskEdit: the masked edit with focus colours, "modified" text marking, Enter acting
// as Tab, undo of the focus-time text on Escape, automatic tab when the mask is complete,
// clipboard events that can veto cut, copy and paste, and a validation-error event that
// replaces any error message.
//
// Keys: the edit is multi-line unless it has a password character and is left-aligned, and a
// multi-line edit receives Enter and Escape itself; a single-line one leaves them to the form
// first (its default and Cancel buttons), and gets them only when the form does not use them
// (a modified masked edit always claims Escape). Enter moves on as Tab (ReturnIsTab). A
// right-aligned edit that gets Escape restores its focus-time text (CanUndo) and posts the
// Escape on to its parent. Otherwise typed Enter and Escape stay in the edit with
// DefaultHandling, and without it are posted on to the parent, where the form's default and
// Cancel buttons run.
//
// Colours: Color is the background outside focus (FNormalColor keeps it while focused or
// disabled); FocusColor and FocusFontColor apply while focused (clNone: unchanged);
// DisabledColor while disabled; with ShowModified typed text turns ModifiedColor.
//
// The attached label: setting LabelCaption makes a TLabel (owned by the edit, its focus
// control, on the edit's parent) placed at LabelPosition, LabelMargin pixels (DPI-scaled)
// away from the edit; it follows the edit's visibility, parent, bounds and (unless
// LabelAlwaysEnabled) Enabled. With an aligned edit the edit's bounds leave room for it.
// DPI scaling uses EditScaleFactor: it scales the margin, and a label font of the edit's
// own (no ParentFont) is scaled from its unscaled height when the edit gets a parent (or its
// label is made on a parented edit).
//
// Borders (drawn over the class library's border in the control's own painting): a disabled
// edit gets a $C0C0C0 frame (DisabledBorder); BorderColor frames it in that colour, and
// FocusBorderColor replaces it while focused; FocusBorder (or Border3D, always) shows a
// sunken frame while the mouse is over the edit or it has the focus. A Flat edit has no
// border: an underline in FlatLineColor below the text, or with SoftBorder a rectangle.
//
// Error model: nothing raises; a wrong masked text on leaving keeps the focus in the edit,
// puts the cursor on the first wrong position and fires OnValidateError (no message).
// Thread-safety: UI thread only.
#include "platform/gui/StdCtrls.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/Mask.h"

#include <memory>

// Where the attached label sits around the edit.
enum TLabelPosition {
    lpLeftTop, lpLeftCenter, lpLeftBottom, lpTopLeft, lpBottomLeft, lpLeftTopLeft, lpLeftCenterLeft,
    lpLeftBottomLeft, lpTopCenter, lpBottomCenter, lpRightTop, lpRightCenter, lpRighBottom, lpTopRight,
    lpBottomRight
};

// A label that, with AlwaysEnable, enables itself again whenever it is disabled.
class TCustomVodEditLabel : public TLabel {
    Q_OBJECT
    WL_CLASS(TCustomVodEditLabel, TLabel)
public:
    explicit TCustomVodEditLabel(TComponent* owner) : TLabel(owner) {}
    bool AlwaysEnable() const { return FAlwaysEnable; }
    void SetAlwaysEnable(bool value) { FAlwaysEnable = value; }
    void SetEnabled(bool value) override;

private:
    bool FAlwaysEnable = false;
};

// Asked when a key-up finds the mask complete; clearing accept keeps the focus here.
using TMaskCompleteEvent = std::function<void(TObject* sender, const QString& value, bool& accept)>;
// Asked before a clipboard operation with the text concerned; clearing allow cancels it.
using TClipboardEvent = std::function<void(TObject* sender, const QString& value, bool& allow)>;

class TVodCustomMaskEdit : public TCustomMaskEdit, public IVodStyle {
    Q_OBJECT
    WL_CLASS(TVodCustomMaskEdit, TCustomMaskEdit)
public:
    explicit TVodCustomMaskEdit(TComponent* owner);
    ~TVodCustomMaskEdit() override;

    // Applies a style preset (see SetComponentStyle's table in the source).
    void SetComponentStyle(TVodStyle AStyle) override;
    int GetVersionNr() const { return 0x03050401; }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool AutoFocus() const { return FAutoFocus; }
    void SetAutoFocus(bool value) { FAutoFocus = value; }
    bool AutoTab() const { return FAutoTab; }
    void SetAutoTab(bool value) { FAutoTab = value; }
    bool ReturnIsTab() const { return FReturnIsTab; }
    void SetReturnIsTab(bool value) { FReturnIsTab = value; }
    // True: typed Enter and Escape stay in the edit. False: they are posted on to the parent
    // as typed there (the form's default or Cancel button runs).
    bool DefaultHandling() const { return FDefaultHandling; }
    void SetDefaultHandling(bool value) { FDefaultHandling = value; }
    bool CanUndo() const { return FCanUndo; }
    void SetCanUndo(bool value) { FCanUndo = value; }
    // The background; outside loading it is also the colour to return to.
    void SetColor(TColor value) override;
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor value) { FFocusColor = value; }
    TColor FocusFontColor() const { return FFocusFontColor; }
    void SetFocusFontColor(TColor value) { FFocusFontColor = value; }
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor value);
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor FocusBorderColor() const { return FFocusBorderColor; }
    void SetFocusBorderColor(TColor value);
    bool FocusBorder() const { return FFocusBorder; }
    void SetFocusBorder(bool value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    TColor FlatLineColor() const { return FFlatLineColor; }
    void SetFlatLineColor(TColor value);
    bool FlatParentColor() const { return FFlatParentColor; }
    void SetFlatParentColor(bool value);
    bool SoftBorder() const { return FSoftBorder; }
    void SetSoftBorder(bool value);
    bool ShowModified() const { return FShowModified; }
    void SetShowModified(bool value) { FShowModified = value; }
    TColor ModifiedColor() const { return FModifiedColor; }
    void SetModifiedColor(TColor value) { FModifiedColor = value; }
    bool SelectFirstChar() const { return FSelectFirstChar; }
    void SetSelectFirstChar(bool value) { FSelectFirstChar = value; }
    // A permanent sunken frame; setting it does not repaint.
    bool Border3D() const { return FBorder3D; }
    void SetBorder3D(bool value) { FBorder3D = value; }
    // The mouse is over the edit (the hot state of FocusBorder).
    bool MouseInControl() const { return FMouseInControl; }
    TVodStyle UIStyle() const { return FVodStyle; }
    void SetUIStyle(TVodStyle value) { SetComponentStyle(value); }
    // "3.5.4.1"; writing is ignored.
    QString Version() const;
    void SetVersion(const QString&) {}

    // The attached label (nullptr until LabelCaption is first set).
    TLabel* EditLabel() const { return FLabel; }
    // "" without a label; setting it makes the label when needed.
    QString LabelCaption() const;
    void SetLabelCaption(const QString& value);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition value);
    // The text scale of the edit's resolution: TextScaleAtPPI of the pixels per inch of its
    // parent form's font when that form is a TForm, else of the screen's (1 at 96).
    float EditScaleFactor() const;
    // Pixels between edit and label at 96 DPI (default 4).
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int value);
    bool LabelTransparent() const { return FLabelTransparent; }
    void SetLabelTransparent(bool value);
    bool LabelAlwaysEnabled() const { return FLabelAlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool value) { FLabelAlwaysEnabled = value; }
    // The label's font (owned; height -11 by default); setting it copies value.
    TFont* LabelFont() const { return FLabelFont.get(); }
    void SetLabelFont(const TFont* value) { FLabelFont->Assign(value); }
    // The label is bold while the edit has the focus.
    bool FocusLabel() const { return FFocusLabel; }
    void SetFocusLabel(bool value) { FFocusLabel = value; }

    // Makes the label (see LabelCaption).
    void CreateLabel();
    // Gives the label its transparency and font and places it (when it has a parent).
    void UpdateLabel();
    // Places the label at LabelPosition and gives it the edit's visibility.
    void PositionLabel();

    void SetParent(TWinControl* parent) override;
    // An aligned edit leaves room for its label (see the top of this header).
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool value) override;
    void Loaded() override;
    void CMParentFontChanged(TMessage& message) override;

    // With ShowModified, the text colour follows (ModifiedColor or the normal colour).
    void SetModified(bool value) override;
    // Enabling returns to the normal colour, disabling shows DisabledColor.
    void SetEnabled(bool value) override;

    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    // Fires OnValidateEdit, then validates.
    void ValidateEdit() override;
    // Fires OnValidateError only.
    void ValidateError() override;

    TMaskCompleteEvent OnMaskComplete;
    TClipboardEvent OnClipboardCopy;
    TClipboardEvent OnClipboardCut;
    TClipboardEvent OnClipboardPaste;
    TNotifyEvent OnAfterClipboardCopy;
    TNotifyEvent OnAfterClipboardCut;
    TNotifyEvent OnAfterClipboardPaste;
    TNotifyEvent OnValidateEdit;
    TNotifyEvent OnValidateError;

    // Without a password character, or right- or centre-aligned (see the top of this header).
    bool IsMultiLine() const;

    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void DoEnter() override;
    void WMSetFocus(TMessage& message) override;
    void WMKillFocus(TMessage& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void CMWantSpecialKey(TMessage& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;

    // The text area: inset for the flat look (SetFlatRect), else the client area.
    TRect FormattingRect() const override;
    // Sets the formatting rectangle for the flat look (flat) or the normal one.
    void SetFlatRect(bool flat);
    // The class library's border, then the frames of the states above.
    void PaintWindow(HDC dc) override;
    // Draws the state's frame on rect (the whole control) when the state asks for one.
    void PaintEditBorder(HDC dc);
    void DrawEditBorder(HDC dc, TRect rect);
    // The flat underline or soft frame (or the focus border of a focused flat edit).
    void DrawFlatLine(HDC dc);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TColor ParentBrushColor() const;
    // Color := DisabledColor, keeping the colour before in FNormalColor.
    void ShowDisabledColor();
    void LabelFontChanged();
    // Round(EditScaleFactor x LabelMargin).
    int ScaledLabelMargin() const;
    // LabelFont.Height := Round(EditScaleFactor x its unscaled height), then the label is
    // placed: without ParentFont, with a label caption, outside a designer and loading.
    void ScaleLabelFont();
    void MoveToNextControl();
    // Posts a key-down and a key-up of key to the parent (as typed there).
    void PostKeyToParent(WORD key);
    bool UseHotBorder() const;

    TAlignment FAlignment = taLeftJustify;
    bool FAutoFocus = false;
    bool FAutoTab = true;
    bool FReturnIsTab = true;
    bool FDefaultHandling = true;
    bool FCanUndo = false;
    TColor FFocusColor = clNone;
    TColor FFocusFontColor = 0x000000;
    TColor FDisabledColor = 0xC0C0C0;
    bool FDisabledBorder = true;
    TColor FBorderColor = clNone;
    TColor FFocusBorderColor = clNone;
    bool FFocusBorder = false;
    bool FFlat = false;
    TColor FFlatLineColor = 0x000000;
    bool FFlatParentColor = true;
    bool FSoftBorder = false;
    bool FShowModified = false;
    TColor FModifiedColor = 0x0000FF;
    bool FSelectFirstChar = false;
    bool FBorder3D = false;
    bool FMouseInControl = false;
    bool FIsThemed = false;
    bool FFlatRect = false;
    TBorderStyle FOldBorder = bsSingle;
    TColor FNormalColor = clWindow;
    TColor FLoadedColor = clWindow;
    TColor FFontColor = clWindowText;
    QString FOriginalValue;
    bool FGotReturn = false;
    bool FSettingColor = false;
    TVodStyle FVodStyle = tsCustom;
    TLabel* FLabel = nullptr;
    TLabelPosition FLabelPosition = lpLeftTop;
    int FLabelMargin = 4;
    bool FLabelTransparent = false;
    bool FLabelAlwaysEnabled = false;
    std::unique_ptr<TFont> FLabelFont;
    bool FFocusLabel = false;
    bool FParentFnt = false;
    int FLblFntHeight = -11;
    bool FScalingLabelFont = false;
};

class TVodMaskEdit : public TVodCustomMaskEdit {
    Q_OBJECT
    WL_CLASS(TVodMaskEdit, TVodCustomMaskEdit)
public:
    explicit TVodMaskEdit(TComponent* owner) : TVodCustomMaskEdit(owner) {}
};
