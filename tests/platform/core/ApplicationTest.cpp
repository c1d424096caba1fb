// The application object: exception reporting through the message-box service, the guard,
// and the scripted service itself.
#include "CoreTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include <gtest/gtest.h>

#include <QFileInfo>

#include <stdexcept>

using ApplicationObject = ScriptedBoxTest;

TEST_F(ApplicationObject, HandleExceptionShowsAStopBoxWithTheText)
{
    // One exception is the library's own type and the other a plain standard one; both must reach
    // the box with their text unchanged.
    Application->HandleException(EConvertError("'abc' is not a valid integer value"));
    Application->HandleException(std::runtime_error("plain failure"));
    const auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text, "'abc' is not a valid integer value");
    // 16 is MB_ICONSTOP, with MB_OK adding 0: a stop sign and a single OK button.
    EXPECT_EQ(calls[0].Flags, 16);
    EXPECT_EQ(calls[0].Caption, Application->Title());
    EXPECT_EQ(calls[1].Text, "plain failure");
}

TEST_F(ApplicationObject, TitleIsTheProgramNameUnlessSet)
{
    EXPECT_EQ(Application->Title(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(Application->ExeName(), QCoreApplication::applicationFilePath());
    Application->SetTitle("Wirelook");
    Application->HandleException(Exception("x"));
    // The Application object is shared by the tests, so the title is emptied again before the
    // check; an empty title means the program name.
    Application->SetTitle(QString());
    EXPECT_EQ(Boxes->Calls().at(0).Caption, "Wirelook");
}

TEST_F(ApplicationObject, AbortIsSilentAndOnExceptionTakesOver)
{
    // EAbort ends an operation without telling the user, so no box may appear.
    Application->HandleException(EAbort("Operation aborted"));
    EXPECT_TRUE(Boxes->Calls().empty());

    QString seen;
    TObject* sender = nullptr;
    // The handler holds references to local variables, so it must be removed before this test
    // returns. While it is set it replaces the box.
    Application->OnException = [&](TObject* from, const std::exception& error) {
        sender = from;
        seen = ExceptionText(error);
    };
    Application->HandleException(Exception("handled elsewhere"));
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "handled elsewhere");
    EXPECT_EQ(sender, Application);
    EXPECT_TRUE(Boxes->Calls().empty());
}

TEST_F(ApplicationObject, GuardedCallStopsEveryException)
{
    bool ranOn = false;
    Application->GuardedCall([&] { ranOn = true; });
    EXPECT_TRUE(ranOn);
    EXPECT_NO_THROW(Application->GuardedCall([] { throw Exception("in a handler"); }));
    // An int has no message and is no std::exception, so the guard has to catch it separately and
    // shows "Unknown exception".
    EXPECT_NO_THROW(GuardedCall([] { throw 42; }));
    // A failing OnException must not let anything escape either.
    Application->OnException = [](TObject*, const std::exception&) { throw std::logic_error("handler broke"); };
    EXPECT_NO_THROW(GuardedCall([] { throw Exception("again"); }));
    Application->OnException = nullptr;
    const auto calls = Boxes->Calls();
    // Three guarded calls threw, but only two boxes appear: the last exception went to the failing
    // OnException, and no box was shown in its place.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text, "in a handler");
    EXPECT_EQ(calls[1].Text, "Unknown exception");
    EXPECT_EQ(calls[1].Flags, MB_OK | MB_ICONSTOP);
}

TEST_F(ApplicationObject, ExceptionsThatCannotBeRaisedReachTheGuard)
{
    // The exception is handed over as a pointer and never thrown by the caller, as fits places
    // where throwing isn't possible. It ends in the same box as a guarded one.
    HandleUnraisableException(std::make_exception_ptr(EIniFileException("Unable to write to layout.ini")));
    const auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, "Unable to write to layout.ini");
    EXPECT_EQ(calls[0].Flags, MB_OK | MB_ICONSTOP);
}

TEST_F(ApplicationObject, ScriptedBoxesAnswerFromTheQueueThenByTheirButtons)
{
    struct Case {
        int flags;
        int expected;
    };
    // Without a queued answer the service picks the first button of the set, such as IDABORT for
    // Abort, Retry, Ignore. Icon flags have no influence on the choice.
    const Case defaults[] = {
        {MB_OK | MB_ICONSTOP, IDOK},        {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_OKCANCEL, IDOK},
        {MB_YESNOCANCEL, IDYES},            {MB_RETRYCANCEL, IDRETRY},           {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const Case& testCase : defaults)
        EXPECT_EQ(Application->MessageBox("text", "caption", testCase.flags), testCase.expected) << testCase.flags;

    // The loop above has recorded six calls; they are cleared so that the count of three below
    // covers only the new ones.
    Boxes->Clear();
    Boxes->QueueResult(IDNO);
    Boxes->QueueResult(IDCANCEL);
    // 36 is 4 + 32, MB_YESNO with MB_ICONQUESTION. The queued answers come back in order, IDNO
    // then IDCANCEL; the third box finds the queue empty and falls back to IDYES.
    EXPECT_EQ(Application->MessageBox("Burn the bootloader?", "Question", 36), IDNO);
    EXPECT_EQ(Application->MessageBox("Retry?", "Question", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(Application->MessageBox("Again?", "Question", 36), IDYES);
    const auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Text, "Burn the bootloader?");
    EXPECT_EQ(calls[0].Caption, "Question");
    EXPECT_EQ(calls[0].Flags, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(ApplicationObject, ProcessMessagesRunsWhatIsQueued)
{
    int runs = 0;
    // The callbacks refer to a local counter, so ProcessMessages must run both before the test
    // ends.
    PostToUi([&] { ++runs; });
    PostToUi([&] { ++runs; });
    Application->ProcessMessages();
    EXPECT_EQ(runs, 2);
}

TEST(MessageBoxServices, SetReturnsThePreviousAndNullRestoresTheDefault)
{
    auto scripted = std::make_shared<ScriptedMessageBoxService>();
    auto previous = SetMessageBoxService(scripted);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(CurrentMessageBoxService(), scripted);
    // Passing null hands back the scripted service and puts the default in its place, so there is
    // still a current service afterwards.
    EXPECT_EQ(SetMessageBoxService(nullptr), scripted);
    EXPECT_NE(CurrentMessageBoxService(), nullptr);
    EXPECT_NE(CurrentMessageBoxService(), scripted);
    // The service is global state; what was there before is put back for the tests that follow.
    SetMessageBoxService(previous);
}
