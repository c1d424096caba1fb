#pragma once
// Putting a file of an update in its place the way the updater program replaces the
// program's files (ReplaceFileByCopy): a file that replaces another takes the old file's
// permission bits, so a program stays runnable and a shared file readable; a new file gets
// 0644, or 0755 when it is a program to run, under the process's umask.
//
// Thread-safety: any thread.
#include <QString>

// Places the finished file source as target and removes source. 0, or the error number that
// stopped it (EISDIR: target is a folder); then target is as it was and source stays.
int PlaceUpdateFile(const QString& source, const QString& target, bool runnable);
