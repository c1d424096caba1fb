// The "styles" scene: a row per toolbar style of the Office styler, each painted from its own
// styler with the toolbar unit's drawing routines: the dock colour behind the row, a toolbar
// background with its caption bar and button faces in four states, real glow buttons with the
// styler's glow-button appearance, a ribbon group's split background, and the caption glyphs
// on the pager caption's face.
#include "support/uidemo/UiDemoScenes.h"

#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGdipColor.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStylers.h"

namespace {

using namespace VodToolBarStylers;
using VodToolBar::gdHorizontal;

// Heights shared by the form and the rows: the header strip takes the top 22 pixels and row i
// starts at 22 + i * 44, so a scene with one style is 66 pixels high.
constexpr int kRowHeight = 44, kHeaderHeight = 22, kMargin = 6;
// The columns of a row, left to right.
constexpr int kNameLeft = 8, kToolBarLeft = 172, kCaptionWidth = 72, kFaceWidth = 58, kFaceHeight = 26, kGlowWidth = 66,
              kGlowHeight = 28, kGroupWidth = 46, kGlyphSize = 20, kGap = 6;
// From here each column starts where the one before it ends plus kGap, so widening one moves
// everything to its right, header labels included. The 4 is the caption bar's inset in the
// toolbar, which gives 172 + 4 + 72 + 6 = 254.
constexpr int kFacesLeft = kToolBarLeft + 4 + kCaptionWidth + kGap;
// Four faces at a pitch of 62 pixels: 254 + 248 + 6 = 508.
constexpr int kGlowLeft = kFacesLeft + 4 * (kFaceWidth + 4) + kGap;
// Three glow buttons at a pitch of 70 pixels: 508 + 210 + 6 = 724.
constexpr int kGroupLeft = kGlowLeft + 3 * (kGlowWidth + 4) + kGap;
// The toolbar's background runs on behind the glow buttons and stops at 722, two pixels short of
// the group's box.
constexpr int kToolBarRight = kGroupLeft - 2;
constexpr int kGlyphsLeft = kGroupLeft + kGroupWidth + kGap;
// Four glyphs of 20 with gaps of 2 between them leave a margin of 4 at either end: 4 + 86 + 4 =
// 94.
constexpr int kGlyphsWidth = 4 * (kGlyphSize + 2) + 6;
// 776 + 94 + 6 = 876, the width of the header and of the rows whatever size the form is given.
constexpr int kSceneWidth = kGlyphsLeft + kGlyphsWidth + kMargin;

// clNone marks a colour the style leaves out; the painting helpers test for it so that they skip
// the fill or the frame instead of drawing with it.
bool IsSet(TColor color) { return color != clNone; }

// TRect holds edges, not a size: MakeRect(254, 9, 58, 26) gives left 254, top 9, right 312, bottom
// 35.
TRect MakeRect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// A stepped gradient, or a solid fill when only the first colour is set, or nothing.
void FillGradient(TCanvas* canvas, const TRect& rect, TColor from, TColor to, int steps, bool horizontal)
{
    if (IsSet(from) && IsSet(to)) {
        DrawGradient(canvas, from, to, steps, rect, horizontal);
    } else if (IsSet(from)) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(from);
        // Rectangle outlines with the pen as well as filling, so the pen takes the fill's colour
        // to leave no visible edge.
        canvas->Pen()->SetColor(from);
        canvas->Rectangle(rect);
    }
}

void Frame(TCanvas* canvas, const TRect& rect, TColor color)
{
    if (!IsSet(color))
        return;
    // A clear brush keeps Rectangle from filling over what is already painted inside the frame.
    // The solid style is put back below for the fills that follow on the same canvas.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(color);
    canvas->Rectangle(rect);
    canvas->Brush()->SetStyle(bsSolid);
}

// One line of text in font, in colour, vertically centred in rect and left aligned (0) or
// centred (2); through GDI when the font is no outline font.
void PaintText(TCanvas* canvas, const TRect& rect, const QString& text, const TFont* font, TColor color, int alignment)
{
    // The font passed in may be the styler's own, so the colour is set on a copy and the styler
    // stays unchanged.
    TFont copy;
    copy.Assign(font);
    copy.SetColor(color);
    canvas->Font()->Assign(&copy);
    canvas->Brush()->SetStyle(bsClear);
    // The same alignment is passed twice, as the number and as GDI flags, and the two must agree:
    // 2 goes with DT_CENTER, anything else with DT_LEFT. Text too long for its rect ends in an
    // ellipsis.
    const unsigned format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (alignment == 2 ? DT_CENTER : DT_LEFT);
    TRect measured;
    DrawGdipText(canvas, alignment, format, rect, text, &copy, true, true, aaAntiAlias, true, false, measured);
    canvas->Brush()->SetStyle(bsSolid);
}

// The ribbon group look a style's caption glyphs are drawn in.
TGroupStyle GroupStyleOf(TToolBarStyle style)
{
    // Styles without a case of their own fall to the classic look, so a new style needs a case
    // here if its glyphs are to differ.
    switch (style) {
    case bsOffice2019White:
    case bsOffice2019Gray:
    case bsOffice2019Black: return gsOffice2019;
    case bsOffice2016White:
    case bsOffice2016Gray:
    case bsOffice2016Black: return gsOffice2016;
    case bsOffice2013White:
    case bsOffice2013LightGray:
    case bsOffice2013Gray: return gsOffice2013;
    case bsWindows8:
    case bsWindows10: return gsWindows8;
    default: return gsClassic;
    }
}

// The names of the columns.
class TStylesHeader : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

    void Paint() override
    {
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(ClientRect());
        // Each label is centred over its column and uses the same constants as the rows, so the
        // header stays in line with them.
        const auto label = [&](int left, int width, const QString& text) {
            PaintText(canvas, MakeRect(left, 0, width, Height()), text, Font(), clBlack, 2);
        };
        label(kNameLeft, kToolBarLeft - kNameLeft, QStringLiteral("style"));
        label(kToolBarLeft + 4, kCaptionWidth, QStringLiteral("caption"));
        // Same order as the faces array in PaintToolBar; a change to one needs the same change in
        // the other.
        const char* const states[] = {"normal", "hot", "down", "checked"};
        for (int i = 0; i < 4; ++i)
            label(kFacesLeft + i * (kFaceWidth + 4), kFaceWidth, QLatin1String(states[i]));
        label(kGlowLeft, 3 * (kGlowWidth + 4), QStringLiteral("glow buttons"));
        label(kGroupLeft, kGroupWidth, QStringLiteral("group"));
        label(kGlyphsLeft, kGlyphsWidth, QStringLiteral("glyphs"));
    }
};

// One style's row, painted from its styler; the glow buttons are its children.
class TStyleRow : public TCustomControl {
public:
    // The styler is kept as a pointer and read anew at each paint, so it has to outlive the row's
    // last paint. The style is passed beside it because the glyph look is chosen from it, and it
    // must be the one set on the styler.
    TStyleRow(TComponent* owner, TVodToolBarOfficeStyler* styler, TToolBarStyle style, const QString& name)
        : TCustomControl(owner)
        , FStyler(styler)
        , FStyle(style)
        , FStyleName(name)
    {
    }

    void Paint() override
    {
        TCanvas* canvas = Canvas();
        const TRect row = ClientRect();
        // The dock panel's colour behind everything.
        const TGradientBackground* dock = FStyler->DockColor();
        // A plain base comes first because FillGradient paints nothing when the dock's first
        // colour is clNone.
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(row);
        FillGradient(canvas, row, dock->Color(), dock->ColorTo(), dock->Steps(), dock->Direction() == gdHorizontal);
        PaintName(canvas);
        PaintToolBar(canvas);
        PaintGroup(canvas);
        PaintGlyphs(canvas);
    }

private:
    void PaintName(TCanvas* canvas)
    {
        // Dark docks get a light name.
        const TColor dock = ColorToRGB(FStyler->DockColor()->Color());
        // A TColor holds red in the low byte, then green, then blue. The weights add up to 1000,
        // so the result stays within 0 to 255: pure red gives 299 * 255 / 1000 = 76 and a white
        // name, while mid grey with 128 in each channel gives 128 and a black one.
        const int luma = (299 * (dock & 0xFF) + 587 * ((dock >> 8) & 0xFF) + 114 * ((dock >> 16) & 0xFF)) / 1000;
        PaintText(canvas, MakeRect(kNameLeft, 0, kToolBarLeft - kNameLeft - 4, Height()), FStyleName, FStyler->Font(),
            luma < 128 ? clWhite : clBlack, 0);
    }

    // A docked toolbar: background, border, caption bar and the button faces.
    void PaintToolBar(TCanvas* canvas)
    {
        const TVistaGradientBackground* color = FStyler->Color();
        // Five pixels are left free above and below, so the dock's colour shows round the toolbar:
        // in a row of 44 it spans 5 to 39.
        TRect bar{kToolBarLeft, 5, kToolBarRight, Height() - 5};
        FillGradient(canvas, bar, color->Color(), color->ColorTo(), color->Steps(), color->Direction() == gdHorizontal);
        if (IsSet(FStyler->BorderColor())) {
            if (FStyler->RoundEdges()) {
                TGPGraphics graphics(canvas->Handle());
                graphics.SetSmoothingMode(SmoothingModeAntiAlias);
                TGPPen pen(GdipColorFromTColor(FStyler->BorderColor()));
                // A rect's right and bottom edges lie just outside it, so one pixel comes off the
                // width and the height to keep the outline within the bar.
                DrawRoundRectPath(&graphics, &pen, bar.Left, bar.Top, bar.Width() - 1, bar.Height() - 1, 3);
            } else {
                Frame(canvas, bar, FStyler->BorderColor());
            }
        }

        const TCaptionAppearance* caption = FStyler->CaptionAppearance();
        const TRect captionBar{bar.Left + 4, bar.Top + 3, bar.Left + 4 + kCaptionWidth, bar.Bottom - 3};
        FillGradient(canvas, captionBar, caption->CaptionColor(), caption->CaptionColorTo(), 80, false);
        Frame(canvas, captionBar, caption->CaptionBorderColor());
        PaintText(canvas, {captionBar.Left + 3, captionBar.Top, captionBar.Right, captionBar.Bottom},
            QStringLiteral("Caption"), FStyler->CaptionFont(), caption->CaptionTextColor(), 0);

        const VodToolBar::TButtonAppearance* a = FStyler->ButtonAppearance();
        // The values of one button state, gathered so that a single loop can paint all four alike.
        struct Face {
            TColor From, To, Text, Border;
            VodToolBar::TGradientDirection Direction;
            const char* Caption;
        };
        const Face faces[] = {
            {a->Color(), a->ColorTo(), a->CaptionTextColor(), a->BorderColor(), a->GradientDirection(), "Normal"},
            {a->ColorHot(), a->ColorHotTo(), a->CaptionTextColorHot(), a->BorderHotColor(), a->GradientDirectionHot(),
                "Hot"},
            {a->ColorDown(), a->ColorDownTo(), a->CaptionTextColorDown(), a->BorderDownColor(),
                a->GradientDirectionDown(), "Down"},
            {a->ColorChecked(), a->ColorCheckedTo(), a->CaptionTextColorChecked(), a->BorderCheckedColor(),
                a->GradientDirectionChecked(), "Checked"},
        };
        int left = kFacesLeft;
        // Centred in the row: (44 - 26) / 2 = 9, so a face spans 9 to 35.
        const int top = (Height() - kFaceHeight) / 2;
        for (const Face& face : faces) {
            const TRect rect = MakeRect(left, top, kFaceWidth, kFaceHeight);
            FillGradient(canvas, rect, face.From, face.To, 40, face.Direction == gdHorizontal);
            Frame(canvas, rect, face.Border);
            PaintText(canvas, rect, QLatin1String(face.Caption), a->CaptionFont(), face.Text, 2);
            left += kFaceWidth + 4;
        }
    }

    // A toolbar standing in a ribbon group: the mirror colours as a split background.
    void PaintGroup(TCanvas* canvas)
    {
        const TMirrorGradient* mirror = FStyler->Color()->Mirror();
        // A style that sets neither half's first colour has no look for a group, and the column
        // then shows just the dock.
        if (!IsSet(mirror->Color()) && !IsSet(mirror->ColorMirror()))
            return;
        const TRect box{kGroupLeft, 5, kGroupLeft + kGroupWidth, Height() - 5};
        // The split lies at half the box's height, 17 of 34 pixels: the plain colours and the
        // mirror colours are the two halves.
        DrawSplitGradientBox(canvas, box, box.Height() / 2, mirror->Color(), mirror->ColorTo(), mirror->ColorMirror(),
            mirror->ColorMirrorTo(), FStyler->GroupAppearance()->BorderColor(), GetPageCornerRadius());
    }

    // Close, maximize, restore and minimize on the pager caption's face.
    void PaintGlyphs(TCanvas* canvas)
    {
        const TVistaTextBackground* face = FStyler->PagerCaption();
        const int top = (Height() - kGlyphSize) / 2;
        const TRect box{kGlyphsLeft, top - 3, kGlyphsLeft + kGlyphsWidth, top + kGlyphSize + 3};
        DrawGradientItem(canvas, box, face->Color(), face->ColorTo(), face->ColorMirror(), face->ColorMirrorTo(),
            face->BorderColor(), face->Gradient(), face->GradientMirror(), FStyler->RoundEdges());
        const TGroupStyle group = GroupStyleOf(FStyle);
        const TColor color = FStyler->SysButtonColor();
        int left = box.Left + 4;
        // Hands out the next glyph's rect and moves on by 22 pixels, so the order of the calls
        // below is the order on the screen: minimize at 780, restore at 802, maximize at 824,
        // close at 846.
        const auto next = [&] {
            const TRect rect = MakeRect(left, top, kGlyphSize, kGlyphSize);
            left += kGlyphSize + 2;
            return rect;
        };
        DrawMinimizeGlyph(canvas, next(), color, group);
        DrawRestoreGlyph(canvas, next(), color, group);
        DrawMaximizeGlyph(canvas, next(), color, group);
        DrawCloseGlyph(canvas, next(), color, 2, group);
    }

    TVodToolBarOfficeStyler* FStyler;
    TToolBarStyle FStyle;
    QString FStyleName;
};

// A glow button on row with the styler's glow-button appearance.
TVodGlowButton* GlowButton(TForm* form, TStyleRow* row, TVodToolBarOfficeStyler* styler, const QString& caption,
    const QString& style, int index)
{
    auto* button = new TVodGlowButton(form);
    // Caption and style together keep the name unique, as the form owns the buttons of every row.
    button->SetName(QStringLiteral("Glow%1_%2").arg(caption, style));
    button->SetParent(row);
    button->SetCaption(caption);
    // Bounds are relative to the row, which starts at the form's left edge, so the columns'
    // constants hold here unchanged. Index 0, 1 and 2 give 508, 578 and 648.
    button->SetBounds(kGlowLeft + index * (kGlowWidth + 4), (kRowHeight - kGlowHeight) / 2, kGlowWidth, kGlowHeight);
    button->SetAppearance(styler->GlowButtonAppearance());
    return button;
}

} // namespace

// The full list serves both as the default set of rows and as the table that turns a name into its
// style.
QStringList UiDemoStyleNames() { return VodToolBarStylers::ToolBarStyleNames(); }

// The form is made without an owner, so its lifetime is the caller's concern; the header, stylers,
// rows and buttons are owned by the form.
TForm* BuildStylesScene(const TUiDemoSettings& settings)
{
    const QStringList styles = settings.Style.isEmpty() ? UiDemoStyleNames() : QStringList{settings.Style};
    auto* form = new TForm(nullptr);
    form->SetName(QStringLiteral("StylesScene"));
    form->SetCaption(QStringLiteral("Toolbar styles"));
    form->SetColor(clBtnFace);
    // A size from the settings changes the form alone: rows and header keep their own measures, so
    // a smaller form cuts them off.
    const QSize size
        = settings.Size.isEmpty() ? QSize(kSceneWidth, kHeaderHeight + int(styles.size()) * kRowHeight) : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());

    auto* header = new TStylesHeader(form);
    header->SetName(QStringLiteral("Header"));
    header->SetParent(form);
    header->SetBounds(0, 0, kSceneWidth, kHeaderHeight);

    int top = kHeaderHeight;
    const QStringList names = UiDemoStyleNames();
    for (const QString& name : styles) {
        // A name's position in the full list is taken as the enum value, so the list must run in
        // the enum's order. The lookup can't use styles: with one style chosen, that list has a
        // single entry and the index would be 0 whichever style it is.
        const auto style = VodToolBarStylers::TToolBarStyle(names.indexOf(name));
        auto* styler = new TVodToolBarOfficeStyler(form);
        styler->SetName(QStringLiteral("Styler_") + name);
        // The style is set before the buttons are made, since GlowButton hands them the styler's
        // appearance as it stands then.
        styler->SetStyle(style);

        auto* row = new TStyleRow(form, styler, style, name);
        row->SetName(QStringLiteral("Row_") + name);
        row->SetParent(form);
        row->SetBounds(0, top, kSceneWidth, kRowHeight);
        GlowButton(form, row, styler, QStringLiteral("Normal"), name, 0);
        TVodGlowButton* hot = GlowButton(form, row, styler, QStringLiteral("Hot"), name, 1);
        // Hot as under the mouse, with its glow run to the end.
        hot->Perform(CM_MOUSEENTER, 0, 0);
        // Ticks the timer by hand, so the glow is finished before the form is returned and no
        // event loop is needed. The loop ends once the button no longer has a glow timer, which is
        // why the timer is fetched again each time round.
        while (hot->GlowTimer())
            hot->GlowTimer()->Timer();
        TVodGlowButton* checked = GlowButton(form, row, styler, QStringLiteral("Checked"), name, 2);
        checked->SetStyle(bsCheck);
        checked->SetDown(true);
        top += kRowHeight;
    }
    return form;
}
