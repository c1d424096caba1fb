// Styled menu items: measuring, painting, their texts and the popup frame.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodMenus.h"

#include <algorithm>
#include <optional>

namespace {

// Measures and paints styled menu items, both those of a menu bar and those of a popup, and draws
// the popup's frame and side bar. MeasureMenuItem gives the sizes; DrawMenuItem then lays down
// side bar, icon column and background and hands over to DrawMenuItemContent for selection, mark,
// picture and texts. Both reach the styler through the item's menu and leave a visible item alone
// when there is none. They share the icon bar's size, which measuring may enlarge. The widths
// reserved in measuring have to match those taken off in painting, so a change to one usually
// needs the other.
const QString NoteBreak = QStringLiteral("\\n");
// The system's size of a menu bar item (non-client metrics at 96 dots per inch).
constexpr int SystemMenuBarItemWidth = 19;
constexpr int SystemMenuBarItemHeight = 19;

// Null for an item outside a styled menu. As the styler is reached through the menu interface, a
// styler that is not null also means that GetMenuInterface(item) is not null. DrawMenuItemContent
// relies on this and uses the menu without a test.
TCustomVodMenuStyler* StylerOf(TMenuItem* item)
{
    IVodMenu* menu = GetMenuInterface(item);
    return menu ? menu->GetCurrentMenuStyler() : nullptr;
}

// The DPI factor of the control that owns the item's menu; 1 for any other owner.
float ItemScale(TMenuItem* item)
{
    TMenu* menu = item->GetParentMenu();
    if (menu) {
        if (auto* control = dynamic_cast<TControl*>(menu->Owner()))
            return ControlDPIScale(control, nullptr);
    }
    return 1.0f;
}

// Scales a length or a font height and rounds it to a whole pixel. At 1.5 an icon column of 24
// becomes 36 and a font height of -12 becomes -18, with the sign kept.
int Scaled(float s, double value) { return int(Round(s * value)); }

// A visible sibling with Break set at or before the item (the side bar stops there).
bool BreakAtOrBefore(TMenuItem* item)
{
    TMenuItem* parent = item->Parent();
    if (!parent)
        return false;
    // The scan ends at the item itself, so a Break on a later sibling does not count. With items
    // A, B and C and Break set on B, the result is false for A and true for B and C.
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* sibling = parent->Items(i);
        if (sibling->Visible() && sibling->Break())
            return true;
        if (sibling == item)
            break;
    }
    return false;
}

// DrawMenuItem uses this to paint the side bar once per popup, with its first visible item. An
// item without a parent gives false.
bool IsFirstVisibleChild(TMenuItem* item)
{
    TMenuItem* parent = item->Parent();
    if (!parent)
        return false;
    for (int i = 0; i < parent->Count(); ++i) {
        if (parent->Items(i)->Visible())
            return parent->Items(i) == item;
    }
    return false;
}

// The caption's first line when notes are shown, else the whole caption.
QString FirstLine(const QString& caption, bool showNotes)
{
    // The break is two characters, a backslash followed by an n, and not a line feed. Without
    // notes the caption keeps them as ordinary text.
    const int at = caption.indexOf(NoteBreak);
    return showNotes && at >= 0 ? caption.left(at) : caption;
}

void UseFont(TCanvas* canvas, const TFont* font, float s)
{
    // Assign copies the height along with everything else, so the scaled height has to be set
    // after it. The styler's font stays as it is, and the factor does not build up over repeated
    // draws.
    canvas->Font()->Assign(font);
    canvas->Font()->SetHeight(Scaled(s, font->Height()));
}

void UseScreenMenuFont(TCanvas* canvas, float s)
{
    canvas->Font()->Assign(Screen->MenuFont());
    // The screen's menu font height is brought back to scale 1 by the division and then scaled for
    // this item. A height of -18 at a menu scale of 1.5 becomes -12 for an item at 1.0 and stays
    // -18 for an item at 1.5.
    canvas->Font()->SetHeight(int(Round(s * Screen->MenuFont()->Height() / GetMenuDPIScale())));
}

TSize MeasureText(TCanvas* canvas, const QString& text)
{
    TRect r{0, 0, 0, 0};
    // DT_CALCRECT makes DrawText size the rectangle and draw nothing. The extent is that of the
    // font now set in the canvas, so callers choose the font first.
    DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), text, -1, &r,
             DT_CALCRECT | DT_SINGLELINE);
    return TSize{RectWidth(r), RectHeight(r)};
}

// Declared here because DrawMenuItem needs it; the definition stands in the reopened namespace at
// the end.
void PaintBackgroundPicture(TCanvas* target, const TRect& all, TBackground* background);

// Item texts drawn through GDI+ while the styler smooths them (AntiAlias not aaNone): in the
// canvas font's family and point size, with the styler's text rendering hint, unwrapped,
// with "&" marking the underlined hotkey, in the canvas font's colour made opaque.
class TSmoothMenuText {
public:
    // The graphics object is bound to the canvas handle at once, while font and colour are read
    // from the canvas at each Draw. DrawMenuItemText depends on that when it switches to the notes
    // font and goes on with the same object. The canvas is held by plain pointer and has to
    // outlive it.
    TSmoothMenuText(TCanvas* canvas, TAntiAlias antiAlias)
        : FCanvas(canvas), FGraphics(canvas->Handle()), FFormat(StringFormatFlagsNoWrap)
    {
        // Any value other than aaClearType gets plain smoothing, so the caller has to rule out
        // aaNone before it creates the object.
        FGraphics.SetTextRenderingHint(antiAlias == aaClearType ? TextRenderingHintClearTypeGridFit
                                                                : TextRenderingHintAntiAlias);
        FFormat.SetHotkeyPrefix(HotkeyPrefixShow);
    }

    // The format is shared: an alignment set through it affects each later Draw and Height call on
    // this object.
    TGPStringFormat& Format() { return FFormat; }

    // Draws in the canvas font as it is now, with the given GDI+ font style.
    template <class Place>
    void Draw(const QString& text, const Place& place, int style)
    {
        // Family, size and colour come from the canvas font, but its style bits do not. A caller
        // that wants bold text has to pass it in the style argument.
        TGPFont font(FCanvas->Font()->Name(), float(FCanvas->Font()->Size()), style, UnitPoint);
        TGPSolidBrush brush(ColorToOpaqueARGB(FCanvas->Font()->Color()));
        FGraphics.DrawString(text, -1, &font, place, &FFormat, &brush);
    }

    // The height GDI+ measures for text in the canvas font, regular.
    float Height(const QString& text)
    {
        TGPFont font(FCanvas->Font()->Name(), float(FCanvas->Font()->Size()), FontStyleRegular, UnitPoint);
        TGPRectF box{};
        FGraphics.MeasureString(text, -1, &font, TGPPointF{0.0f, 0.0f}, &FFormat, box);
        return box.Height;
    }

private:
    TCanvas* FCanvas;
    TGPGraphics FGraphics;
    TGPStringFormat FFormat;
};

// The image list of an item's pictures: its menu's Images.
TCustomImageList* ItemImages(TMenuItem* item)
{
    TMenu* menu = item->GetParentMenu();
    return menu ? menu->Images() : nullptr;
}

// The styled menu's list for disabled items, or nullptr.
TCustomImageList* MenuDisabledImages(TMenuItem* item)
{
    TMenu* menu = item->GetParentMenu();
    // Each menu class has its own DisabledImages accessor, hence the two casts. An item without a
    // menu gives a null pointer, both casts then fail and the result is nullptr.
    if (auto* popup = dynamic_cast<TVodPopupMenu*>(menu))
        return popup->DisabledImages();
    if (auto* main = dynamic_cast<TVodMainMenu*>(menu))
        return main->DisabledImages();
    return nullptr;
}

// Rejects a null list, the index -1 and an index equal to Count.
bool HoldsIndex(const TCustomImageList* list, int index) { return list && index >= 0 && index < list->Count(); }

// The picture an item shows: the list it is drawn from (nullptr: no picture), its index
// there, and whether it is drawn enabled (a list of disabled pictures is drawn as it is).
struct TItemPicture {
    TCustomImageList* List = nullptr;
    int Index = -1;
    bool Enabled = true;
};

// An item's action image comes first: its action's index in the action list's Images
// (aiNormal) or in an action manager's LargeImages (aiLarge); a disabled item takes the
// manager's DisabledImages or LargeDisabledImages, else the menu's DisabledImages, when
// there is one. Otherwise the item's own index in its menu's Images, from the menu's
// DisabledImages for a disabled item when the menu has them.
TItemPicture ItemPicture(TMenuItem* item, const IVodMenu* menu)
{
    const bool enabled = item->Enabled();
    TCustomImageList* menuDisabled = MenuDisabledImages(item);
    // This path needs an action that belongs to an action list. When its picture cannot be found,
    // the code goes on to the item's own image index and does not leave the item without a
    // picture.
    if (auto* action = dynamic_cast<TCustomAction*>(item->Action()); action && action->ActionList()) {
        const int index = action->ImageIndex();
        const bool large = menu->GetActionImages() == aiLarge;
        auto* manager = dynamic_cast<TActionManager*>(action->ActionList());
        // Large pictures exist on an action manager only. With aiLarge and a plain action list
        // this is null, the index test below fails and the item's own picture is used.
        TCustomImageList* images = !large ? action->ActionList()->Images() : manager ? manager->LargeImages() : nullptr;
        if (HoldsIndex(images, index)) {
            if (!enabled) {
                TCustomImageList* disabled = !manager ? nullptr
                                             : large  ? manager->LargeDisabledImages()
                                                      : manager->DisabledImages();
                // A picture from a disabled list keeps the same index and is returned as enabled,
                // so that it is not dimmed a second time when drawn.
                if (disabled)
                    return {disabled, index, true};
                if (menuDisabled)
                    return {menuDisabled, index, true};
            }
            // Reached by an enabled item, or by a disabled one for which no disabled list was
            // found; Enabled then carries the item's real state to the image list.
            return {images, index, enabled};
        }
    }
    TCustomImageList* images = ItemImages(item);
    const int index = item->ImageIndex();
    if (!HoldsIndex(images, index))
        return {};
    if (!enabled && menuDisabled)
        return {menuDisabled, index, true};
    return {images, index, enabled};
}

void DrawGlyph(TCanvas* canvas, TBitmap* glyph, const TRect& box)
{
    if (!glyph || glyph->Empty())
        return;
    const TRect at = CenterRectOnMiddle(box, glyph->Width(), glyph->Height());
    // The glyph is drawn with clBtnText as the font colour of the canvas. The former colour is put
    // back because the texts share that font.
    const TColor oldColor = canvas->Font()->Color();
    canvas->Font()->SetColor(clBtnText);
    glyph->SetTransparent(true);
    canvas->Draw(at.Left, at.Top, glyph);
    canvas->Font()->SetColor(oldColor);
}

} // namespace

bool IsBarItem(TMenuItem* item)
{
    // A bar item has the main menu itself as its parent component. A null item gives false.
    return item && dynamic_cast<TMainMenu*>(item->GetParentComponent()) != nullptr;
}

IVodMenu* GetMenuInterface(TMenu* menu) { return dynamic_cast<IVodMenu*>(menu); }

IVodMenu* GetMenuInterface(TMenuItem* item)
{
    if (!item)
        return nullptr;
    // An item that sits in a menu is answered by that menu alone, with null if the menu is not a
    // styled one. The owner is asked only for an item that is in no menu.
    if (TMenu* menu = item->GetParentMenu())
        return GetMenuInterface(menu);
    return dynamic_cast<IVodMenu*>(item->Owner());
}

bool ShowSideBar(TMenuItem* item)
{
    TCustomVodMenuStyler* styler = StylerOf(item);
    if (!styler || !styler->SideBar()->Visible())
        return false;
    switch (styler->SideBar()->VisibleIn()) {
    case viFirstVisible: {
        auto* main = dynamic_cast<TMainMenu*>(item->GetParentMenu());
        // The item has to sit directly in a drop-down of the bar, and that drop-down has to belong
        // to the first visible bar item. Popup menus fail the cast above, and deeper submenus fail
        // the test of the grandparent.
        if (!main || !item->Parent() || item->Parent()->Parent() != main->Items())
            return false;
        for (int i = 0; i < main->Items()->Count(); ++i) {
            if (main->Items()->Items(i)->Visible())
                return main->Items()->Items(i) == item->Parent();
        }
        return false;
    }
    case viFirstLevel:
        // Accepts the top level of a popup menu and each drop-down of a bar, not just the first
        // one. Items of nested submenus match neither half.
        return dynamic_cast<TPopupMenu*>(item->GetParentComponent()) != nullptr
               || (item->Parent() && dynamic_cast<TMainMenu*>(item->Parent()->GetParentComponent()) != nullptr);
    case viAnyLevel:
        return !IsBarItem(item);
    }
    return false;
}

// T goes in as the available area. With DT_CALCRECT, plain text changes it to the measured extent,
// while captions with notes and smoothed text leave it as it was, so a caller must be ready for
// both. The font and brush style set here remain in the canvas afterwards.
void DrawMenuItemText(TMenuItem* item, TCanvas* canvas, const QString& text, UINT flags, TOwnerDrawState state,
                      TRect& t)
{
    TCustomVodMenuStyler* styler = StylerOf(item);
    IVodMenu* menu = GetMenuInterface(item);
    if (!styler || !menu)
        return;
    const float s = ItemScale(item);
    const bool bar = IsBarItem(item);
    const bool selected = state & odSelected;
    QString shown = text;
    // An empty caption has no extent of its own; the added blank gives the measurement the height
    // of a text line.
    if ((flags & DT_CALCRECT) && (shown.isEmpty() || shown == QStringLiteral("&")))
        shown += QLatin1Char(' ');

    canvas->Brush()->SetStyle(bsClear);
    // The font is chosen before any colour, since assigning a font replaces the colour too. On the
    // bar the selected colour is tried before the hover colour, and clNone leaves the font's own
    // colour in place.
    if (bar) {
        if (styler->RootItem()->UseSystemFont())
            UseScreenMenuFont(canvas, s);
        else
            UseFont(canvas, styler->RootItem()->Font(), s);
        if (selected && styler->RootItem()->SelectedTextColor() != clNone)
            canvas->Font()->SetColor(styler->RootItem()->SelectedTextColor());
        else if ((state & odHotLight) && styler->RootItem()->HoverTextColor() != clNone)
            canvas->Font()->SetColor(styler->RootItem()->HoverTextColor());
    } else if (!selected) {
        if (styler->UseSystemFont())
            UseScreenMenuFont(canvas, s);
        else
            UseFont(canvas, styler->Font(), s);
    } else {
        if (styler->SelectedItem()->UseSystemFont())
            UseScreenMenuFont(canvas, s);
        else
            UseFont(canvas, styler->SelectedItem()->Font(), s);
    }
    if (item->Default() || (state & odDefault))
        canvas->Font()->SetStyle(canvas->Font()->Style() | FontStyleBit(fsBold));
    // Comes after the other colour choices, so a disabled item looks disabled even while it is
    // selected or hot.
    if (!item->Enabled() || (state & (odDisabled | odGrayed)))
        canvas->Font()->SetColor(DisabledMenuTextColor());

    const bool notes = menu->GetShowNotes() && shown.contains(NoteBreak);
    const TAntiAlias antiAlias = styler->AntiAlias();
    if (notes) {
        // The first line in the item font at the top of T, the note lines below it in the
        // notes font.
        if (flags & DT_CALCRECT)
            return;
        const QStringList lines = shown.split(NoteBreak);
        const UINT lineFlags = flags & DT_SINGLELINE;
        std::optional<TSmoothMenuText> smooth;
        if (antiAlias != aaNone)
            smooth.emplace(canvas, antiAlias);
        // Taken while the item's font is still set, since the notes font replaces it below. The
        // plain branch places the first note with this height.
        const int firstHeight = canvas->TextHeight(QStringLiteral("gh"));
        if (smooth) {
            smooth->Draw(lines.first(), TGPPointF{float(t.Left), float(t.Top)}, FontStyleRegular);
        } else {
            TRect line = t;
            DrawText(canvas->RequiredState(TCanvas::csAllValid), lines.first(), -1, &line, lineFlags);
        }
        // The notes font brings its own colour with it. For a disabled item the colour chosen
        // above is put back, so that title and notes look alike.
        const TColor itemColor = canvas->Font()->Color();
        UseFont(canvas, selected ? styler->SelectedItem()->NotesFont() : styler->NotesFont(), s);
        if (!item->Enabled())
            canvas->Font()->SetColor(itemColor);
        if (smooth) {
            // Smoothed notes start 20 pixels below the first line's top, one measured "gh"
            // of the notes font apart.
            const float noteHeight = smooth->Height(QStringLiteral("gh"));
            float top = float(t.Top) + 20.0f;
            for (int i = 1; i < lines.size(); ++i) {
                smooth->Draw(lines[i], TGPPointF{float(t.Left), top}, FontStyleRegular);
                top += noteHeight;
            }
            return;
        }
        const int noteHeight = canvas->TextHeight(QStringLiteral("gh"));
        // Here the first note begins right below the title. With T at 40, a title height of 15 and
        // a note height of 12, the notes are drawn at 55 and 67.
        int top = t.Top + firstHeight;
        for (int i = 1; i < lines.size(); ++i) {
            TRect note{t.Left, top, t.Right, t.Bottom + top};
            DrawText(canvas->RequiredState(TCanvas::csAllValid), lines[i], -1, &note, lineFlags);
            top += noteHeight;
        }
        return;
    }

    if (antiAlias != aaNone) {
        // One smoothed string in T, centred vertically; a measuring pass keeps T as it is.
        if (flags & DT_CALCRECT)
            return;
        TSmoothMenuText smooth(canvas, antiAlias);
        smooth.Format().SetLineAlignment(StringAlignmentCenter);
        // Bar items are centred. In a popup the shortcut arrives with DT_RIGHT and goes to the far
        // edge, while captions start at the near edge.
        smooth.Format().SetAlignment(bar                  ? StringAlignmentCenter
                                     : (flags & DT_RIGHT) ? StringAlignmentFar
                                                          : StringAlignmentNear);
        const bool bold = item->Default() || (state & odDefault);
        smooth.Draw(shown, MakeGPRectF(float(t.Left), float(t.Top), float(RectWidth(t)), float(RectHeight(t))),
                    bold ? FontStyleBold : FontStyleRegular);
        return;
    }

    HDC dc = canvas->RequiredState(TCanvas::csAllValid);
    const int tab = shown.indexOf(QLatin1Char('\t'));
    // Text without a tab, and any measuring pass, goes through as one string, so a measured extent
    // covers both parts.
    if (tab < 0 || (flags & DT_CALCRECT)) {
        DrawText(dc, shown, -1, &t, flags);
        return;
    }
    TRect left = t;
    // Both parts end 20 pixels before the right edge. With T from 30 to 230, the text before the
    // tab is drawn from 30, and the text after it is aligned to end at 210.
    left.Right = t.Right - 20;
    DrawText(dc, shown.left(tab), -1, &left, flags);
    TRect right = left;
    DrawText(dc, shown.mid(tab + 1), -1, &right, flags | DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

// Width and height are read as well as written: for a popup item the height starts from the
// caller's value. The canvas font matters on entry too, because none is set here when the styler
// uses system fonts throughout. A hidden item gets zero for both.
void MeasureMenuItem(TMenuItem* item, TCanvas* canvas, int& width, int& height, bool sideBar)
{
    if (!item->Visible()) {
        width = 0;
        height = 0;
        return;
    }
    TCustomVodMenuStyler* styler = StylerOf(item);
    IVodMenu* menu = GetMenuInterface(item);
    if (!styler || !menu)
        return;
    const float s = ItemScale(item);
    const bool bar = IsBarItem(item);
    // The height set here stays as a lower limit for a bar item. The width is replaced below by
    // the picture's width or by -7.
    if (bar) {
        width = SystemMenuBarItemWidth;
        height = SystemMenuBarItemHeight;
    }
    if (item->IsLine()) {
        height = styler->Separator()->Width() + 2;
        width = -2;
        height = int(Round(height / double(s)));
        return;
    }
    if (!bar)
        width = Scaled(s, styler->IconBar()->Size());
    // Items have no bitmaps of their own here: an image list glyph or none.
    TCustomImageList* images = ItemImages(item);
    if (images && (item->ImageIndex() >= 0 || !bar)) {
        if (bar)
            width = images->Width();
        else if (images->Height() > height)
            height = images->Height();
        // Widens the shared icon column when the pictures do not fit. With 32-pixel pictures, a
        // column of 24 and scale 1 it becomes 4 + 32 = 36, and the next item finds 32 below 36 and
        // leaves it. Measuring therefore changes the styler.
        if (images->Width() > styler->IconBar()->Size())
            styler->IconBar()->SetSize(Scaled(s, 4) + images->Width());
    } else if (bar) {
        // Cancels the 7 pixels added with the text extent, so a bar item without a picture is
        // exactly as wide as its text.
        width = -7;
    } else {
        // Without an image list the row is made tighter. An incoming height of 20 becomes 17 here,
        // 19 after the 2 added below, and 20 again when it is rounded up to an even number.
        height -= 3;
    }
    if (!bar) {
        width += Scaled(s, 15);
        height += 2;
    }
    // A popup row is as wide as its title line and shortcut together; the note lines are measured
    // separately further down.
    QString text = FirstLine(item->Caption(), menu->GetShowNotes());
    if (item->ShortCut() != 0)
        text += ShortCutText(item->ShortCut(), menu->GetIntlKeybShortCuts());
    if (bar) {
        // If the bar uses the system font, the text is measured in whatever font the canvas
        // already has.
        if (!styler->RootItem()->UseSystemFont())
            UseFont(canvas, styler->RootItem()->Font(), s);
    } else if (!styler->UseSystemFont()) {
        UseFont(canvas, styler->Font(), s);
    } else if (!styler->SelectedItem()->UseSystemFont()) {
        // The normal row uses the system font but the selected one does not, so the selected font
        // is measured to give the row room for it.
        UseFont(canvas, styler->SelectedItem()->Font(), s);
    }
    const TSize extent = MeasureText(canvas, text);
    width += extent.cx + 7;
    int minimumHeight = extent.cy + 6;
    if (!bar) {
        if (item->ShortCut() & 0x200)
            width += MeasureText(canvas, QStringLiteral("Win+")).cx;
        // The same sum that DrawMenuItem takes off the row, under the same condition. If the two
        // differ, the texts no longer fit their rows.
        if (sideBar && !BreakAtOrBefore(item))
            width += Scaled(s, styler->SideBar()->Size()) + styler->SideBar()->SplitterWidth();
        // Rounds up to an even number: 19 becomes 20, and 20 stays 20.
        height = ((height + 1) / 2) * 2;
        width += HiddenMenuMargin;
        if (menu->GetShowNotes() && item->Caption().contains(NoteBreak)) {
            UseFont(canvas, styler->NotesFont(), s);
            const int h = MeasureText(canvas, QStringLiteral("gh")).cy;
            const QStringList lines = item->Caption().split(NoteBreak);
            int widest = 0;
            for (int i = 0; i < lines.size(); ++i) {
                widest = std::max(widest, MeasureText(canvas, lines[i]).cx);
                // Each line after the first adds one line height and a third. With an extent of 13
                // and h of 12, a caption with two notes needs 13 + 6 + 2 * 16 = 51 pixels.
                if (i + 1 < lines.size())
                    minimumHeight += h + h / 3;
            }
            // The widest line needs the icon column and the 8-pixel gap before the text as well.
            // The row is widened when this exceeds the width found from title and shortcut.
            const int needed = widest + HiddenMenuMargin + styler->IconBar()->Size() + 8;
            if (needed > width)
                width = needed;
        }
    }
    // Applied last, so neither a small picture nor a low incoming height can cut off the text.
    height = std::max(height, minimumHeight);
}

namespace {

// R is the item's whole rectangle and k the part beside the side bar; for a bar item the two are
// the same. The steps paint over each other, so their order matters: selection, mark, picture,
// arrow, then texts.
void DrawMenuItemContent(TMenuItem* item, TCanvas* canvas, const TRect& r, const TRect& k,
                         TCustomVodMenuStyler* styler, TOwnerDrawState state, const TRect* barArea = nullptr)
{
    const float s = ItemScale(item);
    const bool bar = IsBarItem(item);
    const bool selected = state & odSelected;
    styler->Glyphs()->UpdateResources(GetMenuDPIScale());

    if (bar) {
        TRootItem* root = styler->RootItem();
        if (selected) {
            DrawMirrorGradientFrame(canvas, r, true, root->SelectedBorderColor(), root->SelectedGradientDirection(),
                                    root->SelectedColorMirrorTo(), root->SelectedColorMirror(),
                                    root->SelectedColorTo(), root->SelectedColor());
            // For an item that has a drop-down, the bottom edge of the frame is painted over in
            // the menu's background colour, so that it appears to open into the popup.
            if (item->Count() > 0 && styler->Background()->Color() != clNone) {
                canvas->Pen()->SetColor(styler->Background()->Color());
                canvas->MoveTo(r.Left, r.Bottom - 1);
                canvas->LineTo(r.Right - 1, r.Bottom - 1);
            }
        } else if (state & odHotLight) {
            DrawMirrorGradientFrame(canvas, r, true, root->HoverBorderColor(), root->HoverGradientDirection(),
                                    root->HoverColorMirrorTo(), root->HoverColorMirror(), root->HoverColorTo(),
                                    root->HoverColor());
        } else if (root->Color() != clNone) {
            // One gradient spans the whole bar (and 100 pixels past it), painted item by item.
            if (barArea) {
                const TRect b{barArea->Left, r.Top, barArea->Right + 100, r.Bottom};
                DrawClippedMenuGradient(canvas, b, root->GradientDirection(), root->ColorTo(), root->Color(), r);
            } else {
                DrawMenuGradient(canvas, r, root->GradientDirection(), root->ColorTo(), root->Color());
            }
        }
    } else if (selected) {
        TSelectedItem* sel = styler->SelectedItem();
        DrawMirrorGradientFrame(canvas, k, true, sel->BorderColor(), sel->GradientDirection(), sel->ColorMirrorTo(),
                                sel->ColorMirror(), sel->ColorTo(), sel->Color());
    }

    TRect q{k.Left, r.Top + 1, k.Left + Scaled(s, styler->IconBar()->Size()) - 1, r.Bottom - 1};
    // Reduces the cell in the icon column to a square. With a column of 24 at scale 1 and a row 22
    // high, the cell is 23 by 20 and the mark gets a side of 20.
    const int side = std::min(RectWidth(q), RectHeight(q));
    q = CenterRectOnMiddle(q, side, side);

    IVodMenu* menu = GetMenuInterface(item);
    const TItemPicture picture = ItemPicture(item, menu);
    const bool hasImage = picture.List != nullptr;
    TRect imageRect{0, 0, 0, 0};
    if (hasImage) {
        imageRect = CenterRectOnMiddle(q, picture.List->Width(), picture.List->Height());
        if (bar) {
            // Right is set first, because RectWidth still needs the old Left. A 16-pixel picture
            // in a bar item starting at 100 ends up from 106 to 122.
            imageRect.Right = r.Left + 6 + RectWidth(imageRect);
            imageRect.Left = r.Left + 6;
        }
    }

    // The background of a check or radio mark in Q: the selected item's colours while the
    // item is selected, else the icon bar's.
    auto drawMarkBackground = [&](bool radio) {
        // Generic because TSelectedItem and TIconBar are used here through accessors of the same
        // names.
        auto draw = [&](const auto* part) {
            if (radio)
                DrawGradientFrame(canvas, q, item->Enabled(), part->RadioBorder(), part->RadioGradientDirection(),
                                  part->RadioColorTo(), part->RadioColor());
            else
                DrawGradientFrame(canvas, q, item->Enabled(), part->CheckBorder(), part->CheckGradientDirection(),
                                  part->CheckColorTo(), part->CheckColor());
        };
        if (selected)
            draw(styler->SelectedItem());
        else
            draw(styler->IconBar());
    };
    // A checked item with a picture shows no glyph, so this background is what marks it. It is
    // painted before the picture and uses the check colours for radio items too.
    if (item->Checked() && !bar && hasImage)
        drawMarkBackground(false);
    if (hasImage)
        picture.List->Draw(canvas, imageRect.Left, imageRect.Top, picture.Index, picture.Enabled);

    if (item->Checked() && !bar && !hasImage) {
        drawMarkBackground(item->RadioItem());
        DrawGlyph(canvas, item->RadioItem() ? styler->Glyphs()->Radio() : styler->Glyphs()->Check(), q);
        // The mark's background was painted after the selection frame and begins at the same left
        // edge, so the frame is drawn once more on top.
        if (selected) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(styler->SelectedItem()->BorderColor());
            canvas->FrameRect(k);
        }
    }

    // The arrow is centred in a strip 3 pixels wide, which ends 5 pixels before the right edge of
    // the row.
    if (!bar && item->Count() > 0)
        DrawGlyph(canvas, styler->Glyphs()->SubMenu(), TRect{k.Right - 8, r.Top, k.Right - 5, r.Bottom});

    TRect t = k;
    // Keep this offset in step with the width in MeasureMenuItem: the icon column and then 8
    // pixels.
    if (!bar)
        t.Left += Scaled(s, styler->IconBar()->Size()) + 8;
    else if (hasImage)
        t.Left += RectWidth(imageRect);
    UINT flags = (bar ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_EXPANDTABS;
    if (!item->Caption().contains(NoteBreak)) {
        // A measuring pass that finds the text's height for centring. For smoothed text T comes
        // back unchanged, the shift below is then 0, and the centring is done by the string
        // format.
        DrawMenuItemText(item, canvas, item->Caption(), flags | DT_CALCRECT | DT_NOCLIP, state, t);
        // The rectangle is the text's own extent: smoothed glyphs may reach a pixel past it.
        flags |= DT_NOCLIP;
        // For a row 22 high and a text of 13 the shift is 4 pixels, in whole numbers.
        const int dy = (RectHeight(k) - RectHeight(t)) / 2;
        t.Top += dy;
        t.Bottom += dy;
        if (bar) {
            // Measuring has cut T to the width of the text; a bar item gets the full width back so
            // that DT_CENTER can centre in it.
            t.Left = k.Left;
            t.Right = k.Right;
        }
    }
    DrawMenuItemText(item, canvas, item->Caption(), flags, state, t);
    if (!bar && item->ShortCut() != 0) {
        // The shortcut keeps the vertical place found for the caption and ends 10 pixels before
        // the row's right edge, clear of the submenu arrow.
        t.Right = k.Right - 10;
        t.Left = k.Left;
        DrawMenuItemText(item, canvas, ShortCutText(item->ShortCut(), menu->GetIntlKeybShortCuts()),
                         flags | DT_RIGHT, state, t);
    }
}

} // namespace

// The result tells the caller whether a handler has done the drawing. OnAdvancedDrawItem wins when
// both are set, and OnDrawItem learns just whether the item is selected.
bool DrawMenuItemByUserHandler(TMenuItem* item, TCanvas* canvas, const TRect& rect, TOwnerDrawState state)
{
    if (item->OnAdvancedDrawItem) {
        item->OnAdvancedDrawItem(item, canvas, rect, state);
        return true;
    }
    if (item->OnDrawItem) {
        item->OnDrawItem(item, canvas, rect, (state & odSelected) != 0);
        return true;
    }
    return false;
}

// PopupArea is the rectangle of the whole popup, or of the whole bar for a bar item. Gradients,
// side bar and background picture are laid out over it so that they run on from row to row.
// Without it the item's own rectangle takes its place.
void DrawMenuItem(TMenuItem* item, TCanvas* canvas, TRect r, bool sideBar, TOwnerDrawState state,
                  const TRect* popupArea)
{
    TCustomVodMenuStyler* styler = StylerOf(item);
    if (!styler)
        return;
    const float s = ItemScale(item);
    int extra = 0;
    // The last item of a popup menu's top level also paints its background one row height further
    // down.
    if (dynamic_cast<TPopupMenu*>(item->Owner()) && item->Parent() && item->Parent()->Count() > 0
        && item->Parent()->Items(item->Parent()->Count() - 1) == item)
        extra = RectHeight(r);
    TRect k = r;
    // The size is scaled and the splitter is not, just as in MeasureMenuItem. At 1.5, a size of 24
    // and a splitter of 1 give 37 pixels.
    const int sideWidth = Scaled(s, styler->SideBar()->Size()) + styler->SideBar()->SplitterWidth();
    const bool withSideBar = sideBar && !BreakAtOrBefore(item);
    if (withSideBar) {
        if (styler->SideBar()->Position() == spRight)
            k.Right -= sideWidth;
        else
            k.Left += sideWidth;
    }
    // Bar items have neither side bar nor icon column, so the rest of this function is for popup
    // rows.
    if (IsBarItem(item)) {
        DrawMenuItemContent(item, canvas, r, r, styler, state, popupArea);
        return;
    }
    const TRect m = popupArea ? *popupArea : r;
    // The side bar covers the full height of the popup but is painted with the first visible item
    // alone. The other rows merely keep out of its strip.
    if (withSideBar && IsFirstVisibleChild(item)) {
        TRect b = m;
        if (styler->SideBar()->Position() == spRight)
            b.Left = b.Right - sideWidth;
        else
            b.Right = b.Left + sideWidth;
        TSideBar* bar = styler->SideBar();
        DrawMenuGradient(canvas, b, bar->Background()->GradientDirection(), bar->Background()->ColorTo(),
                         bar->Background()->Color());
        bar->SetPopupHeight(RectHeight(b));
        if (bar->Image()->Color() != clNone && bar->Image()->HasImage())
            DrawMenuBackground(canvas, b, bar->Image());
        DrawSideBarCaption(canvas, bar, b);
        if (bar->BorderColor() != clNone) {
            TRect border = b;
            if (bar->Position() == spRight)
                border.Left += bar->SplitterWidth();
            else
                border.Right -= bar->SplitterWidth();
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(bar->BorderColor());
            canvas->FrameRect(border);
        }
        if (bar->SplitterColor() != clNone) {
            // The splitter lies on the edge of the side bar that faces the items: the left edge
            // when the bar is on the right, otherwise the right edge.
            TRect strip{b.Left, b.Top, b.Left + bar->SplitterWidth(), b.Bottom};
            if (bar->Position() != spRight)
                strip = TRect{b.Right - bar->SplitterWidth(), b.Top, b.Right, b.Bottom};
            DrawSeparatorBar(canvas, strip, bar->SplitterMargin(), bar->SplitterGradientWidth(),
                             bar->SplitterGradientType(), gdVertical, bar->SplitterColorTo(), bar->SplitterColor());
        }
    }
    TIconBar* iconBar = styler->IconBar();
    // The gradient is computed over the column's full height and clipped to this row, so the rows
    // join without a visible step.
    const TRect i{k.Left, m.Top, k.Left + Scaled(s, iconBar->Size()), m.Bottom};
    DrawClippedMenuGradient(canvas, i, iconBar->GradientDirection(), iconBar->ColorTo(), iconBar->Color(), k);
    if (iconBar->SeparatorColor() != clNone) {
        canvas->Pen()->SetColor(iconBar->SeparatorColor());
        // The line takes the last pixel column of the icon area and is cut to this row.
        canvas->MoveTo(i.Right - 1, std::max(i.Top, k.Top));
        canvas->LineTo(i.Right - 1, std::min(i.Bottom, k.Bottom));
    }
    TBackground* background = styler->Background();
    TRect d{i.Right, k.Top, k.Right, k.Bottom};
    TRect full{i.Right, m.Top, k.Right, m.Bottom};
    // With margins the row is first filled with the plain colour, then d is reduced so that
    // gradient and picture stay inside. A MarginX of 3 turns 24 to 200 into 27 to 197.
    if (background->MarginX() > 0 || background->MarginY() > 0) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(background->Color());
        canvas->FillRect(d);
        d = TRect{d.Left + background->MarginX(), d.Top + background->MarginY(), d.Right - background->MarginX(),
                  d.Bottom - background->MarginY()};
    }
    d.Bottom += extra;
    full.Bottom += extra;
    DrawClippedMenuGradient(canvas, full, background->GradientDirection(), background->ColorTo(), background->Color(),
                            d);
    if (background->HasImage() && RectWidth(d) > 0 && RectHeight(d) > 0) {
        // The picture over the whole popup, cached in the styler and redrawn when the popup's
        // size changes; each item copies its share.
        TBitmap* cache = styler->BackgroundBitmap();
        if (cache->Width() != RectWidth(m) || cache->Height() != RectHeight(m)) {
            cache->SetSize(RectWidth(m), RectHeight(m));
            const TRect all{0, 0, RectWidth(m), RectHeight(m)};
            // The cache has its own origin, so popup coordinates are reduced by m.Left. The
            // gradient goes in first and the picture on top of it.
            DrawMenuGradient(cache->Canvas(), TRect{full.Left - m.Left, 0, full.Right - m.Left, RectHeight(m)},
                             background->GradientDirection(), background->ColorTo(), background->Color());
            PaintBackgroundPicture(cache->Canvas(), all, background);
        }
        const DWORD oldMode = canvas->CopyMode();
        canvas->SetCopyMode(SRCCOPY);
        // Source and target are the same place, once in the cache and once on the popup. With m
        // starting at 1, a target column of 27 is read from column 26.
        canvas->CopyRect(d, cache->Canvas(),
                         TRect{d.Left - m.Left, d.Top - m.Top, d.Right - m.Left, d.Bottom - m.Top});
        canvas->SetCopyMode(oldMode);
    }

    if (item->IsLine()) {
        TSeparator* separator = styler->Separator();
        const int x = k.Left + int(Round(GetMenuDPIScale() * iconBar->Size()));
        const int w = separator->Width();
        const int middle = r.Top + RectHeight(r) / 2;
        // Centres the line in the row. With a row from 40 to 48 the middle is 44: a width of 1
        // covers 44 to 45 and a width of 3 covers 43 to 46.
        DrawSeparatorBar(canvas, TRect{x, middle - w / 2, k.Right, middle + (w + 1) / 2}, separator->Margin(),
                         separator->GradientWidth(), separator->GradientType(), separator->GradientDirection(),
                         separator->ColorTo(), separator->Color());
        return;
    }
    DrawMenuItemContent(item, canvas, r, k, styler, state);
}

// Draws two nested one-pixel frames, the outer one in the border colour and the inner one in the
// menu's background colour. Any item of the popup can be passed, since it serves to find the
// styler and the depth.
void FramePopupWindow(TMenuItem* item, TCanvas* canvas, int width, int height, const TRect* parentBarRect)
{
    TCustomVodMenuStyler* styler = StylerOf(item);
    if (!styler)
        return;
    int level = 0;
    // Counts the ancestors that have a parent themselves, so the root is left out. An item at the
    // top of a popup menu gets 0 and one in a bar's drop-down gets 1; the line below adds 1 for
    // popups, and k is 1 for a first level of either kind.
    for (TMenuItem* p = item->Parent(); p && p->Parent(); p = p->Parent())
        ++level;
    const int k = dynamic_cast<TPopupMenu*>(item->GetParentMenu()) ? level + 1 : level;
    TRect f{1, 1, width - 1, height - 1};
    // Every level's window is cut by one hidden strip on the right and its items are painted
    // up to that strip, so the frame follows the same edge at every level.
    f.Right -= HiddenMenuMargin;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(styler->MenuBorderColor());
    canvas->FrameRect(f);
    // Paints over the top border below the bar item, leaving one pixel at each end, so that the
    // drop-down looks joined to it.
    if (k == 1 && parentBarRect) {
        canvas->Pen()->SetColor(styler->Background()->Color());
        canvas->MoveTo(parentBarRect->Left + 1, 1);
        canvas->LineTo(parentBarRect->Right - 1, 1);
    }
    f = TRect{f.Left + 1, f.Top + 1, f.Right - 1, f.Bottom - 1};
    canvas->Brush()->SetColor(styler->Background()->Color());
    canvas->FrameRect(f);
}

// The caller owns the returned font and has to free it with DeleteObject, after selecting it out
// of the device context.
HFONT CreateRotatedFont(const TFont* font, int angle)
{
    LOGFONT lf;
    lf.lfHeight = font->Height();
    lf.lfWidth = 0;
    // The font's escapement is given in tenths of a degree, so 90 becomes 900, text running up,
    // and -90 becomes -900, text running down.
    lf.lfEscapement = angle * 10;
    lf.lfOrientation = 0;
    lf.lfWeight = HasFontStyle(font->Style(), fsBold) ? 700 : 400;
    lf.lfItalic = HasFontStyle(font->Style(), fsItalic) ? 1 : 0;
    lf.lfUnderline = HasFontStyle(font->Style(), fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = HasFontStyle(font->Style(), fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = 1;
    lf.lfFaceName = font->Name();
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 0;
    lf.lfPitchAndFamily = font->Pitch() == fpVariable ? VARIABLE_PITCH : font->Pitch() == fpFixed ? FIXED_PITCH : 0;
    return CreateFontIndirect(lf);
}

void DrawSideBarCaption(TCanvas* canvas, TSideBar* sideBar, const TRect& b)
{
    if (sideBar->Caption().isEmpty())
        return;
    canvas->Font()->Assign(sideBar->Font());
    const bool down = sideBar->Direction() == dUpToDown;
    // Created after the canvas font has been assigned and selected over it below, as the canvas
    // font itself is not rotated. A negative angle turns the text to run down.
    HFONT rotated = CreateRotatedFont(sideBar->Font(), down ? -90 : 90);
    HDC dc = canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid);
    HGDIOBJ old = SelectObject(dc, rotated);
    TSize extent{0, 0};
    GetTextExtentPoint32(dc, sideBar->Caption(), -1, &extent);
    const int cx = extent.cx, cy = extent.cy;
    // Centres the text across the strip. With a scaled size of 24 and a text height of 13, x is
    // (24 - 13) / 2 - 0.5 = 5.
    int x = int(Round((Round(sideBar->Size() * GetMenuDPIScale()) - cy) / 2.0 - 0.5));
    SetBkMode(dc, TRANSPARENT);
    const TRect clip{b.Left, b.Top, b.Right, b.Bottom + 1};
    const int offset = sideBar->CaptionOffset();
    int y = 0;
    const TAlignment alignment = sideBar->Alignment();
    if (alignment == taCenter) {
        // For text running up, y is its lower end. With a strip of 200 and a text 81 long, y is
        // 140 and the text reaches up to 59.
        y = int(Round((RectHeight(b) + cx) / 2.0 - 0.5));
    } else if ((alignment == taRightJustify) == !down) {
        // Right-justified running up, or left-justified running down: from the top.
        y = offset + cx;
    } else {
        // Starts from the bottom end of the strip, above a picture that stands in one of the
        // bottom corners.
        y = RectHeight(b) - offset;
        if (sideBar->Image()->HasImage()
            && (sideBar->Image()->Position() == bpBottomLeft || sideBar->Image()->Position() == bpBottomRight))
            y -= sideBar->Image()->Image()->Height();
    }
    // Text running down starts at its upper end and extends to the left of its start point. The
    // example above then gives y = 140 - 81 = 59, and with a height of 13 x moves from 5 to 19.
    if (down) {
        y -= cx;
        x += cy + 1;
    }
    x += b.Left;
    y += b.Top;
    const int d = sideBar->Depth();
    auto draw = [&](int px, int py, TColor color) {
        SetTextColor(dc, COLORREF(ColorToRGB(color)));
        ExtTextOut(dc, px, py, ETO_CLIPPED, &clip, sideBar->Caption());
    };
    // Highlight and shadow are shifted by d to opposite corners. The caption is drawn last so that
    // it lies on top of both.
    if (sideBar->HighlightColor() != clNone)
        draw(x - d, y + d, sideBar->HighlightColor());
    if (sideBar->ShadowColor() != clNone)
        draw(x + d, y - d, sideBar->ShadowColor());
    draw(x, y, sideBar->Font()->Color());
    // The old font has to be selected again first, because GDI does not delete a font that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(rotated);
    SetBkMode(dc, OPAQUE);
}

// Paints gradient and picture into the background's own bitmap and copies the result over in one
// step. The margins are left untouched on the canvas, and nothing happens when they use up the
// whole area.
void DrawMenuBackground(TCanvas* canvas, const TRect& rect, TBackground* background)
{
    const TRect r{rect.Left + background->MarginX(), rect.Top + background->MarginY(),
                  rect.Right - background->MarginX(), rect.Bottom - background->MarginY()};
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0)
        return;
    TBitmap* bitmap = background->Bitmap();
    bitmap->SetSize(RectWidth(r), RectHeight(r));
    TCanvas* target = bitmap->Canvas();
    const TRect all{0, 0, RectWidth(r), RectHeight(r)};
    TPicture* picture = background->HasImage() ? background->Image() : nullptr;
    const TBackgroundPosition position = background->Position();
    // An opaque picture that is tiled or stretched hides the gradient completely, so the gradient
    // is skipped. A transparent one still needs it underneath.
    const bool covered = picture && (position == bpTiled || position == bpStretched)
                         && !(picture->Graphic() && picture->Graphic()->Transparent());
    if (!covered)
        DrawMenuGradient(target, all, background->GradientDirection(), background->ColorTo(), background->Color());
    if (picture)
        PaintBackgroundPicture(target, all, background);
    canvas->Draw(r.Left, r.Top, bitmap);
}

namespace {

// Places the background's picture in All: tiled, stretched, at the offsets, or where
// CalcPicturePosition puts it.
void PaintBackgroundPicture(TCanvas* target, const TRect& all, TBackground* background)
{
    TPicture* picture = background->Image();
    const TBackgroundPosition position = background->Position();
    {
        const int pw = picture->Width(), ph = picture->Height();
        switch (position) {
        case bpTiled:
            // The loops advance by the picture's size; with a size of 0 they would never end.
            if (pw >= 1 && ph >= 1) {
                for (int y = 0; y < all.Bottom; y += ph) {
                    for (int x = 0; x < all.Right; x += pw)
                        target->Draw(x, y, picture->Graphic());
                }
            }
            break;
        case bpStretched: target->StretchDraw(all, picture->Graphic()); break;
        case bpXY: target->Draw(background->OffsetX(), background->OffsetY(), picture->Graphic()); break;
        // Corner, edge and centre positions end up here; x and y are filled in by
        // CalcPicturePosition.
        default: {
            int x = 0, y = 0;
            background->CalcPicturePosition(all, x, y);
            target->Draw(x, y, picture->Graphic());
            break;
        }
        }
    }
}

} // namespace
