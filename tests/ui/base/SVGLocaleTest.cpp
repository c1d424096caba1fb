// SVG numbers under a comma-decimal locale: the importer reads '.' whatever LC_ALL says and
// never touches the program's number format. The de_DE locale is built privately with
// localedef and reached through LOCPATH, after the application object exists.
#include "platform/rtl/Classes.h"
#include "support/PrivateLocale.h"
#include "ui/base/VodGraphicsSVGEngine.h"

#include <QCoreApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        InitializeVodGraphicsTypes();
        if (!FLocale.Failure().isEmpty())
            GTEST_SKIP() << FLocale.Failure().toStdString();
    }

    TPrivateLocale FLocale{QStringLiteral("de_DE"), LC_ALL};
};

} // namespace

TEST_F(GermanLocale, SvgNumbersReadWithADot)
{
    // The locale is really in force: the C library now reads "1.5" as 1.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    const QChar decimal = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = u',';
    TVodGraphicsSVGImport import;
    import.LoadFromText("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10.5 20.25'>"
                        "<path d='M1.5 2.5 L 3.25e1 .5' transform='translate(0.5 0)' stroke-width='2.5' opacity='.25'/></svg>");
    EXPECT_FLOAT_EQ(import.ViewRect().Right, 10.5f);
    EXPECT_FLOAT_EQ(import.ViewRect().Bottom, 20.25f);
    const TVodGraphicsSVGElement* path = import.ElementList().front().get();
    EXPECT_FLOAT_EQ(path->FStrokeWidth, 2.5f);
    EXPECT_FLOAT_EQ(path->FOpacity, 0.25f);
    auto* combined = const_cast<TVodGraphicsSVGElement*>(path)->CombinedPath();
    EXPECT_FLOAT_EQ(combined->PathData()[0].Point.X, 2.0f);
    EXPECT_FLOAT_EQ(combined->PathData()[1].Point.X, 33.0f);
    // A load that fails leaves the program's number format as it was.
    EXPECT_THROW(import.LoadFromText("<svg><path d='M 1.5'/></svg>"), EStringListError);
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    FormatSettings.DecimalSeparator = decimal;
}
