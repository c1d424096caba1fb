#pragma once
// The toolbar tests' ribbon page fixture on the real pager and page: the ribbon-group tests of
// the toolbar library run on these as well as on the stand-ins (MakeRibbonPage).
#include "support/ToolBarRibbonStandIn.h"

// A pager of 600 x 122 on parent whose one page, active, is 600 x 96 at (0, 26): the page
// gives its groups its height less 6, the 90 pixels the toolbar tests give their fixed groups.
TRibbonPageFixture MakeRealRibbonPage(TWinControl* parent);

// Colour tones on the pager whose groups' border colour (the answer) is red on a white face.
TColor SetRealRibbonColorTones(const TRibbonPageFixture& ribbon);
// The pager's ShowDisabledControlsHint.
void SetRealRibbonShowDisabledControlsHint(const TRibbonPageFixture& ribbon, bool value);
// The page's AutoPosition.
void SetRealRibbonAutoPosition(const TRibbonPageFixture& ribbon, bool value);
// The styler's page appearance in one colour, without shadow and highlight lines.
void SetRealRibbonPageColour(const TRibbonPageFixture& ribbon, TColor colour);
