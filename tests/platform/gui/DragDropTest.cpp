// Drag and drop between the controls of one form, driven by real Qt mouse and key input on
// an offscreen form: the threshold, the order of the events, acceptance and the cursor,
// cancelling with Esc, and a source freed while it drags.
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<QString>;

QString StateName(TDragState state)
{
    return state == dsDragEnter ? "enter" : state == dsDragLeave ? "leave" : "move";
}

// A form with a source control and two targets, every drag event written to Log.
struct DragFixture {
    DragFixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Source = Add("Source", 10, 10);
        Source->SetDragMode(dmAutomatic);
        Target = Add("Target", 150, 10);
        Other = Add("Other", 150, 110);
        for (TControl* control : {static_cast<TControl*>(Source), static_cast<TControl*>(Target)}) {
            control->OnDragOver = [this](
                                      TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept) {
                Write(QString("%1 over %2 %3 %4,%5").arg(Name(sender), StateName(state), Name(source)).arg(x).arg(y));
                accept = sender != Source || AcceptOnSource;
            };
            control->OnDragDrop = [this](TObject* sender, TObject* source, int x, int y) {
                Write(QString("%1 drop %2 %3,%4").arg(Name(sender), Name(source)).arg(x).arg(y));
            };
        }
        Source->OnStartDrag = [this](TObject* sender, TDragObject*&) { Write(Name(sender) + " start"); };
        Source->OnEndDrag = [this](TObject* sender, TObject* target, int x, int y) {
            Write(QString("%1 end %2 %3,%4").arg(Name(sender), target ? Name(target) : "nil").arg(x).arg(y));
        };
        Source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Write("Source mousedown"); };
        Source->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Write("Source mouseup"); };
        Form->Show();
        QApplication::setActiveWindow(Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
    }
    ~DragFixture() { Free(Form); }

    TCustomControl* Add(const QString& name, int left, int top)
    {
        auto* control = new TCustomControl(Form);
        control->SetName(name);
        control->SetParent(Form);
        control->SetBounds(left, top, 100, 80);
        return control;
    }
    static QString Name(TObject* object)
    {
        auto* component = dynamic_cast<TComponent*>(object);
        return component ? component->Name() : "?";
    }
    void Write(const QString& line) { Events.push_back(line); }
    // Moves the held pointer to a point of control.
    static void MoveTo(TControl* control, QPoint at) { QTest::mouseMove(control, at); }
    static Qt::CursorShape Cursor()
    {
        return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    }

    TForm* Form;
    TCustomControl* Source;
    TCustomControl* Target;
    TCustomControl* Other;
    bool AcceptOnSource = false;
    Log Events;
};

TEST(DragDrop, AutomaticDragWaitsForTheThresholdThenDropsOnTheAcceptingTarget)
{
    DragFixture f;
    QTest::mousePress(f.Source, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(f.Source->Dragging());
    f.MoveTo(f.Source, QPoint(24, 23)); // 4 px: still a press
    EXPECT_TRUE(f.Events.empty()) << "the automatic drag takes the press and waits";
    f.MoveTo(f.Source, QPoint(30, 20));
    EXPECT_EQ(f.Cursor(), CursorShapeOf(crNoDrop)) << "the source refuses itself";
    f.MoveTo(f.Target, QPoint(5, 6));
    EXPECT_EQ(f.Cursor(), CursorShapeOf(crDrag));
    f.MoveTo(f.Target, QPoint(7, 8));
    f.MoveTo(f.Other, QPoint(10, 10)); // no OnDragOver: refuses
    EXPECT_EQ(f.Cursor(), CursorShapeOf(crNoDrop));
    f.MoveTo(f.Target, QPoint(40, 30));
    QTest::mouseRelease(f.Target, Qt::LeftButton, {}, QPoint(40, 30));
    const Log expected {"Source start", "Source over enter Source 30,20", "Source over leave Source 145,6",
        "Target over enter Source 5,6", "Target over move Source 7,8", "Target over leave Source 10,110",
        "Target over enter Source 40,30", "Target over move Source 40,30", "Target drop Source 40,30",
        "Source end Target 40,30"};
    EXPECT_EQ(f.Events, expected);
    EXPECT_FALSE(f.Source->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(DragDrop, ReleaseBeforeTheThresholdIsAPlainRelease)
{
    DragFixture f;
    QTest::mousePress(f.Source, Qt::LeftButton, {}, QPoint(20, 20));
    f.MoveTo(f.Source, QPoint(25, 25));
    QTest::mouseRelease(f.Source, Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_FALSE(f.Source->Dragging());
    EXPECT_EQ(f.Events, Log {"Source mouseup"}) << "no drag events; the release reaches the control";
    // The manual mode leaves the press to the control.
    f.Events.clear();
    f.Source->SetDragMode(dmManual);
    QTest::mouseClick(f.Source, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(f.Events, (Log {"Source mousedown", "Source mouseup"}));
    EXPECT_FALSE(f.Source->Dragging());
}

// A press whose release went elsewhere (a modal dialog the press opened took it) leaves a
// pending drag: the next move of the free pointer ends it instead of starting a drag that
// would eat the next click.
TEST(DragDrop, APendingDragEndsWhenThePointerMovesWithoutTheButton)
{
    DragFixture f;
    QTest::mousePress(f.Source, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(f.Source->Dragging());
    const QPoint far(80, 70);
    QMouseEvent move(QEvent::MouseMove, far, f.Source->mapToGlobal(far), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.Source, &move);
    EXPECT_FALSE(f.Source->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.Events.empty()) << "no drag events";
    // The release that went elsewhere: no button stays held for the tests after this one.
    QTest::mouseRelease(f.Form, Qt::LeftButton, {}, QPoint(280, 190));
}

// Each way a started drag ends without a drop: the target hears a leave, the source an end
// without target, and nothing is dropped.
TEST(DragDrop, EscRefusalAndEndDragCancel)
{
    struct Case {
        const char* name;
        std::function<void(DragFixture&)> end;
    };
    const std::vector<Case> cases {
        {"Esc", [](DragFixture& f) { QTest::keyClick(f.Form, Qt::Key_Escape); }},
        {"refused",
            [](DragFixture& f) {
                f.Target->OnDragOver = [&f](TObject*, TObject*, int, int, TDragState state, bool& accept) {
                    f.Write("Target over " + StateName(state));
                    accept = false;
                };
                f.MoveTo(f.Target, QPoint(6, 6));
                QTest::mouseRelease(f.Target, Qt::LeftButton, {}, QPoint(6, 6));
            }},
        {"EndDrag(false)", [](DragFixture& f) { f.Source->EndDrag(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragFixture f;
        QTest::mousePress(f.Source, Qt::LeftButton, {}, QPoint(20, 20));
        f.MoveTo(f.Target, QPoint(5, 5));
        f.Events.clear();
        c.end(f);
        ASSERT_FALSE(f.Events.empty());
        EXPECT_TRUE(f.Events[f.Events.size() - 2].startsWith("Target over leave"));
        EXPECT_EQ(f.Events.back(), "Source end nil 0,0");
        for (const QString& line : f.Events)
            EXPECT_FALSE(line.contains("drop"));
        EXPECT_FALSE(f.Source->Dragging());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        QTest::mouseRelease(f.Target, Qt::LeftButton, {}, QPoint(5, 5));
    }
}

TEST(DragDrop, ImmediateDragFromCodeAndADragObjectAsSource)
{
    DragFixture f;
    f.Source->SetDragMode(dmManual);
    TDragObject object;
    f.Source->OnStartDrag = [&](TObject*, TDragObject*& dragObject) { dragObject = &object; };
    TObject* seen = nullptr;
    f.Target->OnDragDrop = [&](TObject*, TObject* source, int, int) { seen = source; };
    QTest::mousePress(f.Source, Qt::LeftButton, {}, QPoint(20, 20));
    f.Source->BeginDrag(true);
    f.Target->BeginDrag(true); // one drag at a time
    EXPECT_FALSE(f.Target->Dragging());
    f.MoveTo(f.Target, QPoint(10, 10));
    QTest::mouseRelease(f.Target, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(seen, &object);
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the press's capture ends with the drag";
}

TEST(DragDrop, SourceFreedWhileDraggingEndsTheDragQuietly)
{
    DragFixture f;
    QTest::mousePress(f.Source, Qt::LeftButton, {}, QPoint(20, 20));
    f.MoveTo(f.Target, QPoint(5, 5));
    f.Events.clear();
    Free(f.Source);
    f.Source = nullptr;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    f.MoveTo(f.Target, QPoint(9, 9));
    QTest::mouseRelease(f.Target, Qt::LeftButton, {}, QPoint(9, 9));
    EXPECT_TRUE(f.Events.empty());
}

} // namespace
