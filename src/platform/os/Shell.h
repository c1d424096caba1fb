#pragma once
// Opening documents and links with the desktop's programs (the shell's "open"), and starting
// other programs detached from this one.
//
// Only four kinds of target are opened: http and https links (with a host), mailto links,
// and existing local files or folders, given as a path or a file: URL. Everything else
// (other schemes, missing files, malformed links) is refused, so text from a document or a
// board can never start an arbitrary handler.
//
// Detached starts and URL opening go through one replaceable service, as message boxes do,
// so tests record them instead of starting programs or browsers.
//
// Thread-safety: UI thread only (QDesktopServices and the service).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Opens target; true when the desktop accepted it, false when it was refused or failed.
bool ShellOpen(const QString& target);

class ShellService {
public:
    virtual ~ShellService() = default;
    // Starts program with a Windows-style command line of parameters (split into its
    // arguments) in a session of its own, and does not wait for it. True when it started;
    // else errorText holds the system's reason.
    virtual bool StartDetached(const QString& program, const QString& parameters, QString* errorText) = 0;
    // Opens a link or document (ShellOpen).
    virtual bool OpenURL(const QString& url) = 0;
};

// Installs service and returns the one it replaces; nullptr installs the real service.
std::shared_ptr<ShellService> SetShellService(std::shared_ptr<ShellService> service);
// The installed service (never null).
std::shared_ptr<ShellService> CurrentShellService();

// Shorthands for the installed service.
bool StartProgramDetached(const QString& program, const QString& parameters, QString* errorText = nullptr);
bool OpenURL(const QString& url);

// What the shell's "open" does with target, through the installed service: a link or an
// existing file that is no program (a document, a folder) opens with the desktop's programs,
// without the parameters; anything else (an executable file, a path that names nothing) is
// started as a program with them, detached. True when it started or opened; else errorText
// says why.
bool ShellOpenOrStart(const QString& target, const QString& parameters, QString* errorText = nullptr);

// The test fake: records every call; starts answer StartResult (with StartError as the
// reason when false), URLs answer OpenResult.
class RecordingShellService : public ShellService {
public:
    struct Start {
        QString Program;
        QString Parameters;
    };
    bool StartDetached(const QString& program, const QString& parameters, QString* errorText) override;
    bool OpenURL(const QString& url) override;

    std::vector<Start> Starts;
    QStringList URLs;
    bool StartResult = true;
    QString StartError = QStringLiteral("No such file or directory");
    bool OpenResult = true;
};
