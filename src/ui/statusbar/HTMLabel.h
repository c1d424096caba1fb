#pragma once
// THTMLabel: a non-windowed label that shows mini-HTML (HTMLEngine.h) with hyperlinks,
// hover colours, anchor hints, optional sizing to its text, vertical alignment, bevels, a
// border, a solid or gradient background or a gradient line, printing, and marking of the
// occurrences of a text.
//
// The markup lives in HTMLText, a string list the label owns; every change to the list
// clears the picture cache and repaints. Lines added to the list directly are joined for
// drawing (JoinHTMLLines); a list assigned through SetHTMLText becomes one line.
//
// Anchors: a left click on an anchor raises OnAnchorClick with its HREF (whatever the HREF
// is); then only http:, https: and mailto: links are handed to the anchor opener (ShellOpen
// by default, replaceable with SetAnchorOpener). Any other scheme (ftp:, file:,
// javascript:...) is never opened, so a downloaded text cannot start a local handler.
//
// Error model: nothing raises; odd markup is drawn as the renderer does.
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "ui/base/VodStyleIF.h"
#include "ui/statusbar/HTMLEngine.h"

#include <QString>
#include <functional>
#include <memory>

namespace VodHintInfo {
class TStringList;
}
class TStrings;

enum TAutoSizeType { asVertical, asHorizontal, asBoth };
// In the unit's namespace: the menu utilities have a TGradientType of their own.
namespace HTMLabel {
enum TGradientType { gtFullHorizontal, gtFullVertical, gtBottomLine, gtCenterLine, gtTopLine };
}
enum TVAlignment { tvaTop, tvaCenter, tvaBottom };

using TAnchorClick = std::function<void(TObject* sender, const QString& anchor)>;
using TAnchorHintEvent = std::function<void(TObject* sender, QString& anchor)>;
using TNewSizeEvent = std::function<void(TObject* sender, int newWidth, int newHeight)>;
// Opens an anchor's link; returns whether it was opened.
using TAnchorOpener = std::function<bool(const QString& link)>;

// True for the links a label hands to the opener: "http://", "https://" and "mailto:"
// (scheme compared ignoring case, blanks around the link ignored).
bool IsOpenableAnchor(const QString& anchor);

class THTMLabel : public TGraphicControl, public IVodStyle {
    Q_OBJECT
    WL_CLASS(THTMLabel, TGraphicControl)
public:
    // Transparent, 120 pixels wide, empty caption, no border, bevel width 1, URLColor blue,
    // ShadowColor gray with offset 2, no hover colours, AutoSizing off, HTMLText empty.
    explicit THTMLabel(TComponent* AOwner);
    ~THTMLabel() override;

    // --- the markup ---
    // The owned list; changing it directly keeps its lines and repaints.
    VodHintInfo::TStringList* HTMLText() const { return FHTMLText.get(); }
    // Takes Value's text with every CR and LF removed as the single line, then HTMLChanged.
    void SetHTMLText(const TStrings* Value);
    // The lines joined by one blank, none between a line ending in ">" and one starting "<".
    virtual QString JoinHTMLLines() const;
    // HTMLToPlainText of the joined lines.
    QString GetPlainText() const;

    // --- sizing and placement ---
    bool AutoSizing() const { return FAutoSizing; }
    // Stores; unless loading, a side-aligned label shrinks to 6 pixels across that side so the
    // next paint grows it to the text; repaints.
    void SetAutoSizing(bool Value);
    TAutoSizeType AutoSizeType() const { return FAutoSizeType; }
    void SetAutoSizeType(TAutoSizeType Value);
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment Value);
    bool Ellipsis() const { return FEllipsis; }
    void SetEllipsis(bool Value);
    int LineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(int Value);
    // (XSize, YSize) of the text laid out in AMaxWidth with the label's font.
    TPoint GetSizeWithMaxWidth(int AMaxWidth);
    // (XSize, YSize) of the text in 4096 x 4096 on the label's canvas.
    TPoint MeasureHTMLText();
    // Size measured by the last DrawHTML.
    int XSize() const { return FXSize; }
    int YSize() const { return FYSize; }

    // --- frame and background ---
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value);
    HTMLabel::TGradientType GradientType() const { return FGradientType; }
    void SetGradientType(HTMLabel::TGradientType Value);
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int Value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);

    // --- links, hover, shadow ---
    TColor URLColor() const { return FURLColor; }
    void SetURLColor(TColor Value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);
    int ShadowOffset() const { return FShadowOffset; }
    void SetShadowOffset(int Value);
    bool Hover() const { return FHover; }
    void SetHover(bool Value) { FHover = Value; }
    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor Value) { FHoverColor = Value; }
    TColor HoverFontColor() const { return FHoverFontColor; }
    void SetHoverFontColor(TColor Value) { FHoverFontColor = Value; }
    bool AnchorHint() const { return FAnchorHint; }
    void SetAnchorHint(bool Value) { FAnchorHint = Value; }
    bool HintShowFull() const { return FHintShowFull; }
    void SetHintShowFull(bool Value) { FHintShowFull = Value; }
    bool HTMLHint() const { return FHTMLHint; }
    void SetHTMLHint(bool Value) { FHTMLHint = Value; }
    // The opener of clicked http/https/mailto anchors (ShellOpen by default; empty: none).
    void SetAnchorOpener(TAnchorOpener Value) { FAnchorOpener = std::move(Value); }
    // 1-based number of the anchor under the mouse, -1 for none.
    int HoverHyperLink() const { return FHoverHyperLink; }
    // Hit test: true when (X, Y) lies on an anchor; Anchor gets its HREF (or its TITLE when
    // WantTitle and it has one), HoverRect its text rectangle ((-1,-1,-1,-1) when none).
    bool IsAnchor(int X, int Y, TRect& HoverRect, bool WantTitle, QString& Anchor);

    // The control that takes the focus on the text's accelerator ("&x"); not owned.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);

    // --- pictures ---
    TCustomImageList* Images() const { return FImages; }
    // Not owned; repaints, and repaints again whenever the list changes.
    void SetImages(TCustomImageList* Value);
    TPictureContainer* PictureContainer() const { return FContainer; }
    void SetPictureContainer(TPictureContainer* Value);

    // --- reading order ---
    // Passed to the renderer: under a right-to-left system locale bdRightToLeft aligns the
    // text to the right and every mode but bdLeftToRight reads right to left. Setting it
    // stops following the parent's, which is always bdLeftToRight: the platform's windows
    // read left to right.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    // Switching it on takes the parent's bdLeftToRight.
    void SetParentBiDiMode(bool Value);

    // --- style, version, scaling ---
    TVodStyle UIStyle() const { return FVodStyle; }
    void SetUIStyle(TVodStyle Value) { SetComponentStyle(Value); }
    // tsCustom stores only; other styles set the style text colour.
    void SetComponentStyle(TVodStyle AStyle) override;
    QString Version() const;
    void SetVersion(const QString&) {}
    virtual int GetVersionNr() const { return 0x02020201; }
    float DPIScale() const { return FDPIScale; }
    // Stored when greater than 0.
    void SetDPIScale(float ADPIScale);
    void Loaded() override;

    // --- painting ---
    // While the depth is positive the label paints its background but no text.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Paints now.
    void Doit() { Repaint(); }
    // Draws the joined text into R of Canvas as a printout.
    void HTMLPrint(TCanvas* Canvas, TRect R);
    // Marks every occurrence of HiText with <hi> (HilightText) or <e> (MarkText) tags, case
    // sensitive when DoCase; the Un... forms remove those tags again.
    void HilightText(const QString& HiText, bool DoCase);
    void UnHilightText();
    void MarkText(const QString& HiText, bool DoCase);
    void UnMarkText();

    TAnchorClick OnAnchorClick;
    TAnchorClick OnAnchorEnter;
    TAnchorClick OnAnchorExit;
    TAnchorHintEvent OnAnchorHint;
    TNewSizeEvent OnNewSize;

    void Paint() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMHintShow(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
    void CMStyleChanged(TMessage& message) override;

protected:
    virtual void DoAnchorClick(const QString& Anchor);
    virtual void HTMLChanged();
    // DrawHTMLText with the label's pictures, spacing, DPI factor and word wrap; stores
    // XSize and YSize.
    virtual bool DrawHTML(TCanvas* Canvas, const QString& HTML, const TRect& R, int XPos, int YPos,
                          int HoverHyperLink, int ShadowOffset, bool CheckOnly, bool MeasureOnly, bool ScaleImages,
                          bool BlinkOn, bool Hover, double ImageScale, TColor URLColor, TColor HoverColor,
                          TColor HoverFontColor, TColor ShadowColor, QString& AnchorHref, QString& AnchorTitle,
                          int& HitAnchor, TRect& HitRect);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ListChanged();
    void InvalidateOnParent(const TRect& R);
    void ReadStyleColors();

    std::unique_ptr<VodHintInfo::TStringList> FHTMLText;
    std::unique_ptr<THTMLPictureCache> FImageCache;
    TCustomImageList* FImages = nullptr;
    TChangeLink FImageChangeLink;
    TPictureContainer* FContainer = nullptr;
    TWinControl* FFocusControl = nullptr;
    QString FAnchor;
    int FHoverHyperLink = -1;
    int FOldHoverHyperLink = -1;
    TRect FCurrHoverRect{-1, -1, -1, -1};
    int FXSize = 0;
    int FYSize = 0;
    int FUpdateCount = 0;
    bool FFormScaled = true;
    float FDPIScale = 1.0f;
    bool FIsStyled = false;
    TColor FFontColor = clWindowText;
    TVodStyle FVodStyle = tsCustom;
    TAnchorOpener FAnchorOpener;

    bool FTransparent = true;
    TColor FColorTo = clNone;
    bool FAnchorHint = false;
    bool FAutoSizing = false;
    TAutoSizeType FAutoSizeType = asVertical;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    TColor FBorderColor = clBlack;
    bool FEllipsis = false;
    HTMLabel::TGradientType FGradientType = HTMLabel::gtFullHorizontal;
    bool FHintShowFull = false;
    bool FHover = false;
    TColor FHoverColor = clNone;
    TColor FHoverFontColor = clNone;
    bool FHTMLHint = false;
    int FLineWidth = 2;
    int FLineSpacing = 0;
    TColor FShadowColor = clGray;
    int FShadowOffset = 2;
    TColor FURLColor = clBlue;
    TVAlignment FVAlignment = tvaTop;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
};

// Registers THTMLabel and its published properties with the property registry.
void RegisterHTMLabel();
