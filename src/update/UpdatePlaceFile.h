#pragma once
// Putting a file of an update in its place the way the updater program replaces the
// program's files (ReplaceFileByCopy): a file that replaces another takes the old file's
// permission bits, so a program stays runnable and a shared file readable; a new file gets
// 0644, or 0755 when it is a program to run, under the process's umask.
//
// The engine writes into folders that are not its own (a TempDirectory the caller names may
// be shared with others): a symbolic link at a target's name is replaced by the new file,
// never written through, and a source that is a link is not read. Both paths are reached by
// their bytes (FileSystemName), so a file in a program folder whose name is not UTF-8 is
// placed there.
//
// Thread-safety: any thread.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Places the finished file source as target and removes source. 0, or the error number that
// stopped it (EISDIR: target is a folder); then target is as it was and source stays.
int PlaceUpdateFile(const QString& source, const QString& target, bool runnable);

// Writes data as the whole new file target with permission bits mode (a new file, renamed
// over target; see above). 0 or the error number.
int WriteUpdateFile(const QString& target, const QByteArray& data, mode_t mode);
