#pragma once
// TfrmSchematic: the "Basic schematic" window, a fixed-size window showing the board's basic
// schematic picture. It has no behaviour of its own beyond keeping its position (QvFormSR1);
// the main window makes it hidden at start-up and shows it modally. Its picture is read on the
// first show, so start-up does not pay for decoding it.
//
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

class TImage;
class TQvFormSR;

class TfrmSchematic : public TForm {
    Q_OBJECT
    WL_CLASS(TfrmSchematic, TForm)
public:
    explicit TfrmSchematic(TComponent* owner);

    TImage* Image1 = nullptr;
    TQvFormSR* QvFormSR1 = nullptr;

protected:
    // The picture is decoded when the window is first shown, not while the program starts.
    void DoShow() override;
};

// Builds the schematic window as its form resource does (hidden).
TfrmSchematic* BuildFrmSchematic(TComponent* owner);
