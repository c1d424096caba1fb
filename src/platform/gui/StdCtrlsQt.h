#pragma once
// Conversions the standard and common controls share when they drive their Qt widgets.
// Internal to the controls of this folder. Pure functions: any thread.
#include "platform/gui/Controls.h"

#include <QtCore/qnamespace.h>

// The Qt alignment of a text alignment, vertically centred (taLeftJustify and anything
// unknown: left).
Qt::Alignment QtAlignmentOf(TAlignment alignment);
