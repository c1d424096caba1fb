// The status bar's size grip sizes its form: a left press on it starts the bottom-right
// resize, and the pointer over it shows the sizing cursor.
#include "platform/gui/FormFrame.h"
#include "platform/gui/Forms.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include "support/MouseInput.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Holds a form with a status bar and records the panel clicks. The form owns the bar, so `bar` is
// a plain pointer that goes stale as soon as `form` is replaced.
struct GripFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TVodOfficeStatusBar* bar = nullptr;
    std::vector<int> clicks;

    void SetUp() override { Make(); }
    // A new 400 x 200 form with the bar at its bottom.
    void Make()
    {
        // Replacing the form destroys the previous one together with its bar, which is why the bar
        // and its click handler are set up again below.
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 200);
        bar = new TVodOfficeStatusBar(form.get());
        bar->SetParent(form.get());
        bar->SetAlign(alBottom);
        bar->OnPanelClick = [this](TObject*, int Panel) { clicks.push_back(Panel); };
    }
    void Show()
    {
        form->Show();
        // Lets the events posted by showing the form run, so that the bar has its final place and
        // size before Grip() is used.
        QApplication::processEvents();
    }
    // Three pixels in from the bottom right corner, in bar coordinates. It is worked out on each
    // call, since the bar's size can change.
    QPoint Grip() const { return {bar->Width() - 3, bar->Height() - 3}; }
};

TEST_F(GripFixture, APressOnTheGripSizesTheFormFromItsBottomRightCorner)
{
    Show();
    ASSERT_TRUE(bar->IsSizeGripVisible());
    SendMouse(bar, QEvent::MouseMove, Grip());
    EXPECT_EQ(bar->cursor().shape(), Qt::SizeFDiagCursor);
    SendMouse(bar, QEvent::MouseMove, {bar->Width() / 2, bar->Height() / 2});
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);

    const QPoint start = bar->mapToGlobal(Grip());
    // Puts the real pointer where the press is sent, so that both agree on the starting point of
    // the drag.
    QCursor::setPos(start);
    SendMouse(bar, QEvent::MouseButtonPress, Grip(), Qt::LeftButton);
    // Must hold before going on: the moves below are sent to whatever has grabbed the mouse.
    ASSERT_EQ(FormFollowingPointer(), form.get());
    // A press that starts sizing is not reported as a panel click.
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseMove, start + QPoint(30, 20)));
    ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseButtonRelease, start + QPoint(30, 20), Qt::LeftButton));
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    // The drag of (30, 20) is added to the starting size: 400 + 30 and 200 + 20.
    EXPECT_EQ(form->size(), QSize(430, 220));
}

// A form that draws its own frame and is sized by the user whatever its border style, with a
// control the bar takes for a ribbon pager (it knows the pager by its class name only).
class TOwnFrameForm : public TForm {
public:
    using TForm::TForm;
    // This answer, not the border style, is what makes the bar offer its grip in the test below.
    bool SizeableFrame() const override { return true; }

protected:
    bool FixedSizeFrame() const override { return false; }
};

class PagerStandIn : public TCustomControl {
    // Registers the class under the pager's name, which differs from its C++ name.
    WL_CLASS(TVodToolBarPager, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};

TEST_F(GripFixture, AFormSizeableByItsOwnFrameIsSizedFromTheGripWhateverItsBorderStyle)
{
    // The form made by SetUp goes away here with its bar, so `bar` must not be used until it is
    // assigned again.
    form = std::make_unique<TOwnFrameForm>(nullptr);
    form->SetBounds(100, 100, 400, 200);
    form->SetBorderStyle(bsSingle);
    auto* pager = new PagerStandIn(form.get());
    pager->SetParent(form.get());
    pager->SetAlign(alTop);
    bar = new TVodOfficeStatusBar(form.get());
    bar->SetParent(form.get());
    bar->SetAlign(alBottom);
    Show();
    ASSERT_TRUE(bar->IsSizeGripVisible());
    const QPoint start = bar->mapToGlobal(Grip());
    QCursor::setPos(start);
    SendMouse(bar, QEvent::MouseButtonPress, Grip(), Qt::LeftButton);
    ASSERT_EQ(FormFollowingPointer(), form.get());
    ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseMove, start + QPoint(-50, 10)));
    ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseButtonRelease, start + QPoint(-50, 10), Qt::LeftButton));
    // Dragging left shrinks the form: 400 - 50 and 200 + 10.
    EXPECT_EQ(form->size(), QSize(350, 210));
}

TEST_F(GripFixture, NoGripSizingWhereTheFormIsNotSizeableOrTheBarIsFlat)
{
    struct Case {
        const char* Name;
        TBorderStyle Style;
        bool Flat;
    };
    const Case cases[] = {{"fixed size", bsSingle, false}, {"flat look", bsSizeable, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh form, so neither the border style nor the tones carry over.
        Make();
        form->SetBorderStyle(c.Style);
        if (c.Flat) {
            TColorTones tones;
            // Setting the background tones is enough to give the bar its flat look.
            tones.Background = {0x202020, 0x303030, 0xFFFFFF};
            bar->SetColorTones(tones);
        }
        Show();
        SendMouse(bar, QEvent::MouseButtonPress, Grip(), Qt::LeftButton);
        EXPECT_EQ(FormFollowingPointer(), nullptr);
        SendMouse(bar, QEvent::MouseButtonRelease, Grip(), Qt::LeftButton);
        // With no sizing started, the same press and release count as one ordinary click.
        EXPECT_EQ(clicks.size(), 1u);
        // The list belongs to the fixture and is not emptied by Make().
        clicks.clear();
    }
}

} // namespace
