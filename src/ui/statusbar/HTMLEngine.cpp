// The mini-HTML renderer: preparation of the text, the line loop, line layout with its two
// passes and text runs; its tags are in HTMLEngine_Tags.cpp.
#include "ui/statusbar/HTMLEngine_Renderer.h"

#include "platform/gdi/WiderText.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodUtils.h"

namespace {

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

} // namespace

namespace HTMLRendering {

bool THTMLRenderer::Run(QString text)
{
    HDC dc = Canvas->Handle();
    // 1. Scale for pixel values written in the markup.
    Scale = DPIScale > 0 ? double(DPIScale) : GetDeviceCaps(dc, LOGPIXELSY) / 96.0;
    // 2. Font copies, background, transparent text.
    BaseFont.Assign(Canvas->Font());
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
    Tags.LineHeightFactor = 1.0;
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
    bool firstLine = true;
    // Every pass of a line starts from the tag state, fonts and colours the line starts with;
    // the next line starts from what the line's last pass left.
    TLineStart lineStart;
    while (!rest.isEmpty()) {
        const bool savedParaFloat = Tags.ParaFloat;
        SubExtra = 0;
        SupExtra = 0;
        Tags.Sub = false;
        Tags.Sup = false;
        SaveLineStart(lineStart);
        LineHeight = GhHeight();
        StartTextHeight = LineHeight;
        // Blanks only: a non-breaking space that indents a line stays.
        // The text only ever loses its front: once its last blanks are gone, trimming reads
        // no more than the blanks at the line's start.
        rest = TrimmedView(rest);
        if (rest.isEmpty() && !firstLine)
            break;

        LineFitIndent = Tags.ParaIndent;
        LineFloatLeft = Tags.FloatLeftWidth;
        // What the measuring pass adds to the results, taken back when the line does not fit.
        const int xSizeBefore = XSize, anchorCountBefore = AnchorCount;
        const qsizetype plainTextBefore = PlainText.size();
        const TRect lineRectBefore = LineRect, runRectBefore = RunRect;
        const TPoint anchorStartBefore = AnchorStart;
        // The plain text is gathered once, by the measuring pass.
        GatherPlainText = true;
        const QString lineText = LayoutHTMLLine(rest, position, true);
        GatherPlainText = false;

        // A line with a height moves the next one down however small the factor, so a paint
        // ends at the area's bottom.
        const auto factored = [this](int height) {
            const double band = double(height) + LineSpacing;
            return band > 0 ? std::max(1, RoundEven(band * Tags.LineHeightFactor)) : RoundEven(band * Tags.LineHeightFactor);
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
            const long long roomLeft = 0LL + drawRect.Left + std::max(0, Tags.ParaIndent) + offset;
            const long long slack = drawRect.Right - roomLeft - LineWidth;
            long long start = roomLeft;
            if (Tags.Align == alRightAlign && slack > 0)
                start += slack;
            else if (Tags.Align == alCenterAlign && slack / 2 > 0)
                start += slack / 2;
            // An indent that a P late in the line sets moves the line no further than its
            // width allows: its runs were fitted in the room the line started with. A smaller
            // indent set late never moves it right: its pictures were fitted in the room after
            // that indent.
            if (start + LineWidth > drawRect.Right)
                start = std::min(start, std::max(0LL + drawRect.Right - LineWidth,
                                                 0LL + drawRect.Left + std::max(0, LineFitIndent) + offset));
            drawRect.Left = ClampPixels(start + std::min(0, Tags.ParaIndent) - offset);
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
            AnchorCount = anchorCountBefore;
            PlainText.truncate(plainTextBefore);
            LineRect = lineRectBefore;
            RunRect = runRectBefore;
            AnchorStart = anchorStartBefore;
            RestoreLineStart(lineStart);
            break;
        }

        if (!MeasureOnly) {
            if (floats)
                VAdjust = 0;
            const TLineMeasure measure{LineHeight, SubExtra, SupExtra, VAdjust};
            SecondPass = true;
            // A paint lays the line's backgrounds first and then its text, pictures, bullets,
            // rules and marks over them, so no background covers anything of the line drawn
            // before it was met. Both layers walk the line from the state the line started with.
            if (!CheckOnly) {
                RestoreLineStart(lineStart);
                PaintLayer = plBackgrounds;
                QStringView backgroundText = lineText;
                LayoutHTMLLine(backgroundText, drawRect, false);
                PaintLayer = plText;
                LineHeight = measure.LineHeight;
                SubExtra = measure.SubExtra;
                SupExtra = measure.SupExtra;
                VAdjust = measure.VAdjust;
            }
            RestoreLineStart(lineStart);
            QStringView drawText = lineText;
            LayoutHTMLLine(drawText, drawRect, CheckOnly);
            SecondPass = false;
            // The run's own text band was checked when the run was hit.
            if (HitText || HitPicture)
                Result = true;
        }
        // The following lines are narrowed beside floating pictures until a line's top lies
        // below the lowest picture's bottom (both in the rectangle's coordinates), also when
        // only measuring, so that measuring lays the lines out as painting does.
        if (drawRect.Top > Tags.FloatBottom) {
            Tags.FloatLeftWidth = 0;
            Tags.FloatRightWidth = 0;
        }
        position.Left = DrawRect.Left + Tags.FloatLeftWidth;
        position.Right = DrawRect.Right - Tags.FloatRightWidth;
        if (LineClosesParagraph)
            Tags.LineHeightFactor = 1.0;

        if (Tags.ParaFloat && !savedParaFloat) {
            position.Left = Tags.ParaFloatPos.X;
            position.Top = Tags.ParaFloatPos.Y;
            Tags.ParaFloat = false;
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
        HitAnchor = Tags.AnchorNum;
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
    AnchorCount = std::max(AnchorCount, Tags.AnchorNum);
    return Result;
}

void THTMLRenderer::SaveLineStart(TLineStart& state)
{
    state.Tags = Tags;
    state.Font.Assign(Canvas->Font());
    state.Base.Assign(&BaseFont);
    state.Brush = BrushColorOf(Canvas);
    state.Pen = Canvas->Pen()->Color();
    state.PenWidth = Canvas->Pen()->Width();
}

void THTMLRenderer::RestoreLineStart(const TLineStart& state)
{
    Tags = state.Tags;
    Canvas->Font()->Assign(&state.Font);
    BaseFont.Assign(&state.Base);
    SetBrushColor(Canvas, state.Brush);
    Canvas->Pen()->SetColor(state.Pen);
    Canvas->Pen()->SetWidth(state.PenWidth);
    SetRotation(Tags.Rotated, Tags.RotationAngle);
}

void THTMLRenderer::SetRotation(bool rotated, int angle)
{
    HDC dc = Canvas->Handle();
    if (RotatedFont) {
        SelectObject(dc, RotatedPrevious);
        DeleteObject(RotatedFont);
        RotatedFont = nullptr;
    }
    if (!rotated)
        return;
    LOGFONT lf;
    GetObject(GetCurrentObject(dc, OBJ_FONT), lf);
    lf.lfEscapement = angle;
    lf.lfOrientation = angle;
    RotatedFont = CreateFontIndirect(lf);
    RotatedPrevious = SelectObject(dc, RotatedFont);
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
    EdgeRunLeft = INT_MAX;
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
        RunRect.Left = ClampPixels(0LL + RunRect.Left + Tags.CarriedOffset);
    LineStartLeft = RunRect.Left;
    LineHasText = false;
    LineHoldsItem = false;
    GlueNext = false;
    if (!SecondPass) {
        LineOffset = Tags.CarriedOffset;
        LineFitReach = 0;
    }
    if (Tags.InAnchor)
        AnchorStart = Point(RunRect.Left, LineRect.Top);
    if (BackgroundsLayer(measuring) && Tags.ParaBackground) {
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
            // A run that starts the next line raises only that line: what it raised here goes back.
            const int heightBefore = LineHeight, subBefore = SubExtra, supBefore = SupExtra,
                      floatHeightBefore = FloatLineHeight;
            if (LineHeight == 0)
                LineHeight = startHeight;
            // A run's text height is its font's, whatever its text: taken from a short text, so
            // a long run (tabs and all, which the text library lays out in quadratic time) is not
            // laid out whole for it.
            const int h = GhHeight();
            if (Tags.Sub && SubExtra < h / 4)
                SubExtra = h / 4;
            if (Tags.Sup && SupExtra < h / 4)
                SupExtra = h / 4;
            if (h > LineHeight)
                LineHeight = h;
            if (h > FloatLineHeight)
                FloatLineHeight = h;
            if (Tags.Hidden) {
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
                // Leaning text is hit on the 2 pixels its ink may reach past the run, as painted,
                // unless it is cut with an ellipsis there (it then ends the line).
                const int textBottom = LineRect.Bottom - TextVAdjust();
                int runEnd = std::min(runLeft + paintedWidth, LineRect.Right);
                if (HasFontStyle(Canvas->Font()->Style(), fsItalic) && !LineCut)
                    runEnd = std::max(runEnd, std::min(runEnd + 2, DrawRect.Right));
                if (HitPass() && paintedWidth > 0 && XPos >= runLeft && XPos <= runEnd &&
                    textBottom - GhHeight() < YPos &&
                    YPos < textBottom && Tags.InAnchor && !Tags.HRef.isEmpty()) {
                    HitText = true;
                    AnchorHref = Tags.HRef;
                    AnchorTitle = Title;
                    AnchorHit = true;
                }
            }
            // Wrapping: a word wider than the whole room stays on a line of its own, where it
            // starts at the line's left and shows as much as the room holds; after a word or a
            // picture it starts the next line. The run's last blank needs no room: a line ending
            // in it is measured without it, and a box of that width must hold the line.
            const int room = LineRoom();
            const int runBlank = run.endsWith(u' ') && !shortened ? Canvas->TextWidth(QStringLiteral(" ")) : 0;
            if (SecondPass || !WordWrap || GlueNext || LineWidth - runBlank < room ||
                (lastRunWidth >= room && !LineHoldsItem)) {
                // Gathered once, when the run is placed (a run moved to the next line
                // would otherwise appear twice).
                if (GatherPlainText)
                    PlainText += run;
                if (!SecondPass && !runPlaced)
                    LineFitIndent = Tags.ParaIndent;
                runPlaced = true;
                if (!run.trimmed().isEmpty())
                    LineHoldsItem = true;
                GlueNext = run.endsWith(QChar(0xA0));
                NoteFit(LineWidth - runBlank);
                text = text.mid(rawLength);
                lineText += raw;
                trailingBlank = runBlank;
            } else {
                LineWidth -= lastRunWidth;
                LineHeight = heightBefore;
                SubExtra = subBefore;
                SupExtra = supBefore;
                FloatLineHeight = floatHeightBefore;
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
    // In 64 bits: the area may span the whole int range.
    const int floatLeft = ClampPixels(std::max(0LL, 0LL + LineRect.Left - DrawRect.Left));
    // Beside a picture floating right the line also needs the picture's room after it (a line
    // that holds such a picture is as wide as the area already).
    const long long areaWidth = 0LL + DrawRect.Right - DrawRect.Left;
    const int floatRight = LineWidth < areaWidth ? ClampPixels(std::max(0LL, 0LL + DrawRect.Right - rect.Right)) : 0;
    // Every line's width + 2 lies within it, also a line 1 or 2 pixels wider than the widest
    // before it: a box as wide holds every line. It reaches past the line after the indent it
    // ends with, and as far as the room its runs and pictures were fitted in (a P in the middle
    // of the line may have set a larger indent before a smaller one), so that in a box as wide
    // they fit as they did here.
    const int indented = std::max(ClampPixels(0LL + LineWidth + std::max(0, Tags.ParaIndent)), LineFitReach);
    const int reach = ClampPixels(0LL + indented + std::max(0, LineOffset) + floatLeft + floatRight);
    // The 2 pixels more reach no further than the area's right edge when the line lies within
    // the area (a line beside a picture floating right fills it): in a box wider than the area
    // a word that the area moved to the next line would fit on the line before it.
    const int measured = reach <= areaWidth ? int(std::min<long long>(reach + 2, areaWidth)) : reach + 2;
    if (!SecondPass && measured > XSize)
        XSize = measured;
    // A line that ends inside the focused anchor closes its focus rectangle here.
    if (Tags.InAnchor && Tags.AnchorNum == FocusAnchor + 1 && Tags.FocusOpen) {
        Tags.FocusRect.Right = RunRect.Left;
        Tags.FocusRect.Bottom = RunRect.Bottom;
        Tags.FocusRect.Top = Tags.FocusRect.Bottom - GhHeight();
        TRect r = Tags.FocusRect;
        InflateRect(r, 1, 0);
        if (TextLayer(measuring))
            Canvas->DrawFocusRect(r);
        Tags.FocusRect.Left = LineRect.Left + 1;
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
            const bool drawn = RunIsDrawn();
            NoteEdgeRun(drawn);
            TRect painted = RunRect;
            DrawTextEx(Canvas->Handle(), s, -1, &painted, Flags | DT_CALCRECT, nullptr);
            advance = painted.Right - painted.Left;
            paintedWidth = drawn ? advance : 0;
            if (RunEndsTheLine(run, drawn, advance))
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
    if (Tags.Sup)
        RunRect.Bottom -= SupExtra;
    if (Tags.Sub)
        RunRect.Bottom += SubExtra;
    RunRect.Bottom -= TextVAdjust();
    UINT flags = Flags;
    const int lWidth = Canvas->TextWidth(QStringLiteral("l"));
    if (WordWrap || RunRect.Left < LineRect.Right - lWidth)
        flags &= ~DT_EXTERNALLEADING;
    const bool drawIt = RunIsDrawn();
    NoteEdgeRun(drawIt);
    TRect calc = RunRect;
    DrawText(Canvas->Handle(), run, -1, &calc, Flags | DT_CALCRECT);
    runWidth = calc.Right - calc.Left;
    paintedWidth = runWidth;
    const bool endsTheLine = RunEndsTheLine(run, drawIt, runWidth);
    // Leaning text may reach 2 pixels past its run, but never past the area's right edge. A run
    // cut with an ellipsis is drawn in its own rectangle: in a wider one it would be cut
    // otherwise than it was measured, and show more than it was measured and hit as.
    TRect textRect = RunRect;
    if (HasFontStyle(Canvas->Font()->Style(), fsItalic) && !(endsTheLine && drawIt))
        textRect.Right = std::max(RunRect.Right, std::min(RunRect.Right + 2, DrawRect.Right));
    if (endsTheLine)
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
        if (Tags.Shadow && drawIt) {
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
        if (Tags.InAnchor && Tags.AnchorNum == FocusAnchor + 1)
            AnchorTitle = Tags.HRef;
        if (Tags.ErrorMark)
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

bool THTMLRenderer::RunIsDrawn()
{
    return !LineCut && (WordWrap || RunRect.Left < LineRect.Right - Canvas->TextWidth(QStringLiteral("l")));
}

bool THTMLRenderer::CutAtTheEdge(const QString& run, int shownWidth)
{
    const auto width = [this](const QString& text) {
        TRect whole = RunRect;
        DrawText(Canvas->Handle(), text, -1, &whole, (Flags & ~DT_END_ELLIPSIS) | DT_CALCRECT);
        return qint64(whole.Right) - whole.Left;
    };
    // Measured from its start, so a long run far past the edge is not measured whole; the
    // line's height is the most shaping at the cut can take back.
    return TextWiderThan(run, shownWidth, GhHeight() + 1, width);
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
} // namespace HTMLRendering

using HTMLRendering::RoundEven;
using HTMLRendering::THTMLRenderer;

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
