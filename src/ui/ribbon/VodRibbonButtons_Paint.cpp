// The faces and arrows of the page scroll button and the Vista button.
#include "ui/ribbon/VodRibbonButtons.h"

void TVodPageScrollButton::Paint()
{
}

void TVodVistaButton::Paint()
{
}
