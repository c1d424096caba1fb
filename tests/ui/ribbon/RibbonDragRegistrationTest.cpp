// The pager, the page and the quick access toolbar publish the drag mode and the four drag
// events they inherit.
#include "platform/core/Properties.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodToolBarPager.h"

#include <gtest/gtest.h>

namespace {

TEST(RibbonDragRegistration, PagerPageAndQuickAccessToolBarPublishTheDragProperties)
{
    for (const QString& className : {TVodToolBarPager::StaticRegistryName(), TVodPage::StaticRegistryName(),
             TVodQuickAccessToolBar::StaticRegistryName()}) {
        SCOPED_TRACE(className.toStdString());
        for (const char* property : {"DragMode", "OnDragDrop", "OnDragOver", "OnStartDrag", "OnEndDrag"})
            EXPECT_NE(GetPropInfo(className, property), nullptr) << property;
        const TPropInfo* mode = GetPropInfo(className, "DragMode");
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(GetEnumValue(*mode, "dmAutomatic"), 1);
    }
}

} // namespace
