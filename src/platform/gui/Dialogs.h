#pragma once
// Message boxes on screen: the real message-box service over QMessageBox (installed at
// start-up by InitializePlatformGui) and the class library's ShowMessage.
//
// Thread-safety: UI thread only.
#include <QString>

// Shows text in a plain message box with the program's title and an OK button.
void ShowMessage(const QString& text);

// Installs the QMessageBox-backed message-box service.
void InstallScreenMessageBoxService();
