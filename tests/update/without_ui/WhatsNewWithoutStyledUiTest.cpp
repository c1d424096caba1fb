// The update library in a program without the styled UI (this test program does not link
// it): an HTML what's-new text shows as text in the memo.
#include "update/UpdateTestSupport.h"

#include "platform/core/Properties.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"

namespace {

TEST(WhatsNewWithoutStyledUi, HtmlTextShowsInTheMemo)
{
    RegisterPlatformCoreClasses();
    RegisterPlatformGuiClasses();
    ASSERT_EQ(FindClassInfo(QStringLiteral("THTMLabel")), nullptr);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    TNetUpdate engine{nullptr};
    const QByteArray html = "<b>html</b> news\r\n<i>second</i>";
    TMemoryStream stream;
    stream.Write(html.constData(), html.size());
    stream.SetPosition(0);
    OnNextModal([&](TForm* form) {
        auto* memo = form->findChild<TMemo*>(QStringLiteral("TextControl"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("<b>html</b> news\r\n<i>second</i>\r\n"));
        EXPECT_EQ(form->findChild<QObject*>(QStringLiteral("HTMLLabel")), nullptr);
        form->findChild<TButton*>(QStringLiteral("OKButton"))->Click();
    });
    EXPECT_EQ(engine.WhatsNewDialog(&stream), 0);
}

} // namespace
