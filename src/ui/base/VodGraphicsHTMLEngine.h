#pragma once
// VodGraphicsHTMLEngine: the graphics mini-HTML renderer. It lays out, measures, draws and
// hit-tests tagged text on a TVodGraphics canvas, line by line, through the canvas's own
// operations (CalculateText for every measure, DrawText, DrawRectangle, DrawEllipse,
// DrawLine, DrawBitmap and the drawn check box, radio button and button), and keeps no state
// between calls. Each line is laid out twice: a first pass measures it, a second draws it
// (or hit-tests it) in the rectangle its measure gives.
//
// Tags: A, B, BL(ink), BODY, BR, CONTROL, E, FONT, HI, HR, I, IND, IMG, LI, OF, P, S, SH(adow),
// SUB, SUP, U, UL, Z and their end tags; unknown tags are skipped. Entities go through
// TVodUtils::UnFixMarkup. Pictures come from the picture container by name, from the image
// list ("IDX:n") or from a regular file below 64 MiB ("FILE://path").
//
// Error model: bad markup never raises; a malformed "#" colour raises EConvertError from the
// colour conversion, after the canvas's fill colour, stroke colour and font are put back.
//
// Thread-safety: the thread that paints (UI thread).
#include "ui/base/VodGraphics.h"

class TCustomImageList;
class TPictureContainer;

// The inputs and outputs of one renderer call. Inputs a canvas fixes are defaulted here.
struct TDrawMarkupTextArgs {
    TVodGraphics* Graphics = nullptr;
    QString Text;
    TRectF Rect;
    TFontStyles HighlightFontStyles = 0;
    TColor HighlightTextColor = 0;
    TColor HighlightColor = 0;
    TCustomImageList* ImageList = nullptr;
    bool URLUnderline = true;
    TPictureContainer* PictureContainer = nullptr;
    int LineSpacing = 0;
    TColor ShadowColor = -1;
    TColor HoverTextColor = -1;
    TColor HoverColor = -1;
    TColor URLColor = 0xFF0000;
    double ControlScale = 1;
    QString ActiveControlID;
    bool ControlActive = false;
    bool WordWrap = false;
    bool HoverMode = false;
    bool BlinkVisible = false;
    bool KeepColors = false;
    bool SkipImages = false;
    // Lay out only (one pass per line, nothing drawn).
    bool MeasureOnly = false;
    // The second pass finds what lies under (X, Y) instead of drawing.
    bool TestAnchor = false;
    int ShadowOffset = 0;
    int HoverAnchor = -1;
    int FocusAnchor = -1;
    int X = -1;
    int Y = -1;

    // In: the control to find when testing anchors; out: the control found.
    QString ControlID;

    int LineCount = 0;
    QString ControlType;
    QString ControlValue;
    TRectF ControlRect;
    TRectF AnchorRect;
    int AnchorIndex = -1;
    int AnchorCount = 0;
    float TextHeight = 0;
    float TextWidth = 0;
    QString FocusLink;
    // The text without tags, each line once.
    QString PlainText;
    // The link under the test point, or "ctrl" for a control.
    QString Link;
};

// Draws or measures A.Text in A.Rect; True when (not measuring) a control, an anchored
// image or an anchor's text lies under the test point. The canvas's fill colour, stroke
// colour and font are as before afterwards.
bool DrawMarkupText(TDrawMarkupTextArgs& A);

// The canvas's call (TVodGraphics's markup renderer by default).
void RenderMarkupTextCall(TVodGraphics* AGraphics, TVodMarkupTextCall& ACall);

// AText with every occurrence of AHilight in its visible characters wrapped in "<ATag>" and
// "</ATag>"; ADoCase makes the search case-sensitive.
QString HighlightMarkupText(const QString& AText, const QString& AHilight, const QString& ATag, bool ADoCase);

// The attributes of a CONTROL tag (empty when absent); TYPE upper-cased, VALUE and PROP with
// their character references resolved.
struct TMarkupControlTag {
    QString Type, Width, Height, ID, Value, Prop, MaxLen;
};
TMarkupControlTag ParseControlTag(const QString& TagText);
