// Messages posted to a control: queued, delivered through Perform in order, and
// dropped when the control is gone before they arrive; key messages arrive as the message
// loop hands keys over, as their CN_ form first.
#include "platform/core/Dispatch.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Delivery {
    unsigned Msg;
    quintptr WParam;
    qintptr LParam;
    bool operator==(const Delivery&) const = default;
};

constexpr unsigned kFirst = WM_USER + 7, kSecond = WM_USER + 8;

// Writes down the two test messages that reach its WndProc; the list outlives
// the control.
class Receiver : public TCustomControl {
public:
    explicit Receiver(std::vector<Delivery>& log)
        : TCustomControl(nullptr)
        , FLog(log)
    {
    }
    void WndProc(TMessage& message) override
    {
        if (message.Msg == kFirst || message.Msg == kSecond) {
            FLog.push_back({message.Msg, message.WParam, message.LParam});
            message.Result = 1;
            return;
        }
        TCustomControl::WndProc(message);
    }

private:
    std::vector<Delivery>& FLog;
};

} // namespace

TEST(PostMessageToControl, ArrivesLaterThroughPerformInOrder)
{
    std::vector<Delivery> log;
    Receiver receiver(log);
    EXPECT_TRUE(PostMessage(&receiver, kFirst, 1, -2));
    EXPECT_TRUE(PostMessage(&receiver, kSecond, 3, 4));
    // Queued, not sent: nothing has arrived while the poster still runs.
    EXPECT_TRUE(log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<Delivery>{{kFirst, 1, -2}, {kSecond, 3, 4}}));
}

TEST(PostMessageToControl, KeepsItsPlaceAmongCallsQueuedToTheUiThread)
{
    std::vector<Delivery> log;
    Receiver receiver(log);
    PostToUi([&] { log.push_back({0, 0, 0}); });
    PostMessage(&receiver, kFirst, 0, 0);
    PostToUi([&] { log.push_back({0, 1, 1}); });
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<Delivery>{{0, 0, 0}, {kFirst, 0, 0}, {0, 1, 1}}));
}

TEST(PostMessageToControl, IsDroppedWhenTheControlIsDestroyedFirst)
{
    std::vector<Delivery> log;
    auto receiver = std::make_unique<Receiver>(log);
    PostMessage(receiver.get(), kFirst, 0, 0);
    receiver.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());

    // Freed by a call queued ahead of the message: the message finds it gone.
    auto second = std::make_unique<Receiver>(log);
    PostToUi([&] { second.reset(); });
    PostMessage(second.get(), kSecond, 6, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(PostMessageToControl, RefusesANullControl)
{
    EXPECT_FALSE(PostMessage(static_cast<TControl*>(nullptr), kFirst, 0, 0));
}

namespace {

// Writes down the key messages that reach it in both forms; its CN_ handler takes the key
// (Result 1) when told to.
class KeyReceiver : public TWinControl {
public:
    KeyReceiver(std::vector<Delivery>& log, bool takeNotified)
        : TWinControl(nullptr)
        , FLog(log)
        , FTake(takeNotified)
    {
    }
    void WndProc(TMessage& message) override
    {
        const unsigned msg = message.Msg >= CN_BASE ? message.Msg - CN_BASE : message.Msg;
        if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) {
            FLog.push_back({message.Msg, message.WParam, message.LParam});
            message.Result = message.Msg >= CN_BASE && FTake ? 1 : 0;
            return;
        }
        TWinControl::WndProc(message);
    }

private:
    std::vector<Delivery>& FLog;
    bool FTake;
};

} // namespace

TEST(PostMessageToControl, KeyMessagesArriveAsTheirNotificationFirst)
{
    for (const bool take : {false, true}) {
        std::vector<Delivery> log;
        KeyReceiver receiver(log, take);
        PostMessage(&receiver, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessage(&receiver, WM_CHAR, 27, 0);
        PostMessage(&receiver, WM_KEYUP, VK_ESCAPE, 0);
        PostMessage(&receiver, kFirst, 0, 0); // not a key: as it is
        QCoreApplication::processEvents();
        if (take) {
            EXPECT_EQ(log, (std::vector<Delivery>{{CN_KEYDOWN, VK_ESCAPE, 0}, {CN_CHAR, 27, 0}, {CN_KEYUP, VK_ESCAPE, 0}}));
        } else {
            EXPECT_EQ(log, (std::vector<Delivery>{{CN_KEYDOWN, VK_ESCAPE, 0},
                                                  {WM_KEYDOWN, VK_ESCAPE, 0},
                                                  {CN_CHAR, 27, 0},
                                                  {WM_CHAR, 27, 0},
                                                  {CN_KEYUP, VK_ESCAPE, 0},
                                                  {WM_KEYUP, VK_ESCAPE, 0}}));
        }
    }
}

// So an Escape posted to a form reaches its Cancel button as a typed one does.
TEST(PostMessageToControl, PostedEscapeRunsTheFormsCancelButton)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 80);
    auto* cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetBounds(10, 10, 75, 25);
    cancel->SetCancel(true);
    int clicks = 0;
    cancel->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    PostMessage(form, WM_KEYDOWN, VK_ESCAPE, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    Free(form);
}
