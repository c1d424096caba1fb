#pragma once
// The update engine's local files, reached by the bytes the file system names them by.
//
// The engine's local paths come from the control file's prefixes ({APP} is the program's
// folder) and from the current folder, which the engine holds as decoded text: a folder whose
// name is not UTF-8 (a Latin-1 0xE9) decodes to a name that names another folder, or none.
// These routines take such a path and reach it through FileSystemName, so a path in the
// program's folder or in the current folder is the file that lies there; any other path is
// taken as its UTF-8 bytes.
//
// Thread-safety: any thread.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class QFile;

// True when path names something that is no folder (a link is followed) / a folder.
bool LocalFileExists(const QString& path);
bool LocalFolderExists(const QString& path);
// True when anything lies at path, a link itself included.
bool LocalEntryExists(const QString& path);
// Makes folder and its missing parents; true when it exists afterwards. The second form
// takes the folder's bytes themselves.
bool MakeLocalFolders(const QString& folder);
bool MakeLocalFolders(const QByteArray& folder);
// Removes the file (or link) at path; true when it went.
bool RemoveLocalFile(const QString& path);
// Renames from to to (replacing to); true when it went.
bool RenameLocalFile(const QString& from, const QString& to);
// The last-write time of path; none when nothing is there.
std::optional<QDateTime> LocalFileTime(const QString& path);
// The size of the regular file at path; -1 for anything else.
qint64 LocalFileSize(const QString& path);
// Opens path for reading into file; false when it cannot be opened.
bool OpenLocalFile(QFile& file, const QString& path);
// True when path is reached by other bytes than its text's UTF-8 (it lies in a folder whose
// name is not UTF-8): code that takes the path as text would reach another place.
bool NeedsLocalBytes(const QString& path);
