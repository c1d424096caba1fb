// The mini-HTML renderer: preparation of the text, the line loop, line layout with its two
// passes, text runs, anchors, tags, pictures, list bullets, rules and backgrounds.
#include "ui/statusbar/HTMLEngine.h"

#include "platform/rtl/SysUtils.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Pixel values the markup gives are held within this many pixels either way: far beyond any
// area, and far enough from the integer limits that sums of a few of them cannot overflow.
constexpr int PixelLimit = 1 << 24;

// Round to nearest, halves to even, held within PixelLimit (not a number gives 0).
int RoundEven(double value)
{
    if (!(std::abs(value) <= PixelLimit))
        return std::isnan(value) ? 0 : value < 0 ? -PixelLimit : PixelLimit;
    return int(std::nearbyint(value));
}

int ClampPixels(long long value) { return int(std::clamp<long long>(value, -PixelLimit, PixelLimit)); }

// A position or size grown by a line: held below the integer limits however many lines.
int GrowPixels(int value, int by) { return int(std::clamp<long long>(0LL + value + by, INT_MIN / 2, INT_MAX / 2)); }

// Upper-cases the ASCII letters only, so positions stay those of the original text.
QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return result;
}

// "&amp;" in any letter case replaced by "&&" for as long as one occurs ("&amp;amp;" becomes
// "&&&"), in one pass: a new one can only end where the last one was replaced, at the "&"
// left there, and the order of the replacements does not change the result.
QString AmpersandsDoubled(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        result += c;
        if (c == u';' && result.endsWith(QLatin1String("&amp;"), Qt::CaseInsensitive)) {
            result.chop(5);
            result += QLatin1String("&&");
        }
    }
    return result;
}

// Value of the attribute name in the attribute text, read as name=value pairs so that a value
// is never taken for a name: the text between the double quotes after "=", empty without
// quotes. upper is the upper-cased copy, source the text the value is taken from (the same
// text or its original letter case).
QString AttrValue(const QString& upper, const QString& source, const QString& name)
{
    Q_UNUSED(upper);
    return MarkupTagAttribute(source, name);
}

// Whether the name occurs as an attribute's name in the attribute text.
bool HasAttr(const QString& upper, const QString& name)
{
    bool present = false;
    MarkupTagAttribute(upper, name, &present);
    return present;
}

// The value of IND, OF and R: after the first letter (either case), between double quotes.
QString LetterValue(const QString& attributes, char16_t letter)
{
    int at = -1;
    for (int i = 0; i < attributes.size(); ++i)
        if (attributes[i].toLower().unicode() == letter) {
            at = i;
            break;
        }
    if (at < 0)
        return {};
    const int open = attributes.indexOf(u'"', at);
    if (open < 0)
        return {};
    const int close = attributes.indexOf(u'"', open + 1);
    if (close < 0)
        return {};
    return attributes.mid(open + 1, close - open - 1);
}

TColor BrushColorOf(TCanvas* canvas)
{
    return canvas->Brush()->Style() == bsClear ? clNone : canvas->Brush()->Color();
}

// Sets the brush colour; clNone means no brush.
void SetBrushColor(TCanvas* canvas, TColor color)
{
    if (color == clNone)
        canvas->Brush()->SetStyle(bsClear);
    else {
        canvas->Brush()->SetColor(color);
        canvas->Brush()->SetStyle(bsSolid);
    }
}

void SetStyleBit(TFont* font, TFontStyle style, bool on)
{
    TFontStyles styles = font->Style();
    if (on)
        styles |= FontStyleBit(style);
    else
        styles &= ~FontStyleBit(style);
    font->SetStyle(styles);
}

enum TAlign { alLeftAlign, alRightAlign, alCenterAlign };

class THTMLRenderer {
public:
    // Parameters.
    TCanvas* Canvas = nullptr;
    TRect DrawRect;
    TCustomImageList* Images = nullptr;
    int XPos = 0, YPos = 0, FocusAnchor = -1, HoverHyperLink = -1, ShadowOffset = 0;
    bool CheckOnly = false, MeasureOnly = false, ScaleImages = false, KeepColors = false, BlinkOn = true;
    bool Hover = false, WordWrap = false, FormScaled = false;
    double ImageScale = 1.0;
    TColor URLColor = clBlue, HoverColor = clNone, HoverFontColor = clNone, ShadowColor = clGray;
    THTMLPictureCache* ImageCache = nullptr;
    TPictureContainer* Container = nullptr;
    int LineSpacing = 0;
    TColor HighlightColor = clHighlight, HighlightTextColor = clHighlightText;
    TFontStyles HighlightStyle = 0;
    float DPIScale = -1.0f;
    TBiDiMode BiDiMode = bdLeftToRight;

    // Results.
    QString AnchorHref, PlainText, AnchorTitle;
    int XSize = 0, YSize = 0, AnchorCount = 0, HitAnchor = -1;
    TRect HitRect;
    bool Result = false;

    bool Run(QString text);

private:
    // Render state.
    double Scale = 1.0;
    TFont BaseFont, MeasureFont, MeasureBase, DrawFont, DrawBase;
    TColor Background = clNone;
    UINT Flags = 0;
    bool InAnchor = false;
    QString HRef, Title;
    int AnchorNum = 0;
    int ListLevel = 0;
    bool Ordered = false;
    int OrdCounter = 1;
    TAlign Align = alLeftAlign;
    int ParaIndent = 0;
    double LineHeightFactor = 1.0;
    int CarriedOffset = 0;
    int FloatLeftWidth = 0, FloatRightWidth = 0, FloatBottom = 0;
    // The left float width the line starts beside: a picture floating left is placed after it.
    int LineFloatLeft = 0;
    bool ParaFloat = false;
    TPoint ParaFloatPos;
    bool Shadow = false, Hidden = false, ErrorMark = false, Sub = false, Sup = false, ParaBackground = false;
    int IndentUnit = 12;
    int PictureCounter = 0;
    bool GatherPlainText = false;
    // The second pass (painting or, with CheckOnly, hit-testing) takes all the text the
    // measuring pass took for the line: it never ends the line for want of room.
    bool SecondPass = false;
    // A floating picture met in the line's pass, and the line's height beside it: that of the
    // line's text and inline pictures, which is what the line takes when painted.
    bool LineFloats = false;
    int FloatLineHeight = 0;
    // A closing P met in the line: the line-height factor returns to 1.0 after the line.
    bool LineClosesParagraph = false;
    // The largest carried offset the line's runs start from: the one it starts with or one an
    // OF in it sets.
    int LineOffset = 0;
    // The paragraph indent in effect when the line's first run was fitted (in the measuring
    // pass): the room its runs were fitted in starts there.
    int LineFitIndent = 0;
    // The room a line's runs and pictures have: its width less the offset they start from (a
    // closing OF does not move them back) and the paragraph indent they are placed after.
    int LineRoom() const
    {
        return ClampPixels(0LL + LineRect.Right - LineRect.Left - LineOffset - ParaIndent);
    }
    // Whether this pass finds anchors under the point: the pass that lays the line out where it
    // is painted (the second; the only one with MeasureOnly).
    bool HitPass() const { return SecondPass || MeasureOnly; }
    // Saved colours.
    TColor FontSavedBrush = clNone, SpanSavedBrush = clNone, PSavedBrush = clNone, PSavedPen = clBlack;
    TColor HiSavedColor = clBlack, HiSavedBrush = clNone;
    TFontStyles HiSavedStyle = 0;
    TColor AnchorSavedBrush = clNone, AnchorSavedColor = clBlack;
    // Rotated font.
    HFONT RotatedFont = nullptr, RotatedPrevious = nullptr;
    // Per line.
    int LineWidth = 0, LineHeight = 0, SubExtra = 0, SupExtra = 0, VAdjust = 0, StartTextHeight = 0;
    TRect LineRect, RunRect;
    int LineStartLeft = 0; // the run position at the line's start
    bool LineHasText = false; // a run of the line is painted already (an OF may move back)
    bool LineEnded = false, StopLine = false, LISeen = false;
    bool HitText = false, HitPicture = false;
    // Anchors.
    TPoint AnchorStart;
    bool AnchorHit = false;
    TRect FocusRect;
    bool FocusOpen = false;

    // The text state that both passes of a line change (the drawing pass alone changes the
    // other saved colours): the drawing pass starts from what the measuring pass started
    // from, so it sees the line as it was measured.
    struct TPassState {
        bool InAnchor = false;
        QString HRef;
        bool Shadow = false, Hidden = false, ErrorMark = false, Sub = false, Sup = false;
        TColor Brush = clNone, FontSavedBrush = clNone, SpanSavedBrush = clNone;
        int CarriedOffset = 0;
    };
    TPassState SavePassState() const;
    void RestorePassState(const TPassState& state);

    // A paint lays each line in two layers: its backgrounds (text, highlight, hover, paragraph
    // backgrounds) and then everything else. The backgrounds layer draws each run's background
    // where the run's text goes and nothing more; the text layer draws text without a
    // background.
    enum TPaintLayer { plBackgrounds, plText };
    TPaintLayer PaintLayer = plText;
    bool TextLayer(bool measuring) const { return !measuring && PaintLayer == plText; }
    bool BackgroundsLayer(bool measuring) const { return !measuring && PaintLayer == plBackgrounds; }
    // What the drawing of a line changes besides the text state, kept across the backgrounds
    // layer so that the text layer starts where it did.
    struct TLayerState {
        bool Ordered = false, ParaBackground = false, FocusOpen = false;
        int OrdCounter = 1, LineHeight = 0, SubExtra = 0, SupExtra = 0, VAdjust = 0, PenWidth = 1;
        TColor PSavedBrush = clNone, PSavedPen = clBlack, HiSavedColor = clBlack, HiSavedBrush = clNone;
        TColor AnchorSavedBrush = clNone, AnchorSavedColor = clBlack, Pen = clBlack;
        TFontStyles HiSavedStyle = 0;
        TRect FocusRect;
        HFONT RotatedFont = nullptr, RotatedPrevious = nullptr;
    };
    TLayerState SaveLayerState();
    void RestoreLayerState(const TLayerState& state);

    int GhHeight() { return Canvas->TextHeight(QStringLiteral("gh")); }
    // The vertical adjustment a picture asked for, held so that the text stays within its
    // line's band: a WRAP later in the line can make the line lower than the picture that
    // set it.
    int TextVAdjust() { return std::min(VAdjust, std::max(0, LineRect.Bottom - LineRect.Top - GhHeight())); }
    // Lays out one line from the start of text, which then starts after the part the line
    // took; returns the line's text (hidden text left out).
    QString LayoutHTMLLine(QStringView& text, const TRect& rect, bool measuring);
    // Applies the tag at the start of text. Returns false when the tag stays in the text.
    bool ApplyTag(const QString& tag, bool measuring);
    void OpenTag(const QString& tag, const QString& upper, bool measuring);
    void CloseTag(const QString& tag, const QString& upper, bool measuring);
    // Draws (or measures) a run; runWidth is its width in the line, paintedWidth what it takes
    // where it is painted (less when it is cut with an ellipsis).
    void DrawRun(const QString& run, bool measuring, int& runWidth, int& paintedWidth);
    // Whether the run, shown shownWidth wide where it stands, is cut with an ellipsis. Without
    // word wrap a cut run reaches the line's right edge: what follows it on the line lies past
    // the edge, and is neither drawn nor hit.
    bool CutAtTheEdge(const QString& run, int shownWidth);
    bool LineCut = false;
    // Draws the run's text alone: its background belongs to the backgrounds layer.
    void DrawTextOnly(const QString& run, TRect& rect, UINT flags);
    void DrawErrorMark(int left, int right, int bottom);
    void CloseFocus(bool measuring);
    bool ImageTag(const QString& tag, const QString& upper, bool measuring);
    bool ListItemTag(const QString& upper, bool measuring);
    void FontTag(const QString& tag, bool measuring);
    void ParagraphTag(const QString& upper, bool measuring);
    // A BODY's backgrounds (its colour or gradient, and container and URL pictures tiled over
    // the area) lie under all the text, wherever the tag stands: a paint lays them first, from
    // every BODY tag of the text in order. At the tag itself, BODY sets the brush and draws its
    // image-list pictures and shell icons at the text's position.
    enum TBodyLayer { blBackground, blAtText };
    void PaintBodyBackgrounds(QStringView text);
    void BodyTag(const QString& tag, const QString& upper, bool measuring);
    void BodyLayers(const QString& tag, const QString& upper, TBodyLayer layer);
    void BodyColor(const QString& upper, TBodyLayer layer);
    enum TBodyCorner { bcTopLeft, bcTopRight };
    void BodyPicture(const QString& src, TBodyCorner corner, TBodyLayer layer);
    void TiledBodyPicture(const QString& src, TBodyCorner corner);
    // The container or URL picture that src names (a URL is loaded into the cache once).
    TGraphic* SourcePicture(const QString& src);
    int ScaleValue(int value) const { return RoundEven(Scale * double(value)); }
};


bool THTMLRenderer::Run(QString text)
{
    HDC dc = Canvas->Handle();
    // 1. Scale for pixel values written in the markup.
    Scale = DPIScale > 0 ? double(DPIScale) : GetDeviceCaps(dc, LOGPIXELSY) / 96.0;
    // 2. Font copies, background, transparent text.
    BaseFont.Assign(Canvas->Font());
    MeasureFont.Assign(Canvas->Font());
    MeasureBase.Assign(Canvas->Font());
    DrawFont.Assign(Canvas->Font());
    DrawBase.Assign(Canvas->Font());
    TFont entryFont;
    entryFont.Assign(Canvas->Font());
    Background = BrushColorOf(Canvas);
    SetBrushColor(Canvas, clNone);
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    // 3. Results and units.
    AnchorCount = 0;
    XSize = 0;
    YSize = 0;
    AnchorHref.clear();
    AnchorTitle.clear();
    HitAnchor = -1;
    LineHeightFactor = 1.0;
    IndentUnit = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSX), 96);
    // 4. Flags of a run.
    Flags = BiDiDrawTextFlags(DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING, BiDiMode);
    if (text.contains(QLatin1String(" & ")))
        Flags |= DT_NOPREFIX;
    if (!WordWrap)
        Flags |= DT_END_ELLIPSIS;
    // 5.-8. Character references and line breaks.
    if (text.contains(u'&')) {
        text = AmpersandsDoubled(DecodeNamedEntities(text));
    }
    text = StripHashTagBrackets(text);
    text = DecodeNumericEntities(text);
    text = LineBreaksToBR(text, true);

    // 9. The line loop. The lines are cut from a view of the prepared text: taking a line, or
    // the blanks before it, moves the view's start and never copies or reads the rest.
    QStringView rest = text;
    PaintBodyBackgrounds(rest);
    TRect position = DrawRect;
    int drawAnchorNum = 0, drawListLevel = 0, drawPictureCounter = 0;
    bool firstLine = true;
    while (!rest.isEmpty()) {
        Canvas->Font()->Assign(&MeasureFont);
        BaseFont.Assign(&MeasureBase);
        const bool savedParaFloat = ParaFloat;
        SubExtra = 0;
        SupExtra = 0;
        Sub = false;
        Sup = false;
        const TPassState lineStart = SavePassState();
        LineHeight = GhHeight();
        StartTextHeight = LineHeight;
        // Blanks only: a non-breaking space that indents a line stays.
        // The text only ever loses its front: once its last blanks are gone, trimming reads
        // no more than the blanks at the line's start.
        rest = TrimmedView(rest);
        if (rest.isEmpty() && !firstLine)
            break;

        LineFitIndent = ParaIndent;
        LineFloatLeft = FloatLeftWidth;
        // What the measuring pass adds to the results, taken back when the line does not fit.
        const int xSizeBefore = XSize, anchorNumBefore = AnchorNum, anchorCountBefore = AnchorCount;
        const qsizetype plainTextBefore = PlainText.size();
        const TRect lineRectBefore = LineRect, runRectBefore = RunRect;
        const TPoint anchorStartBefore = AnchorStart;
        // The plain text is gathered once, by the measuring pass.
        GatherPlainText = true;
        const QString lineText = LayoutHTMLLine(rest, position, true);
        GatherPlainText = false;

        MeasureFont.Assign(Canvas->Font());
        MeasureBase.Assign(&BaseFont);

        // A line with a height moves the next one down however small the factor, so a paint
        // ends at the area's bottom.
        const auto factored = [this](int height) {
            const double band = double(height) + LineSpacing;
            return band > 0 ? std::max(1, RoundEven(band * LineHeightFactor)) : RoundEven(band * LineHeightFactor);
        };
        LineHeight = factored(LineHeight);
        // A line beside a floating picture takes its text's height, in the line height asked
        // for like any other line, and its text stands at the bottom of that band.
        const bool floats = LineFloats;
        const int floatHeight = factored(FloatLineHeight);
        if (floats)
            LineHeight = floatHeight;

        // The line is aligned within the room it was measured in, which lies after the indent
        // and the offset its runs start from, so that no alignment moves it past the right edge;
        // a negative indent then moves the aligned line left, out of the area when it says so.
        TRect drawRect = position;
        {
            const int offset = std::max(0, LineOffset);
            const long long roomLeft = 0LL + drawRect.Left + std::max(0, ParaIndent) + offset;
            const long long slack = drawRect.Right - roomLeft - LineWidth;
            long long start = roomLeft;
            if (Align == alRightAlign && slack > 0)
                start += slack;
            else if (Align == alCenterAlign && slack / 2 > 0)
                start += slack / 2;
            // An indent that a P late in the line sets moves the line no further than its
            // width allows: its runs were fitted in the room the line started with. A smaller
            // indent set late never moves it right: its pictures were fitted in the room after
            // that indent.
            if (start + LineWidth > drawRect.Right)
                start = std::min(start, std::max(0LL + drawRect.Right - LineWidth,
                                                 0LL + drawRect.Left + std::max(0, LineFitIndent) + offset));
            drawRect.Left = ClampPixels(start + std::min(0, ParaIndent) - offset);
        }
        drawRect.Bottom = GrowPixels(drawRect.Top, LineHeight + SubExtra + SupExtra);
        const int advanceHeight = LineHeight;
        const int measuredSub = SubExtra, measuredSup = SupExtra;

        // A paint takes a line only when its whole band fits above the area's bottom (the first
        // line always): a line that a larger font or a picture makes taller than its first font
        // is not painted across the bottom, and a box of the measured height takes every line
        // that was measured.
        if (!MeasureOnly && !firstLine && drawRect.Bottom > DrawRect.Bottom) {
            XSize = xSizeBefore;
            AnchorNum = anchorNumBefore;
            AnchorCount = anchorCountBefore;
            PlainText.truncate(plainTextBefore);
            LineRect = lineRectBefore;
            RunRect = runRectBefore;
            AnchorStart = anchorStartBefore;
            BaseFont.Assign(&DrawBase);
            break;
        }

        if (!MeasureOnly) {
            const auto startDrawing = [&] {
                RestorePassState(lineStart);
                Canvas->Font()->Assign(&DrawFont);
                BaseFont.Assign(&DrawBase);
                AnchorNum = drawAnchorNum;
                ListLevel = drawListLevel;
                PictureCounter = drawPictureCounter;
                if (floats)
                    VAdjust = 0;
            };
            startDrawing();
            SecondPass = true;
            // A paint lays the line's backgrounds first and then its text, pictures, bullets,
            // rules and marks over them, so no background covers anything of the line drawn
            // before it was met. Both layers walk the line from the same state.
            if (!CheckOnly) {
                const TLayerState layerStart = SaveLayerState();
                PaintLayer = plBackgrounds;
                QStringView backgroundText = lineText;
                LayoutHTMLLine(backgroundText, drawRect, false);
                PaintLayer = plText;
                RestoreLayerState(layerStart);
                startDrawing();
            }
            QStringView drawText = lineText;
            LayoutHTMLLine(drawText, drawRect, CheckOnly);
            SecondPass = false;
            drawAnchorNum = AnchorNum;
            drawListLevel = ListLevel;
            drawPictureCounter = PictureCounter;
            // The run's own text band was checked when the run was hit.
            if (HitText || HitPicture)
                Result = true;
            DrawFont.Assign(Canvas->Font());
            DrawBase.Assign(&BaseFont);
        }
        // The following lines are narrowed beside floating pictures until a line's top lies
        // below the lowest picture's bottom (both in the rectangle's coordinates), also when
        // only measuring, so that measuring lays the lines out as painting does.
        if (drawRect.Top > FloatBottom) {
            FloatLeftWidth = 0;
            FloatRightWidth = 0;
        }
        position.Left = DrawRect.Left + FloatLeftWidth;
        position.Right = DrawRect.Right - FloatRightWidth;
        if (LineClosesParagraph)
            LineHeightFactor = 1.0;

        if (ParaFloat && !savedParaFloat) {
            position.Left = ParaFloatPos.X;
            position.Top = ParaFloatPos.Y;
            ParaFloat = false;
        } else {
            VAdjust = 0;
            position.Top = GrowPixels(position.Top, advanceHeight + measuredSub + measuredSup);
            YSize = GrowPixels(YSize, advanceHeight + measuredSub + measuredSup);
        }
        firstLine = false;
    }

    // An anchor hit on the last line processed whose closing tag lies beyond it (on a line
    // below the area, or missing) is reported as hit all the same.
    if (AnchorHit) {
        HitRect = Rect(AnchorStart.X, AnchorStart.Y, RunRect.Left, LineRect.Bottom);
        HitAnchor = AnchorNum;
        AnchorHit = false;
    }

    // 10. Final size and restores.
    if (YSize == 0)
        YSize = Canvas->TextHeight(QStringLiteral("gh"));
    if (RotatedFont) {
        SelectObject(Canvas->Handle(), RotatedPrevious);
        DeleteObject(RotatedFont);
        RotatedFont = nullptr;
    }
    SetBrushColor(Canvas, Background);
    Canvas->Font()->Assign(&entryFont);
    Canvas->Font()->SetColor(BaseFont.Color());
    AnchorCount = std::max(AnchorCount, AnchorNum);
    return Result;
}

THTMLRenderer::TPassState THTMLRenderer::SavePassState() const
{
    return {.InAnchor = InAnchor,
            .HRef = HRef,
            .Shadow = Shadow,
            .Hidden = Hidden,
            .ErrorMark = ErrorMark,
            .Sub = Sub,
            .Sup = Sup,
            .Brush = BrushColorOf(Canvas),
            .FontSavedBrush = FontSavedBrush,
            .SpanSavedBrush = SpanSavedBrush,
            .CarriedOffset = CarriedOffset};
}

void THTMLRenderer::RestorePassState(const TPassState& state)
{
    InAnchor = state.InAnchor;
    HRef = state.HRef;
    Shadow = state.Shadow;
    Hidden = state.Hidden;
    ErrorMark = state.ErrorMark;
    Sub = state.Sub;
    Sup = state.Sup;
    SetBrushColor(Canvas, state.Brush);
    FontSavedBrush = state.FontSavedBrush;
    SpanSavedBrush = state.SpanSavedBrush;
    CarriedOffset = state.CarriedOffset;
}

THTMLRenderer::TLayerState THTMLRenderer::SaveLayerState()
{
    TLayerState state{.Ordered = Ordered,
                      .ParaBackground = ParaBackground,
                      .FocusOpen = FocusOpen,
                      .OrdCounter = OrdCounter,
                      .LineHeight = LineHeight,
                      .SubExtra = SubExtra,
                      .SupExtra = SupExtra,
                      .VAdjust = VAdjust,
                      .PenWidth = Canvas->Pen()->Width(),
                      .PSavedBrush = PSavedBrush,
                      .PSavedPen = PSavedPen,
                      .HiSavedColor = HiSavedColor,
                      .HiSavedBrush = HiSavedBrush,
                      .AnchorSavedBrush = AnchorSavedBrush,
                      .AnchorSavedColor = AnchorSavedColor,
                      .Pen = Canvas->Pen()->Color(),
                      .HiSavedStyle = HiSavedStyle,
                      .FocusRect = FocusRect,
                      .RotatedFont = RotatedFont,
                      .RotatedPrevious = RotatedPrevious};
    // A turned font the layer makes is its own: the one in use before stays for the text layer.
    RotatedFont = nullptr;
    return state;
}

void THTMLRenderer::RestoreLayerState(const TLayerState& state)
{
    if (RotatedFont) {
        SelectObject(Canvas->Handle(), RotatedPrevious);
        DeleteObject(RotatedFont);
    }
    RotatedFont = state.RotatedFont;
    RotatedPrevious = state.RotatedPrevious;
    Ordered = state.Ordered;
    ParaBackground = state.ParaBackground;
    FocusOpen = state.FocusOpen;
    OrdCounter = state.OrdCounter;
    LineHeight = state.LineHeight;
    SubExtra = state.SubExtra;
    SupExtra = state.SupExtra;
    VAdjust = state.VAdjust;
    PSavedBrush = state.PSavedBrush;
    PSavedPen = state.PSavedPen;
    HiSavedColor = state.HiSavedColor;
    HiSavedBrush = state.HiSavedBrush;
    HiSavedStyle = state.HiSavedStyle;
    AnchorSavedBrush = state.AnchorSavedBrush;
    AnchorSavedColor = state.AnchorSavedColor;
    FocusRect = state.FocusRect;
    Canvas->Pen()->SetColor(state.Pen);
    Canvas->Pen()->SetWidth(state.PenWidth);
}

QString THTMLRenderer::LayoutHTMLLine(QStringView& text, const TRect& rect, bool measuring)
{
    QString lineText;
    LineWidth = 0;
    int lastRunWidth = 0;
    int trailingBlank = 0;
    bool runPlaced = false;
    LineEnded = false;
    StopLine = false;
    LISeen = false;
    HitText = false;
    HitPicture = false;
    LineFloats = false;
    LineClosesParagraph = false;
    LineCut = false;
    Title.clear();
    const int startHeight = LineHeight;
    LineHeight = 0;
    if (!SecondPass)
        FloatLineHeight = startHeight;
    LineRect = rect;
    // The pass that hit-tests lays the line out as the painting pass does.
    LineRect.Bottom = rect.Bottom - (measuring && !SecondPass ? 0 : SubExtra);
    RunRect = LineRect;
    // The run position follows the painted one also when the second pass only hit-tests.
    if (!measuring || HitPass())
        RunRect.Left = ClampPixels(0LL + RunRect.Left + CarriedOffset);
    LineStartLeft = RunRect.Left;
    LineHasText = false;
    if (!SecondPass)
        LineOffset = CarriedOffset;
    if (InAnchor)
        AnchorStart = Point(RunRect.Left, LineRect.Top);
    if (BackgroundsLayer(measuring) && ParaBackground) {
        const TColor pen = Canvas->Pen()->Color();
        Canvas->Pen()->SetColor(BrushColorOf(Canvas));
        Canvas->Rectangle(DrawRect.Left, LineRect.Top, DrawRect.Right, LineRect.Top + startHeight);
        Canvas->Pen()->SetColor(pen);
    }

    while (!text.isEmpty() && !LineEnded && !StopLine) {
        // 1. The next run: up to and including a blank (word wrap), or up to the next tag. The
        // text is read only as far as the run's end, so a long text costs what its runs hold.
        int rawLength = int(text.size());
        for (int index = 0; index < int(text.size()); ++index) {
            const QChar c = text.at(index);
            if (c == u'<' || (WordWrap && c == u' ')) {
                rawLength = c == u' ' ? index + 1 : index;
                break;
            }
        }
        const QStringView raw = text.left(rawLength);
        QString run = raw.toString();
        run.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)), Qt::CaseInsensitive);
        run.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
        run.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
        const bool shortened = run.size() != raw.size();

        // 2. The run.
        if (!run.isEmpty()) {
            if (LineHeight == 0)
                LineHeight = startHeight;
            const int h = Canvas->TextHeight(run);
            if (Sub && SubExtra < h / 4)
                SubExtra = h / 4;
            if (Sup && SupExtra < h / 4)
                SupExtra = h / 4;
            if (h > LineHeight)
                LineHeight = h;
            if (h > FloatLineHeight)
                FloatLineHeight = h;
            if (Hidden) {
                if (GatherPlainText)
                    PlainText += run;
                text = text.mid(rawLength);
                continue;
            }
            int runWidth = 0;
            const int runLeft = RunRect.Left;
            int paintedWidth = 0;
            DrawRun(run, measuring, runWidth, paintedWidth);
            if (measuring) {
                lastRunWidth = runWidth;
                LineWidth += runWidth;
                // The point is compared with the run where it is painted (after an offset or
                // an indent the line's width alone does not say where that is).
                // And it is taken to be on the run only within the band its text is painted
                // in, the band the call's result is decided by, so that a point on a later
                // line below the run is not reported as on its anchor.
                // Leaning text is hit on the 2 pixels its ink may reach past the run, as painted.
                const int textBottom = LineRect.Bottom - TextVAdjust();
                int runEnd = std::min(runLeft + paintedWidth, LineRect.Right);
                if (HasFontStyle(Canvas->Font()->Style(), fsItalic))
                    runEnd = std::max(runEnd, std::min(runEnd + 2, DrawRect.Right));
                if (HitPass() && paintedWidth > 0 && XPos >= runLeft && XPos <= runEnd &&
                    textBottom - GhHeight() < YPos &&
                    YPos < textBottom && InAnchor && !HRef.isEmpty()) {
                    HitText = true;
                    AnchorHref = HRef;
                    AnchorTitle = Title;
                    AnchorHit = true;
                }
            }
            // Wrapping: a word wider than the whole room stays on the line. The run's last
            // blank needs no room: a line ending in it is measured without it, and a box of
            // that width must hold the line.
            const int room = LineRoom();
            const int runBlank = run.endsWith(u' ') && !shortened ? Canvas->TextWidth(QStringLiteral(" ")) : 0;
            if (SecondPass || !WordWrap || LineWidth - runBlank < room || lastRunWidth >= room) {
                // Gathered once, when the run is placed (a run moved to the next line
                // would otherwise appear twice).
                if (GatherPlainText)
                    PlainText += run;
                if (!SecondPass && !runPlaced)
                    LineFitIndent = ParaIndent;
                runPlaced = true;
                text = text.mid(rawLength);
                lineText += raw;
                trailingBlank = runBlank;
            } else {
                LineWidth -= lastRunWidth;
                LineEnded = true;
                break;
            }
        } else if (rawLength > 0) {
            text = text.mid(rawLength);
            lineText += raw;
        }

        // 3. A tag.
        if (text.startsWith(u'<') && text.size() <= 2) {
            text = {};
            break;
        }
        if (!LineEnded && text.startsWith(u'<')) {
            const int end = int(text.indexOf(u'>'));
            if (end < 0) {
                text = {};
                break;
            }
            const QString tag = text.left(end + 1).toString();
            const int widthBefore = LineWidth;
            if (ApplyTag(tag, measuring)) {
                text = text.mid(end + 1);
                lineText += tag;
            }
            // A tag that took room (a picture, a list item) ends the line after the last
            // run's blank: that blank is no longer at the line's end.
            if (LineWidth != widthBefore)
                trailingBlank = 0;
        }
    }

    LineWidth -= trailingBlank;
    // The line reaches as far as its width after the indent and the offset it starts from and,
    // beside a picture floating left, after the picture, so a box of the measured width lays it
    // out alike. The measuring pass, which every call makes alike, sets the width.
    const int floatLeft = std::max(0, LineRect.Left - DrawRect.Left);
    // Beside a picture floating right the line also needs the picture's room after it (a line
    // that holds such a picture is as wide as the area already).
    const int areaWidth = DrawRect.Right - DrawRect.Left;
    const int floatRight = LineWidth < areaWidth ? std::max(0, DrawRect.Right - rect.Right) : 0;
    // Every line's width + 2 lies within it, also a line 1 or 2 pixels wider than the widest
    // before it: a box as wide holds every line.
    const int reach =
        ClampPixels(0LL + LineWidth + std::max(0, ParaIndent) + std::max(0, LineOffset) + floatLeft + floatRight);
    if (!SecondPass && reach + 2 > XSize)
        XSize = reach + 2;
    // A line that ends inside the focused anchor closes its focus rectangle here.
    if (InAnchor && AnchorNum == FocusAnchor + 1 && FocusOpen) {
        FocusRect.Right = RunRect.Left;
        FocusRect.Bottom = RunRect.Bottom;
        FocusRect.Top = FocusRect.Bottom - GhHeight();
        TRect r = FocusRect;
        InflateRect(r, 1, 0);
        if (TextLayer(measuring))
            Canvas->DrawFocusRect(r);
        FocusRect.Left = LineRect.Left + 1;
    }
    return lineText;
}

void THTMLRenderer::DrawRun(const QString& run, bool measuring, int& runWidth, int& paintedWidth)
{
    if (measuring) {
        TRect r = LineRect;
        QString s = run;
        DrawTextEx(Canvas->Handle(), s, -1, &r, Flags | DT_CALCRECT, nullptr);
        runWidth = r.Right - r.Left;
        paintedWidth = runWidth;
        // The pass that hit-tests measures the run where it is painted too, so a run cut with
        // an ellipsis ends where its dots end, and what follows a cut run is not hit.
        int advance = paintedWidth;
        if (SecondPass && !WordWrap) {
            TRect painted = RunRect;
            DrawTextEx(Canvas->Handle(), s, -1, &painted, Flags | DT_CALCRECT, nullptr);
            advance = painted.Right - painted.Left;
            paintedWidth = LineCut ? 0 : advance;
            if (!LineCut && CutAtTheEdge(run, advance))
                LineCut = true;
        }
        // The run position moves as in painting, for the hit test.
        if (Flags & DT_RTLREADING)
            RunRect.Right -= advance;
        else
            RunRect.Left += advance;
        return;
    }
    RunRect.Bottom = LineRect.Bottom;
    if (Sup)
        RunRect.Bottom -= SupExtra;
    if (Sub)
        RunRect.Bottom += SubExtra;
    RunRect.Bottom -= TextVAdjust();
    UINT flags = Flags;
    const int lWidth = Canvas->TextWidth(QStringLiteral("l"));
    if (WordWrap || RunRect.Left < LineRect.Right - lWidth)
        flags &= ~DT_EXTERNALLEADING;
    const bool drawIt = !LineCut && (WordWrap || RunRect.Left < LineRect.Right - lWidth);
    // Leaning text may reach 2 pixels past its run, but never past the area's right edge.
    TRect textRect = RunRect;
    if (HasFontStyle(Canvas->Font()->Style(), fsItalic))
        textRect.Right = std::max(RunRect.Right, std::min(RunRect.Right + 2, DrawRect.Right));
    TRect calc = RunRect;
    DrawText(Canvas->Handle(), run, -1, &calc, Flags | DT_CALCRECT);
    runWidth = calc.Right - calc.Left;
    paintedWidth = runWidth;
    if (!WordWrap && drawIt && CutAtTheEdge(run, runWidth))
        LineCut = true;
    if (PaintLayer == plBackgrounds) {
        // The run's background, where its text goes: the text drawn in the background's own
        // colour on it.
        if (drawIt && Canvas->Brush()->Style() != bsClear) {
            const TColor color = Canvas->Font()->Color();
            Canvas->Font()->SetColor(Canvas->Brush()->Color());
            DrawText(Canvas->Handle(), run, -1, &textRect, flags);
            Canvas->Font()->SetColor(color);
        }
    } else {
        if (Shadow && drawIt) {
            const TColor color = Canvas->Font()->Color();
            Canvas->Font()->SetColor(ShadowColor);
            TRect shadow = RunRect;
            OffsetRect(shadow, ShadowOffset, ShadowOffset);
            // The shadow of a run that ends at the line's right edge is cut there, as the run is.
            shadow.Right = std::min(shadow.Right, RunRect.Right);
            DrawTextOnly(run, shadow, flags);
            Canvas->Font()->SetColor(color);
        }
        if (drawIt)
            DrawTextOnly(run, textRect, flags);
        if (InAnchor && AnchorNum == FocusAnchor + 1)
            AnchorTitle = HRef;
        if (ErrorMark)
            DrawErrorMark(RunRect.Left, std::min(calc.Right, LineRect.Right), RunRect.Bottom);
    }
    LineHasText = true;
    if (flags & DT_RTLREADING)
        RunRect.Right -= runWidth;
    else {
        RunRect.Left = calc.Right;
        RunRect.Right = LineRect.Right;
    }
    RunRect.Top = LineRect.Top;
    RunRect.Bottom = LineRect.Bottom;
}

bool THTMLRenderer::CutAtTheEdge(const QString& run, int shownWidth)
{
    TRect whole = RunRect;
    DrawText(Canvas->Handle(), run, -1, &whole, (Flags & ~DT_END_ELLIPSIS) | DT_CALCRECT);
    return whole.Right - whole.Left > shownWidth;
}

void THTMLRenderer::DrawTextOnly(const QString& run, TRect& rect, UINT flags)
{
    HDC dc = Canvas->Handle();
    const int mode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, run, -1, &rect, flags);
    SetBkMode(dc, mode);
}

void THTMLRenderer::DrawErrorMark(int left, int right, int bottom)
{
    const TColor color = Canvas->Pen()->Color();
    const int width = Canvas->Pen()->Width();
    Canvas->Pen()->SetColor(clRed);
    Canvas->Pen()->SetWidth(1);
    int x = left - (((left % 2) + 2) % 2);
    int p = x % 4 == 0 ? 2 : 0;
    Canvas->MoveTo(x, bottom + p - 1);
    while (x < right) {
        p = p == 0 ? 2 : 0;
        Canvas->LineTo(x + 2, bottom + p - 1);
        x += 2;
    }
    Canvas->Pen()->SetColor(color);
    Canvas->Pen()->SetWidth(width);
}

bool THTMLRenderer::ApplyTag(const QString& tag, bool measuring)
{
    const QString upper = AsciiUpper(tag);
    if (upper.size() > 3 && upper[1] == u'/')
        CloseTag(tag, upper, measuring);
    else if (upper.size() >= 3) {
        const QChar c1 = upper[1];
        const QChar c2 = upper[2];
        if (c1 == u'I' && c2 == u'M')
            return ImageTag(tag, upper, measuring);
        if (c1 == u'L')
            return ListItemTag(upper, measuring);
        OpenTag(tag, upper, measuring);
    }
    return true;
}

void THTMLRenderer::OpenTag(const QString& tag, const QString& upper, bool measuring)
{
    TFont* font = Canvas->Font();
    const QChar c1 = upper[1];
    const QChar c2 = upper[2];
    const bool drawing = !measuring;
    switch (c1.unicode()) {
    case 'A': {
        BaseFont.SetColor(font->Color());
        if (drawing && FocusAnchor == AnchorNum) {
            FocusRect = Rect(RunRect.Left, RunRect.Top, RunRect.Left, RunRect.Bottom);
            FocusOpen = true;
        }
        ++AnchorNum;
        AnchorCount = std::max(AnchorCount, AnchorNum);
        if (drawing) {
            const bool hovered = Hover && AnchorNum == HoverHyperLink;
            if (!Hover || hovered) {
                SetStyleBit(font, fsUnderline, true);
                if (HoverColor != clNone) {
                    AnchorSavedBrush = BrushColorOf(Canvas);
                    SetBrushColor(Canvas, HoverColor);
                }
                if (HoverFontColor != clNone) {
                    AnchorSavedColor = font->Color();
                    font->SetColor(HoverFontColor);
                }
            }
            if (!KeepColors && !(hovered && HoverFontColor != clNone))
                font->SetColor(URLColor);
        }
        const QString href = AttrValue(upper, tag, QStringLiteral("HREF"));
        if (HasAttr(upper, QStringLiteral("HREF"))) {
            InAnchor = true;
            HRef = href;
        }
        Title = AttrValue(upper, tag, QStringLiteral("TITLE"));
        AnchorStart = Point(RunRect.Left, LineRect.Top);
        break;
    }
    case 'B':
        if (c2 == u'>')
            SetStyleBit(font, fsBold, true);
        else if (c2 == u'R') {
            if (LineHeight == 0)
                LineHeight = Canvas->TextHeight(QStringLiteral("gh"));
            if (GatherPlainText)
                PlainText += u'\r';
            LineEnded = true;
        } else if (c2 == u'L') {
            if (!BlinkOn)
                font->SetColor(Background);
        } else if (c2 == u'O')
            BodyTag(tag, upper, measuring);
        break;
    case 'E':
        ErrorMark = true;
        break;
    case 'F':
        FontTag(tag, measuring);
        break;
    case 'H':
        if (c2 == u'I') {
            // The highlight's style sets the text's width: every pass takes it, so the text is
            // measured and hit as it is painted.
            HiSavedStyle = font->Style();
            font->SetStyle(HighlightStyle);
            if (drawing) {
                HiSavedColor = font->Color();
                HiSavedBrush = BrushColorOf(Canvas);
                SetBrushColor(Canvas, HighlightColor);
                font->SetColor(HighlightTextColor);
            }
        } else if (c2 == u'R') {
            LineEnded = true;
            if (TextLayer(measuring)) {
                const TColor pen = Canvas->Pen()->Color();
                const QString value = AttrValue(upper, upper, QStringLiteral("COLOR"));
                Canvas->Pen()->SetWidth(1);
                Canvas->Pen()->SetColor(value.isEmpty() ? clBlack : HTMLColorValue(value));
                Canvas->MoveTo(DrawRect.Left, RunRect.Bottom + 1);
                Canvas->LineTo(DrawRect.Right, RunRect.Bottom + 1);
                Canvas->Pen()->SetColor(pen);
            }
        }
        break;
    case 'I':
        if (c2 == u'>')
            SetStyleBit(font, fsItalic, true);
        else if (c2 == u'N') {
            bool ok = false;
            const int n = LetterValue(tag.mid(4), u'x').toInt(&ok);
            if (ok) {
                // The measuring pass counts the line's advance in its width after the offset
                // its runs start from (a closing OF does not move them back); the pass that
                // paints or hit-tests, in the run position. The width grows to the target less
                // that offset, which the line's reach adds.
                const int target = ScaleValue(n);
                const int offset = std::max(0, LineOffset);
                const long long advance =
                    measuring && !HitPass() ? 0LL + LineWidth + offset : RunRect.Left - LineRect.Left;
                if (advance < target) {
                    RunRect.Left = ClampPixels(0LL + LineRect.Left + target);
                    LineWidth = std::max(LineWidth, ClampPixels(0LL + target - offset));
                }
            }
        }
        break;
    case 'O':
        if (c2 == u'L' || c2 == u'F') {
            if (c2 == u'F') {
                // The position moves; the line's width (the text it holds) does not grow, the
                // room for wrapping shrinks by the offset instead.
                CarriedOffset = ClampPixels(StrToIntQuiet(LetterValue(tag.mid(3), u'x')));
                RunRect.Left = ClampPixels(0LL + LineRect.Left + CarriedOffset);
                if (!SecondPass)
                    LineOffset = std::max(LineOffset, CarriedOffset);
                break;
            }
            ++ListLevel;
            Ordered = true;
            OrdCounter = 1;
            if (LineWidth > 0)
                LineEnded = true;
        }
        break;
    case 'P':
        ParagraphTag(upper, measuring);
        break;
    case 'R': {
        // Whole turns are dropped, so the angle in tenths of a degree stays within reach.
        const int angle = StrToIntQuiet(LetterValue(tag.mid(2), u'a')) % 360;
        HDC dc = Canvas->Handle();
        LOGFONT lf;
        GetObject(GetCurrentObject(dc, OBJ_FONT), lf);
        lf.lfEscapement = angle * 10;
        lf.lfOrientation = angle * 10;
        HFONT rotated = CreateFontIndirect(lf);
        HFONT previous = SelectObject(dc, rotated);
        if (RotatedFont)
            DeleteObject(RotatedFont);
        else
            RotatedPrevious = previous;
        RotatedFont = rotated;
        break;
    }
    case 'S':
        if (c2 == u'>')
            SetStyleBit(font, fsStrikeOut, true);
        else if (c2 == u'T')
            SetStyleBit(font, upper.size() > 4 && upper[4] == u'O' ? fsBold : fsStrikeOut, true);
        else if (c2 == u'H')
            Shadow = true;
        else if (c2 == u'P') {
            const QString style = AttrValue(upper, upper, QStringLiteral("STYLE"));
            const QString key = QStringLiteral("BACKGROUND-COLOR:");
            if (style.startsWith(key)) {
                const QString value = style.mid(key.size()).trimmed();
                if (value.startsWith(u'#')) {
                    SpanSavedBrush = BrushColorOf(Canvas);
                    SetBrushColor(Canvas, HTMLHexToColor(value));
                }
            }
        } else if (upper.startsWith(QLatin1String("<SUB>")))
            Sub = true;
        else if (upper.startsWith(QLatin1String("<SUP>")))
            Sup = true;
        break;
    case 'U':
        if (c2 == u'>')
            SetStyleBit(font, fsUnderline, true);
        else {
            ++ListLevel;
            Ordered = false;
            if (LineWidth > 0)
                LineEnded = true;
        }
        break;
    case 'Z':
        Hidden = true;
        break;
    default:
        break;
    }
}

void THTMLRenderer::CloseTag(const QString& tag, const QString& upper, bool measuring)
{
    (void)tag;
    TFont* font = Canvas->Font();
    const QChar c = upper[2];
    const QChar d = upper.size() > 3 ? upper[3] : QChar();
    const bool drawing = !measuring;
    switch (c.unicode()) {
    case 'A': {
        if (drawing) {
            const bool hovered = Hover && AnchorNum == HoverHyperLink;
            if (!Hover || hovered) {
                SetStyleBit(font, fsUnderline, false);
                if (HoverColor != clNone)
                    SetBrushColor(Canvas, AnchorSavedBrush);
                if (HoverFontColor != clNone)
                    font->SetColor(AnchorSavedColor);
            }
            if (!KeepColors)
                font->SetColor(BaseFont.Color());
        }
        InAnchor = false;
        if (AnchorHit && HitPass()) {
            HitRect = Rect(AnchorStart.X, AnchorStart.Y, RunRect.Left, LineRect.Bottom);
            HitAnchor = AnchorNum;
            AnchorHit = false;
        }
        if (AnchorNum == FocusAnchor + 1 && FocusOpen) {
            FocusRect.Right = RunRect.Left;
            FocusRect.Bottom = RunRect.Bottom - TextVAdjust();
            FocusRect.Top = FocusRect.Bottom - GhHeight();
            TRect r = FocusRect;
            InflateRect(r, 1, 0);
            if (TextLayer(measuring))
                Canvas->DrawFocusRect(r);
            FocusOpen = false;
        }
        break;
    }
    case 'B':
        if (d == u'>')
            SetStyleBit(font, fsBold, false);
        else
            font->SetColor(BaseFont.Color());
        break;
    case 'E':
        if (drawing)
            ErrorMark = false;
        break;
    case 'F':
        font->SetName(BaseFont.Name());
        font->SetSize(BaseFont.Size());
        if (!KeepColors && drawing) {
            font->SetColor(BaseFont.Color());
            SetBrushColor(Canvas, FontSavedBrush);
        }
        break;
    case 'H':
        if (d == u'I') {
            font->SetStyle(HiSavedStyle);
            if (drawing) {
                font->SetColor(HiSavedColor);
                SetBrushColor(Canvas, HiSavedBrush);
            }
        }
        break;
    case 'I':
        SetStyleBit(font, fsItalic, false);
        break;
    case 'L':
        LineEnded = true;
        break;
    case 'O':
        if (upper == QLatin1String("</O>") || ListLevel == 0)
            CarriedOffset = 0;
        else {
            --ListLevel;
            if (drawing)
                Ordered = false;
        }
        break;
    case 'P':
        LineEnded = true;
        LineClosesParagraph = true;
        if (drawing) {
            ParaBackground = false;
            if (!KeepColors)
                SetBrushColor(Canvas, PSavedBrush);
        }
        break;
    case 'R':
        if (RotatedFont) {
            SelectObject(Canvas->Handle(), RotatedPrevious);
            DeleteObject(RotatedFont);
            RotatedFont = nullptr;
        }
        break;
    case 'S':
        if (d == u'T')
            SetStyleBit(font, upper.size() > 5 && upper[5] == u'O' ? fsBold : fsStrikeOut, false);
        else if (d == u'U') {
            Sub = false;
            Sup = false;
        } else if (d == u'P') {
            SetBrushColor(Canvas, SpanSavedBrush);
            Canvas->Brush()->SetStyle(bsClear);
        } else if (d == u'H')
            Shadow = false;
        else
            SetStyleBit(font, fsStrikeOut, false);
        break;
    case 'U':
        if (upper == QLatin1String("</U>") || ListLevel == 0)
            SetStyleBit(font, fsUnderline, false);
        else
            --ListLevel;
        break;
    case 'Z':
        Hidden = false;
        break;
    default:
        break;
    }
}

void THTMLRenderer::FontTag(const QString& tag, bool measuring)
{
    TFont* font = Canvas->Font();
    const bool drawing = !measuring;
    const QString attributes = tag.mid(5);
    const QString upper = AsciiUpper(attributes);
    FontSavedBrush = BrushColorOf(Canvas);
    const QString face = AttrValue(upper, upper, QStringLiteral("FACE"));
    if (!face.isEmpty())
        font->SetName(face);
    if (HasAttr(upper, QStringLiteral("COLOR")) && drawing && !KeepColors) {
        if (!InAnchor)
            BaseFont.SetColor(font->Color());
        const QString value = AttrValue(upper, upper, QStringLiteral("COLOR"));
        if (!value.isEmpty())
            font->SetColor(HTMLColorValue(value));
    }
    if (HasAttr(upper, QStringLiteral("BGCOLOR")) && drawing && !KeepColors) {
        const QString value = AttrValue(upper, upper, QStringLiteral("BGCOLOR"));
        SetBrushColor(Canvas, value.isEmpty() ? clNone : HTMLColorValue(value));
    }
    const QString style = AttrValue(upper, upper, QStringLiteral("STYLE"));
    if (HasAttr(upper, QStringLiteral("STYLE"))) {
        const QString key = QStringLiteral("FONT-SIZE:");
        const int pt = int(style.indexOf(QLatin1String("PT")));
        if (style.startsWith(key) && pt >= 0)
            font->SetSize(ClampPixels(StrToIntQuiet(style.mid(key.size(), pt - key.size()))));
    } else if (HasAttr(upper, QStringLiteral("SIZE"))) {
        const int n = StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("SIZE")));
        static const int add[] = {1, 2, 4, 6, 8};
        if (n >= 1 && n <= 5)
            font->SetSize(BaseFont.Size() + add[n - 1]);
        else if (!FormScaled)
            font->SetHeight(-RoundEven(double(n) * 96.0 / 72.0));
        else if (DPIScale != -1.0f)
            font->SetHeight(-RoundEven(n * double(DPIScale) * 96.0 / 72.0));
        else
            font->SetHeight(-RoundEven(double(n) * GetDeviceCaps(Canvas->Handle(), LOGPIXELSX) / 72.0));
    }
}

void THTMLRenderer::ParagraphTag(const QString& upper, bool measuring)
{
    const bool drawing = !measuring;
    if (upper.size() < 2 || !upper.endsWith(u'>'))
        return;
    const QString align = AttrValue(upper, upper, QStringLiteral("ALIGN"));
    if (align.contains(QLatin1String("RIGHT")))
        Align = alRightAlign;
    if (align.contains(QLatin1String("LEFT")))
        Align = alLeftAlign;
    if (align.contains(QLatin1String("CENTER")))
        Align = alCenterAlign;
    if (HasAttr(upper, QStringLiteral("INDENT")))
        ParaIndent = ClampPixels(StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("INDENT"))));
    if (HasAttr(upper, QStringLiteral("LINE-HEIGHT"))) {
        const double factor = StrToFloatQuiet(AttrValue(upper, upper, QStringLiteral("LINE-HEIGHT")));
        // 0 means 1.0; so does a factor no line can have (negative, or not a number).
        LineHeightFactor = factor > 0.0 && std::isfinite(factor) ? factor : 1.0;
    }
    const QString floatValue = AttrValue(upper, upper, QStringLiteral("FLOAT"));
    if (floatValue == QLatin1String("LEFT") || floatValue == QLatin1String("RIGHT")) {
        ParaFloat = true;
        ParaFloatPos = Point(LineRect.Left, LineRect.Top);
    }
    if (drawing)
        PSavedBrush = BrushColorOf(Canvas);
    if (HasAttr(upper, QStringLiteral("BGCOLOR")) && !KeepColors && drawing) {
        const QString value = AttrValue(upper, upper, QStringLiteral("BGCOLOR"));
        const TColor color = value.isEmpty() ? clNone : HTMLColorValue(value);
        // A paragraph that starts in the middle of a line is filled from where it starts: the
        // line's text before it is already painted and stays visible.
        // A right-aligned line's last blank may lie past the right edge: nothing is left to fill.
        const int left = RunRect.Left > LineStartLeft || LineHasText ? RunRect.Left : DrawRect.Left;
        const TRect band = Rect(left, LineRect.Top, DrawRect.Right, LineRect.Bottom);
        const bool fill = band.Left < band.Right;
        ParaBackground = true;
        if (!HasAttr(upper, QStringLiteral("BGCOLORTO"))) {
            SetBrushColor(Canvas, color);
            PSavedPen = Canvas->Pen()->Color();
            Canvas->Pen()->SetColor(color);
            if (fill && BackgroundsLayer(measuring))
                Canvas->Rectangle(band);
        } else {
            const QString toValue = AttrValue(upper, upper, QStringLiteral("BGCOLORTO"));
            const TColor to = toValue.isEmpty() ? clNone : HTMLColorValue(toValue);
            Canvas->Pen()->SetColor(color);
            if (fill && BackgroundsLayer(measuring))
                DrawSteppedGradient(Canvas, color, to, true,
                                    Rect(band.Left, band.Top, band.Right, band.Bottom + 2), 64, clNone);
            Canvas->Brush()->SetStyle(bsClear);
        }
    }
}

void THTMLRenderer::PaintBodyBackgrounds(QStringView text)
{
    if (CheckOnly || MeasureOnly || KeepColors)
        return;
    // The tags as the line layout cuts them: from a "<" to the first ">" after it.
    const TColor brush = BrushColorOf(Canvas);
    const TColor pen = Canvas->Pen()->Color();
    for (qsizetype open = text.indexOf(u'<'); open >= 0; open = text.indexOf(u'<', open + 1)) {
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        const QString tag = text.mid(open, close - open + 1).toString();
        const QString upper = AsciiUpper(tag);
        if (upper.size() >= 3 && upper[1] == u'B' && upper[2] == u'O')
            BodyLayers(tag, upper, blBackground);
        open = close;
    }
    SetBrushColor(Canvas, brush);
    Canvas->Pen()->SetColor(pen);
}

void THTMLRenderer::BodyTag(const QString& tag, const QString& upper, bool measuring)
{
    if (measuring || KeepColors)
        return;
    // The brush in both layers; the pictures at the text with the text.
    if (PaintLayer == plBackgrounds) {
        if (HasAttr(upper, QStringLiteral("BGCOLOR")))
            BodyColor(upper, blAtText);
        return;
    }
    BodyLayers(tag, upper, blAtText);
}

void THTMLRenderer::BodyLayers(const QString& tag, const QString& upper, TBodyLayer layer)
{
    // The colour goes first so that it does not cover the pictures. Picture sources keep the
    // letter case they were written in: file names are case-sensitive here.
    if (HasAttr(upper, QStringLiteral("BGCOLOR")))
        BodyColor(upper, layer);
    const QString background = AttrValue(upper, tag, QStringLiteral("BACKGROUND"));
    if (!background.isEmpty())
        BodyPicture(background, bcTopLeft, layer);
    const QString topLeft = AttrValue(upper, tag, QStringLiteral("BGTOPLEFT"));
    if (!topLeft.isEmpty())
        BodyPicture(topLeft, bcTopLeft, layer);
    const QString topRight = AttrValue(upper, tag, QStringLiteral("BGTOPRIGHT"));
    if (!topRight.isEmpty())
        BodyPicture(topRight, bcTopRight, layer);
}

void THTMLRenderer::BodyPicture(const QString& src, TBodyCorner corner, TBodyLayer layer)
{
    if (layer == blBackground) {
        TiledBodyPicture(src, corner);
        return;
    }
    const QString srcUpper = AsciiUpper(src);
    const int top = LineRect.Top;
    if (srcUpper.contains(QLatin1String("IDX:")) && Images) {
        const int index = StrToIntQuiet(src.mid(4));
        if (index >= 0 && index < Images->Count()) {
            const int width = ScaleImages ? RoundEven(Images->Width() * ImageScale) : Images->Width();
            const int height = ScaleImages ? RoundEven(Images->Height() * ImageScale) : Images->Height();
            const int x = corner == bcTopRight ? LineRect.Right - width : RunRect.Left;
            if (!ScaleImages)
                Images->Draw(Canvas, x, top, index, true);
            else {
                TBitmap bitmap;
                Images->GetBitmap(index, &bitmap);
                Canvas->StretchDraw(Rect(x, top, x + width, top + height), &bitmap);
            }
        }
    }
    const bool smallShell = srcUpper.contains(QLatin1String("SSYS:"));
    if (smallShell || srcUpper.contains(QLatin1String("LSYS:"))) {
        TSize size{};
        if (corner == bcTopLeft)
            DrawShellIcon(Canvas, RunRect.Left, top, size, ImageScale, ScaleImages, true, !smallShell, src.mid(5));
        else if (Images)
            DrawShellIcon(Canvas, LineRect.Right - Images->Width(), top, size, ImageScale, ScaleImages, true,
                          !smallShell, src.mid(5));
    }
}

void THTMLRenderer::TiledBodyPicture(const QString& src, TBodyCorner corner)
{
    TGraphic* picture = SourcePicture(src);
    if (!picture || picture->Empty() || picture->Width() <= 0 || picture->Height() <= 0)
        return;
    const int width = picture->Width(), height = picture->Height();
    // Tiled from the rectangle's top-left corner, or stacked down its right edge, inside the
    // rectangle only; the clip in force before comes back afterwards.
    HDC dc = Canvas->Handle();
    HRGN previous = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(dc, previous) == 1;
    IntersectClipRect(dc, DrawRect.Left, DrawRect.Top, DrawRect.Right, DrawRect.Bottom);
    if (corner == bcTopLeft) {
        for (int y = DrawRect.Top; y < DrawRect.Bottom; y += height)
            for (int x = DrawRect.Left; x < DrawRect.Right; x += width)
                Canvas->Draw(x, y, picture);
    } else {
        for (int y = DrawRect.Top; y < DrawRect.Bottom; y += height)
            Canvas->Draw(DrawRect.Right - width, y, picture);
    }
    SelectClipRgn(dc, hadClip ? previous : nullptr);
    DeleteObject(previous);
}

TGraphic* THTMLRenderer::SourcePicture(const QString& src)
{
    TGraphic* picture = nullptr;
    if (!src.contains(u':') && Container)
        picture = Container->FindPicture(src);
    if (src.contains(QLatin1String("://")) && ImageCache) {
        if (!ImageCache->FindPicture(src)) {
            THTMLPicture* added = ImageCache->AddPicture();
            added->SetID(src);
            added->SetAsynch(false);
            added->LoadFromURL(src);
        }
        picture = ImageCache->FindPicture(src);
    }
    return picture;
}

void THTMLRenderer::BodyColor(const QString& upper, TBodyLayer layer)
{
    const QString value = AttrValue(upper, upper, QStringLiteral("BGCOLOR"));
    const TColor color = value.isEmpty() ? clNone : HTMLColorValue(value);
    // At the text the tag only sets the brush the text that follows is drawn on.
    if (layer == blAtText) {
        SetBrushColor(Canvas, HasAttr(upper, QStringLiteral("BGCOLORTO")) ? clNone : color);
        return;
    }
    if (!HasAttr(upper, QStringLiteral("BGCOLORTO"))) {
        SetBrushColor(Canvas, color);
        const TColor pen = Canvas->Pen()->Color();
        Canvas->Pen()->SetColor(color);
        Canvas->Rectangle(DrawRect.Left - 2, DrawRect.Top, DrawRect.Right, DrawRect.Bottom);
        Canvas->Pen()->SetColor(pen);
    } else {
        const QString toValue = AttrValue(upper, upper, QStringLiteral("BGCOLORTO"));
        const TColor to = toValue.isEmpty() ? clNone : HTMLColorValue(toValue);
        QString dir = AttrValue(upper, upper, QStringLiteral("DIR"));
        if (dir.isEmpty())
            dir = QStringLiteral("H");
        Canvas->Pen()->SetColor(color);
        DrawSteppedGradient(Canvas, color, to, dir == QLatin1String("H"), DrawRect, 64, clNone);
        Canvas->Brush()->SetStyle(bsClear);
    }
}

bool THTMLRenderer::ListItemTag(const QString& upper, bool measuring)
{
    TColor bulletColor = clNone;
    QString type;
    if (upper.contains(u'>')) {
        type = AttrValue(upper, upper, QStringLiteral("TYPE"));
        const QString color = AttrValue(upper, upper, QStringLiteral("COLOR"));
        if (!color.isEmpty())
            bulletColor = HTMLColorValue(color);
    }
    if (LISeen) {
        StopLine = true;
        return false;
    }
    LineWidth += IndentUnit * ListLevel;
    LISeen = true;
    RunRect.Left += IndentUnit * (ListLevel - 1);
    // An ordered item's number moves its text by the number's width less 12 pixels: the line
    // is measured with that move, so its text fits where it is painted.
    const bool numbered = type.isEmpty() && Ordered && !Hidden;
    const QString number = QString::number(OrdCounter) + QStringLiteral(". ");
    int numberShift = 0;
    if (numbered) {
        TFont* font = Canvas->Font();
        const QString name = font->Name();
        font->SetName(QStringLiteral("Symbol"));
        numberShift = Canvas->TextWidth(number) - 12;
        font->SetName(name);
        if (!SecondPass)
            LineWidth += numberShift;
    }
    if (TextLayer(measuring) && !Hidden) {
        const int x = RunRect.Left;
        const int top = RunRect.Top;
        if (type == QLatin1String("SQUARE") || type == QLatin1String("CIRCLE")) {
            const TColor brush = BrushColorOf(Canvas);
            Canvas->Pen()->SetColor(bulletColor);
            SetBrushColor(Canvas, bulletColor);
            if (type == QLatin1String("SQUARE"))
                Canvas->Rectangle(x, top + 2, x + 8, top + 10);
            else
                Canvas->Ellipse(x, top + 2, x + 8, top + 10);
            SetBrushColor(Canvas, brush);
        }
        if (!type.isEmpty())
            Canvas->Brush()->SetStyle(bsClear);
        else {
            TFont* font = Canvas->Font();
            const TColor color = font->Color();
            const QString name = font->Name();
            if (bulletColor != clNone)
                font->SetColor(bulletColor);
            font->SetName(QStringLiteral("Symbol"));
            if (Ordered) {
                TRect r = RunRect;
                DrawText(Canvas->Handle(), number, -1, &r, 0);
                ++OrdCounter;
            } else {
                TRect r = RunRect;
                DrawText(Canvas->Handle(), ListLevel % 2 == 1 ? QString(QChar(0xB7)) : QStringLiteral("o"), -1, &r, 0);
            }
            font->SetName(name);
            font->SetColor(color);
        }
    }
    RunRect.Left += IndentUnit + numberShift;
    return true;
}

bool THTMLRenderer::ImageTag(const QString& tag, const QString& upper, bool measuring)
{
    const QString src = AttrValue(upper, tag, QStringLiteral("SRC"));
    const QString srcUpper = AsciiUpper(src);
    const int askedWidth = ClampPixels(StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("WIDTH"))));
    const int askedHeight = ClampPixels(StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("HEIGHT"))));
    const QString align = AttrValue(upper, upper, QStringLiteral("ALIGN"));
    const QString floatValue = AttrValue(upper, upper, QStringLiteral("FLOAT"));
    ++PictureCounter;
    // A picture after a run cut at the line's right edge lies past it: it is not drawn.
    const bool drawn = TextLayer(measuring) && !LineCut;
    int x = RunRect.Left;
    const int top = LineRect.Top;
    // A picture floating left beside one that floats left already is placed after it.
    if (floatValue == QLatin1String("LEFT"))
        x = ClampPixels(0LL + DrawRect.Left + LineFloatLeft);
    const int th = GhHeight();
    int layoutWidth = 0, layoutHeight = 0, drawWidth = 0, drawHeight = 0;

    // 1. Image list.
    if (srcUpper.contains(QLatin1String("IDX:"))) {
        const int index = StrToIntQuiet(src.mid(4));
        if (Images && index >= 0 && index < Images->Count()) {
            layoutWidth = drawWidth = Images->Width();
            layoutHeight = drawHeight = Images->Height();
            int offset = 0;
            if (Images->Height() < th) {
                if (align == QLatin1String("MIDDLE"))
                    offset = (th - Images->Height()) / 2;
                else if (align != QLatin1String("TOP"))
                    offset = th - Images->Height();
            }
            if (drawn) {
                if (!ScaleImages)
                    Images->Draw(Canvas, x, top + offset, index, true);
                else {
                    TBitmap bitmap;
                    Images->GetBitmap(index, &bitmap);
                    Canvas->StretchDraw(Rect(x, top, x + RoundEven(Images->Width() * ImageScale),
                                             top + RoundEven(Images->Height() * ImageScale)),
                                        &bitmap);
                }
            }
        }
    }
    // 2. Shell icons.
    const bool smallShell = srcUpper.contains(QLatin1String("SSYS:"));
    if (smallShell || srcUpper.contains(QLatin1String("LSYS:"))) {
        TSize size{};
        DrawShellIcon(Canvas, x, top, size, ImageScale, ScaleImages, drawn, !smallShell, src.mid(5));
        layoutWidth = drawWidth = size.cx;
        layoutHeight = drawHeight = size.cy;
    }
    // 3. and 4. Container and URL pictures.
    TGraphic* picture = SourcePicture(src);
    if (picture && !picture->Empty() && picture->Width() > 0 && picture->Height() > 0) {
        auto* html = dynamic_cast<THTMLPicture*>(picture);
        const int pw = picture->Width(), ph = picture->Height();
        if (askedWidth > 0 && askedHeight > 0) {
            drawWidth = askedWidth;
            drawHeight = askedHeight;
        } else if (askedWidth > 0) {
            drawWidth = askedWidth;
            drawHeight = RoundEven(double(ph) * askedWidth / pw);
        } else if (askedHeight > 0) {
            drawWidth = RoundEven(double(pw) * askedHeight / ph);
            drawHeight = askedHeight;
        } else {
            drawWidth = pw;
            drawHeight = ph;
        }
        if (floatValue == QLatin1String("RIGHT"))
            x = LineRect.Right - drawWidth;
        if (drawn) {
            if (askedWidth > 0 || askedHeight > 0) {
                if (html)
                    html->SetStretch(true);
                Canvas->StretchDraw(Rect(x, top, x + drawWidth, top + drawHeight), picture);
            } else {
                int offset = 0;
                if (ph < th)
                    offset = align == QLatin1String("MIDDLE") ? (th - ph) / 2 : align == QLatin1String("TOP") ? 0 : th - ph;
                if (html && html->FrameCount() > 1) {
                    const TColor pen = Canvas->Pen()->Color();
                    const TColor brush = BrushColorOf(Canvas);
                    Canvas->Pen()->SetColor(Background);
                    SetBrushColor(Canvas, Background);
                    Canvas->Rectangle(x, top, x + html->MaxWidth(), top + html->MaxHeight());
                    Canvas->Pen()->SetColor(pen);
                    SetBrushColor(Canvas, brush);
                }
                if (html)
                    Canvas->Draw(x + html->FrameXPos(), top + html->FrameYPos() + offset, picture);
                else
                    Canvas->Draw(x, top + offset, picture);
            }
        }
        if (askedWidth > 0 || askedHeight > 0) {
            if (DPIScale > 0) {
                layoutWidth = RoundEven(double(DPIScale) * drawWidth);
                layoutHeight = RoundEven(double(DPIScale) * drawHeight);
            } else {
                layoutWidth = MulDiv(drawWidth, GetDeviceCaps(Canvas->Handle(), LOGPIXELSX), 96);
                layoutHeight = MulDiv(drawHeight, GetDeviceCaps(Canvas->Handle(), LOGPIXELSY), 96);
            }
        } else if (html) {
            layoutWidth = html->MaxWidth();
            layoutHeight = html->MaxHeight();
        } else {
            layoutWidth = pw;
            layoutHeight = ph;
        }
    }

    // Hit test on a picture inside an anchor, where the picture is painted.
    if (HitPass() && !LineCut && x < XPos && XPos < x + layoutWidth && top < YPos && YPos < top + layoutHeight &&
        InAnchor && !HRef.isEmpty()) {
        HitPicture = true;
        AnchorHref = HRef;
        if (!Title.isEmpty())
            AnchorTitle = Title;
    }
    // Fit: a picture that does not fit in the rest of the line goes to the next one.
    const int room = LineRoom();
    // A floating picture goes to the next line when the line's text already lies where it
    // would be painted: at the left edge, or under its place at the right.
    const bool floatsOverText = LineWidth > 0 && layoutWidth > 0 &&
        (floatValue == QLatin1String("LEFT") ||
         (floatValue == QLatin1String("RIGHT") && room < LineWidth + layoutWidth + 2));
    if (!SecondPass && (floatsOverText || (room < LineWidth + layoutWidth && layoutWidth < room))) {
        StopLine = true;
        --PictureCounter;
        return false;
    }
    LineWidth += layoutWidth + 2;
    RunRect.Left += layoutWidth + 2;
    if (layoutHeight > LineHeight)
        LineHeight = layoutHeight;
    // Text placement next to the picture.
    if (align.startsWith(QLatin1String("TOP")))
        VAdjust = LineHeight > th ? LineHeight - th : 0;
    else if (align.startsWith(QLatin1String("MIDDLE")))
        VAdjust = LineHeight > th ? (LineHeight - th) / 2 : 0;
    const bool wraps = HasAttr(upper, QStringLiteral("WRAP"));
    if (wraps) {
        LineHeight = th;
        VAdjust = 0;
    }
    // The second pass sets the line height back also when it hit-tests, so that the lines
    // are found where they are painted; its text stands at the bottom of the band the line
    // takes beside the picture. The float's bottom is kept in the rectangle's coordinates, as
    // the lines' tops it is compared with.
    if (floatValue == QLatin1String("LEFT")) {
        VAdjust = SecondPass ? 0 : LineHeight - th;
        FloatLeftWidth = ClampPixels(0LL + x - DrawRect.Left + drawWidth + 2);
        FloatBottom = std::max(FloatBottom, GrowPixels(top, drawHeight));
        LineFloats = true;
        if (SecondPass)
            LineHeight = th;
    } else if (floatValue == QLatin1String("RIGHT")) {
        VAdjust = SecondPass || LineHeight <= th ? 0 : LineHeight - th;
        FloatRightWidth = ClampPixels(0LL + DrawRect.Right - x + 2);
        FloatBottom = std::max(FloatBottom, GrowPixels(top, drawHeight));
        LineFloats = true;
        if (SecondPass)
            LineHeight = th;
        // Nothing more fits on the line: it is as wide as the area. Runs that stay on it
        // without word wrap end before the picture.
        LineWidth = DrawRect.Right - DrawRect.Left;
        LineRect.Right = std::min(LineRect.Right, x - 2);
        RunRect.Right = std::min(RunRect.Right, LineRect.Right);
    } else if (!wraps && layoutHeight > FloatLineHeight)
        FloatLineHeight = layoutHeight;
    return true;
}

} // namespace

void DrawSteppedGradient(TCanvas* canvas, TColor from, TColor to, bool horizontal, const TRect& rect, int steps,
                         TColor border)
{
    if (steps == 0)
        steps = 1;
    const int f = ColorToRGB(from), t = ColorToRGB(to);
    const int fr = f & 0xFF, fg = (f >> 8) & 0xFF, fb = (f >> 16) & 0xFF;
    const int tr = t & 0xFF, tg = (t >> 8) & 0xFF, tb = (t >> 16) & 0xFF;
    const double stepSize = double(horizontal ? rect.Right - rect.Left : rect.Bottom - rect.Top) / steps;
    for (int i = 0; i < steps; ++i) {
        const int r = fr + RoundEven(double(i) * (tr - fr) / steps);
        const int g = fg + RoundEven(double(i) * (tg - fg) / steps);
        const int b = fb + RoundEven(double(i) * (tb - fb) / steps);
        const TColor color = TColor(r + g * 256 + b * 65536);
        canvas->Pen()->SetColor(color);
        canvas->Brush()->SetColor(color);
        canvas->Brush()->SetStyle(bsSolid);
        const int o = RoundEven(i * stepSize);
        if (horizontal)
            canvas->Rectangle(rect.Left + o, rect.Top,
                              std::min(rect.Right, rect.Left + o + int(std::trunc(stepSize)) + 1), rect.Bottom);
        else
            canvas->Rectangle(rect.Left, rect.Top + o, rect.Right,
                              std::min(rect.Bottom, rect.Top + o + int(std::trunc(stepSize)) + 1));
    }
    if (border != clNone) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(border);
        canvas->Rectangle(rect);
    }
}

bool DrawHTMLText(TCanvas* Canvas, QString HTMLText, const TRect& DrawRect, TCustomImageList* Images, int XPos,
                  int YPos, int FocusAnchor, int HoverHyperLink, int ShadowOffset, bool CheckOnly, bool MeasureOnly,
                  bool ScaleImages, bool KeepColors, bool BlinkOn, bool Hover, bool WordWrap, bool FormScaled,
                  double ImageScale, TColor URLColor, TColor HoverColor, TColor HoverFontColor, TColor ShadowColor,
                  QString& AnchorHref, QString& PlainText, QString& AnchorTitle, int& XSize, int& YSize,
                  int& AnchorCount, int& HitAnchor, TRect& HitRect, THTMLPictureCache* ImageCache,
                  TPictureContainer* Container, int LineSpacing, TBiDiMode BiDiMode, TColor HighlightColor,
                  TColor HighlightTextColor, TFontStyles HighlightStyle, float DPIScale)
{
    THTMLRenderer renderer;
    renderer.Canvas = Canvas;
    renderer.DrawRect = DrawRect;
    renderer.Images = Images;
    renderer.XPos = XPos;
    renderer.YPos = YPos;
    renderer.FocusAnchor = FocusAnchor;
    renderer.HoverHyperLink = HoverHyperLink;
    renderer.ShadowOffset = ShadowOffset;
    renderer.CheckOnly = CheckOnly;
    renderer.MeasureOnly = MeasureOnly;
    renderer.ScaleImages = ScaleImages;
    renderer.KeepColors = KeepColors;
    renderer.BlinkOn = BlinkOn;
    renderer.Hover = Hover;
    renderer.WordWrap = WordWrap;
    renderer.FormScaled = FormScaled;
    renderer.ImageScale = ImageScale;
    renderer.URLColor = URLColor;
    renderer.HoverColor = HoverColor;
    renderer.HoverFontColor = HoverFontColor;
    renderer.ShadowColor = ShadowColor;
    renderer.ImageCache = ImageCache;
    renderer.Container = Container;
    renderer.LineSpacing = LineSpacing;
    renderer.BiDiMode = BiDiMode;
    renderer.HighlightColor = HighlightColor;
    renderer.HighlightTextColor = HighlightTextColor;
    renderer.HighlightStyle = HighlightStyle;
    renderer.DPIScale = DPIScale;
    renderer.HitRect = HitRect;
    const bool result = renderer.Run(HTMLText);
    AnchorHref = renderer.AnchorHref;
    PlainText = renderer.PlainText;
    AnchorTitle = renderer.AnchorTitle;
    XSize = renderer.XSize;
    YSize = renderer.YSize;
    AnchorCount = renderer.AnchorCount;
    HitAnchor = renderer.HitAnchor;
    HitRect = renderer.HitRect;
    return result;
}
