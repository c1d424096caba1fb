// Menu stylers and their appearance parts.
#include "ui/controls/VodMenuStylers.h"

#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

// Implements the parts a styled menu is painted from and the styler that owns them. Many setters
// store or copy their value and then call Refresh, which does nothing until a menu is attached;
// RefreshMenu looks for the menu's IVodMenu side and has the items rebuilt only when one of its
// flags is set. The styler's SetMenu hands one raw menu pointer to its menu parts, and
// Notification clears it again when that menu is removed. Assign on a part copies values into the
// existing object, and the styler setter around it then asks for the refresh.
void RefreshMenu(TMenu* menu, bool rebuild, bool resize)
{
    // A cross-cast: TMenu itself does not offer IVodMenu, so an ordinary menu gives nullptr here.
    // A null menu does too, since dynamic_cast passes null through.
    auto* vodMenu = dynamic_cast<IVodMenu*>(menu);
    if (!vodMenu)
        return;
    // With both flags false nothing is called on the menu at all, so a colour change alone never
    // costs a new layout.
    if (rebuild || resize)
        vodMenu->RebuildItems();
}

namespace {

// A copy of the screen menu font with the given height (0: keep).
std::unique_ptr<TFont> MenuFontCopy(int height)
{
    // Screen is read at once, so it must exist before a part or styler that calls this is
    // constructed. The result is a separate font, and changing it leaves the screen's menu font
    // alone.
    auto font = std::make_unique<TFont>();
    font->Assign(Screen->MenuFont());
    // 0 works as "keep" because the screen font's own height then stays in place; the notes fonts
    // use that and shrink the size afterwards, while the item fonts pass -12.
    if (height)
        font->SetHeight(height);
    return font;
}

void Refresh(TMenu* menu, bool rebuild)
{
    if (menu)
        RefreshMenu(menu, rebuild, false);
}

// Returns a reference so that one range check serves both reading and writing. With a count of 4,
// indexes 0 to 3 pass, while -1 and 4 raise before an element is touched.
TColor& Indexed(TColor* values, int count, int index)
{
    if (index < 0 || index >= count)
        RaiseInvalidPropertyIndex(index);
    return values[index];
}

// The index-th of a pair of colour fields (0: first, 1: second); another index raises
// EInvalidPropertyIndex.
template <class Color>
Color& PairColor(Color& first, Color& second, int index)
{
    // The check comes before the reference is formed, so a setter given index 2 raises with both
    // colours unchanged and never gets to its refresh. Color is deduced as const in the const
    // getters and as plain TColor in the setters.
    if (index < 0 || index > 1)
        RaiseInvalidPropertyIndex(index);
    return index == 0 ? first : second;
}

// Draws a glyph bitmap (black on white, transparent by its white background).
std::unique_ptr<TBitmap> MakeGlyph(int w, int h, const std::function<void(QPainter&)>& paint)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(w, h);
    QImage* image = bitmap->Image();
    // White must cover the whole image first, because whatever the callback leaves unpainted is
    // meant to become transparent.
    image->fill(Qt::white);
    {
        // The inner block ends the painter before the bitmap is set up further and returned; a
        // QPainter must not stay active on an image that others go on to use.
        QPainter painter(image);
        // Smoothing would leave grey edge pixels that are not the transparent white and would show
        // as a fringe around the glyph.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        paint(painter);
    }
    bitmap->SetTransparent(true);
    bitmap->SetTransparentMode(tmAuto);
    return bitmap;
}

// The caller keeps its bitmap and the part gets a new one of its own. The result is never a null
// pointer, which UpdateResources relies on when it tests FSubMenu.
std::unique_ptr<TBitmap> CopyTransparent(const TBitmap* value)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(value);
    bitmap->SetTransparent(true);
    return bitmap;
}

} // namespace

// --- TGradientBar ----------------------------------------------------------------------

TGradientBar::TGradientBar() = default;

TColor TGradientBar::ColorProp(int index) const { return PairColor(FColor, FColorTo, index); }

void TGradientBar::SetColorProp(int index, TColor value) { PairColor(FColor, FColorTo, index) = value; }

// Copies the two colours and the direction but not the menu, so a part stays attached to the menu
// it already serves. Nothing is refreshed here; that is left to the caller.
void TGradientBar::Assign(const TPersistent* source)
{
    if (auto* bar = dynamic_cast<const TGradientBar*>(source)) {
        FColor = bar->FColor;
        FColorTo = bar->FColorTo;
        FGradientDirection = bar->FGradientDirection;
        return;
    }
    TPersistent::Assign(source);
}

// --- TIconBar ----------------------------------------------------------------------------

TIconBar::TIconBar()
{
    FColor = 0xFFF9F9;
    FColorTo = 0xBBA0A1;
    FGradientDirection = gdHorizontal;
}

TColor TIconBar::CheckColorProp(int index) const
{
    return PairColor(FCheckColor, FCheckColorTo, index);
}

// An invalid index raises before the refresh. The refresh asks for no rebuild, as a colour does
// not alter an item's measurements.
void TIconBar::SetCheckColorProp(int index, TColor value)
{
    PairColor(FCheckColor, FCheckColorTo, index) = value;
    Refresh(FMenu, false);
}

TColor TIconBar::RadioColorProp(int index) const
{
    return PairColor(FRadioColor, FRadioColorTo, index);
}

void TIconBar::SetRadioColorProp(int index, TColor value)
{
    PairColor(FRadioColor, FRadioColorTo, index) = value;
    Refresh(FMenu, false);
}

void TIconBar::SetSize(int value)
{
    // Values below the minimum are raised rather than refused: 10 is stored as 16, 30 stays 30.
    // The width takes part in the item layout, hence the rebuild.
    FSize = std::max(value, 16);
    Refresh(FMenu, true);
}

void TIconBar::Assign(const TPersistent* source)
{
    if (auto* bar = dynamic_cast<const TIconBar*>(source)) {
        FCheckColor = bar->FCheckColor;
        FCheckColorTo = bar->FCheckColorTo;
        FCheckBorder = bar->FCheckBorder;
        FCheckGradientDirection = bar->FCheckGradientDirection;
        FRadioColor = bar->FRadioColor;
        FRadioColorTo = bar->FRadioColorTo;
        FRadioBorder = bar->FRadioBorder;
        FRadioGradientDirection = bar->FRadioGradientDirection;
        FSize = bar->FSize;
        FSeparatorColor = bar->FSeparatorColor;
        return;
    }
    TGradientBar::Assign(source);
}

// --- TSelectedItem -----------------------------------------------------------------------

TSelectedItem::TSelectedItem() : FFont(MenuFontCopy(-12)), FNotesFont(MenuFontCopy(0))
{
    FColor = 0xC2EEFF;
    FColorTo = clNone;
    FGradientDirection = gdVertical;
    FFont->SetColor(clWindowText);
    // The notes font begins as the unchanged menu font and is then made two points smaller, so a 9
    // point menu font gives 7 point notes.
    FNotesFont->SetSize(FNotesFont->Size() - 2);
    FNotesFont->SetColor(clWindowText);
}

TSelectedItem::~TSelectedItem() = default;

void TSelectedItem::SetFont(const TFont* value)
{
    // Copies into the font the part already owns, so a pointer obtained from Font() stays valid
    // and the caller keeps its own font. A font changes text measurements, so the items are
    // rebuilt.
    FFont->Assign(value);
    Refresh(FMenu, true);
}

void TSelectedItem::SetNotesFont(const TFont* value)
{
    FNotesFont->Assign(value);
    Refresh(FMenu, true);
}

void TSelectedItem::SetUseSystemFont(bool value)
{
    FUseSystemFont = value;
    Refresh(FMenu, true);
}

TColor TSelectedItem::CheckColorProp(int index) const
{
    return PairColor(FCheckColor, FCheckColorTo, index);
}

void TSelectedItem::SetCheckColorProp(int index, TColor value)
{
    PairColor(FCheckColor, FCheckColorTo, index) = value;
    Refresh(FMenu, false);
}

TColor TSelectedItem::RadioColorProp(int index) const
{
    return PairColor(FRadioColor, FRadioColorTo, index);
}

void TSelectedItem::SetRadioColorProp(int index, TColor value)
{
    PairColor(FRadioColor, FRadioColorTo, index) = value;
    Refresh(FMenu, false);
}

void TSelectedItem::Assign(const TPersistent* source)
{
    if (auto* item = dynamic_cast<const TSelectedItem*>(source)) {
        FColor = item->FColor;
        FColorTo = item->FColorTo;
        FGradientDirection = item->FGradientDirection;
        FColorMirror = item->FColorMirror;
        FColorMirrorTo = item->FColorMirrorTo;
        FBorderColor = item->FBorderColor;
        FFont->Assign(item->FFont.get());
        FUseSystemFont = item->FUseSystemFont;
        FCheckColor = item->FCheckColor;
        FCheckColorTo = item->FCheckColorTo;
        FCheckGradientDirection = item->FCheckGradientDirection;
        FRadioColor = item->FRadioColor;
        FRadioColorTo = item->FRadioColorTo;
        FRadioBorder = item->FRadioBorder;
        FRadioGradientDirection = item->FRadioGradientDirection;
        return;
    }
    // Reached when the source is no TSelectedItem: another TGradientBar still gives its two
    // colours and direction, and anything else goes on to TPersistent::Assign.
    TGradientBar::Assign(source);
}

// --- TRootItem ---------------------------------------------------------------------------

TRootItem::TRootItem() : FFont(MenuFontCopy(-12))
{
    FColor = 0xE5D7D7;
    FColorTo = 0xF7F2F2;
    FGradientDirection = gdHorizontal;
}

TRootItem::~TRootItem() = default;

void TRootItem::SetFont(const TFont* value)
{
    FFont->Assign(value);
    Refresh(FMenu, true);
}

void TRootItem::SetUseSystemFont(bool value)
{
    FUseSystemFont = value;
    Refresh(FMenu, true);
}

// Overwrites the whole of FFont, including the height chosen in the constructor and a font given
// to SetFont, and does not refresh. SetUseSystemFont only stores the flag, so the font itself
// changes when this is called; switching the flag off does not bring an earlier font back.
void TRootItem::UpdateFont()
{
    if (FUseSystemFont)
        FFont->Assign(Screen->MenuFont());
}

TColor TRootItem::SelectedColorProp(int index) const
{
    // The const_cast only lets the const getter share Indexed with the setter; the element is
    // returned by value, so the array cannot be changed through it.
    return Indexed(const_cast<TColor*>(FSelected), 4, index);
}

void TRootItem::SetSelectedColorProp(int index, TColor value)
{
    Indexed(FSelected, 4, index) = value;
    Refresh(FMenu, true);
}

TColor TRootItem::HoverColorProp(int index) const { return Indexed(const_cast<TColor*>(FHover), 4, index); }

void TRootItem::SetHoverColorProp(int index, TColor value)
{
    Indexed(FHover, 4, index) = value;
    Refresh(FMenu, true);
}

void TRootItem::Assign(const TPersistent* source)
{
    if (auto* item = dynamic_cast<const TRootItem*>(source)) {
        FFont->Assign(item->FFont.get());
        FUseSystemFont = item->FUseSystemFont;
        FSelected[0] = item->FSelected[0];
        FSelected[1] = item->FSelected[1];
        FSelectedGradientDirection = item->FSelectedGradientDirection;
        FSelectedBorderColor = item->FSelectedBorderColor;
        FSelectedTextColor = item->FSelectedTextColor;
        FHover[0] = item->FHover[0];
        FHover[1] = item->FHover[1];
        FHoverGradientDirection = item->FHoverGradientDirection;
        FHoverBorderColor = item->FHoverBorderColor;
        FHoverTextColor = item->FHoverTextColor;
        FSelected[2] = item->FSelected[2];
        FSelected[3] = item->FSelected[3];
        return;
    }
    TGradientBar::Assign(source);
}

// --- TBackground -------------------------------------------------------------------------

TBackground::TBackground()
{
    FColor = 0xFFFAFD;
    FColorTo = clNone;
    FGradientDirection = gdVertical;
}

TBackground::~TBackground() = default;

TPicture* TBackground::Image()
{
    if (!FImage)
        FImage = std::make_unique<TPicture>();
    // Repeated on each call because Assign on the picture can bring in a different graphic. A
    // bitmap just assigned becomes transparent at the next call of Image(), not during the
    // assignment. Other kinds of graphic are left as they are.
    if (auto* bitmap = dynamic_cast<TBitmap*>(FImage->Graphic())) {
        bitmap->SetTransparent(true);
        bitmap->SetTransparentMode(tmAuto);
    }
    return FImage.get();
}

// A picture that Image() created but nobody filled counts as no image. The tests run from left to
// right, so the graphic is asked only when it exists.
bool TBackground::HasImage() const { return FImage && FImage->Graphic() && !FImage->Graphic()->Empty(); }

void TBackground::SetImage(TPicture* value)
{
    // Null drops the picture object itself, so pointers from an earlier Image() call end here; the
    // other branch keeps the object and replaces its contents.
    if (!value)
        FImage.reset();
    else
        Image()->Assign(value);
    Refresh(FMenu, false);
}

// Works out x and y separately, from the horizontal and then the vertical half of FPosition. For a
// rect at 0,0 of 100 x 60, a 20 x 10 picture and offsets 3 and 4, bpBottomRight gives x = 100 + 3
// - 20 = 83 and y = 60 + 4 - 10 = 54, and bpCenter gives 43 and 29.
void TBackground::CalcPicturePosition(const TRect& rect, int& x, int& y)
{
    x = rect.Left;
    y = rect.Top;
    // Must come before the size is read, since FImage may be null.
    if (!HasImage())
        return;
    const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
    const int pw = FImage->Width(), ph = FImage->Height();
    switch (FPosition) {
    case bpTopLeft: case bpBottomLeft: x += FOffsetX; break;
    case bpTopRight: case bpBottomRight: x += width + FOffsetX - pw; break;
    // A picture wider than the rect gives a negative half difference, so it starts left of the
    // rect and overhangs on both sides: width 100 and picture 120 give -10 before the offset.
    case bpTopCenter: case bpBottomCenter: case bpCenter: x += (width - pw) / 2 + FOffsetX; break;
    // Tiled and stretched pictures land here and start at the rect's corner, with the offsets left
    // out.
    default: break;
    }
    switch (FPosition) {
    case bpTopLeft: case bpTopRight: case bpTopCenter: y += FOffsetY; break;
    case bpBottomLeft: case bpBottomRight: case bpBottomCenter: y += height + FOffsetY - ph; break;
    case bpCenter: y += (height - ph) / 2 + FOffsetY; break;
    default: break;
    }
}

// The bitmap stays owned by this object and is never replaced, so the pointer lasts as long as the
// background does.
TBitmap* TBackground::Bitmap()
{
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

void TBackground::Assign(const TPersistent* source)
{
    if (auto* background = dynamic_cast<const TBackground*>(source)) {
        // Reads the source's field directly because Image() is not const and would create a
        // picture there. A source without a picture also removes the one held here.
        if (background->FImage)
            Image()->Assign(background->FImage.get());
        else
            FImage.reset();
        FOffsetX = background->FOffsetX;
        FOffsetY = background->FOffsetY;
        FPosition = background->FPosition;
        FColor = background->FColor;
        FColorTo = background->FColorTo;
        return;
    }
    TGradientBar::Assign(source);
}

// --- TSeparator --------------------------------------------------------------------------

TSeparator::TSeparator()
{
    FColor = 0x8F6D6E;
    FColorTo = clNone;
    FGradientDirection = gdHorizontal;
}

void TSeparator::Assign(const TPersistent* source)
{
    if (auto* separator = dynamic_cast<const TSeparator*>(source)) {
        FWidth = separator->FWidth;
        FGradientType = separator->FGradientType;
        FGradientWidth = separator->FGradientWidth;
        FMargin = separator->FMargin;
    }
    // There is deliberately no return above: for a TSeparator source too, the inherited call is
    // what copies the colours and the gradient direction.
    TGradientBar::Assign(source);
}

// --- TMenuGlyphs -------------------------------------------------------------------------

TMenuGlyphs::TMenuGlyphs() { UpdateResources(1.0f); }

TMenuGlyphs::~TMenuGlyphs() = default;

void TMenuGlyphs::SetSubMenu(TBitmap* value)
{
    // The copy is finished before the old glyph is destroyed, so the part's own bitmap may be
    // passed in. Pointers from an earlier SubMenu() call become invalid.
    FSubMenu = CopyTransparent(value);
    Refresh(FMenu, false);
}

void TMenuGlyphs::SetCheck(TBitmap* value)
{
    FCheck = CopyTransparent(value);
    Refresh(FMenu, false);
}

void TMenuGlyphs::SetRadio(TBitmap* value)
{
    FRadio = CopyTransparent(value);
    Refresh(FMenu, false);
}

// Picks the class from the scale and redraws the three glyphs when it differs from the current
// one: 1.25 gives rtx1, 1.5 and 1.75 give rtx15, 2.5 gives rtx2. Glyphs set through the setters
// survive calls within the same class and are replaced when the class changes.
void TMenuGlyphs::UpdateResources(float dpi)
{
    const TResType type = dpi < 1.5f ? rtx1 : (dpi < 2.0f ? rtx15 : rtx2);
    if (type == FResType && FSubMenu)
        return;
    FResType = type;
    // Both tables are indexed by TResType, so their rows must keep the order rtx1, rtx15, rtx2.
    // The type computed above is never rtundefined, which would lie past the end.
    static const int glyphSizes[] = {16, 24, 32};
    static const int arrowSizes[][2] = {{4, 7}, {6, 10}, {8, 14}};
    const int n = glyphSizes[type];
    // The shapes are laid out on a 16 unit grid and scaled by k, which is 1, 1.5 or 2.
    const double k = n / 16.0;
    // Check mark: a thick tick in the glyph's middle.
    FCheck = MakeGlyph(n, n, [k](QPainter& p) {
        // Replaces the callback's default of no pen and black brush, because the tick is an open
        // line that has to be stroked, not filled.
        QPen pen(Qt::black, 2 * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4.5 * k, 8 * k), QPointF(7 * k, 10.5 * k), QPointF(11.5 * k, 5.5 * k)}));
    });
    // Radio mark: a filled dot.
    FRadio = MakeGlyph(n, n, [k](QPainter& p) { p.drawEllipse(QRectF(5.5 * k, 5.5 * k, 5 * k, 5 * k)); });
    // Submenu arrow: a triangle pointing right.
    const int aw = arrowSizes[type][0], ah = arrowSizes[type][1];
    FSubMenu = MakeGlyph(aw, ah, [aw, ah](QPainter& p) {
        // The tip sits at half the height, and the last term moves the lower corner down by one
        // for odd heights: 4 x 7 gives (0,0), (4,3), (0,7), while 6 x 10 gives (0,0), (6,5),
        // (0,9).
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(aw, ah / 2), QPoint(0, ah - 1 + (ah % 2))}));
    });
}

// A source of another class is ignored without an error. The glyphs are copied into new bitmaps,
// so the two objects share nothing afterwards.
void TMenuGlyphs::Assign(const TPersistent* source)
{
    auto* glyphs = dynamic_cast<const TMenuGlyphs*>(source);
    if (!glyphs)
        return;
    FSubMenu = CopyTransparent(glyphs->FSubMenu.get());
    FCheck = CopyTransparent(glyphs->FCheck.get());
    FRadio = CopyTransparent(glyphs->FRadio.get());
}

// --- TBarCaption / TSideBar --------------------------------------------------------------

TBarCaption::TBarCaption() : FFont(std::make_unique<TFont>())
{
    FFont->SetName(QStringLiteral("Tahoma"));
    FFont->SetSize(14);
    FFont->SetColor(clWhite);
    FFont->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic));
}

TBarCaption::~TBarCaption() = default;

void TBarCaption::SetFont(const TFont* value)
{
    FFont->Assign(value);
    Refresh(FMenu, true);
}

void TBarCaption::Assign(const TPersistent* source)
{
    if (auto* caption = dynamic_cast<const TBarCaption*>(source)) {
        FCaptionOffset = caption->FCaptionOffset;
        FAlignment = caption->FAlignment;
        FCaption = caption->FCaption;
        FFont->Assign(caption->FFont.get());
        FShadowColor = caption->FShadowColor;
        FHighlightColor = caption->FHighlightColor;
        FDepth = caption->FDepth;
        FDirection = caption->FDirection;
        return;
    }
    TPersistent::Assign(source);
}

// The two backgrounds are separate objects, and attaching a menu to the side bar does not pass it
// on to them. Changes made directly on them therefore refresh nothing, while SetBackground and
// SetImage refresh through the side bar's own menu.
TSideBar::TSideBar() : FBackground(std::make_unique<TBackground>()), FImage(std::make_unique<TBackground>()) {}

TSideBar::~TSideBar() = default;

void TSideBar::SetBackground(const TBackground* value)
{
    FBackground->Assign(value);
    if (FBackground->HasImage())
        FBackground->Image(); // makes a bitmap graphic transparent
    Refresh(FMenu, true);
}

void TSideBar::SetImage(const TBackground* value)
{
    FImage->Assign(value);
    Refresh(FMenu, true);
}

void TSideBar::SetVisible(bool value)
{
    FVisible = value;
    // Only a main menu on a form has a window whose items can be rebuilt for this.
    if (FMenu && FMenu->InheritsFrom(QStringLiteral("TVodMainMenu")) && FMenu->Owner())
        Refresh(FMenu, true);
}

void TSideBar::Assign(const TPersistent* source)
{
    if (auto* bar = dynamic_cast<const TSideBar*>(source)) {
        // Goes through the setter, so a main menu with an owner is rebuilt here already; the
        // styler's SetSideBar asks for another rebuild once the remaining fields are copied.
        SetVisible(bar->FVisible);
        FImage->Assign(bar->FImage.get());
        FBackground->Assign(bar->FBackground.get());
        FPosition = bar->FPosition;
        FSize = bar->FSize;
        FSplitterWidth = bar->FSplitterWidth;
        FSplitterMargin = bar->FSplitterMargin;
        FSplitterGradientWidth = bar->FSplitterGradientWidth;
        FSplitterGradientType = bar->FSplitterGradientType;
        FBorderColor = bar->FBorderColor;
    }
    // Runs for a TSideBar source as well and copies the caption, its font, colours and direction.
    TBarCaption::Assign(source);
}

// --- TButtonAppearance -------------------------------------------------------------------

TButtonAppearance::TButtonAppearance() : FCaptionFont(std::make_unique<TFont>())
{
    FCaptionFont->SetName(QStringLiteral("Segoe UI"));
}

TButtonAppearance::~TButtonAppearance() = default;

// OnChange may be unset, and calling an empty handler has to be avoided. The handler receives this
// object as its sender.
void TButtonAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TButtonAppearance::SetGradientDirection(TGradientDirection value)
{
    // Writing the current value again raises no event, so a handler that sets the same direction
    // does not call itself endlessly.
    if (FGradientDirection != value) {
        FGradientDirection = value;
        Changed();
    }
}

void TButtonAppearance::SetCaptionFont(const TFont* value)
{
    // Fonts are not compared, so each call notifies, even with an equal font.
    FCaptionFont->Assign(value);
    Changed();
}

void TButtonAppearance::SetUseSystemFont(bool value)
{
    FUseSystemFont = value;
    if (value)
        FCaptionFont->SetName(QStringLiteral("Segoe UI"));
}

void TButtonAppearance::Assign(const TPersistent* source)
{
    auto* a = dynamic_cast<const TButtonAppearance*>(source);
    if (!a)
        return;
    FColor = a->FColor;
    FColorTo = a->FColorTo;
    FHoverColor = a->FHoverColor;
    FHoverColorTo = a->FHoverColorTo;
    FDownColor = a->FDownColor;
    FDownColorTo = a->FDownColorTo;
    FGradientDirection = a->FGradientDirection;
    FBorderColor = a->FBorderColor;
    FHoverBorderColor = a->FHoverBorderColor;
    FDownBorderColor = a->FDownBorderColor;
}

// --- TCustomVodMenuStyler ----------------------------------------------------------------

TCustomVodMenuStyler::TCustomVodMenuStyler(TComponent* owner)
    : TComponent(owner), FSeparator(std::make_unique<TSeparator>()), FBackground(std::make_unique<TBackground>()),
      FFont(MenuFontCopy(-12)), FIconBar(std::make_unique<TIconBar>()), FGlyphs(std::make_unique<TMenuGlyphs>()),
      FRootItem(std::make_unique<TRootItem>()), FSelectedItem(std::make_unique<TSelectedItem>()),
      FSideBar(std::make_unique<TSideBar>()), FNotesFont(MenuFontCopy(0)),
      FButtonAppearance(std::make_unique<TButtonAppearance>())
{
    // MenuFontCopy(0) kept the screen font's size, which is now lowered by two so that notes
    // appear smaller than the item text.
    FNotesFont->SetSize(FNotesFont->Size() - 2);
    FNotesFont->SetColor(0x808080);
}

TCustomVodMenuStyler::~TCustomVodMenuStyler() = default;

void TCustomVodMenuStyler::SetUseSystemFont(bool value)
{
    FUseSystemFont = value;
    Refresh(FMenu, true);
}

void TCustomVodMenuStyler::SetSeparator(const TSeparator* value)
{
    // Copies into the part the styler already owns: pointers from Separator() stay valid and the
    // part keeps its menu. The other part setters here work the same way.
    FSeparator->Assign(value);
    Refresh(FMenu, false);
}

void TCustomVodMenuStyler::SetBackground(const TBackground* value)
{
    FBackground->Assign(value);
    Refresh(FMenu, false);
}

void TCustomVodMenuStyler::SetFont(const TFont* value)
{
    FFont->Assign(value);
    Refresh(FMenu, true);
}

void TCustomVodMenuStyler::SetIconBar(const TIconBar* value)
{
    FIconBar->Assign(value);
    Refresh(FMenu, false);
}

void TCustomVodMenuStyler::SetGlyphs(const TMenuGlyphs* value)
{
    FGlyphs->Assign(value);
    Refresh(FMenu, false);
}

void TCustomVodMenuStyler::SetRootItem(const TRootItem* value)
{
    FRootItem->Assign(value);
    Refresh(FMenu, false);
}

void TCustomVodMenuStyler::SetSelectedItem(const TSelectedItem* value)
{
    FSelectedItem->Assign(value);
    Refresh(FMenu, false);
}

void TCustomVodMenuStyler::SetSideBar(const TSideBar* value)
{
    FSideBar->Assign(value);
    Refresh(FMenu, true);
}

void TCustomVodMenuStyler::SetNotesFont(const TFont* value)
{
    FNotesFont->Assign(value);
    Refresh(FMenu, true);
}

void TCustomVodMenuStyler::SetAntiAlias(TAntiAlias value)
{
    FAntiAlias = value;
    Refresh(FMenu, true);
}

void TCustomVodMenuStyler::SetButtonAppearance(const TButtonAppearance* value) { FButtonAppearance->Assign(value); }

TBitmap* TCustomVodMenuStyler::BackgroundBitmap()
{
    if (!FBackgroundBitmap)
        FBackgroundBitmap = std::make_unique<TBitmap>();
    return FBackgroundBitmap.get();
}

// The parts hold plain pointers without any notification of their own, so each part that can
// refresh must be listed here; one left out would keep its previous menu. The button appearance
// has no menu and is not listed. With nullptr, the final Refresh does nothing.
void TCustomVodMenuStyler::SetMenu(TMenu* value)
{
    SetNotifiedField(FMenu, value);
    FBackground->SetMenu(value);
    FIconBar->SetMenu(value);
    FSelectedItem->SetMenu(value);
    FRootItem->SetMenu(value);
    FGlyphs->SetMenu(value);
    FSideBar->SetMenu(value);
    FSeparator->SetMenu(value);
    Refresh(FMenu, false);
}

// Uses the setters rather than the fields, so an attached menu is rebuilt several times: by
// SetSideBar, SetFont, SetNotesFont and SetUseSystemFont. The source's menu is not taken over.
void TCustomVodMenuStyler::Assign(const TPersistent* source)
{
    auto* styler = dynamic_cast<const TCustomVodMenuStyler*>(source);
    if (!styler)
        return;
    SetBackground(styler->FBackground.get());
    SetIconBar(styler->FIconBar.get());
    SetSelectedItem(styler->FSelectedItem.get());
    SetRootItem(styler->FRootItem.get());
    SetGlyphs(styler->FGlyphs.get());
    SetSideBar(styler->FSideBar.get());
    SetSeparator(styler->FSeparator.get());
    SetFont(styler->FFont.get());
    SetNotesFont(styler->FNotesFont.get());
    SetUseSystemFont(styler->FUseSystemFont);
}

void TCustomVodMenuStyler::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Removal of other components is reported here as well, hence the comparison. Clearing through
    // SetMenu also resets the parts, whose later setters would otherwise reach a destroyed menu.
    if (operation == opRemove && component == FMenu)
        SetMenu(nullptr);
}

TVodMenuStyler::TVodMenuStyler(TComponent* owner) : TCustomVodMenuStyler(owner) {}
