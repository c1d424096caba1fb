// Number texts under a comma-decimal C locale: parsing and formatting follow the program's
// own format settings, never LC_NUMERIC. The locale is built privately with localedef and
// reached through LOCPATH, as a user's pl_PL session would set it.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/RtlTestSupport.h"
#include "support/PrivateLocale.h"

#include <clocale>
#include <cstdlib>

namespace {

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FLocale.Failure().isEmpty())
            GTEST_SKIP() << FLocale.Failure().toStdString();
    }

    TPrivateLocale FLocale{QStringLiteral("pl_PL"), LC_NUMERIC};
};

TEST_F(CommaLocale, NumbersFollowTheFormatSettings)
{
    // The locale is really in force: the C library now reads "1.5" as 1.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);

    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("-2.75e2")), -275.0);
    double value = 0;
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,5"), value));
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(FloatToStr(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {3.14159}), QStringLiteral("3.14"));
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(123456.789)), 123456.789);
}

TEST(SysUtilsNumbers, WholeTextOrFailure)
{
    double value = 7;
    for (const char* text : {"1.5x", "1.5.2", "--1", "1e", "e5", ".", "+", "1e400", "0x10", "inf", "nan"})
        EXPECT_FALSE(TryStrToFloat(QString::fromLatin1(text), value)) << text;
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(TryStrToFloat(QStringLiteral("1e-400"), value));
    EXPECT_EQ(value, 0.0);
    ASSERT_TRUE(TryStrToFloat(QStringLiteral("+0.001e3"), value));
    EXPECT_DOUBLE_EQ(value, 1.0);
    ASSERT_TRUE(TryStrToFloat(QStringLiteral("-0.000"), value));
    EXPECT_EQ(value, 0.0);
}

}  // namespace
