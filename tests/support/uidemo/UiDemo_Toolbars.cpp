// The "toolbars" scene: three toolbars on fixed parents, painted from one Office styler.
//
// - "StandardBar", horizontal with its caption shown: image-list buttons, a split drop-down
//   button whose popup menu (in the style's menu look) offers three ways to paste, a check
//   button, a group of three alignment buttons, separators, and a container holding a glow
//   button and an edit;
// - "DrawBar", vertical (docked left), its buttons' captions rotated;
// - "MenuBar", holding the buttons the toolbar makes for the top-level items of a main menu.
//
// Every OnClick of an item or a menu item prints "click <Name>" on standard output, flushed,
// so a test driving the running program sees what its input did.
#include "support/uidemo/UiDemoSceneBuilder.h"

#include "platform/gui/FormBuilder.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStylers.h"

namespace {

using namespace VodToolBarStylers;

// The style shown when the settings name none.
const QString kDefaultStyle = QStringLiteral("bsOffice2007Luna");
constexpr QSize kSceneSize(600, 300);

using TSceneBuilder = TUiDemoSceneBuilder;

void BuildStandardBar(TSceneBuilder& build)
{
    auto* pasteMenu = build.Make<TVodPopupMenu>(QStringLiteral("PasteMenu"));
    pasteMenu->SetImages(build.Images);
    build.MenuItem(pasteMenu->Items(), QStringLiteral("PasteText"), QStringLiteral("Paste &text"));
    build.MenuItem(pasteMenu->Items(), QStringLiteral("PasteSpecial"), QStringLiteral("Paste &special..."));
    build.MenuItem(pasteMenu->Items(), QStringLiteral("PasteLink"), QStringLiteral("Paste &link"));

    TVodToolBar* bar = build.ToolBar(QStringLiteral("StandardBar"), QStringLiteral("Standard"), 8, 8);
    bar->SetShowCaption(true);
    build.Button(QStringLiteral("ButtonNew"), QStringLiteral("New"), glNew, false);
    build.Button(QStringLiteral("ButtonOpen"), QStringLiteral("&Open"), glOpen, true);
    build.Separator(QStringLiteral("Separator1"));
    TVodToolBarButton* paste = build.Button(QStringLiteral("ButtonPaste"), QStringLiteral("Paste"), glPaste, true);
    paste->SetDropDownButton(true);
    paste->SetDropDownSplit(true);
    paste->SetDropDownMenu(pasteMenu);
    build.Separator(QStringLiteral("Separator2"));
    TVodToolBarButton* bold = build.Button(QStringLiteral("ButtonBold"), QStringLiteral("&Bold"), glBold, false);
    bold->SetStyle(tasCheck);
    build.Separator(QStringLiteral("Separator3"));
    const struct {
        const char* Name;
        const char* Caption;
        TUiDemoGlyph Glyph;
    } alignments[] = {{"ButtonLeft", "Left", glAlignLeft}, {"ButtonCenter", "Center", glAlignCenter},
        {"ButtonRight", "Right", glAlignRight}};
    for (const auto& alignment : alignments) {
        TVodToolBarButton* button
            = build.Button(QLatin1String(alignment.Name), QLatin1String(alignment.Caption), alignment.Glyph, false);
        button->SetGroupIndex(1);
        button->SetDown(button->Name() == QLatin1String("ButtonLeft"));
    }
    build.Separator(QStringLiteral("Separator4"));

    auto* container = build.Make<TVodToolBarContainer>(QStringLiteral("FindContainer"));
    build.Item(container);
    container->SetWidth(170);
    container->SetHeight(26);
    auto* glow = build.Make<TVodGlowButton>(QStringLiteral("GlowFind"));
    glow->SetParent(container);
    glow->SetImages(build.Images);
    glow->SetImageIndex(glFind);
    glow->SetCaption(QStringLiteral("Find"));
    glow->SetBounds(2, 1, 56, 24);
    glow->OnClick = PrintUiDemoClick;
    auto* edit = build.Make<TEdit>(QStringLiteral("FindEdit"));
    edit->SetParent(container);
    edit->SetBounds(62, 2, 104, 22);
    edit->SetText(QStringLiteral("toolbar"));
}

void BuildDrawBar(TSceneBuilder& build)
{
    TVodToolBar* bar = build.ToolBar(QStringLiteral("DrawBar"), QStringLiteral("Draw"), 8, 76);
    bar->SetPosition(daLeft);
    build.Button(QStringLiteral("ButtonPen"), QStringLiteral("Pen"), glPen, true);
    build.Button(QStringLiteral("ButtonBrush"), QStringLiteral("Brush"), glBrush, true);
    build.Separator(QStringLiteral("Separator5"));
    build.Button(QStringLiteral("ButtonEraser"), QStringLiteral("Eraser"), glEraser, true);
}

void BuildMenuBar(TSceneBuilder& build)
{
    auto* menu = build.Make<TMainMenu>(QStringLiteral("MainMenu"));
    TMenuItem* file = build.MenuItem(menu->Items(), QStringLiteral("MenuFile"), QStringLiteral("&File"), false);
    build.MenuItem(file, QStringLiteral("MenuNew"), QStringLiteral("&New"));
    build.MenuItem(file, QStringLiteral("MenuSave"), QStringLiteral("&Save"));
    build.MenuItem(file, QStringLiteral("MenuExit"), QStringLiteral("E&xit"));
    TMenuItem* edit = build.MenuItem(menu->Items(), QStringLiteral("MenuEdit"), QStringLiteral("&Edit"), false);
    build.MenuItem(edit, QStringLiteral("MenuUndo"), QStringLiteral("&Undo"));
    build.MenuItem(edit, QStringLiteral("MenuRedo"), QStringLiteral("&Redo"));
    TMenuItem* help = build.MenuItem(menu->Items(), QStringLiteral("MenuHelp"), QStringLiteral("&Help"), false);
    build.MenuItem(help, QStringLiteral("MenuAbout"), QStringLiteral("&About"));

    TVodToolBar* bar = build.ToolBar(QStringLiteral("MenuBar"), QStringLiteral("Menu"), 120, 76);
    bar->SetMenu(menu);
}

} // namespace

TForm* BuildToolbarsScene(const TUiDemoSettings& settings)
{
    const QString styleName = settings.Style.isEmpty() ? kDefaultStyle : settings.Style;
    auto* form = new TForm(nullptr);
    TSceneBuilder build(form, QStringLiteral("ToolbarsScene"));
    form->SetCaption(QStringLiteral("Toolbars"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());

    // The drop-down menus wear the menu look of the same style.
    build.MakeStylersAndImages(styleName);
    BuildStandardBar(build);
    BuildDrawBar(build);
    BuildMenuBar(build);
    build.Finish();
    return form;
}
