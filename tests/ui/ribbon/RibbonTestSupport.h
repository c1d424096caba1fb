#pragma once
// What the ribbon tests share: a text measurer of fixed character widths, so that tab layout
// arithmetic does not depend on fonts, and a form holding a pager.
#include "platform/gui/Forms.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodToolBarPager.h"

#include <gtest/gtest.h>

// Every character is CharWidth pixels wide, in every font and text mode.
class TFixedWidthTabMeasurer : public ITabTextMeasurer {
public:
    explicit TFixedWidthTabMeasurer(int CharWidth = 7)
        : FCharWidth(CharWidth)
    {
    }
    int TabTextWidth(const QString& Caption, const QString& WideCaption, TFont*, TAntiAlias) const override
    {
        return FCharWidth * int((Caption.isEmpty() ? WideCaption : Caption).size());
    }
    int ShadowedTextWidth(const QString& Caption, const QString& WideCaption, TFont*) const override
    {
        return FCharWidth * int((Caption.isEmpty() ? WideCaption : Caption).size());
    }
    int CaptionTextWidth(const QString& Text, TFont*, TAntiAlias) const override
    {
        return FCharWidth * int(Text.size());
    }

private:
    int FCharWidth;
};

// A Width x 200 form (not shown unless asked) with a pager named "Pager" on it that measures
// 7 pixels per character.
struct PagerForm {
    explicit PagerForm(int Width = 600)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, Width, 200);
        Pager = new TVodToolBarPager(Form);
        Pager->SetName(QStringLiteral("Pager"));
        Pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
        Pager->SetParent(Form);
    }
    ~PagerForm() { Free(Form); }
    PagerForm(const PagerForm&) = delete;
    PagerForm& operator=(const PagerForm&) = delete;

    TForm* Form;
    TVodToolBarPager* Pager;
};
