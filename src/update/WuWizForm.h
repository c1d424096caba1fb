#pragma once
// TWUWIZ: the update wizard's window. Seven pages without tabs, each with its button at
// the bottom right: welcome, result of the check, what's new, licence, components,
// download with progress, completed. The wizard component (TNetUpdateWizard) builds it,
// fills its texts, hands it the engine and shows it modally; the pages drive the engine one
// step at a time. Every way out runs UpdateDone, so the engine's connection is closed.
//
// Error model: the engine reports failures through its status messages; the window shows
// its own texts (cannot connect, no files, failed download) and closes.
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

class TButton;
class TCheckListBox;
class TImage;
class TLabel;
class TMemo;
class TMenuItem;
class TNetUpdate;
class TPageControl;
class TPopupMenu;
class TProgressBar;
class TRadioButton;
class TRichEdit;
class TShape;
class TStream;
class TStrings;
class TTabSheet;
class QImage;

class TWUWIZ : public TForm {
    Q_OBJECT
    WL_CLASS(TWUWIZ, TForm)
public:
    explicit TWUWIZ(TComponent* owner);
    ~TWUWIZ() override;

    TShape* Shape1 = nullptr;
    TImage* Billboard = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TLabel* WelcomeLabel = nullptr;
    TButton* StartButton = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TLabel* VersionInfoLabel = nullptr;
    TButton* ControlButton = nullptr;
    TTabSheet* TabSheet3 = nullptr;
    TLabel* Label1 = nullptr;
    TMemo* WhatsNewMemo = nullptr;
    TRichEdit* WhatsNewRichEdit = nullptr;
    TButton* NewButton = nullptr;
    TTabSheet* TabSheet6 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* FileLabel = nullptr;
    TProgressBar* FileProgress = nullptr;
    TLabel* Label6 = nullptr;
    TProgressBar* TotalProgress = nullptr;
    TButton* CancelButton = nullptr;
    TTabSheet* TabSheet4 = nullptr;
    TLabel* Label2 = nullptr;
    TMemo* EULAMemo = nullptr;
    TRichEdit* EULARichEdit = nullptr;
    TRadioButton* RAccept = nullptr;
    TRadioButton* RNoAccept = nullptr;
    TButton* EULAButton = nullptr;
    TTabSheet* TabSheet5 = nullptr;
    TLabel* Label3 = nullptr;
    TCheckListBox* CheckListBox1 = nullptr;
    TButton* FilesButton = nullptr;
    TTabSheet* TabSheet7 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TButton* RestartButton = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* ViewinNotepad1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* ViewinNotepad2 = nullptr;

    // The texts the pages use besides those on the controls.
    QString NextButtonText, ExitButtonText, FailedDownloadText, GetUpdateButtonText, NewVersionFoundText,
        NewVersionText, NoNewVersionAvailText, NewVersionAvailText, CurrentVersionText, NoFilesFoundText,
        NoUpdateOnServerText, CannotConnectText, WhatsNewPopupText, LicensePopupText;

    // The engine the pages drive (not owned).
    TNetUpdate* NetUpdate() const { return FNetUpdate; }
    void SetNetUpdate(TNetUpdate* value) { FNetUpdate = value; }
    bool AutoRun() const { return FAutoRun; }
    void SetAutoRun(bool value) { FAutoRun = value; }
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool value) { FAutoStart = value; }
    bool Cancelled() const { return FCancelled; }
    void SetCancelled(bool value) { FCancelled = value; }

    void FormCreate(TObject* sender);
    void FormActivate(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void StartButtonClick(TObject* sender);
    void ControlButtonClick(TObject* sender);
    void NewButtonClick(TObject* sender);
    void EULAButtonClick(TObject* sender);
    void RAcceptClick(TObject* sender);
    void FilesButtonClick(TObject* sender);
    void CancelButtonClick(TObject* sender);
    void RestartButtonClick(TObject* sender);
    void NetUpdateFileProgress(TObject* sender, const QString& fileName, int pos, int size);
    void NetUpdateCancel(TObject* sender, bool& cancel);
    void ViewinNotepad1Click(TObject* sender);
    void ViewinNotepad2Click(TObject* sender);

    // Closes the engine's connection and the window.
    void UpdateDone();
    // True when files are left to download; otherwise says so and runs UpdateDone.
    bool CheckFileCount();
    // The download page: fetches, places and finishes.
    void DownloadFiles();

private:
    enum class TFileChecks { Checked, Preselected };
    enum class TDescriptions { WithFallback, AsListed };
    // Pauses (dispatching messages) before an automatic button press.
    void AutoPause();
    // Widens button to its caption (right edge kept).
    void FitButton(TButton* button);
    // Shows the licence page when the engine has a licence text (true), else nothing.
    bool ShowLicence(bool raiseEvent);
    void FillFileList(TFileChecks checks, TDescriptions descriptions);
    // The components page, or the download at once when no file is listed.
    void ShowFilesOrDownload();
    void ShowCompletedAsExit();
    void SaveAndOpen(TStrings* lines, const QString& fileName);

    TNetUpdate* FNetUpdate = nullptr;
    bool FCancelled = false;
    bool FAutoRun = false;
    bool FAutoStart = false;
    bool FStarted = false;
    bool FDone = false;
};

// The window as its form resource describes it, owned by owner, with the default billboard.
TWUWIZ* BuildWUWIZ(TComponent* owner);
// The default billboard picture (116 x 201).
void PaintDefaultBillboard(QImage& image);
