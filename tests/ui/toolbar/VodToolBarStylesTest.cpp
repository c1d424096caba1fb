// The Office styler's colour styles: the two styles given in full, the family rules of the
// others, the broadcast of each SetStyle and the glow colours shared with the glow button.
#include "OfficeStylerStandIn.h"
#include "ui/base/VodGDIP.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace VodToolBarStylers;

namespace {

using S = TVodToolBarOfficeStyler;
using Kind = TToolBarStylerClientKind;

// One row of an expectation table. The getter is stored instead of a value read in advance, so one
// table can be built before the style is set and then run against several stylers, as the Office
// 2016 White test does with its two.
struct ExpectedValue {
    // Points at the string literal that WL_VALUE makes from the expression, so it needs no owner
    // and stays valid for the whole run.
    const char* What;
    std::function<qint64(S*)> Get;
    // One signed 64-bit type holds colours, enum values, flags and sizes alike. It has to be
    // signed because of rows such as the pager caption's font height of -13.
    qint64 Value;
};

// Builds a row from an expression written as if called on the styler. WL_VALUE(RoundEdges(), true)
// gives the text "RoundEdges()", a lambda that returns qint64(s->RoundEdges()), and the value 1.
// The expression is pasted behind s->, so it has to begin with a member of the styler, a method or
// a plain field such as FVodStyle. The lambda captures nothing, so the expression can't use a
// test's local variables; the expected value can, because it is evaluated when the row is built.
#define WL_VALUE(expr, value)                                                                                          \
    ExpectedValue                                                                                                      \
    {                                                                                                                  \
#expr, [](S * s) { return qint64(s->expr); }, qint64(value)                                                    \
    }

// Runs a table against a styler. The styler is passed as a non-const pointer because the getters
// are declared to take one.
void ExpectValues(S* styler, const std::vector<ExpectedValue>& values)
{
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists all the wrong rows. The
    // row's text is added to the message because the getter call by itself wouldn't tell which
    // property failed.
    for (const ExpectedValue& v : values)
        EXPECT_EQ(v.Get(styler), v.Value) << v.What;
}

// The values of the Office 2007 Luna table, CompactGlowButtonAppearance being the glow
// button's with its own hot, down and checked colours.
std::vector<ExpectedValue> LunaValues()
{
    // Rows are independent, so their order has no effect on the result. Many colours recur under
    // different accessors, for instance 0xF2DAC2 in both the bar's caption and the group's
    // caption; each path is read separately, so keep both rows when a shade changes in one place.
    return {
        WL_VALUE(RightHandleColor(), 0xDFD2C5),
        WL_VALUE(RightHandleColorTo(), 0xE0C7AD),
        WL_VALUE(RightHandleColorHot(), 0xD3F8FF),
        WL_VALUE(RightHandleColorHotTo(), 0x76C1FF),
        WL_VALUE(RightHandleColorDown(), 0x087FE8),
        WL_VALUE(RightHandleColorDownTo(), 0x7CDAF7),
        WL_VALUE(FloatingWindowBorderColor(), 0xE3B28D),
        WL_VALUE(FloatingWindowBorderWidth(), 1),
        WL_VALUE(DragGripStyle(), dsNone),
        WL_VALUE(RoundEdges(), true),
        WL_VALUE(Bevel(), bvNone),
        WL_VALUE(UseBevel(), false),
        WL_VALUE(BorderColor(), 0xD7C8B7),
        WL_VALUE(BorderColorHot(), 0xE0C7AD),
        WL_VALUE(SysButtonColor(), 0xB99A82),
        WL_VALUE(DockColor()->ColorTo(), 0xFAF1E9),
        WL_VALUE(DockColor()->Color(), 0xEDD8C7),
        WL_VALUE(DockColor()->Direction(), VodToolBar::gdHorizontal),
        WL_VALUE(DockColor()->Steps(), 128),
        WL_VALUE(Color()->Color(), 0xEDD8C7),
        WL_VALUE(Color()->ColorTo(), 0xF6E9D9),
        WL_VALUE(Color()->Direction(), VodToolBar::gdVertical),
        WL_VALUE(Color()->Mirror()->Color(), 0xF3E5DA),
        WL_VALUE(Color()->Mirror()->ColorTo(), 0xF0DED0),
        WL_VALUE(Color()->Mirror()->ColorMirror(), 0xEDD9C8),
        WL_VALUE(Color()->Mirror()->ColorMirrorTo(), 0xFBEDDC),
        WL_VALUE(ColorHot()->Color(), 0xFFF1E6),
        WL_VALUE(ColorHot()->ColorTo(), 0xFAEADE),
        WL_VALUE(ColorHot()->Direction(), VodToolBar::gdVertical),
        WL_VALUE(ColorHot()->Mirror()->Color(), 0xFDEFE5),
        WL_VALUE(ColorHot()->Mirror()->ColorTo(), 0xFCF0E7),
        WL_VALUE(ColorHot()->Mirror()->ColorMirror(), 0xFBE9DB),
        WL_VALUE(ColorHot()->Mirror()->ColorMirrorTo(), 0xFBEDDC),
        WL_VALUE(GlowButtonAppearance()->Color(), 0xEEDBC8),
        WL_VALUE(GlowButtonAppearance()->ColorTo(), 0xF6DDC9),
        WL_VALUE(GlowButtonAppearance()->ColorMirror(), 0xEDD4C0),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorTo(), 0xF7E1D0),
        WL_VALUE(GlowButtonAppearance()->BorderColor(), 0xE0B99B),
        WL_VALUE(GlowButtonAppearance()->Gradient(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirror(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->ColorHot(), 0xEBFDFF),
        WL_VALUE(GlowButtonAppearance()->ColorHotTo(), 0xACECFF),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorHot(), 0x59DAFF),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorHotTo(), 0xA4E9FF),
        WL_VALUE(GlowButtonAppearance()->BorderColorHot(), 0x99CEDB),
        WL_VALUE(GlowButtonAppearance()->GradientHot(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirrorHot(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->ColorDown(), 0x76AFF1),
        WL_VALUE(GlowButtonAppearance()->ColorDownTo(), 0x4190F3),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorDown(), 0x0E72F1),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorDownTo(), 0x4C9FFD),
        WL_VALUE(GlowButtonAppearance()->BorderColorDown(), 0x45667B),
        WL_VALUE(GlowButtonAppearance()->GradientDown(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirrorDown(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->ColorChecked(), 0xB5DBFB),
        WL_VALUE(GlowButtonAppearance()->ColorCheckedTo(), 0x78C7FE),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorChecked(), 0x9FEBFD),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorCheckedTo(), 0x56B4FE),
        WL_VALUE(GlowButtonAppearance()->BorderColorChecked(), 0x45667B),
        WL_VALUE(GlowButtonAppearance()->GradientChecked(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirrorChecked(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->ColorHot(), 0xF7F7EF),
        WL_VALUE(CompactGlowButtonAppearance()->ColorHotTo(), 0xF7E7D6),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirrorHot(), 0xF7EAC3),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirrorHotTo(), 0xF7E7D6),
        WL_VALUE(CompactGlowButtonAppearance()->BorderColorHot(), 0xE7D6B5),
        WL_VALUE(CompactGlowButtonAppearance()->GradientHot(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->GradientMirrorHot(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->ColorDown(), 0xDEC6AD),
        WL_VALUE(CompactGlowButtonAppearance()->ColorDownTo(), 0xCEAD8C),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirrorDown(), 0xFFD6B5),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirrorDownTo(), 0xC69473),
        WL_VALUE(CompactGlowButtonAppearance()->BorderColorDown(), 0xB7A38E),
        WL_VALUE(CompactGlowButtonAppearance()->GradientDown(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->GradientMirrorDown(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->ColorChecked(), 0xDEC6AD),
        WL_VALUE(CompactGlowButtonAppearance()->ColorCheckedTo(), 0xCEAD8C),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirrorChecked(), 0xFFD6B5),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirrorCheckedTo(), 0xC69473),
        WL_VALUE(CompactGlowButtonAppearance()->BorderColorChecked(), 0xB7A38E),
        WL_VALUE(CompactGlowButtonAppearance()->GradientChecked(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->GradientMirrorChecked(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->Color(), 0xEEDBC8),
        WL_VALUE(CompactGlowButtonAppearance()->ColorTo(), 0xF6DDC9),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirror(), 0xEDD4C0),
        WL_VALUE(CompactGlowButtonAppearance()->ColorMirrorTo(), 0xF7E1D0),
        WL_VALUE(CompactGlowButtonAppearance()->BorderColor(), 0xE0B99B),
        WL_VALUE(CompactGlowButtonAppearance()->Gradient(), ggVertical),
        WL_VALUE(CompactGlowButtonAppearance()->GradientMirror(), ggVertical),
        WL_VALUE(CaptionAppearance()->CaptionColor(), 0xF2DAC2),
        WL_VALUE(CaptionAppearance()->CaptionColorTo(), 0xF0D9C1),
        WL_VALUE(CaptionAppearance()->CaptionColorHot(), 0xFFE0C8),
        WL_VALUE(CaptionAppearance()->CaptionColorHotTo(), 0xFFEDD6),
        WL_VALUE(CaptionAppearance()->CaptionTextColor(), 0xAA6A3E),
        WL_VALUE(CaptionAppearance()->CaptionTextColorHot(), 0xAA6A3E),
        WL_VALUE(ButtonAppearance()->Color(), 0xCFF0EA),
        WL_VALUE(ButtonAppearance()->ColorTo(), 0x8CC0B1),
        WL_VALUE(ButtonAppearance()->ColorDown(), 0x4E91FE),
        WL_VALUE(ButtonAppearance()->ColorDownTo(), 0x91D3FF),
        WL_VALUE(ButtonAppearance()->ColorHot(), 0xCCF4FF),
        WL_VALUE(ButtonAppearance()->ColorHotTo(), 0x91D0FF),
        WL_VALUE(ButtonAppearance()->ColorChecked(), 0x8CD5FF),
        WL_VALUE(ButtonAppearance()->ColorCheckedTo(), 0x58AFFF),
        WL_VALUE(ButtonAppearance()->BorderDownColor(), 0x385D3F),
        WL_VALUE(ButtonAppearance()->BorderHotColor(), 0x385D3F),
        WL_VALUE(ButtonAppearance()->BorderCheckedColor(), 0x385D3F),
        WL_VALUE(ButtonAppearance()->CaptionTextColor(), 0x000000),
        WL_VALUE(ButtonAppearance()->CaptionTextColorChecked(), 0x000000),
        WL_VALUE(ButtonAppearance()->CaptionTextColorDown(), 0x000000),
        WL_VALUE(ButtonAppearance()->CaptionTextColorHot(), 0x000000),
        WL_VALUE(GroupAppearance()->TextColor(), 0x8B4215),
        WL_VALUE(GroupAppearance()->Color(), 0xF1DECC),
        WL_VALUE(GroupAppearance()->ColorTo(), 0xD8E2E1),
        WL_VALUE(GroupAppearance()->ColorMirror(), 0xD8E2E1),
        WL_VALUE(GroupAppearance()->ColorMirrorTo(), 0xA5E1E9),
        WL_VALUE(GroupAppearance()->Gradient(), ggVertical),
        WL_VALUE(GroupAppearance()->GradientMirror(), ggVertical),
        WL_VALUE(GroupAppearance()->BorderColor(), 0xC2C2C2),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorHot(), 0xDDE5E4),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorHotTo(), 0xFFDEC5),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorMirrorHot(), 0xD5DFDD),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorMirrorHotTo(), 0xA3D3E1),
        WL_VALUE(GroupAppearance()->TabAppearance()->Gradient(), ggRadial),
        WL_VALUE(GroupAppearance()->TabAppearance()->GradientMirror(), ggRadial),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorSelected(), 0x9EDFFB),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorSelectedTo(), 0xBAE8FC),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorMirrorSelected(), 0xBAE8FC),
        WL_VALUE(GroupAppearance()->TabAppearance()->ColorMirrorSelectedTo(), 0xD4F1FD),
        WL_VALUE(GroupAppearance()->TabAppearance()->TextColorSelected(), 0x8B4215),
        WL_VALUE(GroupAppearance()->TabAppearance()->BorderColorSelected(), 0xA0BFCC),
        WL_VALUE(GroupAppearance()->TabAppearance()->BorderColorSelectedHot(), 0xA0BFCC),
        WL_VALUE(GroupAppearance()->TabAppearance()->BorderColorHot(), 0xA0BFCC),
        WL_VALUE(GroupAppearance()->TabAppearance()->BorderColor(), 0xA0BFCC),
        WL_VALUE(GroupAppearance()->TabAppearance()->TextColor(), 0x8B4215),
        WL_VALUE(GroupAppearance()->TabAppearance()->TextColorHot(), 0x8B4215),
        WL_VALUE(GroupAppearance()->TabAppearance()->ShadowColor(), 0xE8C7AE),
        WL_VALUE(GroupAppearance()->TabAppearance()->HighLightColor(), 0xFFFABF),
        WL_VALUE(GroupAppearance()->TabAppearance()->HighLightColorSelected(), 0x63CCF8),
        WL_VALUE(GroupAppearance()->TabAppearance()->HighLightColorSelectedHot(), 0xBDFFFF),
        WL_VALUE(GroupAppearance()->TabAppearance()->HighLightColorDown(), 0xFFFBD0),
        WL_VALUE(GroupAppearance()->TabAppearance()->HighLightColorHot(), 0xFDF4ED),
        WL_VALUE(GroupAppearance()->PageAppearance()->Color(), 0xD6F2FE),
        WL_VALUE(GroupAppearance()->PageAppearance()->ColorTo(), 0xF9F9F9),
        WL_VALUE(GroupAppearance()->PageAppearance()->ColorMirror(), 0xF9F9F9),
        WL_VALUE(GroupAppearance()->PageAppearance()->ColorMirrorTo(), 0xF9F9F9),
        WL_VALUE(GroupAppearance()->PageAppearance()->BorderColor(), 0xC2C2C2),
        WL_VALUE(GroupAppearance()->PageAppearance()->Gradient(), ggVertical),
        WL_VALUE(GroupAppearance()->PageAppearance()->GradientMirror(), ggVertical),
        WL_VALUE(GroupAppearance()->PageAppearance()->ShadowColor(), 0xC4AA96),
        WL_VALUE(GroupAppearance()->PageAppearance()->HighLightColor(), 0xFDF9CE),
        WL_VALUE(GroupAppearance()->ToolBarAppearance()->BorderColor(), 0xCCD1D3),
        WL_VALUE(GroupAppearance()->ToolBarAppearance()->BorderColorHot(), 0xC7C7C7),
        WL_VALUE(GroupAppearance()->ToolBarAppearance()->Color()->Color(), 0xECF8FD),
        WL_VALUE(GroupAppearance()->ToolBarAppearance()->Color()->ColorTo(), 0xF9F9F9),
        WL_VALUE(GroupAppearance()->ToolBarAppearance()->ColorHot()->Color(), 0xEEF4F5),
        WL_VALUE(GroupAppearance()->ToolBarAppearance()->ColorHot()->ColorTo(), 0xFDFBFA),
        WL_VALUE(GroupAppearance()->CaptionAppearance()->CaptionColor(), 0xF2DAC2),
        WL_VALUE(GroupAppearance()->CaptionAppearance()->CaptionColorTo(), 0xF0D9C1),
        WL_VALUE(GroupAppearance()->CaptionAppearance()->CaptionColorHot(), 0xFFE0C8),
        WL_VALUE(GroupAppearance()->CaptionAppearance()->CaptionColorHotTo(), 0xFFEDD6),
        WL_VALUE(GroupAppearance()->CaptionAppearance()->CaptionTextColor(), 0xAA6A3E),
        WL_VALUE(GroupAppearance()->CaptionAppearance()->CaptionTextColorHot(), 0xAA6A3E),
        WL_VALUE(TabAppearance()->BorderColor(), clNone),
        WL_VALUE(TabAppearance()->BorderColorDisabled(), clNone),
        WL_VALUE(TabAppearance()->BorderColorHot(), 0xEABC99),
        WL_VALUE(TabAppearance()->BorderColorSelected(), 0xE3B28D),
        WL_VALUE(TabAppearance()->BorderColorSelectedHot(), 0x60CCF9),
        WL_VALUE(TabAppearance()->TextColor(), 0x8B4215),
        WL_VALUE(TabAppearance()->TextColorHot(), 0x8B4215),
        WL_VALUE(TabAppearance()->TextColorSelected(), 0x8B4215),
        WL_VALUE(TabAppearance()->TextColorDisabled(), 0x808080),
        WL_VALUE(TabAppearance()->ColorSelected(), 0xFEF6F0),
        WL_VALUE(TabAppearance()->ColorSelectedTo(), 0xFAF1E9),
        WL_VALUE(TabAppearance()->ColorMirrorSelected(), 0xFAF1E9),
        WL_VALUE(TabAppearance()->ColorMirrorSelectedTo(), 0xF6EAE0),
        WL_VALUE(TabAppearance()->ColorDisabled(), 0xFFFFFF),
        WL_VALUE(TabAppearance()->ColorDisabledTo(), 0xC0C0C0),
        WL_VALUE(TabAppearance()->ColorMirrorDisabled(), 0xFFFFFF),
        WL_VALUE(TabAppearance()->ColorMirrorDisabledTo(), 0xC0C0C0),
        WL_VALUE(TabAppearance()->ColorHot(), 0xDDE5E4),
        WL_VALUE(TabAppearance()->ColorHotTo(), 0xFFDEC5),
        WL_VALUE(TabAppearance()->ColorMirrorHot(), 0xD5DFDD),
        WL_VALUE(TabAppearance()->ColorMirrorHotTo(), 0xA3D3E1),
        WL_VALUE(TabAppearance()->Gradient(), ggVertical),
        WL_VALUE(TabAppearance()->GradientDisabled(), ggVertical),
        WL_VALUE(TabAppearance()->GradientHot(), ggRadial),
        WL_VALUE(TabAppearance()->GradientMirrorDisabled(), ggVertical),
        WL_VALUE(TabAppearance()->GradientMirrorHot(), ggVertical),
        WL_VALUE(TabAppearance()->GradientMirrorSelected(), ggVertical),
        WL_VALUE(TabAppearance()->GradientSelected(), ggVertical),
        WL_VALUE(TabAppearance()->ShadowColor(), 0xE8C7AE),
        WL_VALUE(TabAppearance()->HighLightColor(), 0xFFFABF),
        WL_VALUE(TabAppearance()->HighLightColorSelected(), 0x63CCF8),
        WL_VALUE(TabAppearance()->HighLightColorSelectedHot(), 0xBDFFFF),
        WL_VALUE(TabAppearance()->HighLightColorDown(), 0xFFFBD0),
        WL_VALUE(TabAppearance()->HighLightColorHot(), 0xFDF4ED),
        WL_VALUE(TabAppearance()->BackGround()->Color(), 0xFFDBBF),
        WL_VALUE(TabAppearance()->BackGround()->ColorTo(), clNone),
        WL_VALUE(PageAppearance()->BorderColor(), 0xE3B28D),
        WL_VALUE(PageAppearance()->Color(), 0xF3E5DA),
        WL_VALUE(PageAppearance()->ColorTo(), 0xF0DED0),
        WL_VALUE(PageAppearance()->ColorMirror(), 0xEDD9C8),
        WL_VALUE(PageAppearance()->ColorMirrorTo(), 0xFFF4E3),
        WL_VALUE(PageAppearance()->Gradient(), ggVertical),
        WL_VALUE(PageAppearance()->GradientMirror(), ggVertical),
        WL_VALUE(PageAppearance()->ShadowColor(), 0xC4AA96),
        WL_VALUE(PageAppearance()->HighLightColor(), 0xFDF9CE),
        WL_VALUE(PagerCaption()->Color(), 0xECE7E2),
        WL_VALUE(PagerCaption()->ColorTo(), 0xEDE5DE),
        WL_VALUE(PagerCaption()->ColorMirror(), 0xECE1D8),
        WL_VALUE(PagerCaption()->ColorMirrorTo(), 0xEFEBDF),
        WL_VALUE(PagerCaption()->BorderColor(), 0xF0CAAE),
        WL_VALUE(PagerCaption()->Gradient(), ggVertical),
        WL_VALUE(PagerCaption()->GradientMirror(), ggVertical),
        WL_VALUE(PagerCaption()->TextColor(), 0xAA6A3E),
        WL_VALUE(PagerCaption()->TextColorExtended(), 0x797069),
        WL_VALUE(PagerCaption()->Font()->Height(), -13),
        WL_VALUE(QATAppearance()->Color(), 0xF4E7DE),
        WL_VALUE(QATAppearance()->ColorTo(), 0xEED8C9),
        WL_VALUE(QATAppearance()->BorderColor(), 0xD5B39A),
        WL_VALUE(QATAppearance()->FullSizeColor(), 0xEDCDB2),
        WL_VALUE(QATAppearance()->FullSizeColorTo(), 0xEAC5AA),
        WL_VALUE(QATAppearance()->FullSizeBorderColor(), 0xCDA17E),
        // The common steps.
        WL_VALUE(FVodStyle, tsOffice2007Luna),
        WL_VALUE(GlowButtonAppearance()->TranspHover(), false),
        WL_VALUE(GlowButtonAppearance()->NoBorderDefault(), false),
        WL_VALUE(GlowButtonAppearance()->TextColor(), clNone),
        WL_VALUE(GlowButtonAppearance()->TextColorChecked(), 0),
        WL_VALUE(GlowButtonAppearance()->TextColorHot(), 0),
        WL_VALUE(GlowButtonAppearance()->TextColorDown(), 0),
        WL_VALUE(FQatSharpCurve, false),
    };
}

// The same table has to hold with and without a pager, so for this style a pager must not alter a
// colour listed in it. The flat styles behave differently: there a pager replaces the bar colours.
TEST(ToolBarStyles, Office2007LunaSetsEveryValueOfItsTable)
{
    // Both passes start from a new styler, so nothing set in the first pass can make the second
    // one succeed.
    for (bool withPager : {false, true}) {
        SCOPED_TRACE(withPager ? "with a pager" : "without a pager");
        S styler(nullptr);
        std::unique_ptr<TOfficeStylerStandIn> pager;
        // The pager has to exist before SetStyle runs, as the counters checked below record what
        // that one call does to it.
        if (withPager)
            pager = std::make_unique<TOfficeStylerStandIn>(Kind::Pager, &styler);
        styler.SetStyle(bsOffice2007Luna);
        ExpectValues(&styler, LunaValues());
        // A pager gets one quick access update and one request to clear its tones. The tone record
        // stays empty because this style works with gradients from its table; Office 2016 White,
        // in the next test, leaves a filled record instead.
        if (pager) {
            EXPECT_EQ(pager->QATUpdates, 1);
            EXPECT_EQ(pager->ToneClears, 1);
            EXPECT_FALSE(pager->Tones.has_value());
        }
    }
}

// Office 2016 White's steps without a pager, and with one: the tone record, then the copied
// and flattened appearances.
TEST(ToolBarStyles, Office2016WhiteFollowsItsSteps)
{
    // Rows that hold with and without a pager. The bar's two colours and the border colour are
    // left out on purpose: without a pager they are 0xFFFFFF and 0xD4D4D4, while with one the
    // flattening puts the page colour in the bar's first colour and the border and clNone in the
    // bar's second colour.
    const std::vector<ExpectedValue> common = {
        WL_VALUE(DockColor()->Color(), 0xFFFFFF),
        WL_VALUE(DockColor()->ColorTo(), 0xFFFFFF),
        WL_VALUE(DockColor()->Direction(), VodToolBar::gdHorizontal),
        WL_VALUE(DockColor()->Steps(), 128),
        WL_VALUE(Color()->Direction(), VodToolBar::gdVertical),
        WL_VALUE(Color()->Steps(), 64),
        WL_VALUE(RightHandleColor(), 0xFFFFFF),
        WL_VALUE(RightHandleColorTo(), 0xFFFFFF),
        WL_VALUE(RightHandleColorHot(), 0xF2E1D5),
        WL_VALUE(RightHandleColorHotTo(), 0xF2E1D5),
        WL_VALUE(RightHandleColorDown(), 0xE3BDA3),
        WL_VALUE(RightHandleColorDownTo(), 0xE3BDA3),
        WL_VALUE(ButtonAppearance()->BorderColor(), clNone),
        WL_VALUE(ButtonAppearance()->BorderHotColor(), clNone),
        WL_VALUE(ButtonAppearance()->BorderDownColor(), clNone),
        WL_VALUE(RoundEdges(), false),
        WL_VALUE(GlowButtonAppearance()->Color(), 0xFFFFFF),
        WL_VALUE(GlowButtonAppearance()->ColorTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->ColorMirror(), clNone),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->BorderColor(), 0xD4D4D4),
        WL_VALUE(GlowButtonAppearance()->ColorHot(), 0xF2E1D5),
        WL_VALUE(GlowButtonAppearance()->ColorHotTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorHot(), 0xF2E1D5),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorHotTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->BorderColorHot(), 0xF2E1D5),
        WL_VALUE(GlowButtonAppearance()->ColorDown(), 0xE3BDA3),
        WL_VALUE(GlowButtonAppearance()->ColorDownTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorDown(), 0xE3BDA3),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorDownTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->BorderColorDown(), 0xE3BDA3),
        WL_VALUE(GlowButtonAppearance()->ColorChecked(), 0xF2D5C2),
        WL_VALUE(GlowButtonAppearance()->ColorCheckedTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorChecked(), 0xF2D5C2),
        WL_VALUE(GlowButtonAppearance()->ColorMirrorCheckedTo(), clNone),
        WL_VALUE(GlowButtonAppearance()->BorderColorChecked(), 0xF2D5C2),
        WL_VALUE(GlowButtonAppearance()->Gradient(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirror(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientHot(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirrorHot(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientDown(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirrorDown(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientChecked(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->GradientMirrorChecked(), ggVertical),
        WL_VALUE(GlowButtonAppearance()->TextColor(), clNone),
        WL_VALUE(GlowButtonAppearance()->TextColorChecked(), 0x505050),
        WL_VALUE(GlowButtonAppearance()->TextColorHot(), 0x505050),
        WL_VALUE(GlowButtonAppearance()->TextColorDown(), 0x505050),
        WL_VALUE(GlowButtonAppearance()->TranspHover(), true),
        WL_VALUE(GlowButtonAppearance()->NoBorderDefault(), true),
        WL_VALUE(FVodStyle, tsOffice2016White),
    };

    // Without a pager there is no flattening, so the bar keeps the style's own white and grey.
    // These are the three rows missing from the common table.
    S alone(nullptr);
    alone.SetStyle(bsOffice2016White);
    ExpectValues(&alone, common);
    ExpectValues(&alone,
        {WL_VALUE(Color()->Color(), 0xFFFFFF), WL_VALUE(Color()->ColorTo(), 0xFFFFFF),
            WL_VALUE(BorderColor(), 0xD4D4D4)});

    // A second styler, so that the colours left by the first run can't satisfy the checks on the
    // pager run.
    S styler(nullptr);
    // Differs from the style's 0xFFFFFF so that the flattening can be seen. A bar still at
    // 0xFFFFFF afterwards would show that the page colour had not been spread over it.
    styler.PageAppearance()->SetColor(0xFAFAFA);
    // The three application colours are all different, so a mix-up between them would fail. They
    // must be set before SetStyle, which reads them: the button colour goes into the tone record,
    // and the hover and selected colours are copied into their border colours.
    styler.AppColor()->SetAppButtonColor(0x9A5B2B);
    styler.AppColor()->SetHoverColor(0x445566);
    styler.AppColor()->SetSelectedColor(0x778899);
    TOfficeStylerStandIn pager(Kind::Pager, &styler);
    styler.SetStyle(bsOffice2016White);
    ExpectValues(&styler, common);
    // ASSERT and not EXPECT, since the lines below dereference the optional; with no record
    // present that would be undefined behaviour instead of a plain test failure.
    ASSERT_TRUE(pager.Tones.has_value());
    // Office 2016 White uses the tone group of Office 2013, so a change to that group's handling
    // also reaches this style.
    EXPECT_EQ(pager.ToneGroupStyle, gsOffice2013);
    // The expected tones come from the same function with fixed arguments. The test therefore pins
    // which arguments the style passes, and leaves the arithmetic of TonesFromColor out of the
    // question.
    const TColorTones start = TonesFromColor(true, 0xFFFFFF, 0xFF0000);
    EXPECT_EQ(pager.Tones->Buttons, start);
    // The pager's tones are the starting tones with a single change: the background brush becomes
    // the application button colour, 0x9A5B2B. Copying first and changing one member makes the
    // comparison cover the unchanged tones too.
    TColorTones pagerTones = start;
    pagerTones.Background.BrushColor = 0x9A5B2B;
    EXPECT_EQ(pager.Tones->Pager, pagerTones);
    // The inner parentheses are needed: without them the preprocessor would split the braced list
    // at its commas and pass EXPECT_EQ too many arguments. The first colour is the same 0xF2E1D5
    // that the glow button has when hot.
    EXPECT_EQ(pager.Tones->Tab.Hover, (TColorTone{0xF2E1D5, clNone, 0}));
    // The selected tab combines three sources: the white of the bars, the grey 0xD4D4D4 that the
    // style uses for borders, and the application button colour set by hand above.
    EXPECT_EQ(pager.Tones->Tab.Selected, (TColorTone{0xFFFFFF, 0xD4D4D4, 0x9A5B2B}));
    EXPECT_EQ(pager.Tones->Tab.Background, (TColorTone{0xFFFFFF, 0xD4D4D4, 0xFFFFFF}));
    // The tab's hover, selected and background tones are replaced by the style, while its
    // foreground tone stays as TonesFromColor returned it.
    EXPECT_EQ(pager.Tones->Tab.Foreground, start.Foreground);
    // Compared with what the styler itself returns, so the record has to refer to the styler's own
    // application colours and not to a separate set of them.
    EXPECT_EQ(pager.Tones->App, styler.AppColor());
    // Flattened to the page colour (the stand-in has no appearances of its own to copy).
    ExpectValues(&styler,
        {
            WL_VALUE(AppColor()->HoverBorderColor(), 0x445566),
            WL_VALUE(AppColor()->SelectedBorderColor(), 0x778899),
            WL_VALUE(Color()->Color(), 0xFAFAFA),
            WL_VALUE(Color()->ColorTo(), clNone),
            WL_VALUE(Color()->Mirror()->Color(), 0xFAFAFA),
            WL_VALUE(Color()->Mirror()->ColorTo(), clNone),
            WL_VALUE(Color()->Mirror()->ColorMirror(), 0xFAFAFA),
            WL_VALUE(Color()->Mirror()->ColorMirrorTo(), clNone),
            WL_VALUE(ColorHot()->Color(), 0xFAFAFA),
            WL_VALUE(ColorHot()->ColorTo(), clNone),
            WL_VALUE(ColorHot()->Mirror()->ColorMirrorTo(), clNone),
            WL_VALUE(BorderColor(), 0xFAFAFA),
            WL_VALUE(BorderColorHot(), 0xFAFAFA),
            WL_VALUE(CaptionAppearance()->CaptionColor(), 0xFAFAFA),
            WL_VALUE(CaptionAppearance()->CaptionColorTo(), clNone),
            WL_VALUE(CaptionAppearance()->CaptionColorHot(), 0xFAFAFA),
            WL_VALUE(CaptionAppearance()->CaptionColorHotTo(), 0xFAFAFA),
            WL_VALUE(CaptionAppearance()->CaptionTextColor(), 0),
            WL_VALUE(CaptionAppearance()->CaptionTextColorHot(), 0),
        });
}

// The appearances a pager hands over are copied before the flattening.
TEST(ToolBarStyles, FlatStylesTakeThePagersAppearances)
{
    // The page and tab appearances are declared before the pager, which is given their addresses.
    // Locals are destroyed in reverse order, so the pager goes first and never holds a pointer to
    // a dead appearance.
    S styler(nullptr);
    TVistaPageBackground page;
    // A marker colour. Finding it in the styler's page, bar and caption proves both steps in their
    // order: the copy from the pager, then the flattening that reads the copied page colour.
    // Flattening first would spread the styler's old page colour instead.
    page.SetColor(0x010203);
    TTabAppearance tab;
    tab.SetTextColor(0x040506);
    TOfficeStylerStandIn pager(Kind::Pager, &styler);
    pager.Appearances.PageAppearance = &page;
    pager.Appearances.TabAppearance = &tab;
    // The styler is shared by the four passes. Office 2013 White comes first, while no earlier
    // pass has yet put the page colour into the border, which this style is expected not to hold.
    // Placed after another style it could meet a border that already has 0x010203.
    for (TToolBarStyle style : {bsOffice2013White, bsOffice2016Gray, bsOffice2019Black, bsWindows8}) {
        styler.SetStyle(style);
        EXPECT_EQ(styler.PageAppearance()->Color(), 0x010203) << style;
        EXPECT_EQ(styler.TabAppearance()->TextColor(), 0x040506) << style;
        EXPECT_EQ(styler.Color()->Color(), 0x010203) << style;
        EXPECT_EQ(styler.CaptionAppearance()->CaptionColor(), 0x010203) << style;
        // Office 2013 White leaves the borders alone.
        EXPECT_EQ(styler.BorderColor() == 0x010203, style != bsOffice2013White) << style;
    }
}

// Every style but bsCustom tells the registered controls once; loading tells nothing.
TEST(ToolBarStyles, EachSetStyleSendsOneCode2)
{
    S styler(nullptr);
    TOfficeStylerStandIn toolbar(Kind::ToolBar, &styler);
    // Walks the enum by number, so it relies on the styles lying without gaps between the first
    // and the last one named here. A style added behind bsOffice2019Black is not covered until the
    // upper bound is moved.
    for (int style = bsOffice2003Blue; style <= bsOffice2019Black; ++style) {
        // Cleared before each style so that the comparison with a one-element list is exact: a
        // second broadcast would give {2, 2} and a missing one an empty list, and both fail.
        toolbar.Codes.clear();
        styler.SetStyle(TToolBarStyle(style));
        EXPECT_EQ(toolbar.Codes, std::vector<int>{2}) << ToolBarStyleNames().at(style).toStdString();
        // SetStyle has to leave the update count balanced. The same styler is used for the next
        // style, so a count left above zero would carry over into the following passes.
        EXPECT_EQ(styler.UpdateCount(), 0);
    }
    // A fresh styler with its own listener, since the first one has already sent its codes.
    S loading(nullptr);
    TOfficeStylerStandIn other(Kind::ToolBar, &loading);
    // Between BeginLoading and Loaded the style is still recorded, as Style() shows, but the
    // listener hears nothing. Loaded does not make up for the broadcast that was left out, hence
    // the second check for an empty list.
    loading.BeginLoading();
    loading.SetStyle(bsOffice2016Black);
    EXPECT_TRUE(other.Codes.empty());
    EXPECT_EQ(loading.Style(), bsOffice2016Black);
    loading.Loaded();
    EXPECT_TRUE(other.Codes.empty());
}

// While the styler loads, a style sets every value of its table; the pagers' style flags and
// the broadcasts are left out, also once loading has ended.
TEST(ToolBarStyles, AStyleSetWhileLoadingSetsItsValuesAndTellsNoControl)
{
    // A pager and a toolbar are both registered, because a pager receives more than the broadcast:
    // its glass and scenic flags are also set by a style.
    S styler(nullptr);
    TOfficeStylerStandIn pager(Kind::Pager, &styler);
    TOfficeStylerStandIn toolbar(Kind::ToolBar, &styler);
    // Loading begins after both controls have registered, so the silence checked below is due to
    // the loading state and not to a lack of listeners.
    styler.BeginLoading();
    styler.SetStyle(bsOffice2007Luna);
    // Checked before Loaded as well as after it. The first check proves that the values are set at
    // once and not put off until loading ends; the one at the end proves that Loaded doesn't
    // overwrite them.
    ExpectValues(&styler, LunaValues());
    // The style record is written during loading too, although the pager isn't told about it.
    EXPECT_EQ(styler.FNewRUZStyle, tsOffice2007Luna);
    // Office 2007 Luna turns glass and the scenic look off; the pager keeps both.
    EXPECT_TRUE(pager.Glass);
    EXPECT_TRUE(pager.Scenic);
    styler.Loaded();
    EXPECT_TRUE(pager.Codes.empty());
    EXPECT_TRUE(toolbar.Codes.empty());
    EXPECT_TRUE(pager.Glass);
    ExpectValues(&styler, LunaValues());
}

// bsCustom is a label for the colours already there, not a set of its own. Choosing it changes
// what Style() returns and nothing else that is compared here.
TEST(ToolBarStyles, CustomKeepsEveryColour)
{
    S styler(nullptr);
    styler.SetStyle(bsOffice2010Black);
    // A change by hand on top of a named style, so the snapshot holds values of both origins and
    // both have to survive.
    styler.Color()->SetColor(0x123456);
    const QStringList before = WriteStyleProperties(&styler);
    // FVodStyle goes on naming the style recorded for Office 2010 Black after the switch, so under
    // bsCustom it tells where the colours came from and differs from Style().
    const TVodStyle recorded = styler.FVodStyle;
    styler.SetStyle(bsCustom);
    EXPECT_EQ(styler.Style(), bsCustom);
    EXPECT_EQ(WriteStyleProperties(&styler), before);
    EXPECT_EQ(styler.FVodStyle, recorded);
}

// Setting the style that is already current has to run through its whole table again. An early
// return when the new style equals the old one would leave 0x010101 and 0x020202 in place.
TEST(ToolBarStyles, TheSameStyleAgainRestoresAColourChangedByHand)
{
    S styler(nullptr);
    styler.SetStyle(bsOffice2007Luna);
    // One colour in a nested appearance and one in a gradient of the styler itself, so the
    // restoring is checked in two separate parts of the table.
    styler.TabAppearance()->SetColorHot(0x010101);
    styler.DockColor()->SetColor(0x020202);
    styler.SetStyle(bsOffice2007Luna);
    EXPECT_EQ(styler.TabAppearance()->ColorHot(), 0xDDE5E4);
    EXPECT_EQ(styler.DockColor()->Color(), 0xEDD8C7);
}

// The two styles share their colours and are told apart by FNewRUZStyle and Style(), as FVodStyle
// holds tsWindows8 for both. Code that has to distinguish them can't use FVodStyle.
TEST(ToolBarStyles, Windows10HasWindows8sColoursAndRecordsWindows8)
{
    S eight(nullptr);
    eight.SetStyle(bsWindows8);
    S ten(nullptr);
    TOfficeStylerStandIn pager(Kind::Pager, &ten);
    ten.SetStyle(bsWindows10);
    // The comparison with Windows 8 uses a styler without a pager because the other side has none
    // either; a pager can change the colours by flattening. The written property lists are
    // expected to be equal although the styles differ, so they can't include the style itself.
    S tenAlone(nullptr);
    tenAlone.SetStyle(bsWindows10);
    EXPECT_EQ(WriteStyleProperties(&tenAlone), WriteStyleProperties(&eight));
    EXPECT_EQ(ten.FVodStyle, tsWindows8);
    EXPECT_EQ(ten.FNewRUZStyle, tsWindows10);
    EXPECT_EQ(ten.Style(), bsWindows10);
    EXPECT_FALSE(pager.Glass);
    EXPECT_FALSE(pager.Scenic); // Windows 10 has no scenic ribbon; Windows 8 has
    // A new styler and pager for Windows 8, so its scenic flag can't be mixed up with the one that
    // Windows 10 has just turned off on the other pager.
    S eightWithPager(nullptr);
    TOfficeStylerStandIn pager8(Kind::Pager, &eightWithPager);
    eightWithPager.SetStyle(bsWindows8);
    EXPECT_TRUE(pager8.Scenic);
    EXPECT_EQ(pager8.ToneGroupStyle, gsWindows8);
}

// The glow button colours of a style are the glow button's own preset colours, so a glow
// button on a toolbar and one elsewhere on the form look alike.
TEST(ToolBarStyles, GlowColoursAreTheGlowButtonsPresets)
{
    for (int style = bsOffice2003Blue; style <= bsOffice2019Black; ++style) {
        // Custom has no preset to compare with, and the other two have their glow colours checked
        // row by row in the tests at the top.
        if (style == bsCustom || style == bsOffice2007Luna || style == bsOffice2016White)
            continue;
        SCOPED_TRACE(ToolBarStyleNames().at(style).toStdString());
        S styler(nullptr);
        styler.SetStyle(TToolBarStyle(style));
        // A new appearance for each style, so a colour that a preset leaves alone shows its
        // default and not the previous style's value.
        TGlowButtonAppearance preset;
        // The glow button's function takes a TVodStyle, so the toolbar style is translated first.
        // Going through PassedVodStyle keeps this test free of a mapping table of its own.
        ApplyGlowButtonStyleColors(&preset, PassedVodStyle(TToolBarStyle(style)));
        const TGlowButtonAppearance* glow = styler.GlowButtonAppearance();
        // A sample from the normal, hot, down and checked states, not the full set. If a preset
        // changes, this test follows it without editing, as no shade is written down here.
        EXPECT_EQ(glow->Color(), preset.Color());
        EXPECT_EQ(glow->ColorMirrorTo(), preset.ColorMirrorTo());
        EXPECT_EQ(glow->BorderColor(), preset.BorderColor());
        EXPECT_EQ(glow->ColorHot(), preset.ColorHot());
        EXPECT_EQ(glow->ColorDown(), preset.ColorDown());
        EXPECT_EQ(glow->ColorMirrorChecked(), preset.ColorMirrorChecked());
        // The compact button copies them; Office 2007 Silver gives it hot, down and checked
        // colours of its own.
        if (style != bsOffice2007Silver) {
            EXPECT_EQ(styler.CompactGlowButtonAppearance()->ColorHot(), glow->ColorHot());
        }
    }
}

// Family rules.
struct FamilyCase {
    TToolBarStyle Style;
    // Read together with Bevel to pick out the flat styles: square edges without a raised bevel.
    // Windows XP and Office XP also have square edges, but their raised bevel keeps them out of
    // that group.
    bool RoundEdges;
    TDragGripStyle Grip;
    // Also decides the expected UseBevel: true for bvRaised, false for bvNone and bvLowered.
    TBevelCut Bevel;
    // A 3 here is the width the test sets beforehand, meaning that the style doesn't touch it.
    int FloatingWidth;
    int DockSteps;
    int ColorSteps; // -1: not set by the style (stays 5)
};

TEST(ToolBarStyles, FamilyFlagsAndGradientSteps)
{
    // The flat rows show the prepared values where a style writes nothing: Office 2013 Gray and
    // 2016 Black keep dsFlatDots, bvLowered and 3. The Office 2019 rows do set the grip, to
    // dsNone, but keep the other two. When a style starts to write one of these settings, its row
    // has to change with it.
    const FamilyCase cases[] = {
        {bsOffice2003Blue, true, dsDots, bvNone, 2, 128, 64},
        {bsOffice2003Classic, true, dsDots, bvNone, 2, 128, 64},
        {bsWhidbeyStyle, true, dsDots, bvNone, 2, 128, 64},
        {bsWindowsVista, true, dsDots, bvNone, 2, 128, 64},
        {bsOffice2007Obsidian, true, dsNone, bvNone, 1, 128, -1},
        {bsOffice2007Silver, true, dsNone, bvNone, 1, 128, -1},
        {bsOffice2007Luna, true, dsNone, bvNone, 1, 128, -1},
        {bsWindowsXP, false, dsSingleLine, bvRaised, 2, 128, 64},
        {bsOfficeXP, false, dsSingleLine, bvRaised, 2, 128, 64},
        {bsWindows7, true, dsDots, bvNone, 2, 128, 64},
        {bsTerminal, true, dsDots, bvNone, 2, 128, 64},
        {bsOffice2010Blue, true, dsDots, bvNone, 2, 128, 64},
        {bsOffice2013Gray, false, dsFlatDots, bvLowered, 3, 128, 64},
        {bsOffice2016Black, false, dsFlatDots, bvLowered, 3, 128, 64},
        {bsOffice2019White, false, dsNone, bvLowered, 3, 1, 64},
        {bsOffice2019Gray, false, dsNone, bvLowered, 3, 128, 64},
        {bsOffice2019Black, false, dsNone, bvLowered, 3, 1, 1},
    };
    // A style set while the styler loads (a form's resource, settings read from JSON) sets the
    // same values.
    for (const FamilyCase& c : cases) {
        // Both passes must end in the same values, so a style may not skip a setting or put it off
        // because the styler is loading.
        for (const bool loading : {false, true}) {
            SCOPED_TRACE(ToolBarStyleNames().at(c.Style).toStdString() + (loading ? " while loading" : ""));
            S styler(nullptr);
            // Settings a flat style leaves alone keep these.
            styler.SetDragGripStyle(dsFlatDots);
            // Together with the grip above and the two settings below, this moves the styler to
            // known starting values before the style is applied. They must be set first, or they
            // would overwrite what the style wrote.
            styler.SetBevel(bvLowered);
            styler.SetFloatingWindowBorderWidth(3);
            // 5 is none of the step counts a row expects, so finding it afterwards proves that the
            // style left the bar's steps alone.
            styler.Color()->SetSteps(5);
            if (loading)
                styler.BeginLoading();
            styler.SetStyle(c.Style);
            if (loading)
                styler.Loaded();
            EXPECT_EQ(styler.RoundEdges(), c.RoundEdges);
            EXPECT_EQ(styler.DragGripStyle(), c.Grip);
            EXPECT_EQ(styler.Bevel(), c.Bevel);
            // For Office 2016 Black the bevel is bvLowered and UseBevel is still false, so a bevel
            // other than bvNone is not enough to turn it on.
            EXPECT_EQ(styler.UseBevel(), c.Bevel == bvRaised);
            EXPECT_EQ(styler.FloatingWindowBorderWidth(), c.FloatingWidth);
            EXPECT_EQ(styler.DockColor()->Steps(), c.DockSteps);
            // A row with -1, such as Office 2007 Silver, expects the prepared 5; the others expect
            // their own number, for example 64 for Windows 7 or 1 for Office 2019 Black.
            EXPECT_EQ(styler.Color()->Steps(), c.ColorSteps < 0 ? 5 : c.ColorSteps);
            // True for the Office 2013, 2016 and 2019 rows. Windows XP and Office XP fail the
            // second half of the condition and are checked as gradient styles below.
            if (!c.RoundEdges && c.Bevel != bvRaised) {
                // Flat: one colour for the dock and the bars.
                EXPECT_EQ(styler.DockColor()->Color(), styler.DockColor()->ColorTo());
                // With the line above, this ties three colours together: both ends of the dock's
                // gradient and the start of the bar's.
                EXPECT_EQ(styler.Color()->Color(), styler.DockColor()->Color());
            } else {
                // The dock's gradient runs across and the bar's runs down in the styles that
                // aren't flat.
                EXPECT_EQ(styler.DockColor()->Direction(), VodToolBar::gdHorizontal);
                EXPECT_EQ(styler.Color()->Direction(), VodToolBar::gdVertical);
            }
        }
    }
}

TEST(ToolBarStyles, GlowFlagsAndButtonBordersOfTheFlatStyles)
{
    for (int value = bsOffice2003Blue; value <= bsOffice2019Black; ++value) {
        const auto style = TToolBarStyle(value);
        if (style == bsCustom)
            continue;
        SCOPED_TRACE(ToolBarStyleNames().at(style).toStdString());
        S styler(nullptr);
        styler.SetStyle(style);
        // The families are ranges of the enum, so they depend on its order. A style inserted
        // between two members of a family is counted as part of it, and one added after Office
        // 2016 White falls under the flat rules.
        const bool office2010 = style >= bsOffice2010Blue && style <= bsOffice2010Black;
        const bool office2013 = style >= bsOffice2013White && style <= bsOffice2013Gray;
        const bool office2016Up = style >= bsOffice2016White;
        // The two flags begin in different generations: transparent hovering starts with Office
        // 2010, dropping the default border starts with Office 2013. Office 2010 Blue therefore
        // expects true here and false in the next line.
        EXPECT_EQ(styler.GlowButtonAppearance()->TranspHover(), office2010 || office2013 || office2016Up);
        EXPECT_EQ(styler.GlowButtonAppearance()->NoBorderDefault(), office2013 || office2016Up);
        if (office2013 || office2016Up) {
            // Flat styles remove the button borders for the normal, hot and down states, while the
            // bar itself keeps a visible border, as the last check in this block shows.
            EXPECT_EQ(styler.ButtonAppearance()->BorderColor(), clNone);
            EXPECT_EQ(styler.ButtonAppearance()->BorderHotColor(), clNone);
            EXPECT_EQ(styler.ButtonAppearance()->BorderDownColor(), clNone);
            EXPECT_NE(styler.BorderColor(), clNone); // no pager: a grey of the style's own
        }
    }
}

// The expected numbers are those of the Luna table: hot 0xEBFDFF, down border 0x45667B, last
// checked colour 0x56B4FE. A change to these shades in one place will show up in the other test.
TEST(ToolBarStyles, Office2003AndWhidbeyKeepTheOrangeButtonStates)
{
    for (TToolBarStyle style : {bsOffice2003Blue, bsOffice2003Silver, bsOffice2003Olive, bsWhidbeyStyle}) {
        S styler(nullptr);
        styler.SetStyle(style);
        const TGlowButtonAppearance* glow = styler.GlowButtonAppearance();
        EXPECT_EQ(glow->ColorHot(), 0xEBFDFF) << style;
        EXPECT_EQ(glow->ColorMirrorHotTo(), 0xA4E9FF) << style;
        EXPECT_EQ(glow->BorderColorDown(), 0x45667B) << style;
        EXPECT_EQ(glow->ColorMirrorCheckedTo(), 0x56B4FE) << style;
        EXPECT_EQ(glow->GradientMirrorChecked(), ggVertical) << style;
        // The compact button has the same down colour here as the normal glow button of the Luna
        // table. It is not 0xCEAD8C, the separate compact colour that Luna itself uses.
        EXPECT_EQ(styler.CompactGlowButtonAppearance()->ColorDownTo(), 0x4190F3) << style;
    }
    // The 2003 blue and silver captions are the system highlight.
    S blue(nullptr);
    blue.SetStyle(bsOffice2003Blue);
    // The expected value is the symbolic system colour and not a fixed shade. Replacing it by a
    // number would cut the caption off from the user's colour scheme.
    EXPECT_EQ(blue.CaptionAppearance()->CaptionColor(), clHighlight);
    EXPECT_EQ(blue.CaptionAppearance()->CaptionBorderColor(), clHighlight);
}

// The disabled colours are compared with the button's current normal ones instead of written
// numbers, so the test holds the rule and not the shades.
TEST(ToolBarStyles, Windows8CopiesItsNormalGlowColoursIntoTheDisabledOnes)
{
    S styler(nullptr);
    styler.SetStyle(bsWindows8);
    const TGlowButtonAppearance* glow = styler.GlowButtonAppearance();
    EXPECT_EQ(glow->ColorDisabled(), glow->Color());
    EXPECT_EQ(glow->ColorMirrorDisabledTo(), glow->ColorMirrorTo());
    EXPECT_EQ(glow->BorderColorDisabled(), glow->BorderColor());
    // Windows 8 sets the application's hover and selected colours and their borders itself, here
    // even without a pager. Office 2016 White differs: it derives the two border colours from
    // whatever hover and selected colours it finds.
    EXPECT_EQ(styler.AppColor()->HoverColor(), 0xF7EEE8);
    EXPECT_EQ(styler.AppColor()->HoverBorderColor(), 0xF9CEA4);
    EXPECT_EQ(styler.AppColor()->SelectedColor(), 0xF7E0C9);
    EXPECT_EQ(styler.AppColor()->SelectedBorderColor(), 0xE4A262);
}

// Which of the two sets is used depends on the pager and on the global scenic flag. Without a
// pager, or with one while the flag is on, the dock gets the same colour; with a pager and the
// flag off, it gets another.
TEST(ToolBarStyles, Windows7HasTwoSets)
{
    S alone(nullptr);
    alone.SetStyle(bsWindows7);
    EXPECT_EQ(alone.GlowButtonAppearance()->ColorDisabled(), clNone);
    EXPECT_EQ(alone.GlowButtonAppearance()->BorderColorDisabled(), 0x808080);

    // The flag is shared by the whole process, so it is saved here and put back at the end to keep
    // later tests unaffected. The checks in between are EXPECTs: a failing ASSERT would leave the
    // function before the flag is restored.
    const bool scenic = GlobalScenicRibbon();
    SetGlobalScenicRibbon(false);
    S withPager(nullptr);
    TOfficeStylerStandIn pager(Kind::Pager, &withPager);
    withPager.SetStyle(bsWindows7);
    EXPECT_NE(withPager.DockColor()->Color(), alone.DockColor()->Color());
    // Edges and grip belong to both sets, so changing the flag alters colours but not these.
    EXPECT_TRUE(withPager.RoundEdges());
    EXPECT_EQ(withPager.DragGripStyle(), dsDots);
    // The style is set again after the flag changes, because the colours in use were chosen during
    // the earlier SetStyle call. It is the same style, so this also relies on SetStyle not
    // returning early.
    SetGlobalScenicRibbon(true);
    withPager.SetStyle(bsWindows7);
    EXPECT_EQ(withPager.DockColor()->Color(), alone.DockColor()->Color());
    SetGlobalScenicRibbon(scenic);
}

TEST(ToolBarStyles, Office2010DisabledTabTextFollowsTheWindows8Flag)
{
    // Saved and restored like the scenic flag above, for the same reason; here too an ASSERT
    // inside the loop would skip the restoring.
    const bool win8 = GlobalIsWin8();
    for (bool flag : {false, true}) {
        // Set before the styler is created and the style applied, so the flag is in place
        // whichever of the two steps reads it.
        SetGlobalIsWin8(flag);
        S styler(nullptr);
        // A marker colour that has to come through SetStyle unchanged.
        styler.GroupAppearance()->SetTextColor(0x0A0A0A);
        styler.SetStyle(bsOffice2010Silver);
        // On Windows 8 the disabled tab text is the lighter 0xC0C0C0, otherwise 0x808080.
        EXPECT_EQ(styler.TabAppearance()->TextColorDisabled(), flag ? 0xC0C0C0 : 0x808080);
        EXPECT_EQ(styler.GroupAppearance()->TextColor(), 0x0A0A0A); // Office 2010 leaves groups alone
    }
    SetGlobalIsWin8(win8);
}

TEST(ToolBarStyles, Office2019WhiteInstallsDefaultApplicationColoursForAPager)
{
    S styler(nullptr);
    // Starts at white, the same value as the style's name suggests for its surfaces, and has to be
    // replaced by 0xFFAC3C. Office 2016 White, by contrast, used the button colour it was given,
    // 0x9A5B2B, in its tones.
    styler.AppColor()->SetAppButtonColor(0xFFFFFF);
    TOfficeStylerStandIn pager(Kind::Pager, &styler);
    styler.SetStyle(bsOffice2019White);
    EXPECT_EQ(styler.AppColor()->AppButtonColor(), 0xFFAC3C);
    EXPECT_EQ(styler.AppColor()->AppButtonHoverColor(), 0xE29E00);
    EXPECT_EQ(styler.AppColor()->TextColor(), 0x262626);
    // Office 2019 has its own tone group, where Office 2016 White shares the one of Office 2013.
    EXPECT_EQ(pager.ToneGroupStyle, gsOffice2019);
    // The normal and the hot caption text are different here, 0x232425 and 0, so they can't be
    // checked through one value.
    EXPECT_EQ(styler.CaptionAppearance()->CaptionTextColor(), 0x232425);
    EXPECT_EQ(styler.CaptionAppearance()->CaptionTextColorHot(), 0);
}

// The other flat style tests lean on a pager for the caption colours. This one makes sure that the
// style sets them itself when no pager can supply a page colour.
TEST(ToolBarStyles, Office2019BlackWithoutAPagerStillSetsItsBarsAndCaption)
{
    S styler(nullptr);
    styler.SetStyle(bsOffice2019Black);
    // A single step for both dock and bar, matching the row for this style in the family table;
    // Office 2019 Gray keeps 128 and 64.
    EXPECT_EQ(styler.DockColor()->Steps(), 1);
    EXPECT_EQ(styler.Color()->Steps(), 1);
    EXPECT_EQ(styler.CaptionAppearance()->CaptionTextColor(), 0xFFFFFF);
    // Compared with a newly made appearance to prove that the style wrote the colour, without
    // fixing the shade. The test keeps working when the shade is adjusted, as long as it differs
    // from the default.
    EXPECT_NE(styler.CaptionAppearance()->CaptionColor(), TCaptionAppearance().CaptionColor());
}

#undef WL_VALUE

} // namespace
