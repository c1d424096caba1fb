// The mini-HTML renderer over markup made at run time from a seed: every tag across line
// breaks, nested, misnested and left open; the three alignments on lines that hold anchors and
// are not full; indents and offsets (also close to the edges) in areas at x 0, away from it
// and against the bitmap's right edge; line heights; fonts that grow and shrink and change
// their face; backgrounds of text, paragraphs and the body met anywhere in a line; inline,
// stretched and floating pictures on both sides; words wider than the area; white space and
// line breaks inside tags; hash tags and entities; with and without word wrap.
// Every word is painted in a colour of its own and every anchor in another, so the pixels tell
// what went where. For each markup, each word:
//  - is painted once (one place, no wider than the word can be);
//  - is not hidden: it shows every pixel it shows when the markup has no backgrounds;
//  - lies on no other word and no picture;
//  - lies inside the area, not below it, unless a word or picture is wider than a line's room;
//  - is painted, when the lines wrap, every line has room for its words and all lines fit;
//  - lies inside the measured size, and shows the same in a box of that size, wrapped or not;
//  - is hit where its ink is when it belongs to an anchor, and hits nothing otherwise; points
//    away from every anchor and far outside the area hit none.
// Measuring (CheckOnly; MeasureOnly when all lines fit) reports the painted size.
// An offset places text where it says, also over text already on its line, so OF starts a
// line here; a picture with WRAP keeps its line low, so the lines below may run over a tall
// picture beside it. The seeds are printed with each failure; the default run takes fixed
// seeds, the Slow test as many more from a seed it picks per run and prints
// (WIRELOOK_HTMLENGINE_SEED=n replays it).
#include "ui/statusbar/HTMLEngine.h"

#include "ContainerPicture.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int BitmapWidth = 320, BitmapHeight = 300;
// The areas a markup is laid out in, all as wide: one inside the bitmap, one at x 0 and one
// against the bitmap's right edge.
const TRect Areas[] = {Rect(30, 10, 250, 290), Rect(0, 10, 220, 290), Rect(96, 10, 316, 290)};
constexpr int AreaWidth = 220;

const QRgb PictureColor = qRgb(128, 128, 255);
const QRgb TallColor = qRgb(255, 128, 128);
// A tall picture with WRAP keeps the line at the text's height, so the lines below run over
// it as the markup asks: it has a colour of its own that text may cover.
const QRgb HangingColor = qRgb(128, 255, 128);
// The picture that IMG WIDTH and HEIGHT stretch.
const QRgb StretchColor = qRgb(128, 255, 255);
// The backgrounds the markup paints: paragraphs, text, the body (as a colour and as a picture).
const QRgb PaleGrey = qRgb(0xF4, 0xF4, 0xF4), PaleYellow = qRgb(0xFF, 0xFF, 0xC0);
constexpr int PicWidth = 14, PicHeight = 10, TallWidth = 24, TallHeight = 50;

QString Hex(QRgb rgb)
{
    return QStringLiteral("#%1%2%3")
        .arg(qRed(rgb), 2, 16, QLatin1Char('0'))
        .arg(qGreen(rgb), 2, 16, QLatin1Char('0'))
        .arg(qBlue(rgb), 2, 16, QLatin1Char('0'));
}

// Text is drawn anti-aliased, so a word's ink is found by the pixels close to its colour: the
// colours given to words are far apart, and none lies near a blend of another (or of black
// text, the grey shadow, the red error mark or the blue of anchors) with any background the
// markup paints, nor near a blend of two backgrounds (a gradient, a picture's edge), so a
// blended pixel is never taken for a word's ink. Shadows are painted in a background's colour:
// a word's edge over its shadow on another background blends no further.
constexpr int Tolerance = 20;

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Whether some blend of from towards to comes within Tolerance of colour.
bool BlendComesNear(QRgb from, QRgb to, QRgb colour)
{
    for (int i = 0; i <= 64; ++i) {
        const auto mix = [&](int a, int b) { return a + (b - a) * i / 64; };
        if (Distance(qRgb(mix(qRed(from), qRed(to)), mix(qGreen(from), qGreen(to)), mix(qBlue(from), qBlue(to))),
                     colour) <= Tolerance)
            return true;
    }
    return false;
}

const std::vector<QRgb>& Palette()
{
    static const std::vector<QRgb> palette = [] {
        const QRgb highlight = QRgb(ColorToRGB(clHighlight));
        const std::vector<QRgb> backgrounds = {qRgb(255, 255, 255), PaleGrey, PaleYellow,
                                               qRgb(qBlue(highlight), qGreen(highlight), qRed(highlight)),
                                               PictureColor, TallColor, HangingColor, StretchColor};
        std::vector<QRgb> taken = {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 0, 255)};
        const size_t foreign = taken.size();
        static const int levels[] = {0x00, 0x2A, 0x55, 0x80, 0xAA, 0xD4, 0xFF};
        for (int r : levels)
            for (int g : levels)
                for (int b : levels) {
                    const QRgb colour = qRgb(r, g, b);
                    const bool clear = std::all_of(taken.begin(), taken.end(), [&](QRgb other) {
                        return Distance(other, colour) > 2 * Tolerance &&
                            std::none_of(backgrounds.begin(), backgrounds.end(), [&](QRgb background) {
                                   return BlendComesNear(other, background, colour) ||
                                       BlendComesNear(colour, background, other);
                               });
                    }) && std::none_of(backgrounds.begin(), backgrounds.end(), [&](QRgb background) {
                        // Nor near a blend of two backgrounds: a gradient, a picture's smoothed edge.
                        return Distance(background, colour) <= 2 * Tolerance ||
                            std::any_of(backgrounds.begin(), backgrounds.end(), [&](QRgb other) {
                                   return BlendComesNear(background, other, colour);
                               });
                    });
                    if (clear)
                        taken.push_back(colour);
                }
        return std::vector<QRgb>(taken.begin() + long(foreign), taken.end());
    }();
    return palette;
}

// The palette colour a pixel shows, or 0 (black is never one of them) for none.
QRgb InkColour(QRgb pixel)
{
    static std::map<QRgb, QRgb> known;
    pixel &= 0xFFFFFF;
    const auto found = known.find(pixel);
    if (found != known.end())
        return found->second;
    QRgb result = 0;
    for (QRgb colour : Palette())
        if (Distance(colour, pixel) <= Tolerance)
            result = colour & 0xFFFFFF;
    known.emplace(pixel, result);
    return result;
}

// The widest a text can be painted: in the largest size, bold and italic, in either face the
// markup names (the text as written, entities and all, is never narrower than shown).
int MostWidth(TCanvas* canvas, const QString& text)
{
    TFont saved;
    saved.Assign(canvas->Font());
    int widest = 0;
    for (const char* face : {"Tahoma", "Courier New"}) {
        canvas->Font()->SetName(QString::fromLatin1(face));
        canvas->Font()->SetHeight(-24);
        canvas->Font()->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic));
        widest = std::max(widest, canvas->TextWidth(text) + 4);
    }
    canvas->Font()->Assign(&saved);
    return widest;
}

// The tallest a line of text can be painted: the text height of the largest size.
int MostHeight(TCanvas* canvas)
{
    TFont saved;
    saved.Assign(canvas->Font());
    canvas->Font()->SetHeight(-24);
    canvas->Font()->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic));
    const int height = canvas->TextHeight(QStringLiteral("gh"));
    canvas->Font()->Assign(&saved);
    return height;
}

// The markup with white space from space() (line breaks, tabs, runs of blanks) in place of each
// blank between a tag's name and its attributes and between its attributes (never in a value).
QString BrokenTags(const QString& html, const std::function<QString()>& space)
{
    QString broken;
    bool inTag = false, inValue = false;
    for (const QChar c : html) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>' && !inValue)
            inTag = false;
        else if (c == u'"' && inTag)
            inValue = !inValue;
        if (inTag && !inValue && c == u' ')
            broken += space();
        else
            broken += c;
    }
    return broken;
}

// One generated markup and what the test knows of it.
struct TCase {
    unsigned Seed = 0;
    bool WordWrap = true;
    TRect Area = Areas[0];
    QString Html;
    // The colours that must be painted: one per shown word (words past the palette's end are
    // black and not followed), one per anchor.
    std::vector<QRgb> Words;
    std::vector<QRgb> Anchors;
    // The places a colour may be painted in (an anchor of two words may wrap between them),
    // and the widest its ink can be.
    std::map<QRgb, int> Places;
    std::map<QRgb, int> MostWidth;
    // A picture with WRAP keeps its line at the text's height, so a tall picture beside it
    // hangs into the lines below, which run over it.
    bool Hangs = false;
    // Words wider than the area: they may run over a floating picture.
    std::vector<QRgb> Wide;
    // Words placed far past the area: none of them may be painted in the bitmap.
    std::vector<QRgb> Unseen;
    // A word, picture or offset may leave a line less room than a word takes.
    bool MayOverflow = false;
    // A BODY colour fills from 2 pixels left of the area.
    bool BodyColour = false;
};

class TMarkupGenerator {
public:
    TMarkupGenerator(unsigned seed, TCanvas* canvas) : Random(seed), Canvas(canvas) { Case.Seed = seed; }

    TCase Make()
    {
        Case.WordWrap = Pick(4) != 0;
        Case.Area = Areas[Pick(3)];
        const int items = 8 + Pick(25);
        for (int i = 0; i < items; ++i)
            Item();
        // The widest word against the narrowest room the markup leaves a line.
        if (WidestWord + 4 >= AreaWidth - Offset - LargestIndent - FloatWidth - ListIndent)
            Case.MayOverflow = true;
        if (Pick(3) == 0)
            BreakTags();
        return Case;
    }

private:
    std::mt19937 Random;
    TCanvas* Canvas;
    TCase Case;
    int Offset = 0, Indent = 0, LargestIndent = 0, FloatWidth = 0, ListIndent = 0, Lists = 0, WidestWord = 0;

    int Pick(int n) { return int(Random() % unsigned(n)); }

    // The next colour of the palette, or black when it is used up.
    QRgb NextColour()
    {
        const size_t used = Case.Words.size() + Case.Anchors.size() + Case.Unseen.size();
        return used < Palette().size() ? Palette()[used] & 0xFFFFFF : 0;
    }

    QString Letters(int length)
    {
        QString word;
        for (int i = 0; i < length; ++i)
            word += QChar(char16_t(u'a' + Pick(26)));
        return word;
    }

    // A word in its own colour; its width is noted at the largest font the markup uses.
    QString Word(const QString& text)
    {
        const QRgb color = NextColour();
        if (color != 0) {
            Case.Words.push_back(color);
            Case.Places[color] = 1;
            Case.MostWidth[color] = NoteWidth(text);
        }
        return QStringLiteral("<FONT COLOR=\"%1\">%2</FONT>").arg(Hex(color), text);
    }

    int NoteWidth(const QString& text)
    {
        const int widest = MostWidth(Canvas, text);
        WidestWord = std::max(WidestWord, widest);
        return widest;
    }

    QString PlainWord() { return Letters(1 + Pick(8)); }

    void BreakTags()
    {
        static const char* const spaces[] = {"\n", "\r\n", "\t", "  ", " \n\t"};
        Case.Html = BrokenTags(Case.Html, [this] { return QString::fromLatin1(spaces[Pick(5)]); });
    }

    void Item()
    {
        QString& html = Case.Html;
        switch (Pick(33)) {
        case 0: case 1: case 2: case 3: case 4: case 5:
            html += Word(PlainWord()) + QStringLiteral(" ");
            break;
        case 6: { // a styled word
            // The text is bold (see SetUp): bold is switched on again after it is closed.
            static const char* const styles[][2] = {{"<B>", "</B><B>"}, {"<I>", "</I>"}, {"<U>", "</U>"},
                                                   {"<S>", "</S>"}, {"<STRONG>", "</STRONG><B>"},
                                                   {"<STRIKE>", "</STRIKE>"}, {"<SHAD>", "</SHAD>"},
                                                   {"<SUB>", "</SUB>"}, {"<SUP>", "</SUP>"}, {"<HI>", "</HI>"},
                                                   {"<E>", "</E>"}, {"<BLINK>", "</BLINK>"},
                                                   {"<SPAN style=\"background-color:#FFFFC0\">", "</SPAN>"}};
            const auto& style = styles[Pick(13)];
            html += QString::fromLatin1(style[0]) + Word(PlainWord()) + QString::fromLatin1(style[1]) + u' ';
            break;
        }
        case 7: { // a font that grows or shrinks
            static const char* const sizes[] = {"1", "3", "5", "7", "9", "14"};
            html += QStringLiteral("<FONT SIZE=\"%1\">").arg(QString::fromLatin1(sizes[Pick(6)])) +
                Word(PlainWord()) + QStringLiteral(" ") + Word(PlainWord()) + QStringLiteral("</FONT> ");
            break;
        }
        case 8: case 9: { // an anchor of one or two words
            const QRgb color = NextColour();
            if (color == 0 || Case.Anchors.size() >= 10)
                break;
            Case.Anchors.push_back(color);
            const int n = int(Case.Anchors.size());
            QString text = PlainWord();
            Case.Places[color] = 1;
            if (Pick(2)) {
                text += u' ' + PlainWord();
                Case.Places[color] = 2;
            }
            Case.MostWidth[color] = NoteWidth(text);
            html += QStringLiteral("<A HREF=\"%1\"><FONT COLOR=\"%2\">%3</FONT></A> ").arg(n).arg(Hex(color), text);
            break;
        }
        case 10:
            html += QStringLiteral("<BR>");
            break;
        case 11: {
            static const char* const aligns[] = {"LEFT", "RIGHT", "CENTER"};
            html += QStringLiteral("<P ALIGN=\"%1\">").arg(QString::fromLatin1(aligns[Pick(3)]));
            break;
        }
        case 12: { // an indent, now and then close to the right edge
            Indent = Pick(4) == 0 ? AreaWidth - 30 - Pick(30) : Pick(60);
            LargestIndent = std::max(LargestIndent, Indent);
            html += QStringLiteral("<P INDENT=\"%1\">").arg(Indent);
            break;
        }
        case 13: {
            static const char* const factors[] = {"1", "1.5", "2", "1,25"};
            html += QStringLiteral("<P LINE-HEIGHT=\"%1\">").arg(QString::fromLatin1(factors[Pick(4)]));
            break;
        }
        case 14:
            html += QStringLiteral("</P>");
            break;
        case 15: { // an offset, now and then close to the right edge, on a line of its own: an
                   // offset places the text where it says, also over text already on the line
            const int x = Pick(4) == 0 ? AreaWidth - 20 - Pick(40) : Pick(120);
            Offset = std::max(Offset, x);
            html += QStringLiteral("<BR><OF x=\"%1\">").arg(x);
            break;
        }
        case 16:
            html += QStringLiteral("</OF>");
            break;
        case 17: {
            const int x = Pick(AreaWidth);
            Offset = std::max(Offset, x);
            html += QStringLiteral("<IND x=\"%1\">").arg(x);
            break;
        }
        case 18: { // an inline picture
            static const char* const aligns[] = {"", " align=\"middle\"", " align=\"top\"", " wrap"};
            const int align = Pick(4);
            Case.Hangs = Case.Hangs || align == 3;
            html += QStringLiteral("<IMG src=\"%1\"%2> ")
                        .arg(Pick(2) ? QStringLiteral("pic") : align == 3 ? QStringLiteral("hanging") : QStringLiteral("tall"),
                             QString::fromLatin1(aligns[align]));
            break;
        }
        case 19: { // a floating picture
            const bool tall = Pick(2);
            FloatWidth = std::max(FloatWidth, (tall ? TallWidth : PicWidth) + 2);
            html += QStringLiteral("<IMG src=\"%1\" float=\"%2\">")
                        .arg(tall ? QStringLiteral("tall") : QStringLiteral("pic"),
                             Pick(2) ? QStringLiteral("left") : QStringLiteral("right"));
            break;
        }
        case 20: { // a list
            ++Lists;
            ListIndent = std::max(ListIndent, 12 * (Lists + 1));
            html += Pick(2) ? QStringLiteral("<UL><LI>") : QStringLiteral("<OL><LI>");
            html += Word(PlainWord()) + QStringLiteral(" <LI>") + Word(PlainWord());
            html += QStringLiteral("</UL> ");
            --Lists;
            break;
        }
        case 21: // hidden text and a rule (in a background's colour: the rule lies under its line,
                 // where a tall font on the next line may run over it)
            html += QStringLiteral("<Z>") + PlainWord() + QStringLiteral("</Z> ");
            if (Pick(2))
                html += QStringLiteral("<HR COLOR=\"#F4F4F4\">");
            break;
        case 22: { // a word wider than the area
            const QString word = QString(40 + Pick(10), u'm');
            Case.MayOverflow = true;
            const size_t followed = Case.Words.size();
            html += Word(word) + u' ';
            if (Case.Words.size() > followed)
                Case.Wide.push_back(Case.Words.back());
            break;
        }
        case 23: // a paragraph background, now and then a gradient, mostly met in the middle of a line
            html += (Pick(3) ? QStringLiteral("<P BGCOLOR=\"#F4F4F4\">") : QStringLiteral("<P BGCOLOR=\"#FFFFC0\" BGCOLORTO=\"#F4F4F4\">")) +
                Word(QStringLiteral("&lt;x&gt;")) + QStringLiteral(" &amp; ");
            break;
        case 24: { // a word placed by an offset or indent at the limits, on a line of its own
            static const char* const far[] = {"16777215", "16777216", "16777266", "2147483647", "-2147483648",
                                              "-16777166"};
            const QString value = QString::fromLatin1(far[Pick(6)]);
            const QRgb color = NextColour();
            if (color != 0)
                Case.Unseen.push_back(color);
            const QString word = QStringLiteral("<FONT COLOR=\"%1\">%2</FONT>").arg(Hex(color), PlainWord());
            if (Pick(2))
                html += QStringLiteral("<BR><OF x=\"%1\">%2</OF><BR>").arg(value, word);
            else
                html += QStringLiteral("<BR><P INDENT=\"%1\">%2<BR><P INDENT=\"%3\">").arg(value, word).arg(Indent);
            break;
        }
        case 25: { // two styles around a word, closed in order or across each other
            static const char* const styles[][2] = {{"<I>", "</I>"},       {"<U>", "</U>"}, {"<S>", "</S>"},
                                                   {"<SHAD>", "</SHAD>"}, {"<E>", "</E>"}, {"<STRIKE>", "</STRIKE>"},
                                                   {"<FONT SIZE=\"5\">", "</FONT>"}};
            const int a = Pick(7), b = (a + 1 + Pick(6)) % 7;
            const bool across = Pick(2);
            html += QString::fromLatin1(styles[a][0]) + QString::fromLatin1(styles[b][0]) + Word(PlainWord()) +
                QString::fromLatin1(styles[across ? a : b][1]) + u' ' + Word(PlainWord()) +
                QString::fromLatin1(styles[across ? b : a][1]) + u' ';
            break;
        }
        case 26: { // a style that is never closed
            static const char* const styles[] = {"<I>", "<U>", "<SHAD>", "<S>", "<FONT FACE=\"Courier New\">",
                                                 "<FONT SIZE=\"3\">"};
            html += QString::fromLatin1(styles[Pick(6)]) + Word(PlainWord()) + u' ';
            break;
        }
        case 27: { // another face, one that does not exist among them
            static const char* const faces[] = {"Courier New", "Verdana", "No Such Face", "Tahoma"};
            html += QStringLiteral("<FONT FACE=\"%1\">").arg(QString::fromLatin1(faces[Pick(4)])) +
                Word(PlainWord()) + QStringLiteral("</FONT> ");
            break;
        }
        case 28: { // a text background in the middle of a line, around words or in the word's own tag
            const QString background = Pick(2) ? QStringLiteral("#F4F4F4") : QStringLiteral("#FFFFC0");
            if (Pick(2)) {
                html += QStringLiteral("<FONT BGCOLOR=\"%1\">").arg(background) + Word(PlainWord()) + u' ' +
                    Word(PlainWord()) + QStringLiteral("</FONT> ");
            } else {
                QString word = Word(PlainWord());
                word.replace(QLatin1String("<FONT "), QStringLiteral("<FONT BGCOLOR=\"%1\" ").arg(background));
                html += word + u' ';
            }
            break;
        }
        case 29: { // a body background, wherever it stands
            static const char* const bodies[] = {"<BODY BGCOLOR=\"#F4F4F4\">", "<BODY BACKGROUND=\"paper\">",
                                                 "<BODY BGCOLOR=\"#FFFFC0\" BGCOLORTO=\"#F4F4F4\" DIR=\"V\">"};
            const int body = Pick(3);
            Case.BodyColour = Case.BodyColour || body == 0;
            html += QString::fromLatin1(bodies[body]);
            break;
        }
        case 30: { // a picture stretched by WIDTH and HEIGHT beside taller or shorter text
            static const char* const sizes[] = {" width=\"28\" height=\"20\"", " height=\"6\"", " width=\"7\"",
                                                " width=\"18\" height=\"13\"", " height=\"30\"", " width=\"20\""};
            static const char* const aligns[] = {"", " align=\"middle\"", " align=\"top\""};
            static const char* const fonts[] = {"1", "14"};
            const QString picture = QStringLiteral("<IMG src=\"stretch\"%1%2> ")
                                        .arg(QString::fromLatin1(sizes[Pick(6)]), QString::fromLatin1(aligns[Pick(3)]));
            html += QStringLiteral("<FONT SIZE=\"%1\">").arg(QString::fromLatin1(fonts[Pick(2)])) + Word(PlainWord()) +
                u' ' + picture + Word(PlainWord()) + QStringLiteral("</FONT> ");
            break;
        }
        case 31: { // hash tags and entities
            static const char* const texts[] = {"<#%1>", "caf&eacute;%1", "&#65;&#x42;%1", "a&amp;%1", "&quot;%1&quot;",
                                                "%1&nbsp;x", "&copy;%1&deg;", "&lt;%1&gt;"};
            html += Word(QString::fromLatin1(texts[Pick(8)]).arg(PlainWord())) + u' ';
            break;
        }
        case 32: // tags the renderer does not know
            html += Pick(2) ? QStringLiteral("<BIG>") : QStringLiteral("<Q x=\"1\">");
            break;
        }
    }
};

// The ink of one colour within one band of rows.
struct TInk {
    QRgb Color;
    QRect Box;
};

class HTMLEngineGeneratedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bitmap.SetSize(BitmapWidth, BitmapHeight);
        Canvas = Bitmap.Canvas();
        Canvas->Font()->SetName(QStringLiteral("Tahoma"));
        Canvas->Font()->SetHeight(-13);
        Canvas->Font()->SetColor(clBlack);
        Canvas->Font()->SetQuality(fqNonAntialiased);
        // Bold strokes are wide enough that every word has pixels of its own colour.
        Canvas->Font()->SetStyle(FontStyleBit(fsBold));
        for (TContainerPicture* source : {&Pic, &Tall, &Hanging, &Stretch, &Paper}) {
            TPictureItem* item = Pictures.Items()->Add();
            item->SetName(source->Container.Items()->GetItem(0)->Name());
            item->SetPicture(source->Container.Items()->GetItem(0)->Picture());
        }
        for (TContainerPicture* source : {&WhitePic, &WhiteTall, &WhiteHanging, &WhiteStretch}) {
            TPictureItem* item = WhitePictures.Items()->Add();
            item->SetName(source->Container.Items()->GetItem(0)->Name());
            item->SetPicture(source->Container.Items()->GetItem(0)->Picture());
        }
    }

    struct TResult {
        bool Hit = false;
        QString Href;
        int XSize = 0, YSize = 0, HitAnchor = -1;
    };
    // mdBare paints the markup without its backgrounds; mdBlank paints it so and its pictures
    // white, where text that runs over them blends as it does over the area's white.
    enum TMode { mdPaint, mdBare, mdBlank, mdCheck, mdMeasure };

    TResult Run(const TCase& c, TMode mode, int x = -1, int y = -1, std::optional<TRect> area = {})
    {
        const bool bare = mode == mdBare || mode == mdBlank;
        const bool painting = mode == mdPaint || bare;
        if (painting) {
            Canvas->Brush()->SetColor(clWhite);
            Canvas->FillRect(Rect(0, 0, BitmapWidth, BitmapHeight));
        }
        TResult r;
        QString plain, title;
        int anchors = 0;
        TRect hitRect;
        const QString html = bare ? WithoutBackgrounds(c.Html) : c.Html;
        r.Hit = DrawHTMLText(Canvas, html, area.value_or(c.Area), nullptr, x, y, -1, -1, 1, !painting,
                             mode == mdMeasure, false, false, true, false, c.WordWrap, false, 1.0, clBlue, clNone,
                             clNone, TColor(0xF4F4F4), r.Href, plain, title, r.XSize, r.YSize, anchors, r.HitAnchor, hitRect,
                             nullptr, mode == mdBlank ? &WhitePictures : &Pictures, 0, bdLeftToRight,
                             bare ? clNone : clHighlight,
                             clHighlightText, FontStyleBit(fsBold), 1.0f);
        return r;
    }

    // The markup without a background anywhere: no BGCOLOR, BGCOLORTO, BACKGROUND or SPAN
    // style. Backgrounds take no room, so the text lies where it lay.
    static QString WithoutBackgrounds(QString html)
    {
        static const QRegularExpression attribute(QStringLiteral(R"((\s)(BGCOLOR|BGCOLORTO|BACKGROUND|STYLE)="[^"]*")"),
                                                  QRegularExpression::CaseInsensitiveOption);
        return html.replace(attribute, QStringLiteral("\\1"));
    }

    // The bands of each colour asked for (a picture's exactly, a word's within the tolerance):
    // rows holding it, split where a row holds none. A pixel within the tolerance of a word's
    // colour is its ink only beside a pixel of exactly that colour: the edge of its glyphs. Alone
    // it is a blend of other colours (a word's edge over its shadow on a highlight) that merely
    // comes near it.
    static std::vector<TInk> Inks(const QImage& image, const std::vector<QRgb>& colors)
    {
        std::map<QRgb, std::vector<QRect>> rows; // per colour, the span of each row (empty: none)
        for (QRgb color : colors)
            rows[color & 0xFFFFFF].assign(BitmapHeight, QRect());
        const auto besideExact = [&](int x, int y, QRgb color) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < BitmapWidth && py < BitmapHeight &&
                        (image.pixel(px, py) & 0xFFFFFF) == color)
                        return true;
                }
            return false;
        };
        for (int y = 0; y < BitmapHeight; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < BitmapWidth; ++x) {
                auto found = rows.find(line[x] & 0xFFFFFF);
                if (found == rows.end()) {
                    found = rows.find(InkColour(line[x]));
                    if (found != rows.end() && !besideExact(x, y, found->first))
                        found = rows.end();
                }
                if (found != rows.end())
                    found->second[y] |= QRect(x, y, 1, 1);
            }
        }
        std::vector<TInk> inks;
        for (const auto& [color, spans] : rows) {
            QRect band;
            for (int y = 0; y <= BitmapHeight; ++y) {
                if (y < BitmapHeight && !spans[y].isNull())
                    band |= spans[y];
                else if (!band.isNull()) {
                    inks.push_back({color, band});
                    band = QRect();
                }
            }
        }
        return inks;
    }

    // The pixels of each colour asked for.
    static std::map<QRgb, int> Counts(const QImage& image, const std::vector<QRgb>& colors)
    {
        std::map<QRgb, int> counts;
        for (QRgb color : colors)
            counts[color & 0xFFFFFF] = 0;
        for (int y = 0; y < BitmapHeight; ++y)
            for (int x = 0; x < BitmapWidth; ++x) {
                const auto found = counts.find(InkColour(image.pixel(x, y)));
                if (found != counts.end())
                    ++found->second;
            }
        return counts;
    }

    QImage Painted() const { return Bitmap.Image()->convertToFormat(QImage::Format_RGB32); }

    // Checks one generated markup; returns the number of faults found (each also reported).
    int Check(const TCase& c)
    {
        const int before = Faults;
        const TRect& area = c.Area;
        const int areaHeight = area.Bottom - area.Top;
        const TResult bare = Run(c, mdBare);
        const QImage bareImage = Painted();
        const TResult painted = Run(c, mdPaint);
        const QImage image = Painted();

        const std::vector<QRgb>& anchorColors = c.Anchors;
        std::vector<QRgb> all = c.Words;
        all.insert(all.end(), anchorColors.begin(), anchorColors.end());
        const std::vector<TInk> inks = Inks(image, all);
        const std::map<QRgb, int> counts = Counts(image, all);
        // A stretched picture keeps its ink inside its rectangle as the others do.
        const std::vector<QRgb> pictures = {PictureColor, TallColor, StretchColor};

        // Nothing placed far past the area is painted in the bitmap.
        for (const TInk& ink : Inks(image, c.Unseen))
            Fault(c, "text placed past the area is painted", Hex(ink.Color) + At(ink.Box));

        // Every word and anchor painted: with word wrap, when every line has room for its words
        // and all lines fit in the area's height.
        const TResult measured = Run(c, mdMeasure);
        const bool allLines = measured.YSize <= areaHeight;
        if (c.WordWrap && !c.MayOverflow && allLines)
            for (QRgb color : all)
                if (counts.at(color & 0xFFFFFF) == 0)
                    Fault(c, "a word is not painted", QString::fromLatin1("colour ") + Hex(color));

        // Each word painted in one place (an underline or a descender a few rows below its
        // glyphs belongs to it), no wider than it can be; an anchor of two words may wrap
        // between them.
        const int gh = Canvas->TextHeight(QStringLiteral("gh"));
        const int tallestLine = MostHeight(Canvas);
        for (QRgb color : all) {
            std::vector<QRect> places;
            for (const TInk& ink : inks)
                if (ink.Color == color) {
                    // Pieces of a word lie apart by less than half a line. Of a word cut at its
                    // line's right edge (the area's, or a picture's floating right) a sliver may
                    // show only its top and its foot, one above the other (a quote mark and an
                    // underline, the ends of an "x"): they lie within its line, which the largest
                    // font may make as tall as that font's text.
                    const auto under = [&](const QRect& place) {
                        const bool above = ink.Box.left() <= place.right() && ink.Box.right() >= place.left();
                        return (ink.Box.top() - place.bottom() <= gh / 2 && ink.Box.left() <= place.right() + 8 &&
                                ink.Box.right() >= place.left() - 8) ||
                            (above && (place | ink.Box).height() <= tallestLine);
                    };
                    if (!places.empty() && under(places.back()))
                        places.back() |= ink.Box;
                    else
                        places.push_back(ink.Box);
                }
            const bool wide = c.Places.at(color) == 1 && std::any_of(places.begin(), places.end(), [&](const QRect& box) {
                                  return box.width() > c.MostWidth.at(color);
                              });
            if (int(places.size()) > c.Places.at(color) || wide)
            {
                QString where;
                for (const QRect& place : places)
                    where += QStringLiteral(" %1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
                Fault(c, "a word is painted more than once", Hex(color) + QStringLiteral(" in%1").arg(where));
            }
        }

        // No background hides a pixel of a word: where the word shows without backgrounds it
        // shows with them (its edges blend with what lies under it, so only a pixel that turns
        // to another colour altogether is hidden).
        if (bare.XSize != painted.XSize || bare.YSize != painted.YSize)
            Fault(c, "backgrounds change the layout", QString());
        std::map<QRgb, int> hidden;
        for (int y = 0; y < BitmapHeight; ++y)
            for (int x = 0; x < BitmapWidth; ++x) {
                const QRgb word = InkColour(bareImage.pixel(x, y));
                if (word != 0 && counts.count(word) && Distance(image.pixel(x, y), word) > 2 * Tolerance)
                    ++hidden[word];
            }
        for (const auto& [color, pixels] : hidden)
            Fault(c, "a background hides a word", Hex(color) + QStringLiteral(": %1 pixels").arg(pixels));

        // No word's ink on another's, nor on a picture.
        for (size_t i = 0; i < inks.size(); ++i)
            for (size_t j = i + 1; j < inks.size(); ++j)
                if (inks[i].Box.intersects(inks[j].Box))
                    Fault(c, "text painted over text", Hex(inks[i].Color) + u' ' + Hex(inks[j].Color) + At(inks[j].Box));
        for (const QRgb picture : pictures) {
            // A WRAP keeps its line at the text's height, whatever else the line holds: a tall
            // picture or one stretched taller than the text beside it reaches into the lines
            // below, which run over it.
            if ((picture == TallColor || picture == StretchColor) && c.Hangs)
                continue;
            // A picture's pixels form whole rectangles; a word's ink would leave a hole.
            for (const TInk& box : Inks(image, {picture}))
                for (const TInk& ink : inks)
                    if (box.Box.intersects(ink.Box)) {
                        const QRect overlap = box.Box & ink.Box;
                        bool onPicture = false;
                        for (int y = overlap.top(); y <= overlap.bottom() && !onPicture; ++y)
                            for (int x = overlap.left(); x <= overlap.right() && !onPicture; ++x)
                                onPicture = InkColour(image.pixel(x, y)) == ink.Color &&
                                    PictureAround(image, x, y, picture);
                        if (onPicture && std::find(c.Wide.begin(), c.Wide.end(), ink.Color) == c.Wide.end())
                            Fault(c, "text painted on a picture", Hex(ink.Color));
                    }
        }

        // No ink outside the area, unless something is wider than a line's room: a BODY colour
        // alone starts 2 pixels left of it. No word below the area.
        if (!c.MayOverflow) {
            const QRgb body = PaleGrey & 0xFFFFFF;
            for (int y = 0; y < BitmapHeight; ++y)
                for (int x = 0; x < BitmapWidth; ++x) {
                    const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                    const bool outside = x < area.Left || x >= area.Right || y < area.Top;
                    const bool allowed = pixel == 0xFFFFFF || (c.BodyColour && pixel == body && x >= area.Left - 2 &&
                                                               y >= area.Top);
                    if (outside && !allowed) {
                        Fault(c, "ink outside the area", QStringLiteral("at %1, %2").arg(x).arg(y));
                        y = BitmapHeight;
                        break;
                    }
                }
            for (const TInk& ink : inks)
                if (ink.Box.bottom() >= area.Bottom)
                    Fault(c, "a word below the area", Hex(ink.Color) + At(ink.Box));
        }

        // Each anchor is hit where its ink is: its middle and both its ends.
        for (const TInk& ink : inks) {
            const auto anchor = std::find(anchorColors.begin(), anchorColors.end(), ink.Color);
            const QPoint middle = ink.Box.center();
            if (anchor == anchorColors.end()) {
                const TResult hit = Run(c, mdCheck, middle.x(), middle.y());
                if (hit.Hit || hit.HitAnchor != -1)
                    Fault(c, "a word hits an anchor", Hex(ink.Color) + At(ink.Box));
                continue;
            }
            const int n = int(anchor - anchorColors.begin()) + 1;
            for (const int x : {ink.Box.left(), middle.x(), ink.Box.right()}) {
                const TResult hit = Run(c, mdCheck, x, middle.y());
                if (!hit.Hit || hit.HitAnchor != n || hit.Href != QString::number(n))
                    Fault(c, "an anchor's ink does not hit it",
                          QStringLiteral("anchor %1 at %2, %3 hits %4").arg(n).arg(x).arg(middle.y()).arg(hit.HitAnchor));
            }
        }
        // Points away from every anchor's ink (3 pixels across, a line's height up and down) hit
        // none.
        // Without word wrap a run cut with an ellipsis is hit up to the end of its room.
        const int margin = c.WordWrap ? 3 : AreaWidth;
        std::mt19937 points(c.Seed);
        for (int i = 0; i < 24; ++i) {
            const int x = area.Left + int(points() % unsigned(AreaWidth));
            const int y = area.Top + int(points() % unsigned(areaHeight));
            const bool nearInk = std::any_of(inks.begin(), inks.end(), [&](const TInk& ink) {
                return std::find(anchorColors.begin(), anchorColors.end(), ink.Color) != anchorColors.end() &&
                    x >= ink.Box.left() - 3 && x <= ink.Box.right() + margin && y >= ink.Box.top() - gh &&
                    y <= ink.Box.bottom() + gh;
            });
            if (nearInk)
                continue;
            const TResult hit = Run(c, mdCheck, x, y);
            if (hit.Hit || hit.HitAnchor != -1)
                Fault(c, "a point away from the anchors hits one", QStringLiteral("at %1, %2").arg(x).arg(y));
        }
        // Nor do points far outside the area, where no anchor is placed.
        for (const QPoint far : {QPoint(INT_MAX, area.Top + 5), QPoint(INT_MIN, area.Top + 5), QPoint(area.Left + 5, INT_MAX),
                                 QPoint(area.Left + 5, INT_MIN), QPoint(area.Left + (1 << 24) + 5, area.Top + 5),
                                 QPoint(area.Left - (1 << 24), area.Top + 5)}) {
            const TResult hit = Run(c, mdCheck, far.x(), far.y());
            if (hit.Hit || hit.HitAnchor != -1)
                Fault(c, "a far point hits an anchor", QStringLiteral("at %1, %2").arg(far.x()).arg(far.y()));
        }

        // Measuring reports the painted size, and the ink lies within it.
        const TResult checked = Run(c, mdCheck);
        // Painting stops at the area's bottom; MeasureOnly goes on to the text's end.
        if (checked.XSize != painted.XSize || checked.YSize != painted.YSize ||
            (allLines && (measured.XSize != painted.XSize || measured.YSize != painted.YSize)))
            Fault(c, "the measured size is not the painted size",
                  QStringLiteral("painted %1 x %2, checked %3 x %4, measured %5 x %6")
                      .arg(painted.XSize)
                      .arg(painted.YSize)
                      .arg(checked.XSize)
                      .arg(checked.YSize)
                      .arg(measured.XSize)
                      .arg(measured.YSize));
        QRect ink;
        for (const TInk& i : inks)
            ink |= i.Box;
        if (!c.MayOverflow && !ink.isNull() && measured.YSize < areaHeight && ink.bottom() >= area.Top + measured.YSize + 2)
            Fault(c, "ink below the measured height",
                  QStringLiteral("ink to row %1, measured %2").arg(ink.bottom()).arg(area.Top + measured.YSize));

        // A box of the measured size, at the area's corner, holds every word and shows each as
        // the area does. (Text placed far past the area makes the measured width reach it.)
        // Both without backgrounds: a word's edges blend with what lies under them, and a
        // background fills the box otherwise than the area.
        if (!c.MayOverflow && measured.YSize < areaHeight && measured.XSize <= AreaWidth + 2) {
            // Pictures are white in both: a line aligned otherwise in the box may move onto or
            // off a picture that hangs below a WRAP line, and blend otherwise there.
            const TRect box = Rect(area.Left, area.Top, area.Left + measured.XSize, area.Top + measured.YSize);
            Run(c, mdBlank);
            const std::map<QRgb, int> unboxed = Counts(Painted(), all);
            Run(c, mdBlank, -1, -1, box);
            const QImage sized = Painted();
            const std::map<QRgb, int> boxed = Counts(sized, all);
            // A line aligned in a box of another width moves, and its glyphs' edges may blend a
            // pixel otherwise. An anchor of two words that wraps between them ends a line in its
            // underlined blank, which the line's width leaves out: the box may cut that underline.
            const int blankUnderline = 2 * Canvas->TextWidth(QStringLiteral(" "));
            for (QRgb color : all) {
                const int inBox = boxed.at(color & 0xFFFFFF), inArea = unboxed.at(color & 0xFFFFFF);
                const int blend = 2 + inArea / 20;
                if (inBox > inArea + blend || inBox < inArea - blend - (c.Places.at(color) > 1 ? blankUnderline : 0))
                    Fault(c, "a box of the measured size shows a word otherwise",
                          Hex(color) + QStringLiteral(": %1 pixels, %2 in the area").arg(inBox).arg(inArea));
            }
            for (const TInk& i : Inks(sized, all))
                if (!QRect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top).contains(i.Box))
                    Fault(c, "a word outside the measured size", Hex(i.Color) + At(i.Box));
        }
        return Faults - before;
    }

    static QString At(const QRect& box) { return QStringLiteral(" at %1, %2").arg(box.x()).arg(box.y()); }

    static bool PictureAround(const QImage& image, int x, int y, QRgb picture)
    {
        // The pixel lies inside the picture when the picture's colour is found on both sides
        // of it, across and down.
        auto is = [&](int px, int py) {
            return px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
                (image.pixel(px, py) & 0xFFFFFF) == (picture & 0xFFFFFF);
        };
        auto side = [&](int dx, int dy) {
            for (int i = 1; i < 30; ++i) {
                const int px = x + dx * i, py = y + dy * i;
                if (is(px, py))
                    return true;
                if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
                    return false;
                const QRgb p = image.pixel(px, py) & 0xFFFFFF;
                if (p == 0xFFFFFF)
                    return false;
            }
            return false;
        };
        return side(-1, 0) && side(1, 0) && side(0, -1) && side(0, 1);
    }

    // The markup as one line, its line breaks and tabs written out.
    static std::string Shown(const QString& html)
    {
        QString shown = html;
        shown.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n")).replace(u'\t', QLatin1String("\\t"));
        return shown.toStdString();
    }

    void Fault(const TCase& c, const char* what, const QString& detail)
    {
        ++Faults;
        ++Findings[what];
        if (Reported < 40) {
            ++Reported;
            ADD_FAILURE() << "seed " << c.Seed << (c.WordWrap ? " (wrapped" : " (not wrapped") << ", area at x "
                          << c.Area.Left << "): " << what << ", " << detail.toStdString() << "\n  " << Shown(c.Html);
        }
    }

    void RunSeeds(unsigned first, unsigned count)
    {
        std::vector<unsigned> failing;
        for (unsigned seed = first; seed < first + count; ++seed) {
            TMarkupGenerator generator(seed, Canvas);
            if (Check(generator.Make()) > 0)
                failing.push_back(seed);
        }
        for (const auto& [what, n] : Findings)
            std::cout << "  " << what << ": " << n << "\n";
        if (!failing.empty()) {
            std::cout << "  seeds with a fault:";
            for (const unsigned seed : failing)
                std::cout << ' ' << seed;
            std::cout << "\n";
        }
        EXPECT_EQ(failing.size(), 0u) << "markups with a fault, of " << count;
    }

    TBitmap Bitmap;
    TCanvas* Canvas = nullptr;
    TContainerPicture Pic{QStringLiteral("pic"), PicWidth, PicHeight, PictureColor};
    TContainerPicture Tall{QStringLiteral("tall"), TallWidth, TallHeight, TallColor};
    TContainerPicture Hanging{QStringLiteral("hanging"), TallWidth, TallHeight, HangingColor};
    TContainerPicture Stretch{QStringLiteral("stretch"), PicWidth, PicHeight, StretchColor};
    TContainerPicture Paper{QStringLiteral("paper"), 16, 16, PaleYellow};
    TPictureContainer Pictures{nullptr};
    TContainerPicture WhitePic{QStringLiteral("pic"), PicWidth, PicHeight, qRgb(255, 255, 255)};
    TContainerPicture WhiteTall{QStringLiteral("tall"), TallWidth, TallHeight, qRgb(255, 255, 255)};
    TContainerPicture WhiteHanging{QStringLiteral("hanging"), TallWidth, TallHeight, qRgb(255, 255, 255)};
    TContainerPicture WhiteStretch{QStringLiteral("stretch"), PicWidth, PicHeight, qRgb(255, 255, 255)};
    TPictureContainer WhitePictures{nullptr};
    int Faults = 0, Reported = 0;
    std::map<std::string, int> Findings;
};

// A markup written by hand, checked as the generated ones are: "[text]" is a word in a colour
// of its own, "{text}" an anchor.
TCase WrittenCase(TCanvas* canvas, const QString& pattern, bool wordWrap, const TRect& area = Areas[0])
{
    TCase c;
    c.WordWrap = wordWrap;
    c.Area = area;
    c.BodyColour = pattern.contains(QLatin1String("<body bgcolor"), Qt::CaseInsensitive);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar open = pattern[i];
        if (open != u'[' && open != u'{') {
            c.Html += open;
            continue;
        }
        const qsizetype end = pattern.indexOf(open == u'[' ? u']' : u'}', i);
        const QString text = pattern.mid(i + 1, end - i - 1);
        const size_t used = c.Words.size() + c.Anchors.size();
        EXPECT_LT(used, Palette().size()) << "the palette has too few colours for the markup";
        const QRgb colour = used < Palette().size() ? Palette()[used] & 0xFFFFFF : 0;
        const QString font = QStringLiteral("<FONT COLOR=\"%1\">%2</FONT>").arg(Hex(colour), text);
        c.Places[colour] = int(text.count(u' ')) + 1;
        c.MostWidth[colour] = MostWidth(canvas, text);
        if (open == u'[') {
            c.Words.push_back(colour);
            c.Html += font;
        } else {
            c.Anchors.push_back(colour);
            c.Html += QStringLiteral("<A HREF=\"%1\">%2</A>").arg(c.Anchors.size()).arg(font);
        }
        i = end;
    }
    return c;
}

// Mended, each a markup that lost, cut or covered text or was measured or hit apart from its
// paint: an indented or offset paragraph was fitted in the whole line and cut at the right
// edge in every alignment, and a picture after an offset or an indent was painted past it; a
// line beside a floating picture did not keep the line height, so the next was painted over
// it; a P that sets an indent late in a line pushed the line past the right edge; a picture
// floating left after text on its line, or beside another floating left, was painted over
// text; runs after a picture floating right on an unwrapped line ran over it; an IND inside
// an offset left the measured width apart from the painted one; text beside a picture placed
// at the top was lifted out of a line a WRAP picture lowered; a paragraph background starting
// in the last blank of a right-aligned line was painted past the edge; a line ending in a
// blank did not fit a box of its measured width; a shadow ran past the edge; a paragraph
// background started after an offset that moved back covered the line's text; an IND or a run
// after a closing OF was fitted as if the offset were gone; a line in a large font kept the
// normal-sized line after it out of a box of the measured height.
TEST_F(HTMLEngineGeneratedTest, WrittenMarkupsKeepTheInvariants)
{
    const struct {
        const char* Pattern;
        bool WordWrap;
    } cases[] = {
        {"<P ALIGN=\"RIGHT\" INDENT=\"40\">%1", true},
        {"<P ALIGN=\"CENTER\" INDENT=\"40\">%1", true},
        {"<P INDENT=\"40\">%1", true},
        {"<P ALIGN=\"RIGHT\"><BR><OF x=\"40\">%1", true},
        {"<BR><OF x=\"170\">[ab] <IMG src=\"pic\"> [cd]", true},
        {"<P INDENT=\"170\">[ab] <IMG src=\"pic\"> [cd]", true},
        {"<P LINE-HEIGHT=\"1.5\"><IMG src=\"tall\" FLOAT=\"LEFT\">[first] [line]<BR>[second] [line]<BR>[third]", true},
        {"<P LINE-HEIGHT=\"2\"><IMG src=\"tall\" FLOAT=\"RIGHT\">[first] [line]<BR>[second] [line]<BR>[third]", true},
        {"[lorem] [ipsum] [dolor] [sit]<P INDENT=\"150\"><BR>[amet]", true},
        {"[ab] <IMG src=\"tall\" float=\"left\">[beta] [gamma]<BR>[delta]<BR>[epsilon]", true},
        {"<IMG src=\"tall\" float=\"left\">[one]<BR><IMG src=\"pic\" float=\"left\">[two]<BR>[three]<BR>[four]<BR>[five]", true},
        {"<IMG src=\"pic\" float=\"right\">[lorem] [ipsum] [dolor] [sit] [amet] [consectetur] [adipiscing]", false},
        {"<BR><OF x=\"100\">[ab]<IND x=\"20\">[cd]", true},
        {"<IMG src=\"tall\" align=\"top\"> [xnbzgn] <IMG src=\"pic\" wrap> [u] [zyx]", true},
        {"<P ALIGN=\"RIGHT\">[abc] [def] <P BGCOLOR=\"#F4F4F4\"><BR>[ghi]", true},
        {"[wuzm] [qie] <BR>[xgmkxlbr]", true},
        {"<P ALIGN=\"RIGHT\">[lorem] [ipsum] [dolor] <SHAD>[sit]</SHAD><BR>[amet]", true},
        {"<BR><OF x=\"91\">[ab]<BR><OF x=\"41\">[jbit] [o] <P BGCOLOR=\"#F4F4F4\">[cd]", true},
        {"<BR><OF x=\"59\">[it] <P INDENT=\"41\"></OF><IND x=\"36\">[om] [pzj] [sdbvst] [baa] [cee]", true},
        {"[ivd] [zuq]<FONT SIZE=\"14\"><BR>[big] [words]</FONT><BR>[wlf] [oohgp]", true},
    };
    for (const auto& written : cases) {
        const QString words = QStringLiteral("[lorem] [ipsum] [dolor] [sit] [amet] [consectetur] [adipiscing] [elit] [sed] "
                                             "[do] [eiusmod] [tempor] [incididunt] [ut] [labore] [et] [dolore] [magna]");
        TCase c = WrittenCase(Canvas, QString::fromLatin1(written.Pattern).replace(QLatin1String("%1"), words),
                              written.WordWrap);
        SCOPED_TRACE(c.Html.toStdString());
        EXPECT_EQ(Check(c), 0);
    }
}

// Backgrounds, offsets and tags broken over lines, in every area: a BODY met after text lay
// over it; a line break inside a tag cut the tag's name from its first attribute.
// The paragraph background met in the middle of a line, the text background beside a taller
// picture and an offset in an area away from x 0 were sound here already.
TEST_F(HTMLEngineGeneratedTest, BackgroundsOffsetsAndBrokenTagsKeepTheInvariants)
{
    const char* const patterns[] = {
        "[high] <p bgcolor=\"#F4F4F4\">[mix]</p>",
        "<p align=\"center\">[high] <p bgcolor=\"#F4F4F4\">[mix]</p>",
        "{high} <p bgcolor=\"#F4F4F4\" bgcolorto=\"#FFFFC0\">[mix]</p>",
        "<i>[leaning]</i><p bgcolor=\"#F4F4F4\">[mix]",
        "<img src=\"tall\"><font bgcolor=\"#FFFFC0\">[high]</font> [low]",
        "<img src=\"stretch\" height=\"40\"><hi>[high]</hi> {link}",
        "[before] [the] [body] <body bgcolor=\"#F4F4F4\">[after]",
        "[first] [line]<br>[second] <body background=\"paper\">[line]",
        "<of x=\"20\">[Hello]</o> [world]<br>[next]",
        "<br><of x=\"75\">[mix] [high]</o>",
        "<br><of x=\"150\">{far} {right}</of><br><ind x=\"200\">[edge]",
    };
    for (const char* pattern : patterns)
        for (const TRect& area : Areas)
            for (const bool wrap : {true, false}) {
                TCase c = WrittenCase(Canvas, QString::fromLatin1(pattern), wrap, area);
                SCOPED_TRACE(testing::Message() << pattern << " at x " << area.Left << (wrap ? " wrapped" : ""));
                EXPECT_EQ(Check(c), 0);
            }
    // Tags broken over lines: every blank inside a tag becomes the white space.
    const QString broken = QStringLiteral("<font color=\"#FF0000\">[red]</font> {link} <p align=\"right\">[right] "
                                          "<img src=\"pic\" align=\"middle\"> <font bgcolor=\"#F4F4F4\">[both]</font>");
    for (const char* space : {"\n", "\r\n", "\r", "\t"})
        for (const bool wrap : {true, false}) {
            TCase c = WrittenCase(Canvas, broken, wrap);
            c.Html = BrokenTags(c.Html, [space] { return QString::fromLatin1(space); });
            SCOPED_TRACE(testing::Message() << Shown(c.Html) << (wrap ? " wrapped" : ""));
            EXPECT_EQ(Check(c), 0);
        }
}

// Under the sanitizers each markup costs many times as much: the default run takes fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned DefaultSeeds = 40;
#else
constexpr unsigned DefaultSeeds = 300;
#endif

// Besides, seeds of slow runs that found a fault: 947037312, a leaning anchor not hit on the
// pixels its last letter leans past the run; 884111239, an anchor after highlighted text not
// hit at its left end (the highlight's style was measured as the leaning text around it);
// 884111394, an unwrapped line cut beside a picture floating right, measured without the
// picture's room, shown whole in a box of the measured width; 884111565, a line whose P set a
// smaller indent late moved right past the indent it was fitted after, its picture painted
// past the area's right edge; 538431622, a wrapped word wider than the room kept after the
// words of its line, painted past the right edge but for a sliver; 111023336, an unwrapped run
// that starts too close to the right edge to be painted hit as its anchor; 538430052 and
// 111021670, text on the lines below a picture stretched taller than the text beside a WRAP
// picture, which keeps the line at the text's height (the test took that for a fault);
// 392695629, 61967559, 61968571 and 953330033, words wider than the little room an offset, an
// indent and floating pictures leave, each on a line of its own and cut at the line's right
// edge to a sliver that shows its top and its foot apart (the test took that for a word painted
// twice); 787168142 and 966003470, a line whose P set a smaller indent late, measured narrower
// than the room its words were fitted in, so a box of the measured width wrapped them;
// 787170643, a line raised by the run that moved to the next line, so a box of the measured
// height lost the last line; 787168530, 953332049 and 716465299, a leaning anchor cut with an
// ellipsis drawn in a rectangle 2 pixels wider than it was cut in, so it showed more than it
// was hit as; 7829526 and 300696416, a highlighted word's edge over its shadow, a blend that
// came near another word's colour (the test took it for that word); 300697174, a right-aligned
// line that the box of the measured width moved onto a picture hanging below a WRAP line (the
// test counted the blends there as more of the word); 459151808, a line holding only a picture
// lower than the text, as high as the picture while the picture is drawn down to the text's
// foot, so the next line's text was painted over it.
TEST_F(HTMLEngineGeneratedTest, GeneratedMarkupKeepsItsInvariants)
{
    RunSeeds(1, DefaultSeeds);
    for (const unsigned seed : {947037312u, 884111239u, 884111394u, 884111565u, 538431622u, 111023336u, 538430052u,
                                111021670u, 392695629u, 61967559u, 61968571u, 953330033u, 787168142u, 966003470u,
                                787170643u, 787168530u, 953332049u, 716465299u, 7829526u, 300696416u, 300697174u,
                                459151808u})
        RunSeeds(seed, 1);
}

// Each run takes other seeds: WIRELOOK_HTMLENGINE_SEED=n replays the run that printed n, and
// WIRELOOK_HTMLENGINE_COUNT=k takes only its first k seeds.
TEST_F(HTMLEngineGeneratedTest, SlowGeneratedMarkupKeepsItsInvariants)
{
    bool given = false;
    unsigned first = unsigned(qEnvironmentVariableIntValue("WIRELOOK_HTMLENGINE_SEED", &given));
    if (!given)
        first = std::random_device{}() % 1000000000u + 1000;
    bool counted = false;
    const int asked = qEnvironmentVariableIntValue("WIRELOOK_HTMLENGINE_COUNT", &counted);
    const unsigned count = counted && asked > 0 ? unsigned(asked) : 3000;
    std::cout << "seeds " << first << " to " << first + count - 1 << " (WIRELOOK_HTMLENGINE_SEED=" << first
              << " replays them)" << std::endl;
    RunSeeds(first, count);
}

} // namespace
