#pragma once
// The class library's message dialog: a box of a type (its icon and caption) and a set of
// buttons, answered with the modal result of the button chosen. It is shown through the
// message-box service of Application.h, so tests answer it from their script.
//
// The service offers the Windows button groups (OK, OK/Cancel, Yes/No, Yes/No/Cancel,
// Abort/Retry/Ignore, Retry/Cancel); a button set maps onto the group that holds its main
// buttons: Yes or No (with Cancel when asked), else Abort or Ignore, else Retry, else OK
// (with Cancel when asked). Yes to all and No to all together, without Cancel, give the
// program's own group Yes, No, No to all, Yes to all. Help buttons and help contexts have no counterpart here.
//
// Thread-safety: UI thread only.
#include <QString>
#include <initializer_list>

enum TMsgDlgType : int { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : int { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

// A set of TMsgDlgBtn.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn button : buttons)
            FMask |= 1u << button;
    }
    constexpr bool Contains(TMsgDlgBtn button) const { return FMask & (1u << button); }
    constexpr bool IsEmpty() const { return FMask == 0; }

private:
    unsigned FMask = 0;
};

inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Modal results of the buttons (the same numbers as the message box's IDOK ... IDNO).
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

// The caption of a dialog type: "Warning", "Error", "Information", "Confirm", and the
// application's title for mtCustom.
QString MessageDlgCaption(TMsgDlgType dialogType);

// Shows text in a box of dialogType with buttons and returns the modal result chosen.
// helpContext is accepted and not used.
int MessageDlg(const QString& text, TMsgDlgType dialogType, TMsgDlgButtons buttons, int helpContext = 0);
