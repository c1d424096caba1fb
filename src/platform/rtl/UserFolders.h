#pragma once
// The user's home and documents folders, without Qt, so that the program and the updater
// program (which reads the program's WUPDATE.INI there) find the same folders.
//
// Thread-safety: any thread (they read the environment and files only).
#include <string>

// $HOME, else the password database's home folder, else "/"; ends with "/".
std::string UserHomeFolder();

// XDG_DOCUMENTS_DIR of user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config), with a leading
// $HOME expanded, when it names an absolute folder; else "Documents" in the home folder.
// Ends with "/".
std::string UserDocumentsFolder();
