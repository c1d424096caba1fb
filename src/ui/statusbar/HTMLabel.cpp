// The HTML label: painting, hit testing, anchors, hints and the text operations.
#include "ui/statusbar/HTMLabel.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "platform/os/Shell.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodHintInfo.h"

#include <QCursor>

using namespace HTMLabel;

namespace {

// Marks "no rectangle". The code that reads it tests only whether Left is -1, so a real hover
// rectangle must not start at -1.
constexpr TRect NoRect{-1, -1, -1, -1};

// A bvSpace bevel counts as set too: it draws nothing visible but still takes up room.
bool BevelSet(TBevelCut inner, TBevelCut outer) { return inner != bvNone || outer != bvNone; }

// A bevel as a three-dimensional frame of width pixels; R shrinks by width.
void DrawBevel(TCanvas* canvas, TRect& R, TBevelCut bevel, int width, TColor face)
{
    // With no bevel or no width R keeps its size, so callers can call this for both bevels without
    // checking first.
    if (bevel == bvNone || width <= 0)
        return;
    // The first colour goes to the top and left edges, the second to the bottom and right. Raised
    // keeps highlight over shadow and lowered swaps them. bvSpace uses the face colour for both,
    // so the frame can't be seen but R still shrinks by its width.
    TColor top = clBtnHighlight;
    TColor bottom = clBtnShadow;
    if (bevel == bvLowered)
        std::swap(top, bottom);
    else if (bevel == bvSpace)
        top = bottom = face;
    Frame3D(canvas, R, top, bottom, width);
}

} // namespace

bool IsOpenableAnchor(const QString& anchor)
{
    const QString link = anchor.trimmed();
    return link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

THTMLabel::THTMLabel(TComponent* AOwner)
    : TGraphicControl(AOwner), FHTMLText(std::make_unique<VodHintInfo::TStringList>()),
      FImageCache(std::make_unique<THTMLPictureCache>()), FAnchorOpener(ShellOpen)
{
    // Changes made directly to the list and those made through the setters both arrive here, so no
    // caller has to repaint after editing the lines.
    FHTMLText->OnChange = [this](TStrings*) { ListChanged(); };
    FImageChangeLink.OnChange = [this](TObject*) { Invalidate(); };
    SetCaption(QString());
    SetWidth(120);
    // A height that the base class has already set is kept; only a missing one gets the default.
    if (Height() <= 0)
        SetHeight(17);
    if (!IsDesigning())
        ReadStyleColors();
}

THTMLabel::~THTMLabel()
{
    // The handler captures this label, so it is detached first. A list change during teardown
    // would otherwise call ListChanged on an object that is being destroyed.
    FHTMLText->OnChange = nullptr;
    FImageCache->ClearPictures();
}

// ---------------------------------------------------------------------------------------
// The markup
// ---------------------------------------------------------------------------------------

void THTMLabel::ListChanged()
{
    // The cached pictures belong to the old markup, so they go before the repaint that lays out
    // the new one.
    FImageCache->ClearPictures();
    Invalidate();
}

// Stores the whole text as a single list entry, whatever number of lines Value has. A null Value
// leaves one empty entry. The new text is built before the list is cleared, so passing the label's
// own list does not lose its contents.
void THTMLabel::SetHTMLText(const TStrings* Value)
{
    const QString text = LineBreaksToBR(Value ? Value->Text() : QString(), false);
    // Brackets Clear and Add so that they count as one change of the list rather than two, with an
    // empty label in between.
    FHTMLText->BeginUpdate();
    FHTMLText->Clear();
    FHTMLText->Add(text);
    FHTMLText->EndUpdate();
    HTMLChanged();
}

// Gives the one string that painting, measuring, hit testing and hints work on. They must all use
// it, because a different joining of the lines would move the anchors away from where they are
// drawn.
QString THTMLabel::JoinHTMLLines() const
{
    QString result;
    const int count = FHTMLText->Count();
    for (int i = 0; i < count; ++i) {
        const QString line = FHTMLText->Strings(i);
        // A line break counts as a blank, except between two tags, where it would add visible
        // space. "one" and "two" give "one two", "</b>" and "<i>" give "</b><i>", but "<b>" and
        // "text" give "<b> text". The test looks at the result so far, so an empty line between
        // two tags does add blanks.
        if (i > 0 && !(result.endsWith(u'>') && line.startsWith(u'<')))
            result += u' ';
        result += line;
    }
    return result;
}

QString THTMLabel::GetPlainText() const { return HTMLToPlainText(JoinHTMLLines()); }

void THTMLabel::HTMLChanged() { Invalidate(); }

void THTMLabel::DoAnchorClick(const QString& Anchor)
{
    if (OnAnchorClick)
        OnAnchorClick(this, Anchor);
}

// The marks are written into the stored markup and not kept beside it. HTMLText therefore returns
// them as well, and they stay until UnHilightText or a new text removes them. Setting the text
// runs ListChanged, which repaints.
void THTMLabel::HilightText(const QString& HiText, bool DoCase)
{
    QString result;
    WrapMatchesInTag(FHTMLText->Text(), HiText, QStringLiteral("hi"), result, DoCase);
    FHTMLText->SetText(result);
}

// Only the tag name is passed on, so pairs that were part of the markup from the start are not
// told apart from those added by HilightText.
void THTMLabel::UnHilightText()
{
    QString result;
    RemoveTagPairs(FHTMLText->Text(), QStringLiteral("hi"), result);
    FHTMLText->SetText(result);
}

// Works like HilightText but with a tag of its own, so both kinds of mark can be present and be
// removed separately.
void THTMLabel::MarkText(const QString& HiText, bool DoCase)
{
    QString result;
    WrapMatchesInTag(FHTMLText->Text(), HiText, QStringLiteral("e"), result, DoCase);
    FHTMLText->SetText(result);
}

void THTMLabel::UnMarkText()
{
    QString result;
    RemoveTagPairs(FHTMLText->Text(), QStringLiteral("e"), result);
    FHTMLText->SetText(result);
}

// ---------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------

void THTMLabel::SetAutoSizing(bool Value)
{
    // The value is stored even while loading, because Loaded calls this method again with it.
    // There is no early return for an unchanged value: Loaded and SetAutoSizeType both pass the
    // current one and rely on the rest being run.
    FAutoSizing = Value;
    if (IsLoading())
        return;
    // Vertical sizing of a label that is not top-aligned skips the shrinking. asVertical with
    // tvaCenter goes straight to the repaint, while asHorizontal or asBoth with tvaCenter still
    // shrinks.
    if (Value && (FAutoSizeType != asVertical || FVAlignment == tvaTop)) {
        // A side-aligned label shrinks across its side so the next paint grows it to the text.
        if (Align() == alLeft || Align() == alRight)
            SetWidth(6);
        if (Align() == alTop || Align() == alBottom)
            SetHeight(6);
    }
    Invalidate();
}

// Passes the current flag back through SetAutoSizing, so that the shrinking and the repaint follow
// the new type.
void THTMLabel::SetAutoSizeType(TAutoSizeType Value)
{
    FAutoSizeType = Value;
    SetAutoSizing(FAutoSizing);
}

// The body of a simple setter. It needs a parameter called Value, and its return leaves the setter
// itself, so code placed after it runs only when the value has changed. Setting an equal value
// costs no repaint.
#define WL_SET_IF_CHANGED(field)                                                                                      \
    if (field == Value)                                                                                               \
        return;                                                                                                       \
    field = Value;                                                                                                    \
    Invalidate();

void THTMLabel::SetVAlignment(TVAlignment Value) { WL_SET_IF_CHANGED(FVAlignment) }
void THTMLabel::SetEllipsis(bool Value) { WL_SET_IF_CHANGED(FEllipsis) }
void THTMLabel::SetLineSpacing(int Value) { WL_SET_IF_CHANGED(FLineSpacing) }
void THTMLabel::SetColorTo(TColor Value) { WL_SET_IF_CHANGED(FColorTo) }
void THTMLabel::SetGradientType(HTMLabel::TGradientType Value) { WL_SET_IF_CHANGED(FGradientType) }
void THTMLabel::SetLineWidth(int Value) { WL_SET_IF_CHANGED(FLineWidth) }
void THTMLabel::SetBorderColor(TColor Value) { WL_SET_IF_CHANGED(FBorderColor) }
void THTMLabel::SetURLColor(TColor Value) { WL_SET_IF_CHANGED(FURLColor) }
void THTMLabel::SetShadowColor(TColor Value) { WL_SET_IF_CHANGED(FShadowColor) }
void THTMLabel::SetShadowOffset(int Value) { WL_SET_IF_CHANGED(FShadowOffset) }
void THTMLabel::SetTransparent(bool Value) { WL_SET_IF_CHANGED(FTransparent) }

#undef WL_SET_IF_CHANGED

void THTMLabel::SetBevelInner(TBevelCut Value)
{
    FBevelInner = Value;
    Invalidate();
}

void THTMLabel::SetBevelOuter(TBevelCut Value)
{
    FBevelOuter = Value;
    Invalidate();
}

void THTMLabel::SetBevelWidth(int Value)
{
    FBevelWidth = Value;
    Invalidate();
}

void THTMLabel::SetBorderWidth(int Value)
{
    FBorderWidth = Value;
    Invalidate();
}

void THTMLabel::SetBorderStyle(TBorderStyle Value)
{
    FBorderStyle = Value;
    Invalidate();
}

void THTMLabel::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    // The field and the change link are handed over together, so that the handler set in the
    // constructor repaints the label when the new list changes.
    HoldImageList(this, FImages, FImageChangeLink, Value);
    Invalidate();
}

void THTMLabel::SetBiDiMode(TBiDiMode Value)
{
    // An explicit mode ends the inheritance from the parent even when the mode itself stays the
    // same, so this comes before the comparison.
    FParentBiDiMode = false;
    if (FBiDiMode == Value)
        return;
    FBiDiMode = Value;
    Invalidate();
}

void THTMLabel::SetParentBiDiMode(bool Value)
{
    if (FParentBiDiMode == Value)
        return;
    // SetBiDiMode clears FParentBiDiMode, so the flag has to be stored after this call; the other
    // way round it would end up false. Turning the flag on also resets the mode to left-to-right.
    if (Value)
        SetBiDiMode(bdLeftToRight);
    FParentBiDiMode = Value;
}

void THTMLabel::SetPictureContainer(TPictureContainer* Value)
{
    // The label only refers to the container and doesn't own it; Notification clears the field
    // when the container is removed.
    SetNotifiedField(FContainer, Value);
    Invalidate();
}

void THTMLabel::SetFocusControl(TWinControl* Value)
{
    SetNotifiedField(FFocusControl, Value);
}

void THTMLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    // The label holds plain pointers to three other components. Each is cleared on removal, so
    // that painting and accelerator handling don't reach a destroyed object.
    if (Operation != opRemove)
        return;
    if (AComponent == FContainer)
        FContainer = nullptr;
    if (AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
    if (AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void THTMLabel::SetComponentStyle(TVodStyle AStyle)
{
    FVodStyle = AStyle;
    // tsCustom leaves the font as the user set it. Any other style overwrites the font colour, and
    // styles without a case of their own get clWindowText.
    if (AStyle == tsCustom)
        return;
    TColor color = clWindowText;
    switch (AStyle) {
    case tsOffice2016Black:
        color = 0xC0C0C0;
        break;
    case tsOffice2019White:
        color = 0x444648;
        break;
    case tsOffice2019Gray:
    case tsOffice2019Black:
        color = clWhite;
        break;
    default:
        break;
    }
    Font()->SetColor(color);
    Invalidate();
}

QString THTMLabel::Version() const
{
    const int vn = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4")
        .arg((vn >> 24) & 0xFF)
        .arg((vn >> 16) & 0xFF)
        .arg((vn >> 8) & 0xFF)
        .arg(vn & 0xFF);
}

void THTMLabel::SetDPIScale(float ADPIScale)
{
    // Zero, a negative scale or NaN fails this test and leaves the last good scale in place.
    if (ADPIScale > 0)
        FDPIScale = ADPIScale;
}

// This platform has no class-library visual styles: the label always paints with its own
// colours.
void THTMLabel::ReadStyleColors() { FIsStyled = false; }

void THTMLabel::Loaded()
{
    TGraphicControl::Loaded();
    SetCaption(QString());
    // SetAutoSizing stops early while the label is loading, so it is repeated here, after the
    // inherited Loaded, with the stored value.
    SetAutoSizing(FAutoSizing);
    // Replaces any scale set earlier through SetDPIScale.
    FDPIScale = ControlDPIScale(this, Canvas());
    if (!IsDesigning())
        ReadStyleColors();
}

void THTMLabel::CMStyleChanged(TMessage& message)
{
    TGraphicControl::CMStyleChanged(message);
    ReadStyleColors();
    Invalidate();
}

void THTMLabel::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the count can't fall below zero. With
    // nested updates only the last EndUpdate repaints, which brings back the frame and text that
    // Paint leaves out meanwhile.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        Invalidate();
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

bool THTMLabel::DrawHTML(TCanvas* Canvas, const QString& HTML, const TRect& R, int XPos, int YPos,
                         int HoverHyperLink, int ShadowOffset, bool CheckOnly, bool MeasureOnly, bool ScaleImages,
                         bool BlinkOn, bool Hover, double ImageScale, TColor URLColor, TColor HoverColor,
                         TColor HoverFontColor, TColor ShadowColor, QString& AnchorHref, QString& AnchorTitle,
                         int& HitAnchor, TRect& HitRect)
{
    // The plain text and the anchor count are results of the call below that no caller of this
    // wrapper needs.
    QString plain;
    int anchorCount = 0;
    // FXSize and FYSize are filled in by this call, whether it draws or only checks. Each DrawHTML
    // therefore replaces the last measured size, and callers have to read it before the next call.
    const bool result = DrawHTMLText(
        Canvas, HTML, R, FImages, XPos, YPos, -1, HoverHyperLink, ShadowOffset, CheckOnly, MeasureOnly, ScaleImages,
        false, BlinkOn, Hover, !FEllipsis, FFormScaled, ImageScale, URLColor, HoverColor, HoverFontColor, ShadowColor,
        AnchorHref, plain, AnchorTitle, FXSize, FYSize, anchorCount, HitAnchor, HitRect, FImageCache.get(), FContainer,
        FLineSpacing, FBiDiMode, clHighlight, clHighlightText, TFontStyles{}, FDPIScale);
    return result;
}

void THTMLabel::Paint()
{
    FFormScaled = true;
    TRect R = ClientRect();
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // The visible text comes from the markup list, so the caption is kept empty. The test avoids
    // setting it anew on each paint.
    if (!Caption().isEmpty())
        SetCaption(QString());
    TCanvas* canvas = Canvas();
    // One colour step for every four pixels of width, so a label 200 pixels wide gets 50. The
    // vertical gradient uses the same number.
    const int steps = Width() / 4;
    const bool lineGradient = FGradientType == gtBottomLine || FGradientType == gtCenterLine || FGradientType == gtTopLine;

    // 1. Background.
    if (!FTransparent) {
        // The line gradients colour only a narrow band, so the rest of the label needs a plain
        // fill first. A full gradient needs a second colour; without one the plain fill is used as
        // well.
        if (FColorTo == clNone || lineGradient) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(R);
        } else {
            DrawSteppedGradient(canvas, Color(), FColorTo, FGradientType == gtFullHorizontal, R, steps, clNone);
        }
    }
    // Stands outside the transparency test, so a transparent label still shows its line.
    if (lineGradient) {
        TRect band = R;
        if (FGradientType == gtBottomLine)
            band.Top = R.Bottom - FLineWidth;
        else if (FGradientType == gtTopLine)
            band.Bottom = R.Top + FLineWidth;
        else {
            // With a height of 21 and a line of 2 the band starts at (21 - 2) / 2 = 9 and ends at
            // 11.
            band.Top = R.Top + (R.Height() - FLineWidth) / 2;
            band.Bottom = band.Top + FLineWidth;
        }
        DrawSteppedGradient(canvas, Color(), FColorTo, true, band, steps, clNone);
    }

    // 2. Font.
    canvas->SetFont(Font());
    if (FIsStyled)
        canvas->Font()->SetColor(FFontColor);

    // 3. Nothing more while updating.
    if (FUpdateCount > 0)
        return;

    // 4. Frame.
    DrawBevel(canvas, R, FBevelOuter, FBevelWidth, Color());
    // Draws the border in the face colour, which reserves its room between the two bevels. The
    // visible line is added below, and only for bsSingle with a border colour.
    if (FBorderWidth > 0)
        Frame3D(canvas, R, Color(), Color(), FBorderWidth);
    DrawBevel(canvas, R, FBevelInner, FBevelWidth, Color());
    // Splits the border width into a half rounded up and a half rounded down, so an odd width
    // loses no pixel: 3 gives 2 and 1, 2 gives 1 and 1.
    const int a = (FBorderWidth + 1) / 2;
    const int b = FBorderWidth / 2;
    if (FBorderStyle == bsSingle && FBorderWidth > 0 && FBorderColor != clNone) {
        canvas->Pen()->SetWidth(FBorderWidth);
        canvas->Pen()->SetColor(FBorderColor);
        // With a clear brush the outline can't fill the background that is already painted. The
        // solid style is put back afterwards for the drawing that follows.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Polyline({{R.Left - a, R.Top - a},
                          {R.Right + b, R.Top - a},
                          {R.Right + b, R.Bottom + b},
                          {R.Left - a, R.Bottom + b},
                          {R.Left - a, R.Top - a}});
        canvas->Brush()->SetStyle(bsSolid);
    }
    if (BevelSet(FBevelInner, FBevelOuter))
        R = {R.Left + FBevelWidth, R.Top + FBevelWidth, R.Right - FBevelWidth, R.Bottom - FBevelWidth};
    if (FBorderStyle == bsSingle)
        R = {R.Left + a, R.Top + a, R.Right - a, R.Bottom - a};

    // 5. Text and background colour.
    const QString text = JoinHTMLLines();
    // The steps above may have left another colour in the brush, or, on a transparent label, have
    // set none at all.
    canvas->Brush()->SetColor(Color());

    // 6. Vertical placement and the room autosizing measures in.
    const bool alignCounts = !FAutoSizing || FAutoSizeType == asHorizontal;
    // Placing the text makes sense only while the height is not fitted to it. A label that sizes
    // asVertical with tvaBottom is not placed, one that sizes asHorizontal is.
    const bool placed = alignCounts && FVAlignment != tvaTop;
    // The width may change only where the alignment leaves it free. With alTop or alBottom it is
    // set by the parent, and with alClient both directions are.
    const bool sizesWidth = (Align() == alNone || Align() == alLeft || Align() == alRight) &&
                            (FAutoSizeType == asHorizontal || FAutoSizeType == asBoth);
    const bool sizesHeight = (Align() == alNone || Align() == alTop || Align() == alBottom) &&
                             (FAutoSizeType == asVertical || FAutoSizeType == asBoth);
    if (FAutoSizing) {
        // Opens the sized direction so far that the present size can't force a wrap or a cut. A
        // right edge of 120 becomes 65655 for the measuring.
        if (sizesWidth)
            R.Right += 0xFFFF;
        if (sizesHeight)
            R.Bottom += 0xFFFF;
    }

    const QPoint mouse = mapFromGlobal(QCursor::pos());
    QString href, title;
    int hit = -1;
    TRect hitRect = NoRect;

    // 7. Measuring.
    const int oldWidth = Width();
    const int oldHeight = Height();
    // A check-only pass that fills FXSize and FYSize. Without autosizing or placement it is
    // skipped, since nothing below then uses the size.
    if (FAutoSizing || placed)
        DrawHTML(canvas, text, R, mouse.x(), mouse.y(), FHoverHyperLink, FShadowOffset, true, false, false, false,
                 FHover, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, href, title, hit, hitRect);
    // Copies, because the border is added to them below while the placement still needs the bare
    // text height.
    int xs = FXSize;
    int ys = FYSize;

    // 8. Sizing to the text.
    if (FAutoSizing) {
        // Sizing leaves 6 spare pixels in the height. Centred text moves down by half of them,
        // bottom-aligned text by all 6.
        if (FVAlignment == tvaCenter)
            R.Top += 3;
        else if (FVAlignment == tvaBottom)
            R.Top += 6;
        if (FBorderStyle == bsSingle) {
            xs += 2 * FBorderWidth;
            ys += 2 * FBorderWidth;
        }
        // For a text height of 14 and a single border of 2, ys is 18 and the label becomes 24
        // high. The comparison lets the size settle; setting it on every paint could start the
        // next paint.
        if (sizesHeight && Height() != ys + 6)
            SetHeight(ys + 6);
        if (sizesWidth && Width() != xs + 6)
            SetWidth(xs + 6);
    }

    // 9. Centred or bottom-aligned.
    if (placed) {
        // Here R has its real height, because placement and the extra height for measuring exclude
        // each other. With R from 0 to 40 and a text of 16, centred text starts at 12 and
        // bottom-aligned text at 24.
        if (FVAlignment == tvaCenter)
            R.Top += (R.Height() - FYSize) / 2;
        else
            R.Top = R.Bottom - FYSize;
    }

    // 10. Drawing.
    hit = -1;
    // Takes the same markup, width and mouse position as the measuring pass, so that the text
    // falls where it was measured.
    DrawHTML(canvas, text, R, mouse.x(), mouse.y(), FHoverHyperLink, FShadowOffset, false, false, false, false, FHover,
             1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, href, title, hit, hitRect);

    // 11. New size.
    if (FAutoSizing && (Width() != oldWidth || Height() != oldHeight) && OnNewSize)
        OnNewSize(this, Width(), Height());
}

// Draws the label's markup into R on a canvas of the caller's choice, without frame or background.
// It sets no font, so the caller has to select one beforehand. The mouse position and hover link
// are -1, which keeps hover effects out of the output.
void THTMLabel::HTMLPrint(TCanvas* Canvas, TRect R)
{
    const QString text = JoinHTMLLines();
    QString href, title;
    int hit = -1;
    TRect hitRect = NoRect;
    if (FVAlignment != tvaTop) {
        // A first pass without drawing gets the text height, from which the top is then worked out
        // as in Paint. R is a copy, so the caller's rectangle stays as it was.
        DrawHTML(Canvas, text, R, -1, -1, -1, 1, true, false, true, false, false, 1.0, FURLColor, clNone, clNone,
                 clGray, href, title, hit, hitRect);
        if (FVAlignment == tvaCenter)
            R.Top += (R.Height() - FYSize) / 2;
        else
            R.Top = R.Bottom - FYSize;
    }
    DrawHTML(Canvas, text, R, -1, -1, -1, 1, false, false, true, false, false, 1.0, FURLColor, clNone, clNone, clGray,
             href, title, hit, hitRect);
}

// Measures on a one-pixel bitmap, so the label's own canvas is not touched. The text wraps within
// AMaxWidth and has 4096 pixels of height to spread into. The result is the bare text size,
// without the borders and the 6 spare pixels that Paint adds.
TPoint THTMLabel::GetSizeWithMaxWidth(int AMaxWidth)
{
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* canvas = scratch.Canvas();
    canvas->SetFont(Font());
    QString href, title;
    int hit = -1;
    TRect hitRect = NoRect;
    DrawHTML(canvas, JoinHTMLLines(), {0, 0, AMaxWidth, 4096}, -1, -1, -1, FShadowOffset, true, false, false, false,
             false, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, href, title, hit, hitRect);
    return {FXSize, FYSize};
}

TPoint THTMLabel::MeasureHTMLText()
{
    // A paint may not have happened yet, so the font is selected here; otherwise the text would be
    // measured in whatever font the canvas has.
    Canvas()->SetFont(Font());
    QString href, title;
    int hit = -1;
    TRect hitRect = NoRect;
    DrawHTML(Canvas(), JoinHTMLLines(), {0, 0, 4096, 4096}, -1, -1, -1, FShadowOffset, true, false, false, false,
             false, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, href, title, hit, hitRect);
    return {FXSize, FYSize};
}

// ---------------------------------------------------------------------------------------
// Anchors, mouse and hints
// ---------------------------------------------------------------------------------------

bool THTMLabel::IsAnchor(int X, int Y, TRect& HoverRect, bool WantTitle, QString& Anchor)
{
    // No anchor positions are stored between calls. The text is laid out again in check-only mode
    // around the given point, so the answer follows the current markup, font and size.
    TRect R = ClientRect();
    if (BevelSet(FBevelInner, FBevelOuter))
        R = {R.Left + FBevelWidth, R.Top + FBevelWidth, R.Right - FBevelWidth, R.Bottom - FBevelWidth};
    R = {R.Left + FBorderWidth, R.Top + FBorderWidth, R.Right - FBorderWidth, R.Bottom - FBorderWidth};
    HoverRect = NoRect;
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    const QString text = JoinHTMLLines();
    QString href, title;
    int hit = -1;
    TRect hitRect = NoRect;
    if (FVAlignment != tvaTop) {
        // The top of centred or bottom-aligned text depends on its height, so this pass only
        // measures.
        DrawHTML(canvas, text, R, X, Y, -1, FShadowOffset, true, false, false, false, false, 1.0, clWhite, clNone,
                 clNone, clNone, href, title, hit, hitRect);
        // Text taller than the label stays at the top edge; moving it would give a negative offset
        // and hide its beginning.
        if (FYSize < Height()) {
            if (FVAlignment == tvaCenter)
                R.Top += (R.Height() - FYSize) / 2;
            else
                R.Top = R.Bottom - FYSize;
        }
        // The measuring pass had the text at the wrong height and may have hit some other anchor,
        // so its findings are dropped before the real test.
        href.clear();
        title.clear();
        hit = -1;
        hitRect = NoRect;
    }
    const bool result = DrawHTML(canvas, text, R, X, Y, -1, FShadowOffset, true, false, false, false, false, 1.0,
                                 clWhite, clNone, clNone, clNone, href, title, hit, hitRect);
    // A side effect callers rely on: after each test the hover link is the one under the point, or
    // -1. MouseMove compares it and Paint highlights it. Clicks and hint requests update it as
    // well.
    FHoverHyperLink = hit;
    if (result) {
        // A hint asks for the title and falls back to the target when there is none; the other
        // callers always get the target.
        Anchor = (WantTitle && !title.isEmpty()) ? title : href;
        HoverRect = hitRect;
    } else {
        FHoverHyperLink = -1;
    }
    return result;
}

void THTMLabel::InvalidateOnParent(const TRect& R)
{
    // The label is its own widget: invalidating its area of the parent is invalidating it.
    if (R.Left == -1)
        return;
    // The edges become a position and a size: {10, 5, 60, 20} gives a rectangle at 10, 5 that is
    // 50 wide and 15 high.
    update(QRect(R.Left, R.Top, R.Width(), R.Height()));
}

void THTMLabel::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    TRect hoverRect;
    QString anchor;
    if (IsAnchor(x, y, hoverRect, false, anchor)) {
        // Repaints the old rectangle while FCurrHoverRect still holds it, so that the highlight of
        // the link just left is removed.
        if ((anchor != FAnchor || !(hoverRect == FCurrHoverRect) || FHoverHyperLink == -1) && FHover &&
            hoverRect.Left != -1)
            InvalidateOnParent(FCurrHoverRect);
        // The pointer has entered an anchor if the cursor was still the default one, or if the
        // target or the link index has changed. The index tells apart two neighbouring links with
        // the same target.
        if (Cursor() == crDefault || anchor != FAnchor || FHoverHyperLink != FOldHoverHyperLink) {
            // Ends the hint of the previous anchor so that it doesn't stay up over the new one.
            if (FAnchorHint && HintService)
                HintService->CancelHint();
            SetCursor(crHandPoint);
            if (OnAnchorEnter)
                OnAnchorEnter(this, anchor);
            if (FHover) {
                if (hoverRect.Left == -1)
                    Invalidate();
                else
                    InvalidateOnParent(FCurrHoverRect);
            }
        }
        // Stored only now, because the comparisons and repaints above need the previous values.
        FAnchor = anchor;
        FOldHoverHyperLink = FHoverHyperLink;
        FCurrHoverRect = hoverRect;
        if (FHover)
            InvalidateOnParent(hoverRect);
    } else if (Cursor() == crHandPoint) {
        // The hand cursor serves as the memory of having been over an anchor. Resetting it makes
        // the exit event fire once, and lets the next anchor count as newly entered even if it is
        // the same one.
        SetCursor(crDefault);
        if (OnAnchorExit)
            OnAnchorExit(this, QString());
        if (FHover) {
            if (FCurrHoverRect.Left == -1)
                Invalidate();
            else
                InvalidateOnParent(FCurrHoverRect);
        }
        FCurrHoverRect = NoRect;
    }
}

void THTMLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    TRect hoverRect;
    QString anchor;
    // The point is tested anew instead of using the last mouse move, so a click also works when
    // the text has changed in between.
    if (!IsAnchor(x, y, hoverRect, false, anchor))
        return;
    // The event gets every anchor that is hit, including those the test below keeps from being
    // opened.
    DoAnchorClick(anchor);
    // Only web and mail links go to the desktop; a document's other schemes stay unopened.
    if (IsOpenableAnchor(anchor) && FAnchorOpener)
        FAnchorOpener(anchor.trimmed());
}

void THTMLabel::CMMouseEnter(TMessage& message) { TGraphicControl::CMMouseEnter(message); }

void THTMLabel::CMMouseLeave(TMessage& message)
{
    // update() only queues the paint, so by the time it runs the link below is already -1 and the
    // highlight is gone.
    if (FHover && FHoverHyperLink != -1)
        InvalidateOnParent(FCurrHoverRect);
    FHoverHyperLink = -1;
    TGraphicControl::CMMouseLeave(message);
}

void THTMLabel::CMHintShow(TMessage& message)
{
    auto* info = reinterpret_cast<THintInfo*>(message.LParam);
    // Zero lets the hint be shown.
    message.Result = 0;
    if (!info)
        return;
    bool hasAnchor = false;
    if (FAnchorHint) {
        TRect hoverRect;
        QString anchor;
        if (IsAnchor(info->CursorPos.X, info->CursorPos.Y, hoverRect, true, anchor)) {
            hasAnchor = true;
            if (OnAnchorHint)
                OnAnchorHint(this, anchor);
            const TPoint screen = ClientToScreen(info->CursorPos);
            // The hint appears a little right of and above the pointer, in screen coordinates: a
            // pointer at 100, 50 puts it at 110, 40.
            info->HintPos = {screen.X + 10, screen.Y - 10};
            info->HintStr = anchor;
        }
    }
    // An anchor's hint takes precedence over the full text. If neither applies, HintStr keeps the
    // text it came with.
    if (FHintShowFull && !hasAnchor)
        info->HintStr = FHTMLHint ? JoinHTMLLines() : HTMLToPlainText(JoinHTMLLines());
}

void THTMLabel::CMDialogChar(TMessage& message)
{
    // The accelerator is looked up in the stored markup, since the caption is always empty. Focus
    // moves only if the label is enabled and the target can take it; otherwise the key goes on to
    // the base class.
    if (FFocusControl && Enabled() && IsAccel(int(message.WParam), FHTMLText->Text()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        // Reports the key as handled, so that no other control acts on it too.
        message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(message);
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterHTMLabel()
{
    using T = THTMLabel;
    // Shared by BevelInner and BevelOuter, which have the same type.
    const QStringList bevelNames{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
    auto registration = RegisterClass<T, TGraphicControl>();
    // Each Default belongs to the property named just before it, so the two must stay together
    // when entries are moved. Font goes through lambdas that name the TControl versions
    // explicitly, and HTMLText through one because its setter takes a different list type from the
    // one the getter returns.
    registration.Component()
        .Enum("Align", "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"},
              &T::Align, &T::SetAlign)
        .Default(int(alNone))
        .Set("Anchors", "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, &T::Anchors, &T::SetAnchors)
        .Default(quint64(AnchorBit(akLeft) | AnchorBit(akTop)))
        .Enum("BiDiMode", "TBiDiMode",
              {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}, &T::BiDiMode,
              &T::SetBiDiMode)
        .Default(int(bdLeftToRight))
        .Color("Color", &T::Color, &T::SetColor)
        .Default(clWindow)
        .Property("Enabled", &T::Enabled, &T::SetEnabled)
        .Default(true)
        .Object("FocusControl", "TWinControl", &T::FocusControl, &T::SetFocusControl)
        .Object("Font", "TFont", [](const T* label) { return label->TControl::Font(); },
                [](T* label, TFont* value) { label->TControl::SetFont(value); })
        .Property("Hint", &T::Hint, &T::SetHint)
        .Property("ParentBiDiMode", &T::ParentBiDiMode, &T::SetParentBiDiMode)
        .Default(true)
        .Property("ParentColor", &T::ParentColor, &T::SetParentColor)
        .Property("ParentFont", &T::ParentFont, &T::SetParentFont)
        .Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint)
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Property("Transparent", &T::Transparent, &T::SetTransparent)
        .Default(true)
        .Property("Visible", &T::Visible, &T::SetVisible)
        .Default(true)
        .Color("ColorTo", &T::ColorTo, &T::SetColorTo)
        .Default(clNone)
        .Property("AnchorHint", &T::AnchorHint, &T::SetAnchorHint)
        .Default(false)
        .Property("AutoSizing", &T::AutoSizing, &T::SetAutoSizing)
        .Default(false)
        .Enum("AutoSizeType", "TAutoSizeType", {"asVertical", "asHorizontal", "asBoth"}, &T::AutoSizeType,
              &T::SetAutoSizeType)
        .Default(int(asVertical))
        .Enum("BevelInner", "TBevelCut", bevelNames, &T::BevelInner, &T::SetBevelInner)
        .Default(int(bvNone))
        .Enum("BevelOuter", "TBevelCut", bevelNames, &T::BevelOuter, &T::SetBevelOuter)
        .Default(int(bvNone))
        .Property("BevelWidth", &T::BevelWidth, &T::SetBevelWidth)
        .Default(1)
        .Property("BorderWidth", &T::BorderWidth, &T::SetBorderWidth)
        .Default(0)
        .Enum("BorderStyle", "TBorderStyle", {"bsNone", "bsSingle"}, &T::BorderStyle, &T::SetBorderStyle)
        .Default(int(bsNone))
        .Color("BorderColor", &T::BorderColor, &T::SetBorderColor)
        .Default(clBlack)
        .Property("Ellipsis", &T::Ellipsis, &T::SetEllipsis)
        .Default(false)
        .Enum("GradientType", "TGradientType",
              {"gtFullHorizontal", "gtFullVertical", "gtBottomLine", "gtCenterLine", "gtTopLine"}, &T::GradientType,
              &T::SetGradientType)
        .Default(int(gtFullHorizontal))
        .Property("HintShowFull", &T::HintShowFull, &T::SetHintShowFull)
        .Default(false)
        .Property("Hover", &T::Hover, &T::SetHover)
        .Default(false)
        .Color("HoverColor", &T::HoverColor, &T::SetHoverColor)
        .Default(clNone)
        .Color("HoverFontColor", &T::HoverFontColor, &T::SetHoverFontColor)
        .Default(clNone)
        .Property("HTMLHint", &T::HTMLHint, &T::SetHTMLHint)
        .Default(false)
        .Object("HTMLText", "TStringList", &T::HTMLText,
                [](T* label, VodHintInfo::TStringList* value) { label->SetHTMLText(value); })
        .Property("LineWidth", &T::LineWidth, &T::SetLineWidth)
        .Default(2)
        .Property("LineSpacing", &T::LineSpacing, &T::SetLineSpacing)
        .Default(0)
        .Object("PictureContainer", "TPictureContainer", &T::PictureContainer, &T::SetPictureContainer)
        .Color("ShadowColor", &T::ShadowColor, &T::SetShadowColor)
        .Default(clGray)
        .Property("ShadowOffset", &T::ShadowOffset, &T::SetShadowOffset)
        .Default(2)
        .Color("URLColor", &T::URLColor, &T::SetURLColor)
        .Default(clBlue)
        .Enum("VAlignment", "TVAlignment", {"tvaTop", "tvaCenter", "tvaBottom"}, &T::VAlignment, &T::SetVAlignment)
        .Default(int(tvaTop))
        .Property("Version", &T::Version, &T::SetVersion)
        .Enum("UIStyle", "TVodStyle", VodStyleNames(), &T::UIStyle, &T::SetUIStyle)
        .Default(int(tsCustom))
        .Event("OnAnchorClick", "TAnchorClick", &T::OnAnchorClick)
        .Event("OnAnchorEnter", "TAnchorClick", &T::OnAnchorEnter)
        .Event("OnAnchorExit", "TAnchorClick", &T::OnAnchorExit)
        .Event("OnAnchorHint", "TAnchorHintEvent", &T::OnAnchorHint)
        .Event("OnNewSize", "TNewSizeEvent", &T::OnNewSize);
    // Adds the mouse events to the same registration, so it has to follow the chain above.
    RegisterMouseEvents(registration);
}
