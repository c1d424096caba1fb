#pragma once
// The update engine's login dialog: user name and password for an HTTP, FTP or SFTP server.
//
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

class TImage;
class TLabel;
class TEdit;
class TButton;

class TWuLoginForm : public TForm {
    Q_OBJECT
    WL_CLASS(TWuLoginForm, TForm)
public:
    explicit TWuLoginForm(TComponent* owner);

    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
};

// The dialog as its form resource describes it, owned by owner.
TWuLoginForm* BuildWuLoginForm(TComponent* owner);

// Shows the dialog modally with caption; true with user and password taken from its edits
// when it closes with OK, else false with both unchanged. The edits start empty.
bool ShowLoginForm(const QString& caption, QString& user, QString& password);
