/*
 * Opens documents and URLs with the desktop and starts programs, both through one replaceable
 * ShellService. ShellOpenOrStart decides which of the two a target needs; the free functions pass
 * the request to the installed service. The real service filters targets through AllowedUrl before
 * the desktop sees them, while RecordingShellService only notes the calls and returns preset
 * results.
 */
#include "platform/os/Shell.h"

#include "platform/os/Process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The scheme of a URL-like text, lower-cased; "" when the text does not start with one.
QString SchemeOf(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch match = scheme.match(target);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QUrl LocalFileUrl(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // The absolute path is needed because a file URL cannot carry a path relative to the working
    // directory.
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

// The URL to open for target, or an invalid URL when target is not allowed.
QUrl AllowedUrl(const QString& target)
{
    const QString scheme = SchemeOf(target);
    if (scheme.isEmpty())
        return LocalFileUrl(target);
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    if (scheme == u"http" || scheme == u"https")
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == u"mailto")
        return url.path().isEmpty() ? QUrl() : url;
    // A file URL goes through the same existence check as a plain path.
    if (scheme == u"file")
        return url.isLocalFile() ? LocalFileUrl(url.toLocalFile()) : QUrl();
    // Any scheme not handled above yields an invalid URL, which ShellOpen answers with false.
    return {};
}

} // namespace

bool ShellOpen(const QString& target)
{
    const QUrl url = AllowedUrl(target);
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

namespace {

class RealShellService : public ShellService {
public:
    bool StartDetached(const QString& program, const QString& parameters, QString* errorText) override
    {
        return SpawnDetached(program, SplitCommandLine(parameters), errorText);
    }
    bool OpenURL(const QString& url) override { return ShellOpen(url); }
};

std::shared_ptr<ShellService>& InstalledShellService()
{
    static std::shared_ptr<ShellService> service = std::make_shared<RealShellService>();
    return service;
}

} // namespace

std::shared_ptr<ShellService> SetShellService(std::shared_ptr<ShellService> service)
{
    // Null puts the real service back, so the installed pointer is never null and callers need not
    // test it.
    if (!service)
        service = std::make_shared<RealShellService>();
    std::shared_ptr<ShellService> previous = InstalledShellService();
    InstalledShellService() = std::move(service);
    return previous;
}

// Returning a shared copy keeps the service alive until the caller's call ends, even if that call
// installs another one.
std::shared_ptr<ShellService> CurrentShellService()
{
    return InstalledShellService();
}

bool StartProgramDetached(const QString& program, const QString& parameters, QString* errorText)
{
    return CurrentShellService()->StartDetached(program, parameters, errorText);
}

bool OpenURL(const QString& url)
{
    return CurrentShellService()->OpenURL(url);
}

bool RecordingShellService::StartDetached(const QString& program, const QString& parameters, QString* errorText)
{
    Starts.push_back({program, parameters});
    if (!StartResult && errorText)
        *errorText = StartError;
    return StartResult;
}

bool ShellOpenOrStart(const QString& target, const QString& parameters, QString* errorText)
{
    const QFileInfo file(target);
    // Folders are tested separately because their execute bit, which means search permission,
    // would make them look like programs. A name that does not exist as a file, such as "ls", is
    // treated as a program to start.
    const bool document = !SchemeOf(target).isEmpty() || (file.exists() && (file.isDir() || !file.isExecutable()));
    if (!document)
        return StartProgramDetached(target, parameters, errorText);
    // The parameters are not used on this branch; they matter only when a program is started.
    if (OpenURL(target))
        return true;
    if (errorText)
        *errorText = QStringLiteral("No program of the desktop opens ") + target;
    return false;
}

bool RecordingShellService::OpenURL(const QString& url)
{
    URLs.append(url);
    return OpenResult;
}
