#pragma once
// Running other programs: a Windows command line split into arguments, and a program
// started without a shell and waited for.
//
// Thread-safety: every routine may run on any thread.
#include <QString>
#include <QStringList>

// Splits a Windows command line: blanks and tabs separate arguments, double quotes group
// (blanks inside them stay) and are removed; "" inside quotes is no special case, so
// `a""b` is `ab`. Runs of blanks make no empty arguments; a quoted empty text ("") is one.
QStringList SplitCommandLine(const QString& commandLine);

// The file to run for program: a name with a "/" as it stands, else the first executable
// file of that name in each of folders in order, then in each folder of $PATH; empty when
// there is none.
QString FindProgram(const QString& program, const QStringList& folders);

// Starts program (a path) with arguments (argv[1]...) by posix_spawn, with the caller's
// environment and standard files, and waits for its end. True with its exit code when it
// started and ended by itself; false when it could not start (errorText = the system's
// reason) or was ended by a signal. A non-empty workingFolder is the program's current
// folder. The wait dispatches the UI thread's events when called there.
bool SpawnAndWait(const QString& program, const QStringList& arguments, int& exitCode, QString* errorText = nullptr,
                  const QString& workingFolder = QString());
