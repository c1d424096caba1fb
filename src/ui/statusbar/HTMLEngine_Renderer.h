// The mini-HTML renderer's state and steps, shared by its line layout (HTMLEngine.cpp) and
// its tag handlers (HTMLEngine_Tags.cpp). Private to the renderer's files.
#pragma once

#include "ui/statusbar/HTMLEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace HTMLRendering {

// Pixel values the markup gives are held within this many pixels either way: far beyond any
// area, and far enough from the integer limits that sums of a few of them cannot overflow.
constexpr int PixelLimit = 1 << 24;

// Round to nearest, halves to even, held within PixelLimit (not a number gives 0).
inline int RoundEven(double value)
{
    if (!(std::abs(value) <= PixelLimit))
        return std::isnan(value) ? 0 : value < 0 ? -PixelLimit : PixelLimit;
    return int(std::nearbyint(value));
}

inline int ClampPixels(long long value) { return int(std::clamp<long long>(value, -PixelLimit, PixelLimit)); }

// A position or size grown by a line: held below the integer limits however many lines.
inline int GrowPixels(int value, int by)
{
    return int(std::clamp<long long>(0LL + value + by, INT_MIN / 2, INT_MAX / 2));
}

inline TColor BrushColorOf(TCanvas* canvas)
{
    return canvas->Brush()->Style() == bsClear ? clNone : canvas->Brush()->Color();
}

// Sets the brush colour; clNone means no brush.
inline void SetBrushColor(TCanvas* canvas, TColor color)
{
    if (color == clNone)
        canvas->Brush()->SetStyle(bsClear);
    else {
        canvas->Brush()->SetColor(color);
        canvas->Brush()->SetStyle(bsSolid);
    }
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
    TFont BaseFont;
    TColor Background = clNone;
    UINT Flags = 0;
    QString Title;
    // The left float width the line starts beside: a picture floating left is placed after it.
    int LineFloatLeft = 0;
    int IndentUnit = 12;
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
    // How far the measuring pass needed the line's room to reach for what it placed: the
    // largest indent in effect at a placement plus the line's width through it (a run's last
    // blank needs no room). A P may change the indent in the middle of a line; a box of the
    // measured width must hold every placement as it was fitted.
    int LineFitReach = 0;
    void NoteFit(int widthThrough)
    {
        if (!SecondPass)
            LineFitReach = std::max(LineFitReach, ClampPixels(0LL + std::max(0, Tags.ParaIndent) + widthThrough));
    }
    // The room a line's runs and pictures have: its width less the offset they start from (a
    // closing OF does not move them back) and the paragraph indent they are placed after.
    int LineRoom() const
    {
        return ClampPixels(0LL + LineRect.Right - LineRect.Left - LineOffset - Tags.ParaIndent);
    }
    // Whether this pass finds anchors under the point: the pass that lays the line out where it
    // is painted (the second; the only one with MeasureOnly).
    bool HitPass() const { return SecondPass || MeasureOnly; }
    // The turned font an R tag selected, and the font it was selected over.
    HFONT RotatedFont = nullptr, RotatedPrevious = nullptr;
    // Per line.
    int LineWidth = 0, LineHeight = 0, SubExtra = 0, SupExtra = 0, VAdjust = 0, StartTextHeight = 0;
    TRect LineRect, RunRect;
    int LineStartLeft = 0; // the run position at the line's start
    bool LineHasText = false; // a run of the line is painted already (an OF may move back)
    // The measuring pass placed a word or a picture on the line: a word wider than the room
    // then starts the next line rather than run past the right edge after them.
    bool LineHoldsItem = false;
    // The last run placed on the line ends in a non-breaking space: the line does not break
    // after it, whatever follows (a word, a tag, a picture).
    bool GlueNext = false;
    bool LineEnded = false, StopLine = false, LISeen = false;
    bool HitText = false, HitPicture = false;
    // Anchors.
    TPoint AnchorStart;
    bool AnchorHit = false;

    // A coloured paragraph (P BGCOLOR without BGCOLORTO, met in a drawing pass) not yet closed,
    // the innermost first: the brush it saved and whether a paragraph background was on before
    // it. Shared, so that saving the tag state at a line's start copies no list.
    struct TOpenParagraph {
        TColor Brush = clNone;
        bool Background = false;
        std::shared_ptr<const TOpenParagraph> Outer;
    };
    // Everything the tags set that a line's passes read: each pass of a line starts from it as
    // it was at the line's start, so the drawing pass sees the line as the measuring pass saw
    // it. The canvas's font, brush and pen and the base font go with it (TLineStart).
    struct TTagState {
        // Anchors.
        bool InAnchor = false;
        QString HRef;
        int AnchorNum = 0;
        TRect FocusRect;
        bool FocusOpen = false;
        // Lists.
        int ListLevel = 0;
        bool Ordered = false;
        int OrdCounter = 1;
        // Paragraphs.
        TAlign Align = alLeftAlign;
        int ParaIndent = 0;
        double LineHeightFactor = 1.0;
        bool ParaFloat = false;
        TPoint ParaFloatPos;
        bool ParaBackground = false;
        std::shared_ptr<const TOpenParagraph> Paragraphs;
        // Offsets and floating pictures.
        int CarriedOffset = 0;
        int FloatLeftWidth = 0, FloatRightWidth = 0, FloatBottom = 0;
        int PictureCounter = 0;
        // Text.
        bool Shadow = false, Hidden = false, ErrorMark = false, Sub = false, Sup = false;
        // The turn an R tag set (in tenths of a degree), when one is in effect.
        bool Rotated = false;
        int RotationAngle = 0;
        // Colours and styles the end tags bring back.
        TColor FontSavedBrush = clNone, SpanSavedBrush = clNone;
        TColor HiSavedColor = clBlack, HiSavedBrush = clNone;
        TFontStyles HiSavedStyle = 0;
        TColor AnchorSavedBrush = clNone, AnchorSavedColor = clBlack;
    };
    TTagState Tags;
    struct TLineStart {
        TTagState Tags;
        TFont Font, Base;
        TColor Brush = clNone, Pen = clBlack;
        int PenWidth = 1;
    };
    void SaveLineStart(TLineStart& state);
    void RestoreLineStart(const TLineStart& state);
    // Selects a font turned by angle (tenths of a degree) over the canvas's font, or, with
    // rotated false, the canvas's font again; the turned font made before is deleted.
    void SetRotation(bool rotated, int angle);

    // A paint lays each line in two layers: its backgrounds (text, highlight, hover, paragraph
    // backgrounds) and then everything else. The backgrounds layer draws each run's background
    // where the run's text goes and nothing more; the text layer draws text without a
    // background.
    enum TPaintLayer { plBackgrounds, plText };
    TPaintLayer PaintLayer = plText;
    bool TextLayer(bool measuring) const { return !measuring && PaintLayer == plText; }
    bool BackgroundsLayer(bool measuring) const { return !measuring && PaintLayer == plBackgrounds; }
    // The line's measure that drawing a line changes: each layer starts from it.
    struct TLineMeasure {
        int LineHeight = 0, SubExtra = 0, SupExtra = 0, VAdjust = 0;
    };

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
    // Whether a run starting at the run position is drawn: not after a run cut at the line's
    // right edge, nor, without word wrap, when it starts closer to that edge than the width of
    // "l". Painting and hit-testing both ask it, so a run is hit only where it is painted.
    bool RunIsDrawn();
    // Without word wrap, whether the line reaches its right edge at this run: a run drawn and
    // cut there. A run not drawn for starting at the edge ends nothing: an offset may move the
    // runs after it back into the line.
    bool RunEndsTheLine(const QString& run, bool drawn, int shownWidth)
    {
        return !WordWrap && !LineCut && drawn && CutAtTheEdge(run, shownWidth);
    }
    // Where the first run of the line not drawn for starting at its right edge starts: what
    // follows it there lies past the edge (a picture is neither drawn nor hit), while an offset
    // may move what follows back into the line.
    int EdgeRunLeft = INT_MAX;
    void NoteEdgeRun(bool drawn)
    {
        if (!drawn && !LineCut && !WordWrap)
            EdgeRunLeft = std::min(EdgeRunLeft, RunRect.Left);
    }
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


} // namespace HTMLRendering
