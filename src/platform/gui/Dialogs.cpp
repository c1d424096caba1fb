/*
 * Turns message-box requests in Windows terms into modal Qt boxes and turns the pressed button
 * back into a Windows result code. Show reads the icon and the button group from separate bits of
 * flags, builds a table pairing Qt buttons with result codes, and searches that table again once
 * the box closes. The service has to be installed before requests can reach it; ShowMessage does
 * not call it directly but goes through Application.
 */
#include "platform/gui/Dialogs.h"

#include "platform/core/Application.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Message boxes on screen, owned by the active window, with the Windows flags' buttons and icon.
class ScreenMessageBoxService : public MessageBoxService {
public:
    int Show(const QString& text, const QString& caption, int flags) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        // A CR alone breaks a line in a Windows box; Qt's labels break only at LF.
        QString lines = text;
        // Pairs are replaced first; taking single CRs first would turn each CR LF into two line
        // breaks.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(u'\r', u'\n');
        box.setText(lines);
        switch (flags & 0xF0) {
        case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct ButtonResult {
            QMessageBox::StandardButton Button;
            int Result;
        };
        // The order of the rows matters: the first becomes the default button, and Cancel, where
        // present, stands last so that the fallback at the end finds it with back().
        std::vector<ButtonResult> buttons;
        switch (flags & 0x0F) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE: buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
        case MB_YESNOCANCEL: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_YESNOTOALL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::NoToAll, IDNOTOALL}, {QMessageBox::YesToAll, IDYESTOALL}};
            break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons standard;
        for (const ButtonResult& button : buttons)
            standard |= button.Button;
        box.setStandardButtons(standard);
        box.setDefaultButton(buttons.front().Button);
        // Blocks in a nested event loop until the box closes, then gives the Qt button value,
        // which the table translates.
        const int pressed = box.exec();
        for (const ButtonResult& button : buttons)
            if (pressed == button.Button)
                return button.Result;
        // Closed with the window's close button: Cancel where there is one, else the first.
        const int group = flags & 0x0F;
        return group == MB_YESNO || group == MB_YESNOTOALL ? IDNO : buttons.back().Result;
    }
};

} // namespace

void ShowMessage(const QString& text)
{
    Application->MessageBox(text, Application->Title(), MB_OK);
}

void InstallScreenMessageBoxService()
{
    SetMessageBoxService(std::make_shared<ScreenMessageBoxService>());
}
