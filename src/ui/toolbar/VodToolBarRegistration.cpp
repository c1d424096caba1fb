#include "ui/toolbar/VodToolBar.h"

#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarStyler.h"

void RegisterVodToolBarClasses() {
  RegisterVodToolBarAppearanceClasses();
  RegisterVodToolBarStylerClasses();
}
