// Forms: the class library's event order and hook chains, placement, window state, the
// screen cursor and the message-box service on screen.
#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "support/PumpUntil.h"

#include <QApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A component that hooks its owner form's OnShow the way the system's components do.
class ShowHook : public TComponent {
public:
    ShowHook(TCustomForm* form, std::vector<QString>& log, QString name) : TComponent(form), FForm(form), FLog(log), FTag(std::move(name))
    {
        FSaved = form->OnShow;
        form->OnShow = [this](TObject* sender) {
            FLog.push_back(FTag);
            if (FSaved)
                FSaved(sender);
        };
    }
    ~ShowHook() override { FForm->OnShow = FSaved; }

private:
    TCustomForm* FForm;
    std::vector<QString>& FLog;
    QString FTag;
    TNotifyEvent FSaved;
};

TEST(Forms, HookChainsCallBackwardsAndRestoreOnDestroy)
{
    std::vector<QString> log;
    auto* form = new TForm(nullptr);
    form->OnShow = [&](TObject*) { log.push_back("form"); };
    auto* first = new ShowHook(form, log, "first");
    new ShowHook(form, log, "second");
    form->Show();
    EXPECT_EQ(log, (std::vector<QString>{"second", "first", "form"}));

    // Freeing the inner hook while the outer one lives is not the pattern; free the outer
    // one (created last) and the chain falls back to the first hook.
    delete form->Components(1);
    log.clear();
    form->Hide();
    form->Show();
    EXPECT_EQ(log, (std::vector<QString>{"first", "form"}));
    delete first;
    log.clear();
    form->Hide();
    form->Show();
    EXPECT_EQ(log, (std::vector<QString>{"form"}));
    Free(form);
}

TEST(Forms, OnShowRunsBeforeTheWindowAppearsSoItCanPlaceIt)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    bool visibleDuringShow = true;
    form->OnShow = [&](TObject*) {
        visibleDuringShow = form->isVisible();
        form->SetBounds(30, 40, 300, 150);
    };
    form->Show();
    EXPECT_FALSE(visibleDuringShow);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->BoundsRect(), QRect(30, 40, 300, 150));
    Free(form);
}

TEST(Forms, CloseQueryCanRefuseAndOnCloseChoosesTheAction)
{
    auto* form = new TForm(nullptr);
    form->Show();
    bool allow = false;
    std::vector<QString> log;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        log.push_back("query");
        canClose = allow;
    };
    form->OnClose = [&](TObject*, TCloseAction& action) {
        log.push_back(action == caHide ? "close:hide" : "close:other");
    };
    form->Close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(log, (std::vector<QString>{"query"}));

    allow = true;
    form->Close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(log, (std::vector<QString>{"query", "query", "close:hide"}));
    Free(form);
}

TEST(Forms, AlphaBlendDimsTheWindowOnlyWhileOn)
{
    TForm form(nullptr);
    EXPECT_FALSE(form.AlphaBlend());
    EXPECT_EQ(form.AlphaBlendValue(), 255);
    form.SetAlphaBlendValue(230);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
    form.SetAlphaBlend(true);
    EXPECT_NEAR(form.windowOpacity(), 230 / 255.0, 0.01);
    form.SetAlphaBlendValue(400);
    EXPECT_EQ(form.AlphaBlendValue(), 255);
    form.SetAlphaBlend(false);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);

    // What an owned component reaches through the owner-control hook.
    IFormOwnerControl& owner = form;
    owner.SetFormAlphaBlend(true, 230);
    EXPECT_TRUE(form.AlphaBlend());
    EXPECT_EQ(form.AlphaBlendValue(), 230);
    owner.SetFormEnabled(false);
    EXPECT_FALSE(form.Enabled());
}

TEST(Forms, OnDestroyRunsOnceWhileTheFormIsWhole)
{
    int destroyed = 0;
    QString nameSeen;
    auto* form = new TForm(nullptr);
    form->SetName("Form1");
    form->OnDestroy = [&](TObject* sender) {
        ++destroyed;
        nameSeen = dynamic_cast<TForm*>(sender)->Name();
    };
    Free(form);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(nameSeen, "Form1");
}

TEST(Forms, OwnedControlsAreFreedWithTheForm)
{
    auto* form = new TForm(nullptr);
    auto* child = new TWinControl(form);
    child->SetParent(form);
    child->SetName("Panel1");
    bool childGone = false;
    QObject::connect(child, &QObject::destroyed, [&] { childGone = true; });
    EXPECT_EQ(form->findChild<QWidget*>("Panel1"), child);
    Free(form);
    EXPECT_TRUE(childGone);
}

TEST(Forms, ScreenCenterPlacesTheFormOnFirstShow)
{
    Screen->SetScreenSizeForTest(1000, 800);
    auto* form = new TForm(nullptr);
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, 400, 200);
    form->Show();
    EXPECT_EQ(form->Left(), 300);
    EXPECT_EQ(form->Top(), 300);
    Free(form);
    Screen->ClearScreenSizeForTest();
}

TEST(Forms, WindowStateAndNormalBounds)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(10, 20, 300, 200);
    form->Show();
    form->SetWindowState(wsMaximized);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->SetWindowState(wsNormal);
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(form->NormalBounds().size(), QSize(300, 200));
    Free(form);
}

TEST(Screen, CursorIsSetNotStacked)
{
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crHandPoint);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Screen->SetCursor(crDefault);
    // One crDefault undoes everything: no cursor of the earlier settings is left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Screen, ReportsTheDesktop)
{
    EXPECT_GT(Screen->Width(), 0);
    EXPECT_GT(Screen->Height(), 0);
    EXPECT_FALSE(Screen->MonitorRects().empty());
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

} // namespace

namespace {

// A window that notes its paints in the log it shares with the posted calls.
class PaintLoggingWindow : public QWidget {
public:
    explicit PaintLoggingWindow(std::vector<QString>& log) : FLog(log) { resize(120, 80); }

protected:
    void paintEvent(QPaintEvent*) override { FLog.push_back(QStringLiteral("paint")); }

private:
    std::vector<QString>& FLog;
};

TEST(PostAfterFirstPaint, RunsOnceAfterTheFirstPaintOrAfterTheFallbackWithoutOne)
{
    std::vector<QString> log;
    {
        PaintLoggingWindow window(log);
        PostAfterFirstPaint(&window, [&] { log.push_back(QStringLiteral("after")); }, 60000);
        window.show();
        ASSERT_TRUE(PumpUntil([&] { return std::count(log.begin(), log.end(), QStringLiteral("after")) == 1; }));
        window.update();
        WaitPumpingMessages(50);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], QStringLiteral("paint")) << "the call waits for the paint";
        EXPECT_EQ(std::count(log.begin(), log.end(), QStringLiteral("after")), 1) << "it runs once";
    }

    log.clear();
    {
        PaintLoggingWindow hidden(log);
        PostAfterFirstPaint(&hidden, [&] { log.push_back(QStringLiteral("after")); }, 10);
        ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
        EXPECT_EQ(log, std::vector<QString>{QStringLiteral("after")}) << "a window never painted gets the call anyway";
    }

    log.clear();
    {
        auto* gone = new PaintLoggingWindow(log);
        PostAfterFirstPaint(gone, [&] { log.push_back(QStringLiteral("after")); }, 10);
        delete gone;
        WaitPumpingMessages(50);
        EXPECT_TRUE(log.empty()) << "nothing runs for a window destroyed first";
    }
}

} // namespace
