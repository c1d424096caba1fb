#pragma once
// TNetUpdateWizard: runs an update with its engine (NetUpdate) through the modal wizard
// window TWUWIZ, page by page: check, result, what's new, licence, components, download,
// completed and restart. Its texts come from a language component (English defaults
// without one); its look from BillBoard, Font, Caption, Position and BorderStyle.
//
// While the window is shown the engine's OnFileProgress and OnProgressCancel belong to the
// window; the previous handlers come back afterwards.
//
// Error model: Execute raises Exception "No NetUpdate component assigned" without an
// engine; the rest is reported by the window and the engine. Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/gui/Forms.h"

#include <memory>

class TBitmap;
class TFont;
class TNetUpdate;
class TNetUpdateWizardLanguage;
class TWUWIZ;

class TNetUpdateWizard : public TComponent {
    WL_CLASS(TNetUpdateWizard, TComponent)
public:
    explicit TNetUpdateWizard(TComponent* owner);
    ~TNetUpdateWizard() override;

    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool value) { FAutoStart = value; }
    bool AutoRun() const { return FAutoRun; }
    void SetAutoRun(bool value) { FAutoRun = value; }
    // Copied on assignment.
    TBitmap* BillBoard() const { return FBillBoard.get(); }
    void SetBillBoard(TBitmap* value);
    bool BillBoardStretch() const { return FBillBoardStretch; }
    void SetBillBoardStretch(bool value) { FBillBoardStretch = value; }
    bool BillBoardCenter() const { return FBillBoardCenter; }
    void SetBillBoardCenter(bool value) { FBillBoardCenter = value; }
    int BillBoardTop() const { return FBillBoardTop; }
    void SetBillBoardTop(int value) { FBillBoardTop = value; }
    int BillBoardLeft() const { return FBillBoardLeft; }
    void SetBillBoardLeft(int value) { FBillBoardLeft = value; }
    int BillBoardHeight() const { return FBillBoardHeight; }
    void SetBillBoardHeight(int value) { FBillBoardHeight = value; }
    int BillBoardWidth() const { return FBillBoardWidth; }
    void SetBillBoardWidth(int value) { FBillBoardWidth = value; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value) { FCaption = value; }
    // Copied on assignment.
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value);
    TNetUpdateWizardLanguage* Language() const { return FLanguage; }
    void SetLanguage(TNetUpdateWizardLanguage* value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TNetUpdate* NetUpdate() const { return FNetUpdate; }
    void SetNetUpdate(TNetUpdate* value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; }

    // Runs the wizard modally; initPath makes the program's folder the current one first.
    void Execute(bool initPath);
    // Copies the texts of language (the English defaults for none) into wizard.
    void InitLanguage(TWUWIZ* wizard, TNetUpdateWizardLanguage* language);
    // Closes the window while it is shown.
    void CloseWizard();
    // The window while Execute runs, else nullptr.
    TWUWIZ* Wizard() const { return FWizard; }
    double DPIFactor() const { return FDPIFactor; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool FAutoStart = false;
    bool FAutoRun = false;
    std::unique_ptr<TBitmap> FBillBoard;
    bool FBillBoardStretch = false;
    bool FBillBoardCenter = false;
    int FBillBoardTop = 27;
    int FBillBoardLeft = 9;
    int FBillBoardHeight = 201;
    int FBillBoardWidth = 116;
    QString FCaption;
    std::unique_ptr<TFont> FFont;
    TNetUpdateWizardLanguage* FLanguage = nullptr;
    TPosition FPosition = poScreenCenter;
    TNetUpdate* FNetUpdate = nullptr;
    TBorderStyle FBorderStyle = bsDialog;
    TWUWIZ* FWizard = nullptr;
    double FDPIFactor = 1.0;
};

void RegisterUpdateWizardClasses();
