#include "platform/os/Process.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar c : commandLine) {
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString FindProgram(const QString& program, const QStringList& folders)
{
    if (program.isEmpty())
        return QString();
    if (program.contains(u'/'))
        return program;
    QStringList searched = folders;
    searched += QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : searched) {
        const QFileInfo candidate(QDir(folder.isEmpty() ? QStringLiteral(".") : folder), program);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return QString();
}

bool SpawnAndWait(const QString& program, const QStringList& arguments, int& exitCode, QString* errorText, const QString& workingFolder)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage;
    storage.push_back(path);
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workingFolder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // A program name without a folder is run from the caller's folder, not the new one.
    const QByteArray absolute = QFile::encodeName(QFileInfo(program).absoluteFilePath());
    pid_t child = 0;
    const int started = posix_spawn(&child, absolute.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(started));
        return false;
    }
    const bool pump = IsUiThread() && QCoreApplication::instance();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, pump ? WNOHANG : 0);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            if (errorText)
                *errorText = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (pump)
            WaitPumpingMessages(10);
    }
    if (!WIFEXITED(status)) {
        if (errorText)
            *errorText = QStringLiteral("Ended by signal %1").arg(WTERMSIG(status));
        return false;
    }
    exitCode = WEXITSTATUS(status);
    return true;
}
