// The picture button (the glyph shown as the Qt button's icon) and the speed button.
#include "platform/gui/Buttons.h"

#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/ControlsRegistration.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

// Cuts image number index, counted from 0, out of a horizontal strip of numGlyphs equal images and
// gives it usable alpha. An empty glyph yields a null QImage, which callers test with isNull.
// TBitBtn takes only image 0; TSpeedButton::Paint also takes image 1 for the disabled look.
QImage ButtonGlyphImage(TBitmap* glyph, int numGlyphs, int index)
{
    if (glyph->Empty())
        return QImage();
    // Integer division drops leftover columns: a 32 pixel strip with 2 glyphs gives width 16, so
    // index 1 starts at x = 16. The inner max prevents a division by zero, the outer one a zero
    // width.
    const int width = std::max(1, glyph->Width() / std::max(1, numGlyphs));
    QImage image = glyph->Image()->copy(width * index, 0, width, glyph->Height());
    // A bitmap without meaningful alpha is colour keyed instead: pixels matching the transparent
    // colour become fully clear, the others fully opaque. The comparison masks off the alpha byte,
    // which carries nothing here. Bitmaps with other alpha formats keep their own alpha.
    if (glyph->AlphaFormat() == afIgnored) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        const COLORREF transparent = ColorToColorRef(glyph->TransparentColor());
        const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = (line[x] & 0xFFFFFF) == (key & 0xFFFFFF) ? 0 : (line[x] | 0xFF000000u);
        }
    }
    return image;
}

// ---------------------------------------------------------------------------------------
// TBitBtn
// ---------------------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), FGlyph(std::make_unique<TBitmap>())
{
    // Changes made directly to the glyph, without SetGlyph, also reach the icon this way.
    FGlyph->OnChange = [this](TObject*) { GlyphChanged(); };
}

TBitBtn::~TBitBtn()
{
    // The handler captures this, and FGlyph is destroyed only after this body, so it is detached
    // first to keep a late change from calling into a half-destroyed button.
    FGlyph->OnChange = nullptr;
}

// Copies value into the button's own bitmap; null empties it. The glyph count is then derived from
// the shape: 64x16 gives 4, while 80x16 (5 images) or 24x16 leaves the count as it was. A count
// set earlier can thus be replaced, so set NumGlyphs after the glyph to override the guess.
void TBitBtn::SetGlyph(const TBitmap* value)
{
    if (value)
        FGlyph->Assign(value);
    else
        FGlyph->SetSize(0, 0);
    // A strip of square images holds as many glyphs as fit (up to four).
    if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
        const int count = FGlyph->Width() / FGlyph->Height();
        if (count >= 1 && count <= 4)
            FNumGlyphs = count;
    }
    // Needed even if the assignment already raised OnChange, because the count may have changed
    // since and it decides where the image is cut.
    GlyphChanged();
}

void TBitBtn::SetNumGlyphs(int value)
{
    FNumGlyphs = std::clamp(value, 1, 4);
    GlyphChanged();
}

void TBitBtn::GlyphChanged()
{
    const QImage image = ButtonGlyphImage(FGlyph.get(), FNumGlyphs, 0);
    if (image.isNull()) {
        PushButton()->setIcon(QIcon());
        return;
    }
    PushButton()->setIcon(QIcon(QPixmap::fromImage(image)));
    // Qt scales an icon down to the button's icon size, so a larger glyph would shrink without
    // this.
    PushButton()->setIconSize(image.size());
}

// ---------------------------------------------------------------------------------------
// TSpeedButton
// ---------------------------------------------------------------------------------------

namespace {

// The disabled look of a one-image glyph: its shape in the shadow colour.
QImage GreyedGlyph(const QImage& image)
{
    // ARGB32 guarantees one 32-bit QRgb per pixel, which the loop relies on. Only the colour is
    // replaced; each pixel's alpha survives and preserves the outline.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const COLORREF shadow = ColorToColorRef(clBtnShadow);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgba(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow), qAlpha(line[x]));
    }
    return result;
}

// Draws an ARGB image on canvas at (x, y), blended by its alpha.
void DrawImage(TCanvas* canvas, int x, int y, const QImage& image)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetAlphaFormat(afDefined);
    bitmap.SetSize(image.width(), image.height());
    {
        // The inner scope ends the painter before the bitmap is drawn. Source mode copies pixels
        // with their alpha instead of blending them into the bitmap's initial content.
        QPainter painter(bitmap.Image());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
    }
    canvas->Draw(x, y, &bitmap);
}

} // namespace

TSpeedButton::TSpeedButton(TComponent* owner)
    : TGraphicControl(owner)
    , FGlyph(std::make_unique<TBitmap>())
{
    SetBounds(Left(), Top(), 23, 22);
    SetControlStyle(ControlStyle() | csCaptureMouse | csClickEvents | csDoubleClicks);
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton()
{
    FGlyph->OnChange = nullptr;
}

void TSpeedButton::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap* value)
{
    if (value)
        FGlyph->Assign(value);
    else
        FGlyph->SetSize(0, 0);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value)
{
    // Two images at most: the normal one and the disabled one.
    FNumGlyphs = std::clamp(value, 1, 2);
    Invalidate();
}

void TSpeedButton::SetPressed(bool value)
{
    if (value == FPressed)
        return;
    FPressed = value;
    Invalidate();
}

// Draws the edge, then glyph and caption centred as one block. A disabled button never looks
// pressed or hot, whatever FPressed and FHot hold.
void TSpeedButton::Paint()
{
    TCanvas* canvas = Canvas();
    TRect rect = ClientRect();
    const bool enabled = isEnabled();
    const bool down = FPressed && enabled;
    if (FFlat) {
        if (down)
            DrawEdge(canvas->Handle(), rect, BDR_SUNKENOUTER, BF_RECT);
        else if (FHot && enabled)
            DrawEdge(canvas->Handle(), rect, BDR_RAISEDINNER, BF_RECT);
    } else {
        // BF_MIDDLE also fills the face; the flat branch leaves whatever lies behind the button
        // visible.
        DrawEdge(canvas->Handle(), rect, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }

    QImage glyph;
    // A disabled button uses the second image if there is one, else a greyed copy of the first.
    // The assignment inside the second condition loads image 0 for the enabled case too.
    if (!enabled && FNumGlyphs >= 2)
        glyph = ButtonGlyphImage(FGlyph.get(), FNumGlyphs, 1);
    else if (!(glyph = ButtonGlyphImage(FGlyph.get(), FNumGlyphs, 0)).isNull() && !enabled)
        glyph = GreyedGlyph(glyph);
    constexpr int Spacing = 4;
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    const QString caption = Caption();
    const int textWidth = caption.isEmpty() ? 0 : canvas->TextWidth(caption);
    const int textHeight = caption.isEmpty() ? 0 : canvas->TextHeight(caption);
    // The gap counts only when both parts exist. With a 16 pixel glyph and 30 pixel text the block
    // is 50 wide; in an 80 pixel button it starts at x = 15 and the text at 35, each one further
    // when pressed.
    const int contentWidth = glyph.width() + textWidth + (glyph.isNull() || caption.isEmpty() ? 0 : Spacing);
    const int shift = down ? 1 : 0;
    int x = (Width() - contentWidth) / 2 + shift;
    if (!glyph.isNull()) {
        DrawImage(canvas, x, (Height() - glyph.height()) / 2 + shift, glyph);
        x += glyph.width() + Spacing;
    }
    if (!caption.isEmpty()) {
        canvas->Font()->SetColor(enabled ? Font()->Color() : clGrayText);
        canvas->TextOut(x, (Height() - textHeight) / 2 + shift, caption);
    }
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && isEnabled())
        SetPressed(true);
    TGraphicControl::MouseDown(button, shift, x, y);
}

// Dragging off the held button raises it and dragging back lowers it again. SetPressed ignores an
// unchanged value, so moves within the button cause no repaint.
void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    // While held, the button shows down only with the pointer over it.
    if (MouseCapture() && (ControlState() & csLButtonDown))
        SetPressed(PtInRect(ClientRect(), TPoint {x, y}));
    TGraphicControl::MouseMove(shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Released whether or not the button is still enabled, and before the base class handles the
    // event.
    if (button == mbLeft)
        SetPressed(false);
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::CMMouseEnter(TMessage& message)
{
    TGraphicControl::CMMouseEnter(message);
    // FHot is tracked for raised buttons as well, so a later switch to flat draws the right edge,
    // but only the flat look depends on it and needs a repaint.
    if (message.LParam == 0 && !FHot) {
        FHot = true;
        if (FFlat)
            Invalidate();
    }
}

void TSpeedButton::CMMouseLeave(TMessage& message)
{
    TGraphicControl::CMMouseLeave(message);
    if (message.LParam == 0 && FHot) {
        FHot = false;
        if (FFlat)
            Invalidate();
    }
}

void RegisterButtonsClasses()
{
    RegisterStdCtrlsClasses();
    {
        using T = TBitBtn;
        RegisterClass<T, TButton>()
            .Component()
            .Object("Glyph", "TBitmap", &T::Glyph, &T::SetGlyph)
            .Property("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs)
            .Default(1)
            .Enum("Kind", "TBitBtnKind",
                {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry", "bkIgnore",
                    "bkAll"},
                &T::Kind, &T::SetKind)
            .Default(int(bkCustom));
    }
    {
        using T = TSpeedButton;
        // Kept in a variable so that RegisterControlBasics can add the shared control properties
        // to the same registration before the button's own follow.
        auto registration = RegisterClass<T, TGraphicControl>();
        registration.Component();
        RegisterControlBasics(registration);
        registration.Property("Caption", &TControl::Caption, &TControl::SetCaption)
            .Property("Flat", &T::Flat, &T::SetFlat)
            .Default(false)
            .Object("Glyph", "TBitmap", &T::Glyph, &T::SetGlyph)
            .Property("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs)
            .Default(1);
    }
}
