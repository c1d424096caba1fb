// The style services of a platform without application styles.
#include "platform/gui/Themes.h"

TCustomStyleServices* StyleServices()
{
    static TCustomStyleServices services;
    return &services;
}
