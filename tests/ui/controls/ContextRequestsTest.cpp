// Where a context request goes, on every kind of control: a right click (and the menu key and
// Shift+F10 on a control that takes the focus) asks the control; a text control answers with
// its edit menu, any other control without a menu of its own hands the request to its
// parent. Each row puts one control (the standard controls, the common controls, the styled
// controls, each Qt widget they host: an editor's scroll bar, a combo box's button) into a
// panel that has a popup menu, and says which menu opens. Exactly one menu opens, and never
// the toolkit's own. The request climbs to the form and stops where it is taken.
#include "platform/core/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/CheckLst.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodProgressBar.h"

#include "support/MenuTestSupport.h"
#include "support/PanelMenuForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A form with a panel that has a popup menu ("PanelMenu"); the control under test lies in it.
struct PanelForm : TPanelMenuForm {
    PanelForm()
        : TPanelMenuForm(QSize(420, 320), QRect(20, 20, 380, 280), QStringLiteral("PanelMenu"), QStringLiteral("&Refresh"))
    {
        Panel->SetPopupMenu(Menu);
    }
};

enum TAnswer { EditMenu, ParentMenu };

// A control to put into the panel, the control that is asked first (the one made, or its
// label), and the widget the right click lands on (the control itself, or a Qt widget it hosts).
struct Placed {
    TControl* Asked;
    QWidget* Clicked;
};

struct Row {
    const char* Name;
    std::function<Placed(TComponent* owner, TWinControl* parent)> Make;
    TAnswer Answer;
    // The menu key and Shift+F10 ask the focused control too.
    bool Keys;
};

template <class T> T* Put(TComponent* owner, TWinControl* parent, QRect bounds)
{
    auto* control = new T(owner);
    control->SetParent(parent);
    control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return control;
}

// A control clicked on itself.
template <class T> Placed Whole(T* control)
{
    return {control, control};
}

// A control clicked on a scroll bar it hosts (shown whatever the content).
Placed OnScrollBar(TControl* control, QScrollBar* bar)
{
    return {control, bar};
}

QScrollBar* FirstScrollBar(QWidget* widget)
{
    for (QScrollBar* bar : widget->findChildren<QScrollBar*>())
        if (bar->isVisible())
            return bar;
    return nullptr;
}

const Row Rows[] = {
    {"edit", [](TComponent* o, TWinControl* p) { return Whole(Put<TEdit>(o, p, {10, 10, 150, 24})); }, EditMenu, true},
    {"password edit",
        [](TComponent* o, TWinControl* p) {
            auto* edit = Put<TEdit>(o, p, {10, 10, 150, 24});
            edit->SetPasswordChar(u'*');
            return Whole(edit);
        },
        EditMenu, true},
    {"memo", [](TComponent* o, TWinControl* p) { return Whole(Put<TMemo>(o, p, {10, 10, 200, 100})); }, EditMenu, true},
    {"memo's scroll bar",
        [](TComponent* o, TWinControl* p) {
            auto* memo = Put<TMemo>(o, p, {10, 10, 200, 100});
            memo->SetScrollBars(ssVertical);
            return OnScrollBar(memo, memo->PlainTextEdit()->verticalScrollBar());
        },
        EditMenu, false},
    {"rich edit", [](TComponent* o, TWinControl* p) { return Whole(Put<TRichEdit>(o, p, {10, 10, 200, 100})); },
        EditMenu, true},
    {"rich edit's scroll bar",
        [](TComponent* o, TWinControl* p) {
            auto* rich = Put<TRichEdit>(o, p, {10, 10, 200, 100});
            rich->SetScrollBars(ssVertical);
            return OnScrollBar(rich, FirstScrollBar(rich));
        },
        EditMenu, false},
    {"combo box's edit",
        [](TComponent* o, TWinControl* p) {
            auto* combo = Put<TComboBox>(o, p, {10, 10, 150, 24});
            return Placed {combo, combo->ComboBox()->lineEdit()};
        },
        EditMenu, true},
    {"combo box's button",
        [](TComponent* o, TWinControl* p) {
            auto* combo = Put<TComboBox>(o, p, {10, 10, 150, 24});
            return Placed {combo, nullptr}; // clicked at its right end
        },
        ParentMenu, false},
    {"drop-down list",
        [](TComponent* o, TWinControl* p) {
            auto* combo = Put<TComboBox>(o, p, {10, 10, 150, 24});
            combo->SetStyle(csDropDownList);
            return Whole(combo);
        },
        ParentMenu, true},
    {"button", [](TComponent* o, TWinControl* p) { return Whole(Put<TButton>(o, p, {10, 10, 90, 26})); }, ParentMenu, true},
    {"bitmap button", [](TComponent* o, TWinControl* p) { return Whole(Put<TBitBtn>(o, p, {10, 10, 90, 26})); },
        ParentMenu, true},
    {"check box", [](TComponent* o, TWinControl* p) { return Whole(Put<TCheckBox>(o, p, {10, 10, 120, 20})); },
        ParentMenu, true},
    {"radio button", [](TComponent* o, TWinControl* p) { return Whole(Put<TRadioButton>(o, p, {10, 10, 120, 20})); },
        ParentMenu, true},
    {"list box", [](TComponent* o, TWinControl* p) { return Whole(Put<TListBox>(o, p, {10, 10, 150, 100})); },
        ParentMenu, true},
    {"list box's scroll bar",
        [](TComponent* o, TWinControl* p) {
            auto* list = Put<TListBox>(o, p, {10, 10, 150, 100});
            list->ListWidget()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return OnScrollBar(list, list->ListWidget()->verticalScrollBar());
        },
        ParentMenu, false},
    {"check list box", [](TComponent* o, TWinControl* p) { return Whole(Put<TCheckListBox>(o, p, {10, 10, 150, 100})); },
        ParentMenu, true},
    {"list view",
        [](TComponent* o, TWinControl* p) {
            auto* view = Put<TListView>(o, p, {10, 10, 200, 100});
            view->SetViewStyle(vsReport);
            view->Columns()->Add()->SetCaption(QStringLiteral("Name"));
            return Placed {view, view->TreeWidget()->viewport()};
        },
        ParentMenu, true},
    {"progress bar", [](TComponent* o, TWinControl* p) { return Whole(Put<TProgressBar>(o, p, {10, 10, 150, 18})); },
        ParentMenu, false},
    {"page control's tabs",
        [](TComponent* o, TWinControl* p) {
            auto* pages = Put<TPageControl>(o, p, {10, 10, 200, 120});
            auto* sheet = new TTabSheet(o);
            sheet->SetPageControl(pages);
            sheet->SetCaption(QStringLiteral("First"));
            return Placed {pages, pages->TabBar()};
        },
        ParentMenu, false},
    {"tab sheet",
        [](TComponent* o, TWinControl* p) {
            auto* pages = Put<TPageControl>(o, p, {10, 10, 200, 120});
            auto* sheet = new TTabSheet(o);
            sheet->SetPageControl(pages);
            sheet->SetCaption(QStringLiteral("First"));
            return Whole(sheet);
        },
        ParentMenu, false},
    {"scroll box's scroll bar",
        [](TComponent* o, TWinControl* p) {
            auto* box = Put<TScrollBox>(o, p, {10, 10, 150, 100});
            Put<TPanel>(o, box, {0, 0, 400, 400});
            return OnScrollBar(box, FirstScrollBar(box));
        },
        ParentMenu, false},
    {"group box", [](TComponent* o, TWinControl* p) { return Whole(Put<TGroupBox>(o, p, {10, 10, 150, 100})); },
        ParentMenu, false},
    {"label",
        [](TComponent* o, TWinControl* p) {
            auto* label = Put<TLabel>(o, p, {10, 10, 60, 17});
            label->SetCaption(QStringLiteral("Address"));
            return Whole(label);
        },
        ParentMenu, false},
    {"panel", [](TComponent* o, TWinControl* p) { return Whole(Put<TPanel>(o, p, {10, 10, 100, 60})); }, ParentMenu, false},
    {"speed button", [](TComponent* o, TWinControl* p) { return Whole(Put<TSpeedButton>(o, p, {10, 10, 40, 40})); },
        ParentMenu, false},
    {"image", [](TComponent* o, TWinControl* p) { return Whole(Put<TImage>(o, p, {10, 10, 40, 40})); }, ParentMenu, false},
    {"masked edit",
        [](TComponent* o, TWinControl* p) {
            auto* edit = Put<TVodMaskEdit>(o, p, {10, 10, 130, 22});
            edit->SetEditMask(QStringLiteral("0000 0000;1;_"));
            return Whole(edit);
        },
        EditMenu, true},
    {"masked edit's label",
        [](TComponent* o, TWinControl* p) {
            auto* edit = Put<TVodMaskEdit>(o, p, {100, 10, 130, 22});
            edit->SetLabelCaption(QStringLiteral("&Value:"));
            return Whole(edit->EditLabel());
        },
        ParentMenu, false},
    {"glass button",
        [](TComponent* o, TWinControl* p) {
            auto* button = Put<TVodGlassButton>(o, p, {10, 10, 100, 38});
            button->SetCaption(QStringLiteral("SCAN"));
            return Whole(button);
        },
        ParentMenu, false},
    {"glow button",
        [](TComponent* o, TWinControl* p) {
            auto* button = Put<TVodGlowButton>(o, p, {10, 10, 100, 32});
            button->SetCaption(QStringLiteral("ATmega32(A)"));
            return Whole(button);
        },
        ParentMenu, false},
    {"styled progress bar",
        [](TComponent* o, TWinControl* p) { return Whole(Put<TVodProgressBar>(o, p, {10, 10, 150, 18})); }, ParentMenu,
        false},
};

QString PointText(TPoint p)
{
    return QStringLiteral("%1,%2").arg(p.X).arg(p.Y);
}

} // namespace

TEST(ContextRequests, EveryControlAnswersWithItsEditMenuOrHandsTheRequestToItsParent)
{
    enum TOpener { RightButton, MenuKey, ShiftF10 };
    for (const Row& row : Rows)
        for (const TOpener opener : {RightButton, MenuKey, ShiftF10}) {
            if (opener != RightButton && !row.Keys)
                continue;
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QString::fromLatin1(row.Name),
                                 opener == RightButton ? "right click" : opener == MenuKey ? "menu key" : "Shift+F10")
                             .toStdString());
            PanelForm f;
            const Placed placed = row.Make(f.Form, f.Panel);
            ASSERT_NE(placed.Asked, nullptr);
            ASSERT_NO_FATAL_FAILURE(f.ShowActive());
            QStringList asked;
            placed.Asked->OnContextPopup = [&](TObject*, TPoint, bool&) { asked << QStringLiteral("control"); };
            f.Panel->OnContextPopup = [&](TObject*, TPoint, bool&) { asked << QStringLiteral("panel"); };
            auto* control = dynamic_cast<TWinControl*>(placed.Asked);
            MenuWatch watch;
            QPoint click;
            if (opener == RightButton) {
                QWidget* clicked = placed.Clicked;
                const QPoint local = clicked ? clicked->rect().center()
                                             : QPoint(placed.Asked->width() - 5, placed.Asked->height() / 2);
                click = (clicked ? clicked : placed.Asked)->mapToGlobal(local);
                QTest::mouseClick(f.Form->windowHandle(), Qt::RightButton, Qt::NoModifier, f.Form->mapFromGlobal(click));
            } else {
                ASSERT_NE(control, nullptr);
                control->SetFocus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return control->Focused(); }, 2000));
                QTest::keyClick(f.Form->windowHandle(), opener == MenuKey ? Qt::Key_Menu : Qt::Key_F10,
                    opener == MenuKey ? Qt::NoModifier : Qt::ShiftModifier);
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(watch.Menus.size(), 1u);
            if (watch.Menus.size() != 1)
                continue;
            const MenuWatch::Shown& shown = watch.Menus[0];
            if (row.Answer == EditMenu) {
                EXPECT_EQ(shown.Name, QStringLiteral("EditMenu"));
                EXPECT_EQ(asked, QStringList {QStringLiteral("control")});
                EXPECT_EQ(shown.Pos, opener == RightButton ? click : placed.Asked->mapToGlobal(QPoint(0, 0)));
            } else {
                EXPECT_EQ(shown.Name, QStringLiteral("PanelMenu"));
                EXPECT_EQ(asked, (QStringList {QStringLiteral("control"), QStringLiteral("panel")}));
                // From a key the panel's menu opens at the panel, as the panel's own would.
                EXPECT_EQ(shown.Pos, opener == RightButton ? click : f.Panel->mapToGlobal(QPoint(0, 0)));
                EXPECT_EQ(f.Menu->PopupComponent(), f.Panel);
            }
        }
}

// The request climbs parent by parent to the form: a parent's OnContextPopup may take it, a
// menu without AutoPopup does not, and the first menu that opens ends it.
TEST(ContextRequests, ARequestClimbsToTheFormAndStopsWhereItIsTaken)
{
    enum TSetting { FormMenuOpens, GroupTakesIt, PanelMenuWithoutAutoPopup, PanelMenuOpens };
    const struct {
        const char* Name;
        TSetting Setting;
        const char* Menu;
        const char* Asked;
    } cases[] = {
        {"nothing on the way", FormMenuOpens, "FormMenu", "label,group,panel,form"},
        {"the group box's handler takes it", GroupTakesIt, nullptr, "label,group"},
        {"the panel's menu does not pop up by itself", PanelMenuWithoutAutoPopup, "FormMenu", "label,group,panel,form"},
        {"the panel's menu", PanelMenuOpens, "PanelMenu", "label,group,panel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PanelForm f;
        f.Form->SetPopupMenu(f.MakeMenu(QStringLiteral("FormMenu"), QStringLiteral("&Close")));
        f.Menu->SetAutoPopup(c.Setting == PanelMenuOpens);
        if (c.Setting != PanelMenuOpens && c.Setting != PanelMenuWithoutAutoPopup)
            f.Panel->SetPopupMenu(nullptr);
        auto* group = Put<TGroupBox>(f.Form, f.Panel, {10, 10, 200, 120});
        auto* label = Put<TLabel>(f.Form, group, {10, 30, 60, 17});
        label->SetCaption(QStringLiteral("Address"));
        ASSERT_NO_FATAL_FAILURE(f.ShowActive());
        QStringList asked;
        auto note = [&](const char* name, bool take) {
            return [&asked, name, take](TObject*, TPoint mousePos, bool& handled) {
                asked << QString::fromLatin1(name);
                EXPECT_NE(mousePos, (TPoint {-1, -1}));
                handled = take;
            };
        };
        label->OnContextPopup = note("label", false);
        group->OnContextPopup = note("group", c.Setting == GroupTakesIt);
        f.Panel->OnContextPopup = note("panel", false);
        f.Form->OnContextPopup = note("form", false);
        MenuWatch watch;
        const QPoint click = label->mapToGlobal(QPoint(5, 5));
        QTest::mouseClick(f.Form->windowHandle(), Qt::RightButton, Qt::NoModifier, f.Form->mapFromGlobal(click));
        QCoreApplication::processEvents();
        EXPECT_EQ(asked.join(u','), QString::fromLatin1(c.Asked));
        if (!c.Menu) {
            EXPECT_TRUE(watch.Menus.empty());
            continue;
        }
        EXPECT_EQ(watch.Menus.size(), 1u);
        if (watch.Menus.size() != 1)
            continue;
        EXPECT_EQ(watch.Menus[0].Name, QString::fromLatin1(c.Menu));
        EXPECT_EQ(watch.Menus[0].Pos, click);
    }
}

// The point each parent is told is its own client point of the click.
TEST(ContextRequests, EachParentIsToldTheClickInItsOwnClientCoordinates)
{
    PanelForm f;
    auto* button = Put<TButton>(f.Form, f.Panel, {30, 40, 90, 26});
    ASSERT_NO_FATAL_FAILURE(f.ShowActive());
    QStringList points;
    button->OnContextPopup = [&](TObject*, TPoint p, bool&) { points << PointText(p); };
    f.Panel->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        points << PointText(p);
        handled = true;
    };
    MenuWatch watch;
    QTest::mouseClick(f.Form->windowHandle(), Qt::RightButton, Qt::NoModifier, button->mapTo(f.Form, QPoint(7, 9)));
    EXPECT_EQ(points, (QStringList {QStringLiteral("7,9"), QStringLiteral("37,49")}));
    EXPECT_TRUE(watch.Menus.empty());
}

// A disabled control, disabled itself or by a disabled parent between it and the panel, is
// not asked and its own menu stays shut: a right click on it asks the first enabled parent,
// here the panel, whose menu opens at the click.
TEST(ContextRequests, ARightClickOnADisabledControlAsksTheFirstEnabledParent)
{
    for (const Row& row : Rows)
        for (const bool byParent : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, disabled %2")
                             .arg(QString::fromLatin1(row.Name), byParent ? "by its parent" : "itself")
                             .toStdString());
            PanelForm f;
            auto* holder = Put<TPanel>(f.Form, f.Panel, {0, 0, 370, 270});
            const Placed placed = row.Make(f.Form, holder);
            ASSERT_NE(placed.Asked, nullptr);
            placed.Asked->SetPopupMenu(f.MakeMenu(QStringLiteral("ControlMenu"), QStringLiteral("&Own")));
            ASSERT_NO_FATAL_FAILURE(f.ShowActive());
            QStringList asked;
            placed.Asked->OnContextPopup = [&](TObject*, TPoint, bool&) { asked << QStringLiteral("control"); };
            holder->OnContextPopup = [&](TObject*, TPoint, bool&) { asked << QStringLiteral("holder"); };
            f.Panel->OnContextPopup = [&](TObject*, TPoint, bool&) { asked << QStringLiteral("panel"); };
            if (byParent)
                holder->SetEnabled(false);
            else
                placed.Asked->SetEnabled(false);
            MenuWatch watch;
            QWidget* clicked = placed.Clicked;
            const QPoint local = clicked ? clicked->rect().center()
                                         : QPoint(placed.Asked->width() - 5, placed.Asked->height() / 2);
            const QPoint click = (clicked ? clicked : placed.Asked)->mapToGlobal(local);
            QTest::mouseClick(f.Form->windowHandle(), Qt::RightButton, Qt::NoModifier, f.Form->mapFromGlobal(click));
            QCoreApplication::processEvents();
            ASSERT_EQ(watch.Menus.size(), 1u);
            EXPECT_EQ(watch.Menus[0].Name, QStringLiteral("PanelMenu"));
            EXPECT_EQ(watch.Menus[0].Pos, click);
            EXPECT_EQ(asked, byParent ? QStringList {QStringLiteral("panel")}
                                      : (QStringList {QStringLiteral("holder"), QStringLiteral("panel")}));
            EXPECT_EQ(f.Menu->PopupComponent(), f.Panel);
        }
}

// A left press and release on a disabled control reach its first enabled parent, at the
// parent's own client point, as a disabled window lets clicks through to its parent.
TEST(ContextRequests, ALeftClickOnADisabledControlGoesToTheFirstEnabledParent)
{
    qsizetype passedOn = 0;
    for (const Row& row : Rows)
        for (const bool byParent : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, disabled %2")
                             .arg(QString::fromLatin1(row.Name), byParent ? "by its parent" : "itself")
                             .toStdString());
            PanelForm f;
            auto* holder = Put<TPanel>(f.Form, f.Panel, {0, 0, 370, 270});
            const Placed placed = row.Make(f.Form, holder);
            ASSERT_NE(placed.Asked, nullptr);
            ASSERT_NO_FATAL_FAILURE(f.ShowActive());
            QStringList pressed;
            QStringList released;
            TPoint at;
            const auto watch = [&](TControl* control, const QString& name) {
                control->OnMouseDown = [&, name](TObject*, TMouseButton, TShiftState, int x, int y) {
                    pressed << name;
                    at = {x, y};
                };
                control->OnMouseUp = [&, name](TObject*, TMouseButton, TShiftState, int, int) { released << name; };
            };
            watch(placed.Asked, QStringLiteral("control"));
            watch(holder, QStringLiteral("holder"));
            watch(f.Panel, QStringLiteral("panel"));
            if (byParent)
                holder->SetEnabled(false);
            else
                placed.Asked->SetEnabled(false);
            QWidget* clicked = placed.Clicked;
            const QPoint local = clicked ? clicked->rect().center()
                                         : QPoint(placed.Asked->width() - 5, placed.Asked->height() / 2);
            const QPoint click = (clicked ? clicked : placed.Asked)->mapToGlobal(local);
            QTest::mouseClick(f.Form->windowHandle(), Qt::LeftButton, Qt::NoModifier, f.Form->mapFromGlobal(click));
            QCoreApplication::processEvents();
            // The disabled control never hears it. A toolkit button or tab bar swallows the
            // click itself (nothing hears it); any other widget lets it through to the parent.
            TControl* parent = byParent ? static_cast<TControl*>(f.Panel) : holder;
            const QString parentName = byParent ? QStringLiteral("panel") : QStringLiteral("holder");
            EXPECT_FALSE(pressed.contains(QStringLiteral("control")));
            EXPECT_FALSE(released.contains(QStringLiteral("control")));
            if (!pressed.isEmpty()) {
                EXPECT_EQ(pressed, QStringList{parentName});
                EXPECT_EQ(released, QStringList{parentName});
                const QPoint inParent = parent->mapFromGlobal(click);
                EXPECT_EQ(at.X, inParent.x());
                EXPECT_EQ(at.Y, inParent.y());
            }
            passedOn += pressed.size();
        }
    // Most rows are widgets that let the click through.
    EXPECT_GT(passedOn, 0);
}
