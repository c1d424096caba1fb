// Status messages, the log file, Error and progress of the update engine.
#include "update/WUpdate.h"
#include "update/UpdateLogPath.h"
#include "update/WUpdateProgress.h"

#include "update/UpdateLocalFiles.h"

#include "platform/core/Application.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/UserFolders.h"

#include <QHash>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// Guards UnitLogFileName and keeps the log lines of different threads apart. It is not recursive:
// a function holding it must not call LogFilePath, which takes it as well.
std::mutex LogLock;
// The log file name of every writer of the engine (set through LogFileName).
QString UnitLogFileName = QStringLiteral("WUPDATE.LOG");

// Maps a status number to its text. A text holds at most one %s, which DoStatus replaces with its
// parameter. The static table is built on the first call, and C++ makes that safe when several
// threads arrive together.
const QHash<int, QString>& MessageTable()
{
    static const QHash<int, QString> table = {
        {909, QStringLiteral("Download update file : ")},
        {910, QStringLiteral("Download update files ?")},
        {911, QStringLiteral("Shutdown application to update executable files ?")},
        {912, QStringLiteral("Equal source and target files : %s")},
        {913, QStringLiteral("File not found : %s")},
        {914, QStringLiteral("Zero length source file : %s")},
        {915, QStringLiteral("Download : %s")},
        {916, QStringLiteral("Http status : %s")},
        {917, QStringLiteral("File not found : %s")},
        {918, QStringLiteral("Checking for Internet connection")},
        {919, QStringLiteral("Prompt to open new Internet connection")},
        {920, QStringLiteral("Opening Internet connection")},
        {921, QStringLiteral("Found open Internet connection")},
        {922, QStringLiteral("Cannot open Internet connection")},
        {923, QStringLiteral("Connect to host : %s")},
        {924, QStringLiteral("Cannot connect to FTP host : %s")},
        {925, QStringLiteral("Update control file not found")},
        {926, QStringLiteral("Update control file found")},
        {927, QStringLiteral("Invalid signature in update control file")},
        {928, QStringLiteral("Date based update found")},
        {929, QStringLiteral("New version found : %s")},
        {930, QStringLiteral("No new version found")},
        {931, QStringLiteral("Checksum based update found")},
        {932, QStringLiteral("File size based update found")},
        {933, QStringLiteral("Version based update found")},
        {934, QStringLiteral("Found message instruction")},
        {935, QStringLiteral("Found HTML dialog instruction")},
        {936, QStringLiteral("Found query instruction")},
        {937, QStringLiteral("Found whatsnew instruction")},
        {938, QStringLiteral("Whatsnew not accepted")},
        {939, QStringLiteral("Found license agreement instruction")},
        {940, QStringLiteral("License agreement not accepted")},
        {941, QStringLiteral("Found URL redirection instruction")},
        {942, QStringLiteral("Found URL show instruction")},
        {943, QStringLiteral("Found file update instruction")},
        {944, QStringLiteral("Version check : %s")},
        {945, QStringLiteral("Download update : %s")},
        {946, QStringLiteral("Cannot download update file : %s")},
        {947, QStringLiteral("Error decompressing CAB file : %s")},
        {948, QStringLiteral("Finished processing update control file")},
        {949, QStringLiteral("Closed Internet connection")},
        {950, QStringLiteral("Failed to spawn updater process : %s")},
        {951, QStringLiteral("Cannot connect to server for post")},
        {952, QStringLiteral("Cannot access resource for post")},
        {953, QStringLiteral("Dialup failed")},
        {954, QStringLiteral("Closed FTP connection")},
        {955, QStringLiteral("Disconnect dialup")},
        {956, QStringLiteral("Authentication cancelled")},
        {957, QStringLiteral("Authentication failed")},
        {958, QStringLiteral("Spawn %s")},
        {959, QStringLiteral("Restart app in directory : %s")},
        {960, QStringLiteral("Threaded update execution done")},
        {961, QStringLiteral("Restart after threaded update")},
        {962, QStringLiteral("Found application component : %s")},
        {963, QStringLiteral("Start NetUpdate process with version : %s")},
        {964, QStringLiteral("NetUpdate process cancelled")},
        {965, QStringLiteral("Extract CAB file : %s")},
        {966, QStringLiteral("OS version : %s")},
        {967, QStringLiteral("IE version : %s")},
        {968, QStringLiteral("Start update : %s ---------------------------")},
        {969, QStringLiteral("Compiler : %s")},
        {970, QStringLiteral("Installed IDEs : %s")},
        {971, QStringLiteral("Processing file : %s")},
        {972, QStringLiteral("Cannot delete file : %s")},
        {973, QStringLiteral("Cannot rename file : %s")},
        {974, QStringLiteral("Change FTP directory to : %s")},
        {975, QStringLiteral("Cannot change FTP directory to : %s")},
        {976, QStringLiteral("System error : %s")},
        {977, QStringLiteral("Downloading : %s")},
        {978, QStringLiteral("Downloading...")},
        {979, QStringLiteral("Check versions")},
        {980, QStringLiteral("Cannot connect to SFTP host : %s")},
    };
    return table;
}

// The log file of the unit-wide name (see UpdateLogFilePath), as the bytes of its path: a
// program folder ({APP}) whose name is not UTF-8 is the folder itself.
QByteArray LogFilePath()
{
    QString name;
    {
        // Only the copy of the name is made under the lock; the inner block releases it before the
        // path is worked out.
        std::lock_guard<std::mutex> guard(LogLock);
        name = UnitLogFileName;
    }
    return QByteArray::fromStdString(UpdateLogFilePath(name.toUtf8().toStdString(), UserDocumentsFolder(), ProgramFolderBytes().toStdString()));
}

void WriteLogLine(const QString& line)
{
    // Must come before the lock below, because LogFilePath locks LogLock itself and a second lock
    // by the same thread would hang or worse.
    const QByteArray path = LogFilePath();
    // Keeps the trailing slash: "/home/u/WUPDATE.LOG" gives "/home/u/". A path without a slash
    // gives an empty folder, since lastIndexOf returns -1, and then no folder is made.
    const QByteArray folder = path.left(path.lastIndexOf('/') + 1);
    // A log that cannot be written is given up silently, here and when opening fails, so logging
    // does not stop an update.
    if (!folder.isEmpty() && !MakeLocalFolders(folder))
        return;
    // Held until the line is written, so two threads cannot mix their lines.
    std::lock_guard<std::mutex> guard(LogLock);
    // O_APPEND puts each write at the current end of the file, even when another process logs to
    // it. O_CLOEXEC keeps the descriptor out of programs started meanwhile, and the umask narrows
    // 0666.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const QByteArray text = line.toUtf8() + "\r\n";
    WriteWhole(fd, text.constData(), size_t(text.size()));
    ::close(fd);
}

} // namespace

// An unknown number gives an empty string, not an error.
QString NetUpdateMessageText(int ident)
{
    return MessageTable().value(ident);
}

// The name is kept twice: in this object and in the variable all writers read. With several
// TNetUpdate objects the last name set therefore applies to the log of each of them.
void TNetUpdate::SetLogFileName(const QString& value)
{
    FLogFileName = value;
    std::lock_guard<std::mutex> guard(LogLock);
    UnitLogFileName = value;
}

// Writes the line as it is, without a time stamp and whether or not FLogging is set.
void TNetUpdate::AddToLog(const QString& line)
{
    WriteLogLine(line);
}

// Turns a number and a parameter into text, then logs it and raises OnStatus. For example, 968
// with "Threaded update" becomes "Start update : Threaded update ---------------------------", and
// the log line ends in "(Status:0) (Error:0)". A text without %s ignores param. The lambda refers
// to locals, so it relies on OnUiThread having run it before returning.
void TNetUpdate::DoStatus(int ident, const QString& param, int statusCode, int errCode)
{
    QString text = NetUpdateMessageText(ident);
    if (text.contains(QStringLiteral("%s")))
        text.replace(QStringLiteral("%s"), param);
    // A threaded run reports on the UI thread, in order.
    OnUiThread([&] {
        if (FLogging) {
            // In this format nn stands for minutes, because mm is already the month.
            const QString stamp = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), Now());
            WriteLogLine(QStringLiteral("%1 : [%2] %3 (Status:%4) (Error:%5)").arg(stamp).arg(ident).arg(text).arg(statusCode).arg(errCode));
        }
        if (OnStatus)
            OnStatus(this, text, statusCode, errCode);
    });
}

// Reports the last Internet error, if there is one, and returns normally, so a caller that must
// stop has to do so itself.
void TNetUpdate::Error()
{
    const int error = InternetLastError();
    if (error == 0)
        return;
    QString text;
    if (error == ERROR_INTERNET_EXTENDED_ERROR) {
        // This code means that the server sent its own explanation, which is used as the text.
        // When that is empty, nothing is reported at all.
        text = InternetGetLastResponseInfo();
        if (text.isEmpty())
            return;
    } else {
        // Numbers the Internet table does not know fall back to the system's own error text.
        text = InternetErrorText(error);
        if (text.isEmpty())
            text = SysErrorMessage(error);
    }
    // Bounds what a server's reply can put into the log and the message box.
    text = text.left(2050);
    DoStatus(976, text, 1, error);
    // The box appears only when nobody listens to OnStatus, the update is not silent and there is
    // an Application to own it.
    if (!OnStatus && FUpdateUpdate != wuuSilent && Application)
        OnUiThread([&] { Application->MessageBox(text, Application->Title(), MB_OK | MB_ICONSTOP); });
}

// FProgressForm is tested inside the lambda because DoUpdate creates and deletes the window on the
// UI thread too; tested outside, it could be gone before its use.
void TNetUpdate::DoFileProgress(const QString& fileName, int pos, int size)
{
    OnUiThread([&] {
        if (FProgressForm)
            FProgressForm->SetProgress(fileName, pos, size);
        if (OnFileProgress)
            OnFileProgress(this, fileName, pos, size);
    });
}

// Without a handler cancel keeps the value the caller passed in. Status 964 is sent for each call
// that ends with cancel true, so a caller asking again after a cancel reports it again.
void TNetUpdate::DoProgressCancel(bool& cancel)
{
    if (OnProgressCancel)
        OnUiThread([&] { OnProgressCancel(this, cancel); });
    if (cancel)
        DoStatus(964, QString(), 0, 0);
}
