#include "ui/base/VodGraphicsHTMLEngine.h"

#include "platform/gui/ImgList.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodUtils.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A line is laid out (first pass), then, when drawing, its backgrounds are found, and once every
// line's backgrounds are painted, what lies on them is drawn; when testing, it is laid out again
// to find what lies under the point.
enum class TPass { Layout, Background, Draw, Test };

// A position or size as an int, clamped to the int range (markup may give any value).
int ClampedInt(double value)
{
    if (!(value > double(INT_MIN)))
        return std::isnan(value) ? 0 : INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(Round(value));
}

// The text state that runs and lines carry on (see DrawMarkupText).
struct TTextState {
    QString FontName;
    int FontSize = 8;
    TFontStyles Styles = 0;
    TColor TextColor = 0;
    TColor SavedTextColor = 0;
    TColor AnchorSavedColor = 0;
    TFontStyles HighlightSavedStyles = 0;
    TColor HighlightSavedText = 0;
    TColor HighlightSavedBackground = -1;
    bool InAnchor = false;
    // The open anchor took the hover text colour, or set the hover background.
    bool AnchorHoverText = false;
    bool AnchorHoverBackground = false;
    QString Link;
    int ListLevel = 0;
    int AnchorCounter = 0;
    int ImageCounter = 0;
    float OfOffset = 0;
};

// The flags that carry on from line to line; each line's second pass starts from the flags
// its first pass started from.
struct TSharedState {
    bool Hidden = false;
    bool Shadow = false;
    bool ErrorUnderline = false;
    bool Subscript = false;
    bool Superscript = false;
    TColor Background = -1;
    bool ParagraphBackground = false;
    TColor ParagraphColor = -1;
};

// What a line's layout reports.
struct TLineInfo {
    QString Consumed;
    float Height = 0;
    float TextHeight = 0;
    float Width = 0;
    int Align = 0; // 0 left, 1 right, 2 centre
    float Indent = 0;
    float SubExtra = 0;
    float SupExtra = 0;
    float ImageAdjust = 0;
    // The widths of the pictures floating at the line's left and right edges, and the lowest
    // bottom among them (relative to the line's top).
    float FloatLeft = 0;
    float FloatRight = 0;
    float FloatHeight = 0;
    // The line's first item is wider than the room the line has.
    bool Overflow = false;
    bool FloatParagraph = false;
    float FloatTop = 0;
    bool ObjectHit = false;
    bool AnchorTextHit = false;
};

// A line whose backgrounds are painted, with what its drawing pass starts from.
struct TPlannedLine {
    TRectF Rect;
    float Gh = 0;
    TTextState State;
    TSharedState Shared;
    TLineInfo Info;
    TRectF Area;
    int Index = 0;
};

// "&amp;" replaced by "&" for as long as one occurs ("&amp;amp;" becomes "&"), in one pass: a
// new "&amp;" can only end where the last one was replaced, at the "&" left there.
QString AmpersandsUnescaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        result += c;
        if (c == u';' && result.endsWith(QLatin1String("&amp;")))
            result.chop(4);
    }
    return result;
}

int ToInt(const QString& text, bool* ok = nullptr)
{
    bool valid = false;
    const int value = text.trimmed().toInt(&valid);
    if (ok)
        *ok = valid;
    return valid ? value : 0;
}

// The value of an attribute read from the tag's name=value pairs, upper-cased unless keepCase;
// present is false when the name is absent.
QString AttributeValue(const QString& tag, const QString& name, bool& present, bool keepCase)
{
    const QString value = MarkupTagAttribute(tag, name, &present);
    return keepCase ? value : value.toUpper();
}

QString AttributeValue(const QString& tag, const QString& name, bool keepCase = false)
{
    bool present = false;
    return AttributeValue(tag, name, present, keepCase);
}

TColor ColorValue(const QString& value)
{
    if (value.startsWith(u'#'))
        return TVodGraphics::HTMLToColor(value);
    return TVodGraphics::TextToColor(value);
}

// Where the next "<" lies in a view that is used up from its front: found once and kept while
// the front has not passed it, so text with few tags is read once, not once per run.
class TTagFinder {
public:
    // The position of the next "<" in text, or -1.
    qsizetype NextTag(QStringView text)
    {
        const QChar* front = text.data();
        const QChar* end = front + text.size();
        if (end != End || front < From || front > Next) {
            From = front;
            End = end;
            const qsizetype found = text.indexOf(u'<');
            Next = found < 0 ? end : front + found;
        }
        return Next == End ? -1 : Next - front;
    }

private:
    const QChar* From = nullptr;
    const QChar* End = nullptr;
    const QChar* Next = nullptr;
};

// Whether the upper-cased tag is "<" name, the name ending at the tag's end, at its ">" or at
// a blank (any white space, a line break included, parts a tag's name from its attributes).
bool IsTagNamed(QStringView upper, const char* nameText)
{
    const QLatin1String name(nameText);
    if (!upper.mid(1).startsWith(name))
        return false;
    const qsizetype after = 1 + name.size();
    return after >= upper.size() || upper[after] == u'>' || upper[after].unicode() <= u' ';
}

// The markup's line breaks: outside a tag a line feed is dropped and a carriage return becomes
// a "<BR>" tag; inside a tag (from a "<" to the ">" after it) either is a blank, which parts
// the tag's name and attributes as a space does.
QString LineBreaksResolved(const QString& markup)
{
    const qsizetype lastClose = markup.lastIndexOf(u'>');
    QString result;
    result.reserve(markup.size());
    bool inTag = false;
    for (qsizetype index = 0; index < markup.size(); ++index) {
        const QChar c = markup[index];
        if (c == u'<' && index < lastClose)
            inTag = true;
        else if (c == u'>')
            inTag = false;
        if (c == u'\n' || c == u'\r') {
            if (inTag)
                result += u' ';
            else if (c == u'\r')
                result += QLatin1String("<BR>");
            continue;
        }
        result += c;
    }
    return result;
}

// Where the last visible thing of a line's text ends: text other than blanks, a picture or a
// control; a "<" with no ">" after it is text, as is all that follows it. One reading of the
// line, each tag passed over whole.
qsizetype VisibleEnd(QStringView line)
{
    const qsizetype lastClose = line.lastIndexOf(u'>');
    qsizetype end = 0;
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar c = line[index];
        if (c == u'<') {
            const qsizetype close = index < lastClose ? line.indexOf(u'>', index + 1) : -1;
            if (close < 0)
                return line.size();
            const QStringView tag = line.mid(index, close + 1 - index);
            if (tag.startsWith(QLatin1String("<IMG"), Qt::CaseInsensitive) ||
                tag.startsWith(QLatin1String("<CONTROL"), Qt::CaseInsensitive))
                end = close + 1;
            index = close;
        } else if (!c.isSpace()) {
            end = index + 1;
        }
    }
    return end;
}

class TMarkupRenderer {
public:
    explicit TMarkupRenderer(TDrawMarkupTextArgs& args) : A(args), G(args.Graphics) {}

    bool Run();

private:
    float Measure(const QString& text, float* height = nullptr)
    {
        const TRectF r = G->CalculateText(text, TRectF{0, 0, 10000, 10000}, false, false);
        if (height)
            *height = r.Bottom - r.Top;
        return r.Right - r.Left;
    }
    float GhHeight()
    {
        float h = 0;
        Measure(QStringLiteral("gh"), &h);
        return h;
    }
    void ApplyFont(const TTextState& s)
    {
        TVodGraphicsFont* font = G->Font();
        font->BeginUpdate();
        font->SetName(s.FontName);
        font->SetSize(s.FontSize);
        font->SetStyle(s.Styles);
        font->SetColor(s.TextColor);
        font->EndUpdate();
    }
    void PaintRect(const TRectF& r, TColor color)
    {
        G->Fill()->SetKind(gfkSolid);
        G->Fill()->SetColor(color);
        G->Stroke()->SetKind(gskSolid);
        G->Stroke()->SetColor(color);
        // A check box drawn before leaves a wider pen, which would paint past the rectangle.
        G->Stroke()->SetWidth(1);
        G->DrawRectangle(r, gcrmShrinkAll);
    }
    // A BODY tag's colour, then its pictures over it.
    void PaintBody(const QString& tag);
    bool PointIn(float left, float top, float right, float bottom) const
    {
        return A.X >= left && A.X < right && A.Y >= top && A.Y < bottom;
    }
    // A picture named by markup: "IDX:" dropped, a container name, or "FILE://path". The
    // picture belongs to `owned` when it was loaded here.
    TPicture* FindPicture(QString name, std::unique_ptr<TPicture>& owned);

    // Lays out (and in the drawing pass draws) one line from the front of text.
    void LayoutLine(TPass pass, QStringView& text, const TRectF& lineRect, float gh, TTextState& s, TLineInfo& info,
                    const TLineInfo* measured);

    TDrawMarkupTextArgs& A;
    TVodGraphics* G;
    // The tags of the markup the first passes read; a second pass reads its line's own copy.
    TTagFinder MarkupTags;
    TSharedState Shared;
    // The backgrounds the background passes found, painted in layers before any line's text:
    // the BODY tags, the paragraphs' line-wide fills, then the runs' own.
    std::vector<QString> BodyTags;
    std::vector<std::pair<TRectF, TColor>> LineBackgrounds;
    std::vector<std::pair<TRectF, TColor>> RunBackgrounds;
    TRectF Area;
    TColor StartFillColor = 0;
    int HitAnchor = -1;
    float AnchorStartX = 0;
    int AnchorStartLine = 0;
    int LineIndex = 0;
};

TPicture* TMarkupRenderer::FindPicture(QString name, std::unique_ptr<TPicture>& owned)
{
    if (name.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive))
        name = name.mid(4);
    if (name.startsWith(QLatin1String("FILE://"), Qt::CaseInsensitive)) {
        owned = std::make_unique<TPicture>();
        if (!LoadPictureFile(owned.get(), name.mid(7)))
            owned.reset();
        return owned.get();
    }
    if (!name.contains(u':') && A.PictureContainer)
        return A.PictureContainer->FindBitmap(name);
    return nullptr;
}

void TMarkupRenderer::PaintBody(const QString& tag)
{
    bool hasColor = false;
    bool hasColorTo = false;
    const QString color = AttributeValue(tag, QStringLiteral("BGCOLOR"), hasColor, false);
    AttributeValue(tag, QStringLiteral("BGCOLORTO"), hasColorTo, false);
    if (hasColor && !hasColorTo && !color.isEmpty())
        PaintRect(A.Rect, ColorValue(color));
    const QString background = AttributeValue(tag, QStringLiteral("BACKGROUND"), true);
    if (!background.isEmpty()) {
        std::unique_ptr<TPicture> owned;
        TPicture* picture = FindPicture(background, owned);
        const int pw = picture ? picture->Width() : 0;
        const int ph = picture ? picture->Height() : 0;
        // A picture without extent has no tile step: nothing is tiled. The tiles are laid from
        // the top-left corner; only those that meet the visible part are drawn, each placed in
        // doubles, so a far or huge layout rectangle costs no more than the tiles that show.
        const TRectF visible = G->VisibleRect();
        qint64 firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
        if (picture && !IsPictureEmpty(picture) && pw > 0 && ph > 0
            && TilesMeeting(A.Rect.Top, A.Rect.Bottom, ph, visible.Top, visible.Bottom, firstRow, lastRow)
            && TilesMeeting(A.Rect.Left, A.Rect.Right, pw, visible.Left, visible.Right, firstColumn, lastColumn))
            for (qint64 row = firstRow; row <= lastRow; ++row)
                for (qint64 column = firstColumn; column <= lastColumn; ++column) {
                    const float tx = float(double(A.Rect.Left) + double(column) * pw);
                    const float ty = float(double(A.Rect.Top) + double(row) * ph);
                    G->DrawBitmap(TRectF{tx, ty, tx + pw, ty + ph}, picture, true, false, true, false);
                }
    }
    for (const QString& side : {QStringLiteral("BGTOPLEFT"), QStringLiteral("BGTOPRIGHT")}) {
        const QString name = AttributeValue(tag, side, true);
        if (name.isEmpty())
            continue;
        std::unique_ptr<TPicture> owned;
        TPicture* picture = FindPicture(name, owned);
        if (!picture || IsPictureEmpty(picture))
            continue;
        const float pw = float(picture->Width());
        const float ph = float(picture->Height());
        const float left = side == QLatin1String("BGTOPLEFT") ? A.Rect.Left : A.Rect.Right - pw;
        G->DrawBitmap(TRectF{left, A.Rect.Top, left + pw, A.Rect.Top + ph}, picture, true, false, true, false);
    }
}

void TMarkupRenderer::LayoutLine(TPass pass, QStringView& text, const TRectF& lineRect, float gh, TTextState& s,
                                 TLineInfo& info, const TLineInfo* measured)
{
    // The drawing state (colours, backgrounds, error marks) follows the tags in both passes
    // that draw; the background pass finds the backgrounds, the drawing pass paints the rest.
    const bool drawing = pass == TPass::Draw || pass == TPass::Background;
    const bool painting = pass == TPass::Draw;
    const bool findingBackgrounds = pass == TPass::Background;
    // The pass that finds what lies under the test point.
    const bool testing = pass == TPass::Draw || pass == TPass::Test;
    // The second pass takes the text the first one took for the line, all of it: it never
    // ends the line for want of room.
    const bool secondPass = measured != nullptr;
    // The pass whose text and anchors go to the outputs: the last, or the only one.
    const bool reportingPass = testing || A.MeasureOnly;
    const float lineLeft = lineRect.Left;
    const float lineWidth = lineRect.Right - lineRect.Left;
    const QStringView original = text;
    const QString startFontName = s.FontName;
    const int startFontSize = s.FontSize;
    info.Height = gh;
    info.TextHeight = gh;
    // Both passes start from the offset an OF tag carried from an earlier line, so the first
    // pass measures the line as the second places it. The advance counts from the line's left
    // edge, on the line of an OF tag as on the lines after it.
    float advance = s.OfOffset;
    // Everything placed on the line, and what of it is not a floating picture.
    int items = 0;
    int flowItems = 0;
    bool listItemOnLine = false;
    // The right end of the room the first pass fills: the line's, less a positive paragraph
    // indent and the pictures floating at its right.
    auto roomRight = [&]() {
        return lineLeft + lineWidth - std::max(info.Indent, 0.0f) - info.FloatRight;
    };
    // Whether an item ending at endX leaves the line for the next one: only the first item
    // of a line is placed anyway, the first pass telling when it is too wide.
    auto movesOn = [&](float endX, bool atOrBeyond) {
        if (secondPass)
            return false;
        const bool outside = atOrBeyond ? endX >= roomRight() : endX > roomRight();
        if (!outside)
            return false;
        if (items > 0)
            return true;
        info.Overflow = info.Overflow || endX > roomRight();
        return false;
    };
    float trailingSpace = 0;
    const float lineTop = lineRect.Top;
    float lineBottom = lineRect.Bottom;
    if (measured)
        lineBottom -= measured->SubExtra;
    const float fullHeight = measured ? measured->Height : gh;

    if (findingBackgrounds && Shared.ParagraphBackground && Shared.ParagraphColor != -1)
        LineBackgrounds.push_back({TRectF{A.Rect.Left, lineTop, A.Rect.Right, lineTop + fullHeight}, Shared.ParagraphColor});

    auto consume = [&](int count) { text = text.mid(count); };
    // Where the last thing the line shows ends (text other than blanks, a picture or a
    // control; a "<" with no ">" after it is text), found once for the second pass.
    const qsizetype visibleEnd = secondPass ? VisibleEnd(original) : 0;
    // Whether a run of length runLength is the last thing the line shows: its ending blanks
    // are then not drawn, since the line's width leaves them out and an underline or a
    // strike-out under them would reach past the text.
    auto endsLine = [&](int runLength) {
        return secondPass && original.size() - text.size() + runLength >= visibleEnd;
    };
    auto lineBreak = [&]() {
        if (reportingPass)
            A.PlainText += u'\r';
    };

    TTagFinder lineTags;
    TTagFinder& tags = secondPass ? lineTags : MarkupTags;
    bool endLine = false;
    while (!text.isEmpty() && !endLine) {
        // A run: the text up to the next tag (with word wrap up to and including a space).
        int runLength = int(tags.NextTag(text));
        if (runLength < 0)
            runLength = int(text.size());
        if (A.WordWrap) {
            const int space = int(text.left(runLength).indexOf(u' '));
            if (space >= 0)
                runLength = space + 1;
        }
        if (runLength > 0) {
            QString run = text.left(runLength).toString();
            run.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
            run.replace(QLatin1String("&lt;"), QLatin1String("<"));
            run.replace(QLatin1String("&gt;"), QLatin1String(">"));
            float rh = 0;
            const float rw = run.isEmpty() ? 0 : Measure(run, &rh);
            // A run raises the line's height and extras, also one that then moves on to the
            // next line; a run the line keeps goes to the tag-free text, hidden text too (which
            // takes no room).
            if (Shared.Subscript)
                info.SubExtra = std::max(info.SubExtra, rh / 4);
            if (Shared.Superscript)
                info.SupExtra = std::max(info.SupExtra, rh / 4);
            info.Height = std::max(info.Height, rh);
            info.TextHeight = std::max(info.TextHeight, rh);
            // The run's ending blank may hang past the line's end, as the line's width leaves
            // it out: a box as wide as the measure keeps the line's last word.
            const float hang = run.endsWith(u' ') ? Measure(QStringLiteral(" ")) : 0;
            if (!Shared.Hidden && A.WordWrap && movesOn(lineLeft + advance + rw - hang, true)) {
                endLine = true;
                break;
            }
            if (reportingPass)
                A.PlainText += run;
            if (Shared.Hidden) {
                consume(runLength);
                continue;
            }
            const float x = lineLeft + advance;
            TRectF r{x, lineTop, x + rw, lineBottom};
            if (measured) {
                if (Shared.Superscript)
                    r.Bottom -= measured->SupExtra;
                if (Shared.Subscript)
                    r.Bottom += measured->SubExtra;
                r.Bottom -= measured->ImageAdjust;
            }
            // The second pass finds an anchor's text where it draws it: in the box of the text
            // drawn (without the blanks that end the line), centred in the run's rectangle.
            const float textTop = (r.Top + r.Bottom - rh) / 2;
            const QString trimmed = TrimRight(run);
            const bool lastOnLine = secondPass && trimmed.size() != run.size() && endsLine(runLength);
            const QString& shown = lastOnLine ? trimmed : run;
            if (testing && secondPass && s.InAnchor && A.X >= x && A.Y >= textTop && A.Y < textTop + rh &&
                A.X < x + (lastOnLine ? (shown.isEmpty() ? 0 : Measure(shown)) : rw)) {
                A.Link = s.Link;
                HitAnchor = s.AnchorCounter - 1;
                info.AnchorTextHit = true;
            }
            // A run wholly left or right of the area lands nowhere: it is not drawn.
            const float shadowShift = Shared.Shadow ? float(A.ShadowOffset) : 0.0f;
            const bool visible = x + rw + std::max(shadowShift, 0.0f) > A.Rect.Left &&
                                 x + std::min(shadowShift, 0.0f) < A.Rect.Right;
            if (drawing && Shared.Background != -1) {
                // The background takes the rows the run's text is drawn in: centred in the
                // run's rectangle, as a context centres it in the rectangle as given or as
                // rounded to pixels.
                if (findingBackgrounds) {
                    const float roundedTop =
                        float(Round(r.Top)) + std::trunc((float(Round(r.Bottom)) - float(Round(r.Top)) - rh) / 2);
                    const float top = std::floor(std::min(textTop, roundedTop));
                    const float bottom = std::ceil(std::max(textTop, roundedTop) + rh);
                    RunBackgrounds.push_back({TRectF{x, top, x + rw, bottom}, Shared.Background});
                }
                Shared.Background = -1;
            }
            if (painting) {
                if (visible && Shared.Shadow && A.ShadowColor != -1) {
                    G->Font()->SetColor(A.ShadowColor);
                    G->DrawText(TRectF{r.Left + A.ShadowOffset, r.Top + A.ShadowOffset, r.Right + A.ShadowOffset,
                                       r.Bottom + A.ShadowOffset},
                                run, false, gtaLeading, gtaCenter, gttNone, 0, -1, -1, false, false, -1, -1);
                }
                G->Font()->SetColor(s.TextColor);
                if (visible)
                    G->DrawText(r, shown, false, gtaLeading, gtaCenter,
                                gttNone, 0, -1, -1, false, false, -1, -1);
                if (s.InAnchor && s.AnchorCounter - 1 == A.FocusAnchor)
                    A.FocusLink = s.Link;
                if (Shared.ErrorUnderline) {
                    G->Stroke()->SetKind(gskSolid);
                    G->Stroke()->SetColor(0x0000FF);
                    G->Stroke()->SetWidth(1);
                    // The zigzag's phase follows from its start; segments outside the area
                    // are skipped whole periods at a time.
                    qint64 sx = ClampedInt(x);
                    qint64 ex = ClampedInt(x + rw);
                    const bool lowFirst = sx % 4 == 0;
                    const qint64 areaLeft = ClampedInt(A.Rect.Left) - 4;
                    if (sx < areaLeft)
                        sx += (areaLeft - sx) / 4 * 4;
                    ex = std::min<qint64>(ex, qint64(ClampedInt(A.Rect.Right)) + 4);
                    bool low = lowFirst;
                    while (sx < ex) {
                        const float y1 = low ? r.Bottom + 1 : r.Bottom - 1;
                        const float y2 = low ? r.Bottom - 1 : r.Bottom + 1;
                        G->DrawLine(TPointF{float(sx), y1}, TPointF{float(sx + 2), y2});
                        sx += 2;
                        low = !low;
                    }
                }
            }
            advance += rw;
            trailingSpace = hang;
            ++items;
            ++flowItems;
            consume(runLength);
            continue;
        }

        // A tag.
        if (text.size() <= 2) {
            text = QStringView();
            break;
        }
        const int close = int(text.indexOf(u'>'));
        const QString tag = (close < 0 ? text : text.left(close + 1)).toString();
        const int tagLength = int(tag.size());
        auto removeTag = [&]() { consume(tagLength); };
        if (tagLength < 3) {
            removeTag();
            continue;
        }
        const QString upper = tag.toUpper();
        const float x = lineLeft + advance;

        if (upper[1] == u'/') {
            const QChar letter = tagLength > 2 ? upper[2] : QChar();
            switch (letter.unicode()) {
            case 'A':
                if (drawing && !(A.HoverMode && s.AnchorCounter - 1 != A.HoverAnchor))
                    s.Styles &= ~FontStyleBit(fsUnderline);
                // The hover colours end with the anchor, with keep-colours set too; a hover
                // background no run of the anchor used is dropped.
                if (!A.KeepColors || s.AnchorHoverText)
                    s.TextColor = s.AnchorSavedColor;
                if (s.AnchorHoverBackground && Shared.Background == A.HoverColor)
                    Shared.Background = -1;
                s.AnchorHoverText = false;
                s.AnchorHoverBackground = false;
                if (testing && HitAnchor == s.AnchorCounter - 1 && s.InAnchor) {
                    A.AnchorRect = TRectF{AnchorStartLine == LineIndex ? AnchorStartX : lineLeft, lineTop, x, lineBottom};
                    A.AnchorIndex = HitAnchor;
                }
                s.InAnchor = false;
                break;
            case 'B':
                if (IsTagNamed(upper, "/B"))
                    s.Styles &= ~FontStyleBit(fsBold);
                else
                    s.TextColor = s.SavedTextColor;
                break;
            case 'E':
                if (drawing)
                    Shared.ErrorUnderline = false;
                break;
            case 'F':
                s.FontName = startFontName;
                s.FontSize = startFontSize;
                // The colours return; a background no text of the font took ends with it.
                if (drawing && !A.KeepColors) {
                    s.TextColor = s.SavedTextColor;
                    Shared.Background = -1;
                }
                break;
            case 'H':
                s.Styles = s.HighlightSavedStyles;
                if (drawing) {
                    s.TextColor = s.HighlightSavedText;
                    Shared.Background = s.HighlightSavedBackground;
                }
                break;
            case 'I': s.Styles &= ~FontStyleBit(fsItalic); break;
            case 'L':
                removeTag();
                lineBreak();
                endLine = true;
                continue;
            case 'O': s.OfOffset = 0; break;
            case 'P':
                if (drawing) {
                    Shared.ParagraphBackground = false;
                    Shared.ParagraphColor = -1;
                }
                removeTag();
                lineBreak();
                endLine = true;
                continue;
            case 'S':
                if (upper.startsWith(QLatin1String("</SU"))) {
                    Shared.Subscript = false;
                    Shared.Superscript = false;
                } else if (upper.startsWith(QLatin1String("</SH"))) {
                    Shared.Shadow = false;
                } else {
                    s.Styles &= ~FontStyleBit(fsStrikeOut);
                }
                break;
            case 'U':
                if (IsTagNamed(upper, "/U"))
                    s.Styles &= ~FontStyleBit(fsUnderline);
                else if (upper.startsWith(QLatin1String("</UL"))) {
                    if (s.ListLevel > 0)
                        --s.ListLevel;
                    else
                        s.Styles &= ~FontStyleBit(fsUnderline);
                }
                break;
            case 'Z': Shared.Hidden = false; break;
            default: break;
            }
            removeTag();
            ApplyFont(s);
            continue;
        }

        switch (upper[1].unicode()) {
        case 'A': {
            const int q1 = tag.indexOf(u'"');
            const int q2 = q1 >= 0 ? tag.indexOf(u'"', q1 + 1) : -1;
            s.Link = q2 > q1 ? tag.mid(q1 + 1, q2 - q1 - 1) : QString();
            ++s.AnchorCounter;
            if (reportingPass)
                ++A.AnchorCount;
            s.InAnchor = true;
            AnchorStartX = x;
            AnchorStartLine = LineIndex;
            s.AnchorSavedColor = s.TextColor;
            s.AnchorHoverText = false;
            s.AnchorHoverBackground = false;
            if (drawing && !(A.HoverMode && s.AnchorCounter - 1 != A.HoverAnchor)) {
                if (A.URLUnderline)
                    s.Styles |= FontStyleBit(fsUnderline);
                if (A.HoverColor != -1) {
                    Shared.Background = A.HoverColor;
                    s.AnchorHoverBackground = true;
                }
                if (A.HoverTextColor != -1) {
                    s.TextColor = A.HoverTextColor;
                    s.AnchorHoverText = true;
                }
            }
            if (!A.KeepColors && !s.AnchorHoverText)
                s.TextColor = A.URLColor;
            break;
        }
        case 'B':
            if (IsTagNamed(upper, "B")) {
                s.Styles |= FontStyleBit(fsBold);
            } else if (upper.startsWith(QLatin1String("<BL"))) {
                s.SavedTextColor = s.TextColor;
                if (!A.BlinkVisible)
                    s.TextColor = StartFillColor;
            } else if (upper.startsWith(QLatin1String("<BR"))) {
                removeTag();
                lineBreak();
                endLine = true;
                continue;
            } else if (upper.startsWith(QLatin1String("<BODY")) && findingBackgrounds && !A.KeepColors) {
                BodyTags.push_back(tag);
            }
            break;
        case 'C': {
            const TMarkupControlTag control = ParseControlTag(tag);
            bool heightOk = false;
            int height = ToInt(control.Height, &heightOk);
            if (!heightOk)
                height = 25;
            const bool checkOrRadio = control.Type == QLatin1String("CHECK") || control.Type == QLatin1String("RADIO");
            if (!checkOrRadio && control.Width.isEmpty())
                break;
            float cw = float(ToInt(control.Width));
            float ch = gh + 10;
            if (control.Type == QLatin1String("BUTTON"))
                ch = 22;
            else if (control.Type == QLatin1String("COMBO"))
                ch = 25;
            const int box = int(Round(A.ControlScale * 16));
            if (checkOrRadio)
                cw = ch = float(box + 2);
            if (movesOn(lineLeft + advance + cw, false)) {
                endLine = true;
                continue;
            }
            const float lineHeight = height > 25 ? float(height - 2) : checkOrRadio ? 16.0f : 23.0f;
            const float lh = measured ? measured->Height : lineHeight;
            if (painting) {
                const bool active = A.ControlActive && control.ID == A.ActiveControlID;
                if (checkOrRadio) {
                    const float top = lineTop + (lh - box) / 2;
                    const TRectF r{x + 1, top, x + 1 + box, top + box};
                    const bool checked = control.Value.toUpper() == QLatin1String("TRUE");
                    if (control.Type == QLatin1String("CHECK"))
                        G->DrawCheckBox(r, checked, active, true);
                    else
                        G->DrawRadioButton(r, checked, active, true);
                } else if (control.Type == QLatin1String("BUTTON")) {
                    const float top = lineTop + (lh - 22) / 2;
                    const TRectF r{x + 2, top, x + cw - 2, top + 22};
                    G->DrawButton(r, active, PointIn(r.Left, r.Top, r.Right, r.Bottom), true, true);
                    TRectF caption = r;
                    InflateRectF(caption, -2, -2);
                    G->Font()->SetColor(s.TextColor);
                    G->DrawText(caption, control.Value, false, gtaCenter, gtaCenter, gttNone, 0, -1, -1, true, false,
                                -1, -1);
                }
            }
            // A control without an ID is not the one an empty ID to find asks for.
            // A control is found where it is drawn: a box or a button centred in its line.
            float controlTop = lineTop;
            if (checkOrRadio)
                controlTop = lineTop + (lh - box) / 2 - 1;
            else if (control.Type == QLatin1String("BUTTON"))
                controlTop = lineTop + (lh - 22) / 2;
            if (testing &&
                (PointIn(x, controlTop, x + cw, controlTop + ch) ||
                 (A.TestAnchor && !control.ID.isEmpty() && control.ID == A.ControlID))) {
                A.Link = QStringLiteral("ctrl");
                A.ControlRect = TRectF{x, controlTop, x + cw, controlTop + ch};
                A.ControlValue = control.Value;
                A.ControlID = control.ID;
                A.ControlType = control.Type;
                info.ObjectHit = true;
            }
            info.Height = std::max(info.Height, lineHeight);
            advance += cw;
            trailingSpace = 0;
            ++items;
            ++flowItems;
            break;
        }
        case 'E':
            if (drawing)
                Shared.ErrorUnderline = true;
            break;
        case 'F': {
            if (!upper.startsWith(QLatin1String("<FONT")))
                break;
            bool present = false;
            const QString face = AttributeValue(tag, QStringLiteral("FACE"), present, false);
            if (present && !face.isEmpty())
                s.FontName = face;
            const QString color = AttributeValue(tag, QStringLiteral("COLOR"), present, false);
            if (present && !A.KeepColors) {
                s.SavedTextColor = s.TextColor;
                s.TextColor = ColorValue(color);
            }
            const QString background = AttributeValue(tag, QStringLiteral("BGCOLOR"), present, false);
            if (present && drawing && !A.KeepColors)
                Shared.Background = ColorValue(background);
            const QString size = AttributeValue(tag, QStringLiteral("SIZE"), present, false);
            if (present) {
                static const int sizes[] = {8, 10, 12, 14, 16};
                const int n = ToInt(size);
                s.FontSize = n >= 1 && n <= 5 ? sizes[n - 1] : n;
            }
            break;
        }
        case 'H':
            if (upper.startsWith(QLatin1String("<HI"))) {
                s.HighlightSavedStyles = s.Styles;
                s.Styles = A.HighlightFontStyles;
                if (drawing) {
                    s.HighlightSavedText = s.TextColor;
                    s.HighlightSavedBackground = Shared.Background;
                    Shared.Background = A.HighlightColor;
                    s.TextColor = A.HighlightTextColor;
                }
            } else if (upper.startsWith(QLatin1String("<HR"))) {
                if (painting) {
                    const QString color = AttributeValue(tag, QStringLiteral("COLOR"), false);
                    G->Stroke()->SetKind(gskSolid);
                    G->Stroke()->SetWidth(1);
                    G->Stroke()->SetColor(color.isEmpty() ? 0 : ColorValue(color));
                    const float y = lineBottom + 1;
                    // The rule stands beside the pictures floating on its line, as on the
                    // lines below them.
                    float left = lineRect.Left;
                    float right = lineRect.Right;
                    if (measured) {
                        left = std::max(left, Area.Left + measured->FloatLeft);
                        right = std::min(right, Area.Right - measured->FloatRight);
                    }
                    // A line moved wholly past the area's edge (by a far indent) has no rule.
                    if (left < right)
                        G->DrawLine(TPointF{left, y}, TPointF{right, y});
                }
                removeTag();
                lineBreak();
                endLine = true;
                continue;
            }
            break;
        case 'I':
            if (IsTagNamed(upper, "I")) {
                s.Styles |= FontStyleBit(fsItalic);
            } else if (upper.startsWith(QLatin1String("<IND"))) {
                bool ok = false;
                const int value = ToInt(AttributeValue(tag, QStringLiteral("X")), &ok);
                if (ok && value > advance) {
                    advance = float(value);
                    trailingSpace = 0;
                }
            } else if (upper.startsWith(QLatin1String("<IMG"))) {
                ++s.ImageCounter;
                QString source = AttributeValue(tag, QStringLiteral("SRC"), true);
                bool hasAlt = false;
                const QString alt = AttributeValue(tag, QStringLiteral("ALT"), hasAlt, true);
                if (hasAlt && s.ImageCounter - 1 == A.HoverAnchor)
                    source = alt;
                const int width = ToInt(AttributeValue(tag, QStringLiteral("WIDTH")));
                const int height = ToInt(AttributeValue(tag, QStringLiteral("HEIGHT")));
                const QString align = AttributeValue(tag, QStringLiteral("ALIGN"));
                const QString floating = AttributeValue(tag, QStringLiteral("FLOAT"));
                bool wrap = false;
                AttributeValue(tag, QStringLiteral("WRAP"), wrap, false);

                float iw = 0;
                float ih = 0;
                std::unique_ptr<TPicture> owned;
                TPicture* picture = nullptr;
                int imageIndex = -1;
                if (source.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive)) {
                    bool ok = false;
                    imageIndex = ToInt(source.mid(4), &ok);
                    if (!ok || !A.ImageList || imageIndex < 0 || imageIndex >= A.ImageList->Count())
                        imageIndex = -1;
                    if (imageIndex >= 0) {
                        iw = float(A.ImageList->Width());
                        ih = float(A.ImageList->Height());
                    }
                } else {
                    picture = FindPicture(source, owned);
                    if (picture && !IsPictureEmpty(picture)) {
                        const float pw = float(picture->Width());
                        const float ph = float(picture->Height());
                        if (width > 0 && height > 0) {
                            iw = float(width);
                            ih = float(height);
                        } else if (width > 0 && pw > 0) {
                            iw = float(width);
                            ih = float(Round(ph * width / pw));
                        } else if (height > 0 && ph > 0) {
                            ih = float(height);
                            iw = float(Round(pw * height / ph));
                        } else {
                            iw = pw;
                            ih = ph;
                        }
                    } else {
                        picture = nullptr;
                    }
                }
                if (!picture && imageIndex < 0)
                    break;
                const bool floatLeft = floating == QLatin1String("LEFT");
                const bool floatRight = floating == QLatin1String("RIGHT");
                // A floating picture met after the line's text starts the next line, and
                // pictures floating to one side stand side by side.
                if ((floatLeft || floatRight) && !secondPass && flowItems > 0) {
                    endLine = true;
                    continue;
                }
                if (movesOn(lineLeft + advance + iw, false)) {
                    endLine = true;
                    continue;
                }
                float ix = x;
                if (floatLeft)
                    ix = Area.Left + info.FloatLeft;
                else if (floatRight)
                    ix = Area.Right - info.FloatRight - iw;
                if (painting) {
                    if (imageIndex >= 0) {
                        if (!A.SkipImages) {
                            float dy = 0;
                            if (ih < info.TextHeight)
                                dy = align == QLatin1String("MIDDLE") ? (info.TextHeight - ih) / 2 : info.TextHeight - ih;
                            A.ImageList->Draw(G->Canvas(), ClampedInt(ix), ClampedInt(lineTop + dy), imageIndex);
                        }
                    } else {
                        G->DrawBitmap(TRectF{ix, lineTop, ix + iw, lineTop + ih}, picture, true, false, true, false);
                    }
                }
                if (testing && s.InAnchor && PointIn(ix, lineTop, ix + iw, lineTop + ih)) {
                    A.Link = s.Link;
                    A.HoverAnchor = s.ImageCounter - 1;
                    info.ObjectHit = true;
                }
                trailingSpace = 0;
                ++items;
                if (floatLeft || floatRight) {
                    // A floating picture leaves its line as high as the line's text, in
                    // every pass, so that measuring and drawing agree: the lines after it
                    // go beside it. One at the left moves the line's text on; one at the
                    // right takes its width off the line's room.
                    info.FloatHeight = std::max(info.FloatHeight, ih);
                    if (floatLeft) {
                        info.FloatLeft += iw;
                        advance += iw;
                    } else {
                        info.FloatRight += iw;
                    }
                    break;
                }
                info.Height = std::max(info.Height, ih);
                if (align == QLatin1String("TOP"))
                    info.ImageAdjust = info.Height - info.TextHeight;
                else if (align == QLatin1String("MIDDLE"))
                    info.ImageAdjust = (info.Height - info.TextHeight) / 2;
                if (wrap) {
                    info.Height = info.TextHeight;
                    info.ImageAdjust = 0;
                }
                advance += iw;
                ++flowItems;
            }
            break;
        case 'L': {
            if (!upper.startsWith(QLatin1String("<LI")))
                break;
            if (listItemOnLine) {
                endLine = true;
                continue;
            }
            listItemOnLine = true;
            const QString type = AttributeValue(tag, QStringLiteral("TYPE"));
            const QString colorText = AttributeValue(tag, QStringLiteral("COLOR"));
            const TColor color = colorText.isEmpty() ? -1 : ColorValue(colorText);
            // An item outside a list is laid out as one at level 1: at level 0 its bullet would
            // stand left of the text's start, off the area.
            const int level = std::max(1, s.ListLevel);
            const float bx = x + 12.0f * (level - 1);
            if (painting && !Shared.Hidden) {
                if (type == QLatin1String("SQUARE") || type == QLatin1String("CIRCLE")) {
                    G->Fill()->SetKind(gfkSolid);
                    G->Fill()->SetColor(color == -1 ? s.TextColor : color);
                    G->Stroke()->SetKind(gskNone);
                    const TRectF r{bx, lineTop + 2, bx + 8, lineTop + 10};
                    if (type == QLatin1String("SQUARE"))
                        G->DrawRectangle(r, gcrmShrinkAll);
                    else
                        G->DrawEllipse(r, gcrmShrinkAll);
                    G->Stroke()->SetKind(gskSolid);
                } else {
                    // The stand-in of the "Symbol" font shows a middle dot where it shows a bullet.
                    const QString bullet = level % 2 == 1 ? QStringLiteral("\u2022") : QStringLiteral("o");
                    const QString oldName = G->Font()->Name();
                    G->Font()->SetName(QStringLiteral("Symbol"));
                    G->Font()->SetColor(color == -1 ? s.TextColor : color);
                    G->DrawText(TRectF{bx, lineTop, bx + 12, lineBottom}, bullet, false, gtaLeading, gtaCenter, gttNone,
                                0, -1, -1, false, false, -1, -1);
                    G->Font()->SetName(oldName);
                    G->Font()->SetColor(s.TextColor);
                }
            }
            advance += 12.0f * level;
            trailingSpace = 0;
            ++items;
            ++flowItems;
            break;
        }
        case 'O':
            if (upper.startsWith(QLatin1String("<OF"))) {
                const float value = float(ToInt(AttributeValue(tag, QStringLiteral("X"))));
                s.OfOffset = value;
                advance = value;
                trailingSpace = 0;
            }
            break;
        case 'P': {
            const int previousAlign = info.Align;
            const QString align = AttributeValue(tag, QStringLiteral("ALIGN"));
            if (align == QLatin1String("RIGHT"))
                info.Align = 1;
            else if (align == QLatin1String("CENTER"))
                info.Align = 2;
            else if (align == QLatin1String("LEFT"))
                info.Align = 0;
            bool present = false;
            const QString indent = AttributeValue(tag, QStringLiteral("INDENT"), present, false);
            if (present) {
                // The indent narrows the whole line: when what the line already holds would no
                // longer fit, the paragraph starts the next line.
                const float previous = info.Indent;
                info.Indent = float(ToInt(indent));
                if (!secondPass && items > 0 && lineLeft + advance - trailingSpace > roomRight()) {
                    info.Indent = previous;
                    info.Align = previousAlign;
                    endLine = true;
                    continue;
                }
            }
            const QString floating = AttributeValue(tag, QStringLiteral("FLOAT"));
            if (floating == QLatin1String("LEFT") || floating == QLatin1String("RIGHT")) {
                // Only the top is kept: the next line keeps the area's left edge, the line's,
                // or the one a floating picture of the line moved on.
                info.FloatParagraph = true;
                info.FloatTop = lineTop;
            }
            bool hasColor = false;
            bool hasColorTo = false;
            const QString color = AttributeValue(tag, QStringLiteral("BGCOLOR"), hasColor, false);
            AttributeValue(tag, QStringLiteral("BGCOLORTO"), hasColorTo, false);
            if (drawing && hasColor) {
                Shared.ParagraphBackground = true;
                Shared.ParagraphColor = hasColorTo ? G->Fill()->Color() : ColorValue(color);
                if (findingBackgrounds)
                    LineBackgrounds.push_back({TRectF{A.Rect.Left, lineTop, A.Rect.Right, lineTop + fullHeight},
                                               Shared.ParagraphColor});
            }
            break;
        }
        case 'S':
            if (IsTagNamed(upper, "S"))
                s.Styles |= FontStyleBit(fsStrikeOut);
            else if (upper.startsWith(QLatin1String("<SH")))
                Shared.Shadow = true;
            else if (upper.startsWith(QLatin1String("<SUB")))
                Shared.Subscript = true;
            else if (upper.startsWith(QLatin1String("<SUP")))
                Shared.Superscript = true;
            break;
        case 'U':
            if (IsTagNamed(upper, "U")) {
                s.Styles |= FontStyleBit(fsUnderline);
            } else if (upper.startsWith(QLatin1String("<UL"))) {
                ++s.ListLevel;
                removeTag();
                lineBreak();
                endLine = true;
                continue;
            }
            break;
        case 'Z': Shared.Hidden = true; break;
        default: break;
        }
        removeTag();
        ApplyFont(s);
    }

    info.Width = std::max(0.0f, advance - trailingSpace) + info.FloatRight;
    // A picture's baseline adjustment was taken from the text met before it: text met after
    // it, taller, keeps within the line and off the line above.
    if (!secondPass)
        info.ImageAdjust = std::min(info.ImageAdjust, std::max(0.0f, info.Height - info.TextHeight));
    info.Consumed = original.left(original.size() - text.size()).toString();
}

bool TMarkupRenderer::Run()
{
    TVodGraphicsFill savedFill;
    savedFill.Assign(G->Fill());
    TVodGraphicsStroke savedStroke;
    savedStroke.Assign(G->Stroke());
    TVodGraphicsFont savedFont;
    savedFont.Assign(G->Font());
    // The canvas's fill, stroke and font are put back however the call ends.
    auto restore = qScopeGuard([&] {
        G->SetFont(&savedFont);
        G->SetFill(&savedFill);
        G->SetStroke(&savedStroke);
    });
    StartFillColor = savedFill.Color();

    QString markup = A.Text;
    if (markup.contains(u'&'))
        markup = AmpersandsUnescaped(TVodUtils::UnFixMarkup(markup, true));
    const int marker = markup.indexOf(QLatin1String("<#"));
    if (marker >= 0) {
        const int end = markup.indexOf(u'>', marker + 2);
        if (end >= 0)
            markup.remove(end, 1);
        markup.remove(marker, 2);
    }
    markup = LineBreaksResolved(markup);
    // The lines take the markup from the front of this view, so each costs what it takes.
    QStringView text = markup;

    TTextState second;
    second.FontName = savedFont.Name();
    second.FontSize = savedFont.Size();
    second.Styles = savedFont.Style();
    second.TextColor = savedFont.Color();
    second.SavedTextColor = second.TextColor;
    TTextState firstFont = second;

    Area = A.Rect;
    const TRectF fullArea = A.Rect;
    float top = A.Rect.Top;
    bool result = false;
    bool floatActive = false;
    // The lowest bottom of the floating pictures that narrow the area.
    float floatBottom = 0;
    // The lowest bottom of all floating pictures: the text's height reaches it.
    float floatsBottom = A.Rect.Top;
    // The lines drawn, as their second passes start.
    std::vector<TPlannedLine> lines;
    ApplyFont(second);
    float gh = GhHeight();
    while (!text.isEmpty()) {
        ApplyFont(second);
        gh = GhHeight();
        // Drawing stops at a line that does not reach into the rectangle by its own "gh"
        // height, so a box as high as the measure shows every line.
        if (!A.MeasureOnly && LineIndex > 0 && top + gh > A.Rect.Bottom + 1)
            break;
        const QStringView before = text;
        // Blanks and control characters only: a non-breaking space stays. Blanks alone still
        // make a line, an empty one.
        text = TrimmedView(text);
        if (floatActive && top > floatBottom) {
            Area = fullArea;
            floatActive = false;
        }

        const TSharedState lineStart = Shared;
        const qsizetype plainBefore = A.PlainText.size();
        const int anchorsBefore = A.AnchorCount;
        TTextState first = second;
        first.FontName = firstFont.FontName;
        first.FontSize = firstFont.FontSize;
        first.Styles = firstFont.Styles;
        first.TextColor = firstFont.TextColor;
        ApplyFont(first);
        TLineInfo info;
        QStringView lineText = text;
        LayoutLine(TPass::Layout, lineText, TRectF{Area.Left, top, Area.Right, Area.Bottom}, gh, first, info, nullptr);
        // A line beside floating pictures whose first item does not fit there starts below
        // them, on the whole width.
        if (floatActive && info.Overflow) {
            Shared = lineStart;
            A.PlainText.truncate(plainBefore);
            A.AnchorCount = anchorsBefore;
            A.TextHeight += floatBottom - top;
            top = floatBottom;
            Area = fullArea;
            floatActive = false;
            text = before;
            continue;
        }
        firstFont = first;
        ++A.LineCount;
        // A line that took nothing drops one character, so every line moves the text on.
        if (info.Consumed.isEmpty()) {
            info.Consumed = text.left(1).toString();
            lineText = text.mid(1);
        }

        info.Height += float(A.LineSpacing);
        // The line's room: a positive indent narrows it from the left, a negative one moves it
        // left; it is aligned in that room.
        const float roomLeft = Area.Left + info.Indent;
        const float roomRight = Area.Right + std::min(info.Indent, 0.0f);
        TRectF lineRect{roomLeft, top, roomRight, Area.Bottom};
        if (info.Align == 1 && roomRight - info.Width > roomLeft)
            lineRect.Left = roomRight - info.Width;
        else if (info.Align == 2 && roomRight - roomLeft - info.Width > 0)
            lineRect.Left += (roomRight - roomLeft - info.Width) / 2;
        const float full = info.Height + info.SubExtra + info.SupExtra;
        lineRect.Bottom = top + full;
        // What the line needs of the width from the area's left edge: its own width from the
        // room's left edge, and the pictures floating at the area's right beside it. Every
        // line keeps the 2 pixels of slack, also one within 2 pixels of the widest (a run that
        // ends at the box's edge would move to a line the box does not show), but the slack
        // does not reach past the area: a wider box would lay the text out otherwise.
        const float extent = (roomLeft - fullArea.Left) + info.Width + (fullArea.Right - Area.Right);
        const float wanted = std::min(extent + 2, std::max(extent, fullArea.Right - fullArea.Left));
        if (A.TextWidth < wanted)
            A.TextWidth = wanted;

        if (A.MeasureOnly) {
            second = first;
        } else if (A.TestAnchor) {
            Shared = lineStart;
            ApplyFont(second);
            QStringView consumed = info.Consumed;
            TLineInfo tested;
            LayoutLine(TPass::Test, consumed, lineRect, gh, second, tested, &info);
            if (tested.ObjectHit || tested.AnchorTextHit)
                result = true;
        } else {
            // The line's backgrounds are found now and painted, each layer in turn, before what
            // lies on them: no background covers a text, a picture or a rule of any line, and
            // the body's colour and a paragraph's fill cover no run's own background.
            Shared = lineStart;
            lines.push_back({lineRect, gh, second, lineStart, info, Area, LineIndex});
            ApplyFont(second);
            QStringView consumed = info.Consumed;
            TLineInfo painted;
            LayoutLine(TPass::Background, consumed, lineRect, gh, second, painted, &info);
        }
        if (info.FloatLeft > 0 || info.FloatRight > 0) {
            // The area is restored below the pictures' bottom, wherever their line starts.
            floatActive = true;
            floatBottom = std::max(floatBottom, top + info.FloatHeight);
            floatsBottom = std::max(floatsBottom, top + info.FloatHeight);
            Area.Left += info.FloatLeft;
            Area.Right -= info.FloatRight;
        }
        text = lineText;
        ++LineIndex;

        if (info.FloatParagraph) {
            top = info.FloatTop;
        } else {
            top += full;
            A.TextHeight += full;
        }
        if (text.size() == before.size())
            text = text.mid(1);
    }
    for (const QString& tag : BodyTags)
        PaintBody(tag);
    for (const auto& [rect, color] : LineBackgrounds)
        PaintRect(rect, color);
    for (const auto& [rect, color] : RunBackgrounds)
        PaintRect(rect, color);
    for (const TPlannedLine& line : lines) {
        Shared = line.Shared;
        Area = line.Area;
        LineIndex = line.Index;
        TTextState state = line.State;
        ApplyFont(state);
        QStringView consumed = line.Info.Consumed;
        TLineInfo drawn;
        LayoutLine(TPass::Draw, consumed, line.Rect, line.Gh, state, drawn, &line.Info);
        if (drawn.ObjectHit || drawn.AnchorTextHit)
            result = true;
    }
    // The text is as high as its lowest floating picture.
    A.TextHeight = std::max(A.TextHeight, floatsBottom - A.Rect.Top);
    if (A.TextHeight == 0)
        A.TextHeight = gh;
    return result;
}

} // namespace

bool DrawMarkupText(TDrawMarkupTextArgs& A)
{
    A.LineCount = 0;
    A.AnchorCount = 0;
    A.TextHeight = 0;
    A.TextWidth = 0;
    A.AnchorIndex = -1;
    A.ControlRect = TRectF{};
    A.ControlType.clear();
    A.ControlValue.clear();
    A.FocusLink.clear();
    A.PlainText.clear();
    A.Link.clear();
    if (!A.TestAnchor)
        A.ControlID.clear();
    if (!A.Graphics)
        return false;
    TMarkupRenderer renderer(A);
    return renderer.Run();
}

void RenderMarkupTextCall(TVodGraphics* AGraphics, TVodMarkupTextCall& ACall)
{
    TDrawMarkupTextArgs args;
    args.Graphics = AGraphics;
    args.Text = ACall.Text;
    args.Rect = ACall.Rect;
    args.HighlightFontStyles = AGraphics->HighlightFontStyle();
    args.HighlightTextColor = AGraphics->HighlightTextColor();
    args.HighlightColor = AGraphics->HighlightColor();
    args.ImageList = AGraphics->ImageList();
    args.URLUnderline = AGraphics->URLUnderline();
    args.PictureContainer = AGraphics->PictureContainer();
    args.URLColor = AGraphics->URLColor();
    args.WordWrap = ACall.WordWrap;
    args.MeasureOnly = ACall.MeasureOnly;
    args.TestAnchor = ACall.TestAnchor;
    args.X = ACall.X;
    args.Y = ACall.Y;
    ACall.AnchorHit = DrawMarkupText(args);
    ACall.Width = args.TextWidth;
    ACall.Height = args.TextHeight;
    ACall.LineCount = args.LineCount;
    ACall.Anchor = args.Link;
    ACall.ControlID = args.ControlID;
    ACall.ControlValue = args.ControlValue;
    ACall.ControlType = args.ControlType;
}

TMarkupControlTag ParseControlTag(const QString& TagText)
{
    TMarkupControlTag result;
    auto value = [&](const char* key) { return MarkupTagAttribute(TagText, QString::fromLatin1(key)); };
    result.Type = value("TYPE").toUpper();
    result.Width = value("WIDTH");
    result.Height = value("HEIGHT");
    result.ID = value("ID");
    result.Value = TVodUtils::UnFixMarkup(value("VALUE"), true);
    result.Prop = TVodUtils::UnFixMarkup(value("PROP"), true);
    result.MaxLen = value("MAXLEN");
    return result;
}

namespace {

// The position in the tagged text of its n-th visible character (outside "<" ... ">"); the
// text's length when it has fewer.
int TaggedPosition(const QString& tagged, int n)
{
    int visible = 0;
    bool inTag = false;
    for (int i = 0; i < tagged.size(); ++i) {
        const QChar c = tagged[i];
        if (inTag) {
            if (c == u'>')
                inTag = false;
            continue;
        }
        if (c == u'<') {
            inTag = true;
            continue;
        }
        if (visible == n)
            return i;
        ++visible;
    }
    return int(tagged.size());
}

} // namespace

QString HighlightMarkupText(const QString& AText, const QString& AHilight, const QString& ATag, bool ADoCase)
{
    if (AHilight.isEmpty())
        return AText;
    QString tagged = AText;
    QString visible = TVodUtils::HTMLStrip(AText);
    QString hilight = AHilight;
    if (AText.contains(AHilight) && (visible.contains(u'<') || visible.contains(u'>'))) {
        visible.replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
        hilight.replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
        tagged = visible;
    }
    const QString haystack = ADoCase ? visible : visible.toUpper();
    const QString needle = ADoCase ? hilight : hilight.toUpper();
    const QString open = QLatin1Char('<') + ATag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + ATag + QLatin1Char('>');
    int from = 0;
    for (;;) {
        const int hit = haystack.indexOf(needle, from);
        if (hit < 0)
            break;
        const int start = TaggedPosition(tagged, hit);
        tagged.insert(start, open);
        const int last = TaggedPosition(tagged, hit + int(needle.size()) - 1);
        tagged.insert(std::min(last + 1, int(tagged.size())), close);
        from = hit + 1;
    }
    return tagged;
}
