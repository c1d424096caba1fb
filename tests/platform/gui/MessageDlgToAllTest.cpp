// The message dialog's "No to all" and "Yes to all" reach the message-box service as their
// own button group, and the scripted fake answers them.
#include "platform/core/Application.h"
#include "platform/gui/MessageDlg.h"

#include <gtest/gtest.h>

TEST(MessageDlgToAll, ButtonsAndResults)
{
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    auto previous = SetMessageBoxService(boxes);
    boxes->QueueResult(IDNOTOALL);
    EXPECT_EQ(MessageDlg("Overwrite?", mtConfirmation, {mbYes, mbNo, mbNoToAll, mbYesToAll}), mrNoToAll);
    boxes->QueueResult(IDYESTOALL);
    EXPECT_EQ(MessageDlg("Overwrite?", mtConfirmation, {mbYes, mbNo, mbNoToAll, mbYesToAll}), mrYesToAll);
    // Unscripted, the first button answers.
    EXPECT_EQ(MessageDlg("Overwrite?", mtConfirmation, {mbYes, mbNo, mbNoToAll, mbYesToAll}), mrYes);
    const auto calls = boxes->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Flags, MB_YESNOTOALL | MB_ICONQUESTION);
    EXPECT_EQ(calls[0].Caption, "Confirm");
    // With Cancel the Windows group stays.
    EXPECT_EQ(MessageDlg("?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrYes);
    EXPECT_EQ(boxes->Calls().back().Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    SetMessageBoxService(previous);
}
