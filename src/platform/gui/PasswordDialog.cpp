/*
 * Asks the user for a password through a service that can be swapped at run time. Callers fetch
 * the current service and call Ask on it: the screen version builds the dialog from the request,
 * runs it modally and finds the edit field by its object name, while the scripted one replies from
 * its queue. The installed service is shared state behind a mutex, and a screen version is created
 * on demand when none is installed.
 */
#include "platform/gui/PasswordDialog.h"
#include "platform/gui/StdCtrlsQt.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <mutex>

namespace {

class ScreenPasswordDialogService : public PasswordDialogService {
public:
    bool Ask(const TPasswordDialogRequest& request, QString& password) override
    {
        // Owned here, so the dialog and its child widgets are destroyed on every return, even when
        // the active window is their parent.
        std::unique_ptr<QWidget> widget(CreatePasswordDialogWidget(request));
        auto* dialog = static_cast<QDialog*>(widget.get());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // The request has already fixed the size, so centring works before the dialog is
            // shown: a width of 300 on an area from 0 to 1919 gives x = 959 - 150 = 809.
            dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
        }
        // On Cancel the caller's password variable keeps its value.
        if (dialog->exec() != QDialog::Accepted)
            return false;
        password = dialog->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->text();
        return true;
    }
};

std::mutex ServiceLock;
std::shared_ptr<PasswordDialogService> Installed;

} // namespace

std::shared_ptr<PasswordDialogService> SetPasswordDialogService(std::shared_ptr<PasswordDialogService> service)
{
    std::lock_guard lock(ServiceLock);
    // Never null, so a caller can pass the result back later to restore what was in use.
    auto previous = Installed ? Installed : std::make_shared<ScreenPasswordDialogService>();
    Installed = std::move(service);
    return previous;
}

std::shared_ptr<PasswordDialogService> CurrentPasswordDialogService()
{
    std::lock_guard lock(ServiceLock);
    if (!Installed)
        Installed = std::make_shared<ScreenPasswordDialogService>();
    return Installed;
}

bool ScriptedPasswordDialogService::Ask(const TPasswordDialogRequest& request, QString& password)
{
    FRequests.push_back(request);
    if (FAnswers.empty())
        return false;
    std::optional<QString> answer = FAnswers.front();
    FAnswers.pop_front();
    if (!answer)
        return false;
    password = *answer;
    return true;
}

void DialogFontUnits(int& averageWidth, int& height)
{
    const QFontMetrics metrics(QApplication::font("QDialog"));
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Integer division drops the fraction: a total of 363 pixels gives 6.
    averageWidth = metrics.horizontalAdvance(letters) / 52;
    height = metrics.height();
}

QWidget* CreatePasswordDialogWidget(const TPasswordDialogRequest& request)
{
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setWindowTitle(request.Caption);
    dialog->setFixedSize(request.ClientSize);
    auto* label = new QLabel(request.Prompt, dialog);
    label->move(request.LabelPos);
    label->adjustSize();
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QStringLiteral("PasswordEdit"));
    edit->setMaxLength(request.MaxLength);
    edit->setEchoMode(QLineEdit::Password);
    GiveEditMenuAndKeys(edit);
    // The style property takes the character's numeric code, so '*' is passed as 42.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(request.PasswordChar.unicode()));
    const int editHeight = request.EditRect.height() > 0 ? request.EditRect.height() : edit->sizeHint().height();
    edit->setGeometry(request.EditRect.x(), request.EditRect.y(), request.EditRect.width(), editHeight);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(request.OkRect);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(request.CancelRect);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return dialog;
}
