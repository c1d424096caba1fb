// A control whose destruction has started takes no more of the toolkit's signals and events:
// a shown form freed while its editable combo box has the focus and holds an item's text
// typed in (the toolkit reports that item as chosen when the focus goes), and every control
// that listens to its Qt widgets, poked once its destruction started.
#include "platform/core/Application.h"
#include "platform/gui/CheckLst.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A shown, active form of 320 x 200.
TForm* ShownForm()
{
    // The form has no owner, so whoever calls this must free it. Both tests do so on each pass,
    // either in the step being checked or at its end.
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 320, 200);
    form->Show();
    // Qt gives the keyboard focus only to widgets of the active window, so activation is requested
    // and then waited for. EXPECT is used because a fatal ASSERT needs a function that returns
    // void.
    QApplication::setActiveWindow(form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
}

} // namespace

// However the form (or the box alone) goes, the box's events stay silent while it goes.
TEST(ControlDestruction, AFocusedComboBoxHoldingATypedItemGoesWithoutEvents)
{
    enum TEnd { FreeTheForm, DeleteTheForm, FreeTheBox, DeleteTheBox };
    const struct {
        const char* Name;
        TEnd End;
    } ends[] = {{"Free(form)", FreeTheForm}, {"delete form", DeleteTheForm}, {"Free(box)", FreeTheBox},
        {"delete box", DeleteTheBox}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.Name);
        TForm* form = ShownForm();
        // The form is both owner and parent, so in the first two cases the box goes as part of the
        // form's destruction and not by a call of its own.
        auto* combo = new TComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, 10, 150, 24);
        combo->Items()->Add(QStringLiteral("first"));
        combo->Items()->Add(QStringLiteral("second"));
        // The handlers share ownership of the list, so an event that fires in the middle of the
        // destruction, or after it, still writes to live memory and is seen.
        auto log = std::make_shared<QStringList>();
        combo->OnChange = [log](TObject*) { *log << QStringLiteral("Change"); };
        combo->OnSelect = [log](TObject*) { *log << QStringLiteral("Select"); };
        combo->OnClick = [log](TObject*) { *log << QStringLiteral("Click"); };
        combo->OnCloseUp = [log](TObject*) { *log << QStringLiteral("CloseUp"); };
        combo->SetFocus();
        // Returns as soon as the box has the focus and gives up after 2000 ms. Without the focus,
        // the keys sent below would go to another widget or to none.
        ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->Focused(); }, 2000));
        // The keys go to whichever widget holds the focus, since that can be a Qt widget inside
        // the box and not the box itself.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("second"));
        ASSERT_EQ(combo->Text(), QStringLiteral("second"));
        // The text equals an item while no item is chosen. If the index were already 1 here,
        // losing the focus would have nothing left to report and the test would prove nothing.
        ASSERT_EQ(combo->ItemIndex(), -1) << "typed, not chosen";
        // Drops whatever the typing logged, so that any entry found later comes from the
        // destruction.
        log->clear();
        switch (end.End) {
        case FreeTheForm: Free(form); break;
        case DeleteTheForm: delete form; break;
        case FreeTheBox: Free(combo); break;
        case DeleteTheBox: delete combo; break;
        }
        // Delivers what was posted while the control went, so that a late handler call would also
        // reach the log before it is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(log->isEmpty()) << log->join(u',').toStdString();
        // Only in these two cases is the form still alive. In the other two it is already gone,
        // and freeing it here would be a double free.
        if (end.End == FreeTheBox || end.End == DeleteTheBox)
            Free(form);
    }
}

namespace {

// A control on a form, what the user does to its Qt widget (Poke), and what shows that the
// control heard of it (State: its events written down, or its scrolled position).
struct Subject {
    // Not owned by the struct. The test deletes it, and the two functions below capture the same
    // pointer, so neither may be called after that.
    TControl* Control = nullptr;
    std::function<void()> Poke;
    std::function<QString()> State;
};

// Make only builds when the test calls it. The table itself is filled before main, when no
// QApplication exists yet and no widget may be created.
struct Row {
    const char* Name;
    std::function<Subject(TForm* form, std::shared_ptr<QStringList> log)> Make;
};

template <class T> T* Put(TForm* form, QRect bounds)
{
    auto* control = new T(form);
    control->SetParent(form);
    control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return control;
}

// The event text is kept as a bare pointer, so it must outlive the handler. The callers pass
// string literals, which do.
TNotifyEvent Note(std::shared_ptr<QStringList> log, const char* event)
{
    return [log, event](TObject*) { *log << QString::fromLatin1(event); };
}

// The log only grows within a row, so one more event changes the joined text: "Change" becomes
// "Change,Change".
std::function<QString()> LogOf(std::shared_ptr<QStringList> log)
{
    return [log] { return log->join(u','); };
}

// Each poke changes something again.
int Pokes = 0;

const Row Rows[] = {
    {"edit",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* edit = Put<TEdit>(form, {10, 10, 150, 24});
            edit->OnChange = Note(log, "Change");
            // Works on the inner QLineEdit directly, as typing would. Setting the same text again
            // emits no textChanged, so the counter supplies a new text for each poke.
            return Subject {edit, [edit] { edit->LineEdit()->setText(QString::number(++Pokes)); }, LogOf(log)};
        }},
    {"memo",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* memo = Put<TMemo>(form, {10, 10, 150, 80});
            memo->OnChange = Note(log, "Change");
            return Subject {memo, [memo] { memo->PlainTextEdit()->setPlainText(QString::number(++Pokes)); }, LogOf(log)};
        }},
    {"combo box's list",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* combo = Put<TComboBox>(form, {10, 10, 150, 24});
            combo->Items()->Add(QStringLiteral("first"));
            combo->OnSelect = Note(log, "Select");
            // QComboBox emits activated for a user's choice even when the index stays the same, so
            // a repeated 0 is enough and no counter is needed.
            return Subject {combo, [combo] { emit combo->ComboBox()->activated(0); }, LogOf(log)};
        }},
    {"combo box's edit",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* combo = Put<TComboBox>(form, {10, 10, 150, 24});
            combo->OnChange = Note(log, "Change");
            // QLineEdit emits textEdited for the user's typing and not for setText, so it is
            // emitted by hand. lineEdit() is null on a box that is not editable, so this row
            // relies on the box being editable as created.
            return Subject {combo, [combo] { emit combo->ComboBox()->lineEdit()->textEdited(QString::number(++Pokes)); },
                LogOf(log)};
        }},
    {"button",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* button = Put<TButton>(form, {10, 10, 90, 26});
            button->OnClick = Note(log, "Click");
            return Subject {button, [button] { button->PushButton()->click(); }, LogOf(log)};
        }},
    {"list box",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* list = Put<TListBox>(form, {10, 10, 150, 100});
            list->Items()->Add(QStringLiteral("first"));
            list->Items()->Add(QStringLiteral("second"));
            list->OnClick = Note(log, "Click");
            // Selecting the current row again emits nothing, so the pokes must alternate. Each
            // earlier row that uses the counter adds two; on a first run it stands at 6 here,
            // giving 7 % 2 = 1 and then 8 % 2 = 0.
            return Subject {list, [list] { list->ListWidget()->setCurrentRow(++Pokes % 2); }, LogOf(log)};
        }},
    {"check list box",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* list = Put<TCheckListBox>(form, {10, 10, 150, 100});
            list->Items()->Add(QStringLiteral("first"));
            list->OnClickCheck = Note(log, "ClickCheck");
            return Subject {list,
                [list] {
                    QListWidgetItem* item = list->ListWidget()->item(0);
                    // Toggles from the present state, so each poke is a real change without the
                    // counter.
                    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                },
                LogOf(log)};
        }},
    {"list view",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* view = Put<TListView>(form, {10, 10, 200, 100});
            view->SetViewStyle(vsReport);
            view->Columns()->Add()->SetCaption(QStringLiteral("Name"));
            view->Items()->Add()->SetCaption(QStringLiteral("first"));
            view->Items()->Add()->SetCaption(QStringLiteral("second"));
            // This event passes the item and a flag besides the sender, so Note does not fit and
            // the handler is written out.
            view->OnSelectItem = [log](TObject*, TListItem*, bool selected) {
                *log << (selected ? QStringLiteral("Selected") : QStringLiteral("Unselected"));
            };
            view->OnClick = Note(log, "Click");
            return Subject {view,
                [view] {
                    QTreeWidget* tree = view->TreeWidget();
                    QTreeWidgetItem* row = tree->topLevelItem(++Pokes % 2);
                    // Changing the current item raises the selection signals, but itemClicked
                    // comes only from a mouse click and is emitted by hand. One poke thus tries
                    // both routes into the control.
                    tree->setCurrentItem(row);
                    emit tree->itemClicked(row, 0);
                },
                LogOf(log)};
        }},
    {"rich edit",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* rich = Put<TRichEdit>(form, {10, 10, 200, 100});
            rich->OnChange = Note(log, "Change");
            return Subject {rich, [rich] { rich->Editor()->setPlainText(QString::number(++Pokes)); }, LogOf(log)};
        }},
    {"page control",
        [](TForm* form, std::shared_ptr<QStringList> log) {
            auto* pages = Put<TPageControl>(form, {10, 10, 200, 120});
            for (const char* caption : {"First", "Second"}) {
                auto* sheet = new TTabSheet(form);
                sheet->SetPageControl(pages);
                sheet->SetCaption(QString::fromLatin1(caption));
            }
            pages->OnChange = Note(log, "Change");
            // The counter is even here too, so the first poke goes to tab 1 and the second back to
            // tab 0. An earlier row that added an odd number would make the first poke pick tab 0,
            // which may already be current.
            return Subject {pages, [pages] { pages->TabBar()->setCurrentIndex(++Pokes % 2); }, LogOf(log)};
        }},
    {"scroll box",
        [](TForm* form, std::shared_ptr<QStringList>) {
            auto* box = Put<TScrollBox>(form, {10, 10, 150, 100});
            auto* content = new TPanel(form);
            content->SetParent(box);
            // Far larger than the 150 x 100 box, so the bar has room to move; QScrollBar clamps a
            // value beyond its range.
            content->SetBounds(0, 0, 400, 400);
            return Subject {box,
                [box] {
                    // The value is 10 or 20 and differs from the starting 0, so the first poke
                    // shows, and the second one asks for the other value.
                    for (QScrollBar* bar : box->findChildren<QScrollBar*>())
                        if (bar->orientation() == Qt::Vertical)
                            bar->setValue(10 * (++Pokes % 2 + 1));
                },
                [box] { return QString::number(box->VertScrollBar()->Position()); }};
        }},
};

} // namespace

// The poke reaches a whole control; once its destruction started (BeforeDestruction, as Free
// and its owner run it) the same poke reaches it no more.
TEST(ControlDestruction, NoSignalOfItsQtWidgetsReachesAControlThatIsGoing)
{
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        TForm* form = ShownForm();
        auto log = std::make_shared<QStringList>();
        const Subject subject = row.Make(form, log);
        // The starting state is not empty for every row: the scroll box reports a number, the
        // others an empty log.
        const QString before = subject.State();
        subject.Poke();
        const QString heard = subject.State();
        // Guards the check below, which would pass for a poke that reaches nothing at all.
        EXPECT_NE(heard.toStdString(), before.toStdString()) << "the poke does not reach the whole control";
        // Called directly, this starts the destruction but leaves the object in place, so it can
        // still be poked and asked for its state.
        subject.Control->BeforeDestruction();
        subject.Poke();
        EXPECT_EQ(subject.State().toStdString(), heard.toStdString());
        // Goes before the form that owns it. From here on the pointers held in subject dangle.
        delete subject.Control;
        Free(form);
    }
}
