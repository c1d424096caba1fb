#pragma once
// The application object and the message-box service.
//
// Application (TApplication) dispatches queued events on request, ends the program, keeps
// its title, program path and main form, and is where every exception that reaches an event
// handler ends up: HandleException shows it in a stop-icon message box, unless OnException
// takes it. GuardedCall runs a function and hands any exception to HandleException; the
// control base, slots, timers and posted calls all run through it, so no exception leaves a
// Qt event handler.
//
// Message boxes go through a replaceable service with the Windows flags and results, so
// tests answer them from a script and record them. Until a screen service is installed the
// default one writes the box to stderr and answers IDOK.
//
// Thread-safety: UI thread only (the service's Show included), except Terminated().
#include "platform/core/Component.h"
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Message box flags: buttons (low four bits) and icons.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
// Yes, No, No to all, Yes to all: a group of this program's own (no Windows box has it).
constexpr int MB_YESNOTOALL = 0x0E;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONSTOP = MB_ICONHAND;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
// Message box results: the button pressed.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDNOTOALL = 9;
constexpr int IDYESTOALL = 10;

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows a modal message box and returns the button pressed (IDOK, IDYES...).
    virtual int Show(const QString& text, const QString& caption, int flags) = 0;
};

// Installs service and returns the one it replaces; nullptr installs the default service.
std::shared_ptr<MessageBoxService> SetMessageBoxService(std::shared_ptr<MessageBoxService> service);
// The installed service (never null).
std::shared_ptr<MessageBoxService> CurrentMessageBoxService();

// The test fake: records every box and answers from a queue of scripted results; with the
// queue empty it answers the first button of the box (IDOK, IDABORT, IDYES or IDRETRY).
class ScriptedMessageBoxService : public MessageBoxService {
public:
    struct Call {
        QString Text;
        QString Caption;
        int Flags = 0;
    };

    ScriptedMessageBoxService();
    ~ScriptedMessageBoxService() override;

    int Show(const QString& text, const QString& caption, int flags) override;
    // The next box answers result.
    void QueueResult(int result);
    std::vector<Call> Calls() const;
    void Clear();

    // The answer a box with these flags gets when nothing is scripted.
    static int DefaultResult(int flags);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using TExceptionEvent = std::function<void(TObject* sender, const std::exception& error)>;

class TApplication : public TComponent {
    WL_CLASS(TApplication, TComponent)
public:
    TApplication();
    ~TApplication() override;

    // Dispatches the events already queued for the UI thread and returns.
    void ProcessMessages();
    // Ends the main event loop; Terminated() then stays true.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Reports an exception that reached an event handler: OnException when assigned, else a
    // stop-icon box (MB_OK | MB_ICONSTOP) with the exception's text and the title as caption.
    // EAbort, the silent exception, is ignored.
    void HandleException(const std::exception& error);
    // The same for an exception that is no std::exception.
    void HandleUnknownException();
    // The stop-icon box for error, whatever OnException is.
    void ShowException(const std::exception& error);

    // A message box through the installed service.
    int MessageBox(const QString& text, const QString& caption, int flags);

    // Runs fn; an exception it raises goes to HandleException and stops there.
    template <class F>
    void GuardedCall(F&& fn) noexcept
    {
        try {
            fn();
        } catch (const std::exception& error) {
            HandleGuardedException(&error);
        } catch (...) {
            HandleGuardedException(nullptr);
        }
    }

    // The program's title: its file name without the ".exe" ending unless set.
    QString Title() const;
    void SetTitle(const QString& value) { FTitle = value; }
    // The program file's full path.
    QString ExeName() const;
    // The main form (set by the form layer); nullptr before one exists.
    TComponent* MainForm() const { return FMainForm; }
    void SetMainForm(TComponent* form) { FMainForm = form; }

    TExceptionEvent OnException;

private:
    void HandleGuardedException(const std::exception* error) noexcept;

    std::atomic<bool> FTerminated{false};
    QString FTitle;
    TComponent* FMainForm = nullptr;
};

// The application object; exists between InitializePlatformCore and FinalizePlatformCore.
extern TApplication* Application;

// The text an exception shows: Exception::Message, else what().
QString ExceptionText(const std::exception& error);

// Writes an exception that has no application object to report it to stderr.
void ReportExceptionWithoutApplication(const std::exception* error) noexcept;

// GuardedCall of the application object; without one, the exception is written to stderr.
template <class F>
void GuardedCall(F&& fn) noexcept
{
    if (Application) {
        Application->GuardedCall(std::forward<F>(fn));
        return;
    }
    try {
        fn();
    } catch (const std::exception& error) {
        ReportExceptionWithoutApplication(&error);
    } catch (...) {
        ReportExceptionWithoutApplication(nullptr);
    }
}
