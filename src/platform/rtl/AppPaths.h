#pragma once
// Where the program is and where it keeps its files.
//
// Every folder is returned with a trailing "/". The configuration folder is
// $WIRELOOK_CONFIG_DIR when set, else $XDG_CONFIG_HOME/wirelook/, else
// ~/.config/wirelook/; the environment is read on each call, so tests can point it
// elsewhere.
//
// Error model: folder routines create what they return on demand and raise EInOutError
// naming the folder and the system's reason when that fails.
// Thread-safety: every routine may run on any thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The program file's full path (the first entry of the argument list): /proc/self/exe,
// else the application's file path.
QString ProgramFilePath();
// Tests stand the program in another place (an empty path returns to the real one), so
// its name and the settings folder next to it are under the test's control.
void SetProgramFilePathForTest(const QString& path);
// The same with the path's bytes, which need not be UTF-8.
void SetProgramFilePathForTest(const QByteArray& path);
// The program file's name without ".exe" (only that extension is stripped).
QString ProgramBaseName();
// The folder of the program file.
QString ProgramFolder();
// The folder of the program file as the bytes the file system names it by, with a trailing
// "/". ProgramFolder() decodes those bytes as UTF-8, so a name that is not UTF-8 (a Latin-1
// 0xE9) does not survive there; these bytes do.
QByteArray ProgramFolderBytes();
// Makes the program's folder the current folder, by its own bytes; false when it cannot.
bool SetProgramFolderCurrent();
// The bytes the file system uses for path: path encoded as UTF-8, except that a path in the
// program's folder or in the current folder, as their names decode, begins with that folder's
// own bytes. So a program path built from either folder reaches another program intact.
QByteArray FileSystemName(const QString& path);

// The user's configuration folder for the program (see above), created on demand with
// permissions 0700.
QString ConfigFolder();
// Where the INI file and the chip list live: the program folder when it is writable,
// else the configuration folder.
QString SettingsFolder();
QString SettingsFilePath(const QString& fileName);

// A private folder (0700) made once per run under $TMPDIR (default /tmp) with a unique
// name; FinalizeAppPaths removes it with its content. It is used only while it is still the
// folder that was made: a folder, not a link, owned by the user, mode 0700, with the device
// and inode it had. Otherwise (the system's cleaner removed it, another user made a folder
// or a link of its name) a new private folder is made, and the old name is left alone.
QString TempFolder();
// The temporary folders of this user's runs that lie under $TMPDIR now: this run's, once
// made, and those that runs which ended without removing theirs (killed) left behind. Each
// is named as TempFolder names them, a folder (not a link) owned by the user, mode 0700.
QStringList RunTempFolders();
// A folder of this user under $TMPDIR that outlives the runs, for files a later run must find
// by name (the journals of archive writes): a folder (not a link) owned by the user, mode
// 0700. Made when make is set and it does not exist; empty when it is not such a folder.
QString JournalFolder(bool make);
// Where that folder lies, whatever lies there.
QString JournalFolderName();
// Removes the temporary folder of this run, if one was made and not kept; a later
// TempFolder() call makes a new one.
void FinalizeAppPaths();
// Leaves this run's temporary folder and its entries of these names in place at
// FinalizeAppPaths, which removes everything else in it: another program (the updater) takes
// those over and removes them with the folder.
void KeepTempFolder(const QStringList& names);

// $HOME (else the password database's home folder); see UserFolders.h.
QString HomeFolder();
// The user's documents folder (the XDG documents folder, else "Documents" in the home
// folder); see UserFolders.h.
QString DocumentsFolder();
