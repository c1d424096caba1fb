/*
 * Builds a real pager with one active page and hands both back in the fixture that the toolbar
 * tests use. The setters then cast the fixture's pointers back to the real classes to reach
 * properties of the pager, page or styler. They therefore need a fixture made by
 * MakeRealRibbonPage: on another kind of object the cast gives null.
 */
#include "RealRibbonPage.h"

#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarStyler.h"

TRibbonPageFixture MakeRealRibbonPage(TWinControl* parent)
{
    auto* pager = new TVodToolBarPager(parent);
    pager->SetName(QStringLiteral("Pager"));
    pager->SetAlign(alNone);
    pager->SetBounds(0, 0, 600, 122);
    pager->SetParent(parent);
    auto* page = new TVodPage(pager);
    page->SetName(QStringLiteral("Page"));
    page->SetVodToolBarPager(pager);
    pager->SetActivePage(page);
    // The page fills the pager below its top 26 pixels: 26 + 96 = 122.
    page->SetBounds(0, 26, 600, 96);
    page->SetVisible(true);
    return {pager, page};
}

TColor SetRealRibbonColorTones(const TRibbonPageFixture& ribbon)
{
    TColorTones tones;
    for (TColorTone* tone : {&tones.Background, &tones.Foreground, &tones.Selected, &tones.Hover, &tones.Disabled})
        *tone = {clWhite, clWhite, clBlack};
    // Set after the loop, which assigns each tone whole and would overwrite the red.
    tones.Foreground.BorderColor = clRed;
    dynamic_cast<TVodToolBarPager*>(ribbon.Pager)->SetColorTones(tones);
    return clRed;
}

void SetRealRibbonShowDisabledControlsHint(const TRibbonPageFixture& ribbon, bool value)
{
    dynamic_cast<TVodToolBarPager*>(ribbon.Pager)->SetShowDisabledControlsHint(value);
}

void SetRealRibbonAutoPosition(const TRibbonPageFixture& ribbon, bool value)
{
    dynamic_cast<TVodPage*>(ribbon.Page)->SetAutoPosition(value);
}

void SetRealRibbonPageColour(const TRibbonPageFixture& ribbon, TColor colour)
{
    auto* page = dynamic_cast<TVodToolBarPager*>(ribbon.Pager)->CurrentToolBarStyler()->PageAppearance();
    // Equal start and end colours in both halves leave no gradient, so a test can expect one exact
    // colour.
    page->SetColor(colour);
    page->SetColorTo(colour);
    page->SetColorMirror(colour);
    page->SetColorMirrorTo(colour);
    page->SetShadowColor(clNone);
    page->SetHighLightColor(colour);
}
