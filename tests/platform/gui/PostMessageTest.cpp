// Messages posted to a control: queued, delivered through Perform in order, and
// dropped when the control is gone before they arrive.
#include "platform/core/Dispatch.h"
#include "platform/gui/Forms.h"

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
