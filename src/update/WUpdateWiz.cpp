/*
 * Runs the update wizard: Execute builds the modal window, gives it the look, the texts and the
 * engine, and routes the engine's progress and cancel handlers to it until it closes. The
 * billboard and font are copies owned here, while the engine and the language are plain pointers
 * that Notification clears when those components go away. FWizard is set only around the modal
 * run, which is what lets CloseWizard be called at other times without effect.
 */
#include "update/WUpdateWiz.h"

#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/AppPaths.h"
#include "update/WUpdate.h"
#include "update/WUpdateLanguagesU.h"
#include "update/WuWizForm.h"

#include <QDir>

#include <cmath>

TNetUpdateWizard::TNetUpdateWizard(TComponent* owner)
    : TComponent(owner), FBillBoard(std::make_unique<TBitmap>()), FFont(std::make_unique<TFont>())
{
    FFont->SetName(QStringLiteral("Verdana"));
    FFont->SetSize(9);
    FFont->SetStyle(FontStyleBit(fsBold));
}

TNetUpdateWizard::~TNetUpdateWizard()
{
    // Both links are dropped through the setters rather than left to the member destructors, which
    // do nothing for plain pointers.
    SetNetUpdate(nullptr);
    SetLanguage(nullptr);
}

void TNetUpdateWizard::SetBillBoard(TBitmap* value)
{
    // Null swaps in an empty bitmap instead of a null pointer, because Execute calls Empty() on it
    // unchecked.
    if (value)
        FBillBoard->Assign(value);
    else
        FBillBoard = std::make_unique<TBitmap>();
}

void TNetUpdateWizard::SetFont(TFont* value)
{
    // Null is ignored and the current font stays, so FFont is never null when Execute reads it.
    if (value)
        FFont->Assign(value);
}

void TNetUpdateWizard::SetLanguage(TNetUpdateWizardLanguage* value)
{
    SetNotifiedField(FLanguage, value);
}

void TNetUpdateWizard::SetNetUpdate(TNetUpdate* value)
{
    SetNotifiedField(FNetUpdate, value);
}

void TNetUpdateWizard::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    // This can happen while the window is open, so TRestore in Execute checks FNetUpdate again.
    if (component == FNetUpdate)
        FNetUpdate = nullptr;
    if (component == FLanguage)
        FLanguage = nullptr;
}

void TNetUpdateWizard::InitLanguage(TWUWIZ* wizard, TNetUpdateWizardLanguage* language)
{
    // Declared outside the if so that the temporary English texts live until the last getter below
    // has been read.
    std::unique_ptr<TNetUpdateWizardLanguage> english;
    if (!language) {
        english = std::make_unique<TNetUpdateWizardLanguage>(nullptr);
        language = english.get();
    }
    TWUWIZ& w = *wizard;
    w.WelcomeLabel->SetCaption(language->Welcome());
    w.StartButton->SetCaption(language->StartButton());
    w.NewButton->SetCaption(language->NextButton());
    w.EULAButton->SetCaption(language->NextButton());
    w.FilesButton->SetCaption(language->NextButton());
    w.RestartButton->SetCaption(language->RestartButton());
    w.CancelButton->SetCaption(language->CancelButton());
    w.ControlButton->SetCaption(language->GetUpdateButton());
    w.Label1->SetCaption(language->WhatsNew());
    w.Label2->SetCaption(language->License());
    w.RAccept->SetCaption(language->AcceptLicense());
    w.RNoAccept->SetCaption(language->NotAcceptLicense());
    w.Label3->SetCaption(language->ComponentsAvail());
    w.Label4->SetCaption(language->DownloadingFiles());
    w.Label5->SetCaption(language->CurrentProgress());
    w.Label6->SetCaption(language->TotalProgress());
    w.Label7->SetCaption(language->UpdateComplete());
    w.Label8->SetCaption(language->RestartInfo());

    // These are stored as strings instead of being put on a control here; NextButton and
    // GetUpdateButton go to both.
    w.NextButtonText = language->NextButton();
    w.ExitButtonText = language->ExitButton();
    w.FailedDownloadText = language->FailedDownload();
    w.GetUpdateButtonText = language->GetUpdateButton();
    w.NewVersionFoundText = language->NewVersionFound();
    w.NewVersionText = language->NewVersion();
    w.NoNewVersionAvailText = language->NoNewVersionAvail();
    w.NewVersionAvailText = language->NewVersionAvail();
    w.CurrentVersionText = language->CurrentVersion();
    w.NoFilesFoundText = language->NoFilesFound();
    w.NoUpdateOnServerText = language->NoUpdateOnServer();
    w.CannotConnectText = language->CannotConnect();
    w.WhatsNewPopupText = language->WhatsNewPopup();
    w.LicensePopupText = language->LicensePopup();
}

void TNetUpdateWizard::Execute(bool initPath)
{
    // Checked before the current folder or the engine's handlers are touched, so this failure
    // changes nothing.
    if (!FNetUpdate)
        throw Exception(QStringLiteral("No NetUpdate component assigned"));
    if (initPath)
        SetProgramFolderCurrent();

    std::unique_ptr<TWUWIZ> wizard(BuildWUWIZ(this));
    TWUWIZ* w = wizard.get();
    w->SetBorderStyle(FBorderStyle);
    // 1.0 at 96 pixels per inch, 1.5 at 144.
    FDPIFactor = Screen->PixelsPerInch() / 96.0;

    // An empty bitmap leaves the window's own billboard picture and bounds alone.
    if (!FBillBoard->Empty()) {
        w->Billboard->Picture()->Assign(FBillBoard.get());
        w->Billboard->SetBounds(FBillBoardLeft, FBillBoardTop, FBillBoardWidth, FBillBoardHeight);
        w->Billboard->SetStretch(FBillBoardStretch);
        w->Billboard->SetCenter(FBillBoardCenter);
    }
    w->Font()->Assign(FFont.get());
    // Scaled after Assign, which would otherwise overwrite it, and on the window's font only, so a
    // second Execute does not scale twice. At a factor of 1.5 a height of -12 becomes -18; by
    // default nearbyint rounds halves to even, so -11 gives -16.
    w->Font()->SetHeight(int(std::nearbyint(FFont->Height() * FDPIFactor)));

    InitLanguage(w, FLanguage);

    if (FBorderStyle != bsNone) {
        w->Shape1->Pen()->SetColor(clBtnFace);
        w->Shape1->Pen()->SetWidth(0);
    } else {
        // Without a border the window is sized to the shape plus 2 pixels each way: a 500 x 300
        // shape gives 502 x 302.
        const int width = w->Shape1->Width() + 2;
        const int height = w->Shape1->Height() + 2;
        w->setFixedSize(width, height);
        w->SetBounds(w->Left(), w->Top(), width, height);
    }

    w->SetAutoRun(FAutoRun);
    w->SetAutoStart(FAutoStart);
    TNetUpdateFileProgress savedProgress = FNetUpdate->OnFileProgress;
    TNetUpdateProgressCancel savedCancel = FNetUpdate->OnProgressCancel;
    // The lambdas hold a bare pointer to the window, so they must be off the engine before the
    // window is destroyed; restore below sees to that.
    FNetUpdate->OnFileProgress = [w](TObject* sender, const QString& fileName, int pos, int size) {
        w->NetUpdateFileProgress(sender, fileName, pos, size);
    };
    FNetUpdate->OnProgressCancel = [w](TObject* sender, bool& cancel) { w->NetUpdateCancel(sender, cancel); };
    w->SetNetUpdate(FNetUpdate);
    w->SetCancelled(false);

    w->SetCaption(FCaption);
    w->SetPosition(FPosition);
    FWizard = w;
    // Declared after wizard, so it is destroyed first: the handlers go back while the window still
    // exists, also when ShowModal throws.
    struct TRestore {
        TNetUpdateWizard* Wizard;
        TNetUpdateFileProgress Progress;
        TNetUpdateProgressCancel Cancel;
        ~TRestore()
        {
            Wizard->FWizard = nullptr;
            if (Wizard->FNetUpdate) {
                Wizard->FNetUpdate->OnFileProgress = Progress;
                Wizard->FNetUpdate->OnProgressCancel = Cancel;
            }
        }
    } restore{this, savedProgress, savedCancel};
    w->ShowModal();
}

void TNetUpdateWizard::CloseWizard()
{
    if (FWizard)
        FWizard->Close();
}

// The Default values repeat the member initialisers in the header, such as 27 for FBillBoardTop;
// change both together.
void RegisterUpdateWizardClasses()
{
    using T = TNetUpdateWizard;
    RegisterClass<T, TComponent>()
        .Component()
        .Property("AutoStart", &T::AutoStart, &T::SetAutoStart)
        .Default(false)
        .Property("AutoRun", &T::AutoRun, &T::SetAutoRun)
        .Default(false)
        .Object("BillBoard", "TBitmap", &T::BillBoard, &T::SetBillBoard)
        .Property("BillBoardStretch", &T::BillBoardStretch, &T::SetBillBoardStretch)
        .Default(false)
        .Property("BillBoardCenter", &T::BillBoardCenter, &T::SetBillBoardCenter)
        .Default(false)
        .Property("BillBoardTop", &T::BillBoardTop, &T::SetBillBoardTop)
        .Default(27)
        .Property("BillBoardLeft", &T::BillBoardLeft, &T::SetBillBoardLeft)
        .Default(9)
        .Property("BillBoardHeight", &T::BillBoardHeight, &T::SetBillBoardHeight)
        .Default(201)
        .Property("BillBoardWidth", &T::BillBoardWidth, &T::SetBillBoardWidth)
        .Default(116)
        .Property("Caption", &T::Caption, &T::SetCaption)
        .Object("Font", "TFont", &T::Font, &T::SetFont)
        .Object("Language", "TNetUpdateWizardLanguage", &T::Language, &T::SetLanguage)
        .Enum("Position", "TPosition",
              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
               "poMainFormCenter", "poOwnerFormCenter"},
              &T::Position, &T::SetPosition)
        .Default(int(poScreenCenter))
        .Object("NetUpdate", "TNetUpdate", &T::NetUpdate, &T::SetNetUpdate)
        .Enum("BorderStyle", "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
              &T::BorderStyle, &T::SetBorderStyle)
        .Default(int(bsDialog));
}
