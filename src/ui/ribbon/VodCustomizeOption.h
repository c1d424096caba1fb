#pragma once
// The Customize entry of a toolbar's option popup: a button "Customize <toolbar caption>"
// that, released, hides the option window and opens the toolbar's customizer dialog.
//
// Thread-safety: UI thread only.
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarCustomizerIF.h"

class TCustomizeOption : public TOptionSelectorPanel, public IVodCustomizeOption {
    Q_OBJECT
    WL_CLASS(TCustomizeOption, TOptionSelectorPanel)
public:
    // The owner is the option window that shows the entry.
    explicit TCustomizeOption(TComponent* AOwner);

    QString CustomizeText() const override { return FCustomizeText; }
    void SetCustomizeText(const QString& text) override;
    void SetEntryColors(const TOptionEntryColors& colors) override { EntryColors = colors; }
    // Height 25; width the text's width + 2 x the horizontal margin + 12.
    void AdjustSize() override;
    // The button: the panel inset by the margins.
    TRect ButtonRect() const;
    bool CustomizeBtnHot() const { return FCustomizeBtnHot; }
    bool CustomizeBtnDown() const { return FCustomizeBtnDown; }
    // The button's colours (the option panel gives its item colours).
    TOptionEntryColors EntryColors;

    void Paint() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    bool FCustomizeBtnHot = false;
    bool FCustomizeBtnDown = false;
    QString FCustomizeText = QStringLiteral("Customize");
};
