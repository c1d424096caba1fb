#pragma once
// The letter case of the text controls' CharCase.
#include "platform/gui/Controls.h"

#include <QString>

// text in the letter case charCase asks for (ecNormal: unchanged).
QString ConvertCase(const QString& text, TEditCharCase charCase);
