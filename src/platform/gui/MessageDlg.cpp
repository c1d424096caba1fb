/*
 * Turns a dialog type and a button set into message-box flags and a caption, then shows the box
 * through Application when that exists, or directly through the current message-box service
 * otherwise. The box's answer is returned unchanged.
 */
#include "platform/gui/MessageDlg.h"

#include "platform/core/Application.h"

namespace {

int IconFlags(TMsgDlgType dialogType)
{
    switch (dialogType) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONSTOP;
    case mtInformation: return MB_ICONINFORMATION;
    case mtConfirmation: return MB_ICONQUESTION;
    case mtCustom: break;
    }
    return 0;
}

// The first matching test wins, so the order matters: mbYesToAll, mbNoToAll and mbCancel together
// fail the first test because of Cancel and give MB_YESNOCANCEL, while mbOK with mbRetry gives
// MB_RETRYCANCEL. An empty set gives MB_OK.
int ButtonFlags(TMsgDlgButtons buttons)
{
    const bool cancel = buttons.Contains(mbCancel);
    if (buttons.Contains(mbYesToAll) && buttons.Contains(mbNoToAll) && !cancel)
        return MB_YESNOTOALL;
    if (buttons.Contains(mbYes) || buttons.Contains(mbNo) || buttons.Contains(mbYesToAll) ||
        buttons.Contains(mbNoToAll))
        return cancel ? MB_YESNOCANCEL : MB_YESNO;
    if (buttons.Contains(mbAbort) || buttons.Contains(mbIgnore))
        return MB_ABORTRETRYIGNORE;
    if (buttons.Contains(mbRetry))
        return MB_RETRYCANCEL;
    return cancel ? MB_OKCANCEL : MB_OK;
}

} // namespace

QString MessageDlgCaption(TMsgDlgType dialogType)
{
    switch (dialogType) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    // Without an application object the caption is empty.
    return Application ? Application->Title() : QString();
}

int MessageDlg(const QString& text, TMsgDlgType dialogType, TMsgDlgButtons buttons, int)
{
    const QString caption = MessageDlgCaption(dialogType);
    const int flags = ButtonFlags(buttons) | IconFlags(dialogType);
    // The box's results IDOK ... IDNO are the modal results mrOk ... mrNo.
    if (Application)
        return Application->MessageBox(text, caption, flags);
    return CurrentMessageBoxService()->Show(text, caption, flags);
}
