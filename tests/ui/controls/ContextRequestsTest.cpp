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
#include <QtTest/qtestspontaneevent.h>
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
// label), and the widget the right click lands on (the control itself, or a Qt widget it hosts),
// at a point of its own (its centre when none is given; asked once the form shows).
struct Placed {
    TControl* Asked;
    QWidget* Clicked;
    std::function<QPoint()> At = nullptr;
};

// The screen point a row's clicks land on: the point given, the clicked widget's centre, or
// the control's right end when no widget is named (a combo box's button).
QPoint ClickPoint(const Placed& placed)
{
    if (QWidget* clicked = placed.Clicked)
        return clicked->mapToGlobal(placed.At ? placed.At() : clicked->rect().center());
    return placed.Asked->mapToGlobal(QPoint(placed.Asked->width() - 5, placed.Asked->height() / 2));
}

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
    {"list view's third row",
        [](TComponent* o, TWinControl* p) {
            auto* view = Put<TListView>(o, p, {10, 10, 200, 100});
            view->SetViewStyle(vsReport);
            view->Columns()->Add()->SetCaption(QStringLiteral("Name"));
            for (const char* caption : {"first", "second", "third"})
                view->Items()->Add()->SetCaption(QString::fromLatin1(caption));
            QTreeWidget* tree = view->TreeWidget();
            return Placed {view, tree->viewport(), [tree] { return tree->visualItemRect(tree->topLevelItem(2)).center(); }};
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
                click = ClickPoint(placed);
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
            const QPoint click = ClickPoint(placed);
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
// parent's own client point, as a disabled window lets clicks through to its parent: whatever
// widget the control hosts, a toolkit button or tab bar too.
TEST(ContextRequests, ALeftClickOnADisabledControlGoesToTheFirstEnabledParent)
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
            // The first enabled parent: the control's own (a tab sheet's is its page control),
            // or the panel around the disabled holder.
            TControl* parent = byParent ? static_cast<TControl*>(f.Panel) : placed.Asked->Parent();
            watch(placed.Asked, QStringLiteral("control"));
            watch(holder, QStringLiteral("holder"));
            watch(f.Panel, QStringLiteral("panel"));
            watch(parent, QStringLiteral("first"));
            if (byParent)
                holder->SetEnabled(false);
            else
                placed.Asked->SetEnabled(false);
            const QPoint click = ClickPoint(placed);
            QTest::mouseClick(f.Form->windowHandle(), Qt::LeftButton, Qt::NoModifier, f.Form->mapFromGlobal(click));
            QCoreApplication::processEvents();
            // The disabled control never hears it; its first enabled parent does.
            EXPECT_EQ(pressed, QStringList {QStringLiteral("first")});
            EXPECT_EQ(released, QStringList {QStringLiteral("first")});
            const QPoint inParent = parent->mapFromGlobal(click);
            EXPECT_EQ(at.X, inParent.x());
            EXPECT_EQ(at.Y, inParent.y());
        }
}

namespace {

// Whether a row's control takes the user's input: enabled, disabled itself, or disabled by a
// disabled parent between it and the panel.
enum TEnabling { Enabled, DisabledItself, DisabledByParent };

const char* EnablingName(TEnabling enabling)
{
    switch (enabling) {
    case Enabled: return "enabled";
    case DisabledItself: return "disabled itself";
    case DisabledByParent: return "disabled by its parent";
    }
    return "";
}

// A wheel turn over a screen point of the form, as the window system delivers it to the
// widget under the pointer (only the window system's own turns go on from widget to parent).
void Wheel(TForm* form, QPoint global, int delta)
{
    QWidget* target = form->childAt(form->mapFromGlobal(global));
    if (!target)
        target = form;
    QWheelEvent event(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(target, &event);
}

// Whether the focus lies in control (on it, or on a Qt widget it hosts).
bool HoldsFocus(const TControl* control)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

} // namespace

// A double click and a wheel turn on every control (a list view's row among them), enabled,
// disabled itself or disabled by its parent. An enabled control keeps the double click (no
// parent hears it), and hears the wheel first or lets its toolkit widget use it up; a wheel
// turn its handler leaves goes on to its parents. A disabled control hears neither, on no
// widget it hosts: no click, double-click or wheel handler runs, its rows stay unselected and
// it takes no focus. Both go to its first enabled parent, at that parent's own point: the
// double click runs the parent's OnDblClick, the wheel its OnMouseWheel and then its
// parents'.
TEST(DisabledControls, ADisabledControlTakesNoDoubleClickAndNoWheelButItsFirstEnabledParentDoes)
{
    for (const Row& row : Rows)
        for (const TEnabling enabling : {Enabled, DisabledItself, DisabledByParent}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(row.Name), EnablingName(enabling)).toStdString());
            PanelForm f;
            auto* holder = Put<TPanel>(f.Form, f.Panel, {0, 0, 370, 270});
            const Placed placed = row.Make(f.Form, holder);
            ASSERT_NE(placed.Asked, nullptr);
            ASSERT_NO_FATAL_FAILURE(f.ShowActive());
            QStringList heard;
            TPoint doubleAt {-1, -1};
            TPoint wheelAt {-1, -1};
            const auto watch = [&](TControl* control, const QString& name) {
                const bool takesWheel = control == f.Panel;
                control->OnMouseDown = [&, name](TObject*, TMouseButton, TShiftState shift, int x, int y) {
                    heard << name + (shift & ssDouble ? QStringLiteral(" double down") : QStringLiteral(" down"));
                    if (shift & ssDouble)
                        doubleAt = {x, y};
                };
                control->OnClick = [&, name](TObject*) { heard << name + QStringLiteral(" click"); };
                control->OnDblClick = [&, name](TObject*) { heard << name + QStringLiteral(" dblclick"); };
                // The panel takes the wheel: the form is never asked.
                control->OnMouseWheel = [&, name, takesWheel](TObject*, TShiftState, int delta, TPoint at, bool& handled) {
                    heard << name + QStringLiteral(" wheel %1").arg(delta);
                    if (wheelAt.X < 0)
                        wheelAt = at;
                    handled = takesWheel;
                };
            };
            // The first enabled parent of the disabled control: its own (a tab sheet's is its
            // page control), or the panel around the disabled holder.
            TControl* parent = enabling == DisabledByParent ? static_cast<TControl*>(f.Panel) : placed.Asked->Parent();
            watch(placed.Asked, QStringLiteral("control"));
            watch(holder, QStringLiteral("holder"));
            watch(f.Panel, QStringLiteral("panel"));
            if (enabling != Enabled)
                watch(parent, QStringLiteral("first"));
            auto* view = dynamic_cast<TListView*>(placed.Asked);
            if (view)
                view->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
                    if (selected)
                        heard << QStringLiteral("control selects ") + item->Caption();
                };
            if (enabling == DisabledItself)
                placed.Asked->SetEnabled(false);
            else if (enabling == DisabledByParent)
                holder->SetEnabled(false);
            const QPoint click = ClickPoint(placed);
            QTest::mouseDClick(f.Form->windowHandle(), Qt::LeftButton, Qt::NoModifier, f.Form->mapFromGlobal(click));
            QCoreApplication::processEvents();
            const QStringList doubleClicked = heard;
            heard.clear();
            Wheel(f.Form, click, -120);
            const QStringList wheeled = heard;

            if (enabling == Enabled) {
                for (const QString& entry : doubleClicked)
                    EXPECT_TRUE(entry.startsWith(QStringLiteral("control"))) << entry.toStdString();
                if (!wheeled.isEmpty()) {
                    EXPECT_EQ(wheeled, (QStringList {QStringLiteral("control wheel -120"), QStringLiteral("holder wheel -120"),
                                           QStringLiteral("panel wheel -120")}));
                }
                if (view && view->Items()->Count() == 3) {
                    EXPECT_EQ(doubleClicked.count(QStringLiteral("control dblclick")), 1);
                    EXPECT_TRUE(doubleClicked.contains(QStringLiteral("control selects third")));
                    EXPECT_EQ(view->ItemIndex(), 2);
                }
                continue;
            }
            const QString parentName = QStringLiteral("first");
            EXPECT_FALSE(HoldsFocus(placed.Asked));
            if (view) {
                EXPECT_EQ(view->Selected(), nullptr);
            }
            // The first enabled parent hears the whole double click, the control none of it.
            EXPECT_EQ(doubleClicked, (QStringList {parentName + " down", parentName + " click", parentName + " dblclick",
                                         parentName + " double down"}));
            const QPoint inParent = parent->mapFromGlobal(click);
            EXPECT_EQ(doubleAt.X, inParent.x());
            EXPECT_EQ(doubleAt.Y, inParent.y());
            // No handler of the control runs for the wheel; it climbs from the first enabled
            // parent to the panel, which takes it.
            QStringList climbed {QStringLiteral("first wheel -120")};
            if (parent != holder && parent != f.Panel)
                climbed << QStringLiteral("holder wheel -120");
            if (parent != f.Panel)
                climbed << QStringLiteral("panel wheel -120");
            EXPECT_EQ(wheeled, climbed);
            EXPECT_EQ(wheelAt.X, click.x());
            EXPECT_EQ(wheelAt.Y, click.y());
        }
}
