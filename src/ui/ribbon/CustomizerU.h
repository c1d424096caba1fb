#pragma once
// The customizer's main dialog (unit CustomizerU): the toolbar's items and the commands, with
// buttons to reorder, add, delete and edit items, and OK, Cancel and Reset.
//
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

class TVodToolBarCustomizer;

// The modal result of the Reset button.
constexpr int mrCustomizerReset = 100;

class TCustomizerForm : public TForm {
    Q_OBJECT
    WL_CLASS(TCustomizerForm, TForm)
public:
    // Builds the dialog (client 387 x 363).
    explicit TCustomizerForm(TComponent* owner);
    void SetToolBarCustomizer(TVodToolBarCustomizer* value);
    // Configuration by the customizer: texts, visibility, the toolbar's items and the
    // commands, stacking of the buttons.
    void Configure();
    // The list was changed since Configure.
    bool Modified() const;
    // OK's write of the customized section (WriteCustomizedSection).
    void SaveToIniFile();

private:
    TVodToolBarCustomizer* FToolBarCustomizer = nullptr;
};
