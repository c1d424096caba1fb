/*
 * Exceptions and message boxes meet here. A guarded call passes its exception to the application
 * object, which offers it to OnException or shows it through the installed message box service; if
 * that reporting throws in turn, the text goes to stderr. The service is shared state behind a
 * mutex, and callers get a shared pointer to it, so replacing the service doesn't destroy one
 * still in use.
 */
#include "platform/core/Application.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <deque>
#include <mutex>

TApplication* Application = nullptr;

namespace {

class StderrMessageBoxService : public MessageBoxService {
public:
    int Show(const QString& text, const QString& caption, int flags) override
    {
        std::fprintf(stderr, "[message box %d] %s: %s\n", flags, qUtf8Printable(caption), qUtf8Printable(text));
        return IDOK;
    }
};

// Guards the pointer below, not the service's own work: it is released before Show runs, so a box
// on screen doesn't block a replacement.
std::mutex ServiceLock;
std::shared_ptr<MessageBoxService> InstalledService;

} // namespace

std::shared_ptr<MessageBoxService> SetMessageBoxService(std::shared_ptr<MessageBoxService> service)
{
    std::lock_guard lock(ServiceLock);
    std::shared_ptr<MessageBoxService> previous = InstalledService;
    InstalledService = std::move(service);
    // If nothing was installed yet, the caller still gets a usable service that it can hand back
    // later to restore the default behaviour.
    return previous ? previous : std::make_shared<StderrMessageBoxService>();
}

std::shared_ptr<MessageBoxService> CurrentMessageBoxService()
{
    std::lock_guard lock(ServiceLock);
    // Creates the default on first use, and again after nullptr was installed.
    if (!InstalledService)
        InstalledService = std::make_shared<StderrMessageBoxService>();
    return InstalledService;
}

struct ScriptedMessageBoxService::Private {
    std::mutex Lock;
    std::vector<Call> Calls;
    std::deque<int> Results;
};

ScriptedMessageBoxService::ScriptedMessageBoxService() : d(std::make_unique<Private>()) {}

// Defined here because the unique_ptr needs the complete Private type to delete it.
ScriptedMessageBoxService::~ScriptedMessageBoxService() = default;

int ScriptedMessageBoxService::Show(const QString& text, const QString& caption, int flags)
{
    std::lock_guard lock(d->Lock);
    // Recorded before the answer is chosen, so scripted and default answers both leave a call
    // behind.
    d->Calls.push_back(Call{text, caption, flags});
    if (d->Results.empty())
        return DefaultResult(flags);
    const int result = d->Results.front();
    d->Results.pop_front();
    return result;
}

void ScriptedMessageBoxService::QueueResult(int result)
{
    std::lock_guard lock(d->Lock);
    d->Results.push_back(result);
}

std::vector<ScriptedMessageBoxService::Call> ScriptedMessageBoxService::Calls() const
{
    std::lock_guard lock(d->Lock);
    return d->Calls;
}

void ScriptedMessageBoxService::Clear()
{
    std::lock_guard lock(d->Lock);
    d->Calls.clear();
    d->Results.clear();
}

int ScriptedMessageBoxService::DefaultResult(int flags)
{
    // The mask strips the icon bits: MB_YESNO | MB_ICONQUESTION is 0x24, which leaves 4 and
    // answers IDYES. MB_OKCANCEL takes the default branch, IDOK.
    switch (flags & 0x0F) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
    case MB_YESNOTOALL:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

QString ExceptionText(const std::exception& error)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&error))
        return exception->Message();
    return QString::fromUtf8(error.what());
}

void ReportExceptionWithoutApplication(const std::exception* error) noexcept
{
    // Building the text can itself throw, and an exception leaving a noexcept function would end
    // the program.
    try {
        std::fprintf(stderr, "unhandled exception: %s\n",
                     error ? qUtf8Printable(ExceptionText(*error)) : "Unknown exception");
    } catch (...) {
    }
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    // Clears the global only if it refers to this object, so destroying a second instance leaves
    // the pointer intact.
    if (Application == this)
        Application = nullptr;
}

void TApplication::ProcessMessages()
{
    if (QCoreApplication::instance() && IsUiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate()
{
    // Set before quit() and without needing a Qt application, so loops that poll Terminated() see
    // it in either case.
    FTerminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

void TApplication::HandleException(const std::exception& error)
{
    // Tested ahead of OnException, so a custom handler doesn't see EAbort either.
    if (dynamic_cast<const EAbort*>(&error))
        return;
    if (OnException) {
        // The copy keeps the running function alive if the handler reassigns or clears
        // OnException.
        const TExceptionEvent handler = OnException;
        handler(this, error);
    } else {
        ShowException(error);
    }
}

void TApplication::HandleUnknownException()
{
    HandleException(Exception(QStringLiteral("Unknown exception")));
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBox(ExceptionText(error), Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const QString& text, const QString& caption, int flags)
{
    // The temporary shared pointer lives until Show returns, which keeps the service alive while
    // its box is open.
    return CurrentMessageBoxService()->Show(text, caption, flags);
}

void TApplication::HandleGuardedException(const std::exception* error) noexcept
{
    // OnException or the message box may throw as well. That second failure is written to stderr
    // instead of going through HandleException again, which could fail the same way repeatedly.
    try {
        if (error)
            HandleException(*error);
        else
            HandleUnknownException();
    } catch (const std::exception& failure) {
        ReportExceptionWithoutApplication(&failure);
    } catch (...) {
        ReportExceptionWithoutApplication(nullptr);
    }
}

QString TApplication::Title() const
{
    if (!FTitle.isEmpty())
        return FTitle;
    // "tool.exe" gives "tool". Without a Qt application the path is empty, and so is the title.
    QString name = QFileInfo(ExeName()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString TApplication::ExeName() const
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}
