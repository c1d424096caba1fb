#pragma once
// How wide the pager's texts are: the one seam between the tab layout (tab widths, tab
// group captions, the caption bar's " - " split) and text measuring. The pager measures
// through an ITabTextMeasurer; tests give it one of fixed character widths so that the
// fitting arithmetic does not depend on fonts.
//
// Error model: a measurement that fails counts as width 0; nothing raises.
// Thread-safety: UI thread only.
#include "ui/base/VodGDIP.h"

#include <QString>

class TFont;

class ITabTextMeasurer {
public:
    virtual ~ITabTextMeasurer() = default;
    // The width in pixels of a tab caption in Font (already scaled): Caption, or WideCaption
    // when Caption is empty, as painted: an accelerator "&" takes no width ("&&" counts as
    // one "&"). GDI+ measures it for AntiAlias other than aaNone, the GDI's single-line text
    // extent for aaNone. 0 for an empty text.
    virtual int TabTextWidth(
        const QString& Caption, const QString& WideCaption, TFont* Font, TAntiAlias AntiAlias) const = 0;
    // The width of a tab group caption drawn as shadowed text (style 2) in Font.
    virtual int ShadowedTextWidth(const QString& Caption, const QString& WideCaption, TFont* Font) const = 0;
    // The width of a caption-bar text in Font (path ellipsis and single line as painted).
    virtual int CaptionTextWidth(const QString& Text, TFont* Font, TAntiAlias AntiAlias) const = 0;
};

// The measurer every pager starts with: real fonts through GDI+ and the GDI.
class TTabTextMeasurer : public ITabTextMeasurer {
public:
    int TabTextWidth(
        const QString& Caption, const QString& WideCaption, TFont* Font, TAntiAlias AntiAlias) const override;
    int ShadowedTextWidth(const QString& Caption, const QString& WideCaption, TFont* Font) const override;
    int CaptionTextWidth(const QString& Text, TFont* Font, TAntiAlias AntiAlias) const override;
};
