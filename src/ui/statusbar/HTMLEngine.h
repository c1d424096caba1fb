#pragma once
// The mini-HTML renderer: draws, measures or hit-tests a small HTML-like markup in a
// rectangle of a canvas (status bar panels, HTML labels), and the string routines that work on
// that markup (plain text, tag removal, marking of search matches).
//
// Markup: tags B, I, U, S, STRONG, STRIKE, FONT (FACE, SIZE, COLOR, BGCOLOR, STYLE), A (HREF,
// TITLE), BR, HR, P (ALIGN, INDENT, LINE-HEIGHT, BGCOLOR, BGCOLORTO), HI, E, Z, SHAD, SUB, SUP,
// BLINK, SPAN, IND, OF, R, UL, OL, LI, IMG, BODY; named and numeric character references.
// Tags are told apart by their first letters only; unknown tags are dropped.
//
// Pictures (IMG SRC, BODY BACKGROUND/BGTOPLEFT/BGTOPRIGHT): "IDX:n" from the image list,
// "SSYS:name" and "LSYS:name" small and large shell icons (DrawShellIcon), a name without ":"
// from the picture container, a URL through the picture cache. BODY paints, in the drawing pass
// only: its BGCOLOR (or BGCOLORTO gradient) first, then its pictures over it: image-list
// pictures and shell icons once at the text position (BGTOPRIGHT: at the line's right edge less
// the image list's width), container and URL pictures tiled over the rectangle from its
// top-left corner (BGTOPRIGHT: stacked down its right edge), clipped to the rectangle. Picture
// sources keep the letter case they are written in.
//
// Error model: nothing here raises for bad markup. Unknown tags and entities are dropped or
// left as text, a "<" without ">" ends the text, missing pictures take no room.
// Anchors are only reported (AnchorHref, HitAnchor); opening them is the caller's business.
//
// Thread-safety: UI thread only; every call keeps its state on the stack.
#include "platform/gdi/Graphics.h"
#include "platform/gui/ImgList.h"

#include <QString>

class THTMLPictureCache;
class TPictureContainer;

// Draws (or with CheckOnly measures and hit-tests, with MeasureOnly only measures) HTMLText
// in DrawRect starting at its top-left corner. The canvas font is the starting font and its
// brush colour the background. Out values: AnchorHref/AnchorTitle of the anchor under
// (XPos, YPos), PlainText the text without tags, XSize (widest line + 2) and YSize (height of
// the processed lines, never 0), AnchorCount, HitAnchor (1-based, -1 none) and HitRect (the
// hit anchor's text rectangle, unchanged when none). Returns true when the point lies on an
// anchor with an HREF. FocusAnchor is 0-based (-1 none), HoverHyperLink 1-based (-1 none).
// DPIScale: a positive factor, or -1.0 to take LOGPIXELSY / 96 from the canvas.
bool DrawHTMLText(TCanvas* Canvas, QString HTMLText, const TRect& DrawRect, TCustomImageList* Images, int XPos,
                  int YPos, int FocusAnchor, int HoverHyperLink, int ShadowOffset, bool CheckOnly, bool MeasureOnly,
                  bool ScaleImages, bool KeepColors, bool BlinkOn, bool Hover, bool WordWrap, bool FormScaled,
                  double ImageScale, TColor URLColor, TColor HoverColor, TColor HoverFontColor, TColor ShadowColor,
                  QString& AnchorHref, QString& PlainText, QString& AnchorTitle, int& XSize, int& YSize,
                  int& AnchorCount, int& HitAnchor, TRect& HitRect, THTMLPictureCache* ImageCache,
                  TPictureContainer* Container, int LineSpacing, TBiDiMode BiDiMode, TColor HighlightColor,
                  TColor HighlightTextColor, TFontStyles HighlightStyle, float DPIScale);

// Fills rect with a gradient from one colour to another in steps bands (0 means 1),
// horizontally or vertically; outlines it in border unless border is clNone.
void DrawSteppedGradient(TCanvas* canvas, TColor from, TColor to, bool horizontal, const TRect& rect, int steps,
                         TColor border);

// The shell's system icon of a file, a folder or a file type, drawn at (x, y) when draw is set
// (stretched by scale when scaled is set) and its unscaled size given in size: 32 x 32 when
// large, else 16 x 16. The IMG tag's "SSYS:name" and "LSYS:name" pictures use it.
// The icon comes from the desktop's icon theme:
//  - a name that is a whole number is a position in the system list: 2 "application-x-executable",
//    3 "folder", 4 "folder-open", 8 "drive-harddisk", any other "text-x-generic";
//  - an existing folder is "folder";
//  - an existing file is known by its content type, any other name by its extension, and takes
//    the icon of that type (its icon name, else its generic icon name);
//  - when the theme has none of these, "text-x-generic", and when it has not even that, a plain
//    page drawn here.
// Never raises; a null canvas only reports the size.
void DrawShellIcon(TCanvas* canvas, int x, int y, TSize& size, double scale, bool scaled, bool draw, bool large,
                   const QString& name);
// True when path names an existing folder.
bool IsDirectoryPath(const QString& path);

// Colour of a lower-case colour name ("clred", "clbtnface", ...); 0 for any other text.
TColor ColorFromName(const QString& name);
// "#RRGGBB" to a TColor (red + green*256 + blue*65536); a missing or one-digit pair gives 0,
// a pair with characters other than hexadecimal digits gives 0 too.
TColor HTMLHexToColor(const QString& text);
// A colour value of the markup: "#RRGGBB" or a colour name in any case (unknown: black).
TColor HTMLColorValue(const QString& value);
// DrawText flags adjusted for right-to-left reading when the system locale reads that way.
UINT BiDiDrawTextFlags(UINT flags, TBiDiMode BiDiMode);

// The character references: the 70 named ones (exact case) and the numeric ones ("&#65;",
// "&#x263A;"); what does not decode stays as written.
QString DecodeNamedEntities(const QString& text);
QString DecodeNumericEntities(const QString& text);
// Every "<#" loses its "<" and the first ">" after it is removed.
QString StripHashTagBrackets(const QString& text);
// Drops every CR and LF; with toBR each CR becomes "<BR>". Inside a tag (from a "<" to the
// first ">" after it) a CR or LF is white space like any other and becomes a blank, so a tag
// broken over lines keeps its name and its attributes apart.
QString LineBreaksToBR(const QString& text, bool toBR);

// Small text helpers (1-based positions as the markup routines use them, 0 = not found).
int PosNoCase(const QString& sub, const QString& text);
bool ReplaceFirstNoCase(const QString& oldText, const QString& newText, QString& text);
int StrToIntQuiet(const QString& text);
double StrToFloatQuiet(const QString& text);

// Plain text of the markup for a hint: BR and HR become CR LF, hidden text (z ... /z,
// Z ... /Z, exact case) goes, every other tag goes.
QString HTMLToPlainText(const QString& HTML);
// The markup without anything between "<" and ">".
QString RemoveTags(const QString& HTML);
// 1-based position in the markup of the n-th visible character (or a tag in front of it);
// length + 1 for n = visible length + 1; 0 beyond that.
int VisibleToRawPos(const QString& HTML, int n);
// Searches SubText in Text after its first StartOffset characters; returns and stores in Pos
// StartOffset + the 1-based position found, or 0. An empty SubText is never found.
int FindTextFrom(const QString& SubText, const QString& Text, int StartOffset, int& Pos, bool CaseSensitive);
// Encloses every occurrence of SubText in the visible text in "<Tag>" and "</Tag>".
// An empty SubText finds nothing.
void WrapMatchesInTag(const QString& HTML, const QString& SubText, const QString& Tag, QString& Result,
                      bool CaseSensitive);
// Removes every "<Tag>" and "</Tag>" (tag name compared ignoring case).
void RemoveTagPairs(const QString& HTML, const QString& Tag, QString& Result);
