#pragma once
// VodGraphicsHTMLEngine: the graphics mini-HTML renderer. It lays out, measures, draws and
// hit-tests tagged text on a TVodGraphics canvas, through the canvas's own operations, and
// keeps no state between calls.
//
// Error model: bad markup never raises; a malformed "#" colour raises the colour
// conversion's EConvertError (the canvas restores its state and passes it on).
//
// Thread-safety: the thread that paints (UI thread).
#include "ui/base/VodGraphics.h"

// Measures (MeasureOnly) or draws the call's text in its rectangle with the canvas's
// settings, filling in the call's results.
void RenderMarkupTextCall(TVodGraphics* AGraphics, TVodMarkupTextCall& ACall);

// AText with every occurrence of AHilight in its visible characters wrapped in "<ATag>" and
// "</ATag>"; ADoCase makes the search case-sensitive.
QString HighlightMarkupText(const QString& AText, const QString& AHilight, const QString& ATag, bool ADoCase);
