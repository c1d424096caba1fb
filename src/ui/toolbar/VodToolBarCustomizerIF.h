#pragma once
// What a toolbar calls of the customizer that edits it (TVodToolBarCustomizer of the ribbon
// library, which implements this interface). The toolbar keeps the link the customizer sets
// (SetCustomizer) and makes its option popup's Customize entry by class name
// (CustomizeOptionClassName) through the class registry; nothing here includes the ribbon.
//
// Thread-safety: UI thread only.
#include <QString>

class TComponent;
struct TOptionEntryColors;

class IVodToolBarCustomizer {
public:
    virtual ~IVodToolBarCustomizer() = default;
    // The customizer as a component (for free notifications).
    virtual TComponent* CustomizerComponent() = 0;
    // The prefix of the Customize entry ("Customize").
    virtual QString CustomizeText() const = 0;
    // The end of the toolbar's loading: the layout as designed goes to the file, then the
    // customized layout is applied.
    virtual void ToolBarLoaded() = 0;
    // Shows the customizer's dialog.
    virtual void ShowCustomizerDialog() = 0;
};

// The option popup's Customize entry (a TOptionSelectorPanel made by class name).
class IVodCustomizeOption {
public:
    virtual ~IVodCustomizeOption() = default;
    // The entry's text; AdjustSize sizes the entry for it.
    virtual QString CustomizeText() const = 0;
    virtual void SetCustomizeText(const QString& text) = 0;
    // The colours of the entry's button.
    virtual void SetEntryColors(const TOptionEntryColors& colors) = 0;
};

inline QString CustomizeOptionClassName()
{
    return QStringLiteral("TCustomizeOption");
}
