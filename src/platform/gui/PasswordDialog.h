#pragma once
// A modal password prompt: a caption, a prompt label, one masked edit field and the buttons
// OK (default) and Cancel, laid out by the caller in pixels. It goes through a replaceable
// service, so tests answer it from a script and record what was asked.
//
// Thread-safety: UI thread only.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

struct TPasswordDialogRequest {
    QString Caption;
    QString Prompt;
    int MaxLength = 255;
    QChar PasswordChar = u'*';
    QSize ClientSize;
    QPoint LabelPos;
    QRect EditRect;  // a zero height keeps the edit's natural height
    QRect OkRect;
    QRect CancelRect;
};

class PasswordDialogService {
public:
    virtual ~PasswordDialogService() = default;
    // True with the text typed when OK was pressed; false for Cancel.
    virtual bool Ask(const TPasswordDialogRequest& request, QString& password) = 0;
};

// Installs service and returns the previous one; nullptr returns to the screen dialog.
std::shared_ptr<PasswordDialogService> SetPasswordDialogService(std::shared_ptr<PasswordDialogService> service);
std::shared_ptr<PasswordDialogService> CurrentPasswordDialogService();

// The test fake: records each request and answers from a queue (a text = OK with it,
// std::nullopt = Cancel); an empty queue answers Cancel.
class ScriptedPasswordDialogService : public PasswordDialogService {
public:
    bool Ask(const TPasswordDialogRequest& request, QString& password) override;
    void QueueAnswer(std::optional<QString> answer) { FAnswers.push_back(std::move(answer)); }
    const std::vector<TPasswordDialogRequest>& Requests() const { return FRequests; }

private:
    std::deque<std::optional<QString>> FAnswers;
    std::vector<TPasswordDialogRequest> FRequests;
};

// The average character width (of the 52 letters A-Z, a-z) and the character height of the
// dialog font, the units the prompt is laid out in.
void DialogFontUnits(int& averageWidth, int& height);

// The dialog the screen service shows, built but not shown (for rendering); the caller
// owns it. Its edit field is named "PasswordEdit", the buttons "OKButton" and "CancelButton".
QWidget* CreatePasswordDialogWidget(const TPasswordDialogRequest& request);
