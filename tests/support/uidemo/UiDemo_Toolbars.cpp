// The "toolbars" scene: three toolbars on fixed parents, painted from one Office styler.
//
// - "StandardBar", horizontal with its caption shown: image-list buttons, a split drop-down
//   button whose styled popup menu offers three ways to paste, a check button, a group of
//   three alignment buttons, separators, and a container holding a glow button and an edit;
// - "DrawBar", vertical (docked left), its buttons' captions rotated;
// - "MenuBar", holding the buttons the toolbar makes for the top-level items of a main menu.
//
// Every OnClick of an item or a menu item prints "click <Name>" on standard output, flushed,
// so a test driving the running program sees what its input did.
#include "support/uidemo/UiDemoScenes.h"

#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodToolBarButtons.h"
#if __has_include("ui/toolbar/VodToolBarContainer.h") // TEMPORARY until tb-paint lands
#include "ui/toolbar/VodToolBarContainer.h"
#define WL_HAS_CONTAINER 1
#endif
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

using namespace VodToolBarStylers;

// The style shown when the settings name none.
const QString kDefaultStyle = QStringLiteral("bsOffice2007Luna");
constexpr QSize kSceneSize(600, 300);

// The glyphs of the image list, in index order.
enum TGlyph : int {
    glNew,
    glOpen,
    glPaste,
    glBold,
    glAlignLeft,
    glAlignCenter,
    glAlignRight,
    glPen,
    glBrush,
    glEraser,
    glFind,
    glGlyphCount
};

void PrintClick(TObject* sender)
{
    const auto* component = dynamic_cast<TComponent*>(sender);
    std::printf("click %s\n", component ? qPrintable(component->Name()) : "?");
    std::fflush(stdout);
}

// One 16 x 16 glyph, drawn with simple shapes on a transparent ground.
void PaintGlyph(QPainter& p, TGlyph glyph)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0x30, 0x30, 0x30);
    p.setPen(ink);
    switch (glyph) {
    case glNew:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
        p.drawLine(10, 1, 10, 4);
        p.drawLine(10, 4, 13, 4);
        break;
    case glOpen:
        p.setBrush(QColor(0xF0, 0xC8, 0x40));
        p.drawRect(1, 4, 13, 9);
        p.setBrush(QColor(0xF8, 0xE0, 0x80));
        p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
        break;
    case glPaste:
        p.setBrush(QColor(0xA0, 0x70, 0x30));
        p.drawRect(2, 2, 10, 12);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 8, 9);
        p.setBrush(QColor(0x80, 0x80, 0x80));
        p.drawRect(5, 1, 4, 2);
        break;
    case glBold: {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("B"));
        break;
    }
    case glAlignLeft:
    case glAlignCenter:
    case glAlignRight: {
        p.setPen(QColor(0x20, 0x40, 0x90));
        const int widths[] = {12, 8, 12, 6};
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            const int left = glyph == glAlignLeft ? 2 : glyph == glAlignRight ? 14 - w : 8 - w / 2;
            p.drawLine(left, 3 + i * 3, left + w - 1, 3 + i * 3);
        }
        break;
    }
    case glPen:
        p.setBrush(QColor(0x30, 0x60, 0xD0));
        p.drawPolygon(QPolygon({{11, 1}, {14, 4}, {5, 13}, {2, 14}, {3, 10}}));
        break;
    case glBrush:
        p.setBrush(QColor(0x90, 0x60, 0x30));
        p.drawRect(9, 1, 3, 8);
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.drawEllipse(5, 8, 8, 7);
        break;
    case glEraser:
        p.setBrush(QColor(0xF0, 0x90, 0xB0));
        p.drawPolygon(QPolygon({{8, 2}, {14, 8}, {8, 14}, {2, 8}}));
        break;
    case glFind:
        p.setBrush(QColor(0xC0, 0xE0, 0xFF));
        p.drawEllipse(2, 2, 8, 8);
        p.setPen(QPen(ink, 2));
        p.drawLine(9, 9, 14, 14);
        break;
    case glGlyphCount:
        break;
    }
}

TImageList* MakeImages(TComponent* owner)
{
    auto* images = new TImageList(owner);
    images->SetName(QStringLiteral("Images"));
    for (int i = 0; i < glGlyphCount; ++i) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(16, 16);
        bitmap.Image()->fill(Qt::transparent);
        QPainter painter(bitmap.Image());
        PaintGlyph(painter, TGlyph(i));
        painter.end();
        images->Add(&bitmap, nullptr);
    }
    return images;
}

TMenuItem* AddMenuItem(TComponent* owner, TMenuItem* parent, const QString& name, const QString& caption)
{
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = PrintClick;
    parent->Add(item);
    return item;
}

// The items go into the toolbar in the order they are made: each starts right of everything
// the toolbar holds, so the control list keeps that order.
class TToolBarFiller {
public:
    TToolBarFiller(TForm* form, TVodToolBar* toolBar, TCustomImageList* images)
        : FForm(form)
        , FToolBar(toolBar)
        , FImages(images)
    {
    }

    TVodToolBarButton* Button(const QString& name, const QString& caption, int imageIndex, bool showCaption)
    {
        auto* button = new TVodToolBarButton(FForm);
        button->SetName(name);
        button->SetCaption(caption);
        button->SetImageIndex(imageIndex);
        button->SetShowCaption(showCaption);
        button->SetHint(QString(caption).remove(u'&'));
        button->OnClick = PrintClick;
        Place(button);
        button->SetVodToolBar(FToolBar);
        return button;
    }

    TVodToolBarSeparator* Separator(const QString& name)
    {
        auto* separator = new TVodToolBarSeparator(FForm);
        separator->SetName(name);
        Place(separator);
        separator->SetVodToolBar(FToolBar);
        return separator;
    }

    // A control that is no toolbar item (the container) joins as a child.
    void Control(TControl* control)
    {
        Place(control);
        control->SetParent(FToolBar);
    }

    TCustomImageList* Images() const { return FImages; }

private:
    void Place(TControl* control)
    {
        ++FCount;
        const bool horizontal = FToolBar->Position() == daTop || FToolBar->Position() == daBottom;
        if (horizontal)
            control->SetLeft(10000 + FCount);
        else
            control->SetTop(10000 + FCount);
    }

    TForm* FForm;
    TVodToolBar* FToolBar;
    TCustomImageList* FImages;
    int FCount = 0;
};

TVodToolBar* MakeToolBar(TForm* form, TCustomVodToolBarStyler* styler, TCustomImageList* images, const QString& name,
    const QString& caption, int left, int top)
{
    auto* toolBar = new TVodToolBar(form);
    toolBar->SetName(name);
    toolBar->SetParent(form);
    toolBar->SetLeft(left);
    toolBar->SetTop(top);
    toolBar->SetToolBarStyler(styler);
    toolBar->SetImages(images);
    toolBar->SetCaption(caption);
    return toolBar;
}

void FillStandardBar(TForm* form, TVodToolBar* bar, TCustomImageList* images)
{
    TToolBarFiller fill(form, bar, images);
    fill.Button(QStringLiteral("ButtonNew"), QStringLiteral("New"), glNew, false);
    fill.Button(QStringLiteral("ButtonOpen"), QStringLiteral("&Open"), glOpen, true);
    fill.Separator(QStringLiteral("Separator1"));

    auto* pasteMenu = new TVodPopupMenu(form);
    pasteMenu->SetName(QStringLiteral("PasteMenu"));
    pasteMenu->SetImages(images);
    AddMenuItem(form, pasteMenu->Items(), QStringLiteral("PasteText"), QStringLiteral("Paste &text"));
    AddMenuItem(form, pasteMenu->Items(), QStringLiteral("PasteSpecial"), QStringLiteral("Paste &special..."));
    AddMenuItem(form, pasteMenu->Items(), QStringLiteral("PasteLink"), QStringLiteral("Paste &link"));
    TVodToolBarButton* paste = fill.Button(QStringLiteral("ButtonPaste"), QStringLiteral("Paste"), glPaste, true);
    paste->SetDropDownButton(true);
    paste->SetDropDownSplit(true);
    paste->SetDropDownMenu(pasteMenu);
    fill.Separator(QStringLiteral("Separator2"));

    TVodToolBarButton* bold = fill.Button(QStringLiteral("ButtonBold"), QStringLiteral("&Bold"), glBold, false);
    bold->SetStyle(tasCheck);
    fill.Separator(QStringLiteral("Separator3"));

    const struct {
        const char* Name;
        const char* Caption;
        TGlyph Glyph;
    } alignments[] = {{"ButtonLeft", "Left", glAlignLeft}, {"ButtonCenter", "Center", glAlignCenter},
        {"ButtonRight", "Right", glAlignRight}};
    for (const auto& alignment : alignments) {
        TVodToolBarButton* button
            = fill.Button(QLatin1String(alignment.Name), QLatin1String(alignment.Caption), alignment.Glyph, false);
        button->SetGroupIndex(1);
    }
    if (auto* left = form->findChild<TVodToolBarButton*>(QStringLiteral("ButtonLeft")))
        left->SetDown(true);
    fill.Separator(QStringLiteral("Separator4"));

#ifdef WL_HAS_CONTAINER
    auto* container = new TVodToolBarContainer(form);
    container->SetName(QStringLiteral("FindContainer"));
    container->SetBounds(0, 0, 170, 26);
    fill.Control(container);
    container->SetVodToolBar(bar);
    auto* glow = new TVodGlowButton(form);
    glow->SetName(QStringLiteral("GlowFind"));
    glow->SetParent(container);
    glow->SetImages(images);
    glow->SetImageIndex(glFind);
    glow->SetCaption(QStringLiteral("Find"));
    glow->SetBounds(2, 1, 56, 24);
    glow->OnClick = PrintClick;
    auto* edit = new TEdit(form);
    edit->SetName(QStringLiteral("FindEdit"));
    edit->SetParent(container);
    edit->SetBounds(62, 2, 104, 22);
    edit->SetText(QStringLiteral("toolbar"));
#endif
}

void FillDrawBar(TForm* form, TVodToolBar* bar, TCustomImageList* images)
{
    TToolBarFiller fill(form, bar, images);
    fill.Button(QStringLiteral("ButtonPen"), QStringLiteral("Pen"), glPen, true);
    fill.Button(QStringLiteral("ButtonBrush"), QStringLiteral("Brush"), glBrush, true);
    fill.Separator(QStringLiteral("Separator5"));
    fill.Button(QStringLiteral("ButtonEraser"), QStringLiteral("Eraser"), glEraser, true);
}

TMainMenu* MakeMainMenu(TForm* form)
{
    auto* menu = new TMainMenu(form);
    menu->SetName(QStringLiteral("MainMenu"));
    const auto top = [&](const QString& name, const QString& caption) {
        auto* item = new TMenuItem(form);
        item->SetName(name);
        item->SetCaption(caption);
        menu->Items()->Add(item);
        return item;
    };
    TMenuItem* file = top(QStringLiteral("MenuFile"), QStringLiteral("&File"));
    AddMenuItem(form, file, QStringLiteral("MenuNew"), QStringLiteral("&New"));
    AddMenuItem(form, file, QStringLiteral("MenuSave"), QStringLiteral("&Save"));
    AddMenuItem(form, file, QStringLiteral("MenuExit"), QStringLiteral("E&xit"));
    TMenuItem* edit = top(QStringLiteral("MenuEdit"), QStringLiteral("&Edit"));
    AddMenuItem(form, edit, QStringLiteral("MenuUndo"), QStringLiteral("&Undo"));
    AddMenuItem(form, edit, QStringLiteral("MenuRedo"), QStringLiteral("&Redo"));
    TMenuItem* help = top(QStringLiteral("MenuHelp"), QStringLiteral("&Help"));
    AddMenuItem(form, help, QStringLiteral("MenuAbout"), QStringLiteral("&About"));
    return menu;
}

} // namespace

TForm* BuildToolbarsScene(const TUiDemoSettings& settings)
{
    const QString styleName = settings.Style.isEmpty() ? kDefaultStyle : settings.Style;
    auto* form = new TForm(nullptr);
    form->SetName(QStringLiteral("ToolbarsScene"));
    form->SetCaption(QStringLiteral("Toolbars"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());

    auto* styler = new TVodToolBarOfficeStyler(form);
    styler->SetName(QStringLiteral("Styler"));
    styler->SetStyle(TToolBarStyle(UiDemoStyleNames().indexOf(styleName)));
    TImageList* images = MakeImages(form);

    TVodToolBar* standard
        = MakeToolBar(form, styler, images, QStringLiteral("StandardBar"), QStringLiteral("Standard"), 8, 8);
    standard->SetShowCaption(true);
    FillStandardBar(form, standard, images);

    TVodToolBar* draw = MakeToolBar(form, styler, images, QStringLiteral("DrawBar"), QStringLiteral("Draw"), 8, 76);
    draw->SetPosition(daLeft);
    FillDrawBar(form, draw, images);

    TVodToolBar* menuBar
        = MakeToolBar(form, styler, images, QStringLiteral("MenuBar"), QStringLiteral("Menu"), 120, 76);
    menuBar->SetMenu(MakeMainMenu(form));
    return form;
}
