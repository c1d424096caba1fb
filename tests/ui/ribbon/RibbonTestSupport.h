#pragma once
// What the ribbon tests share: a text measurer of fixed character widths, so that tab layout
// arithmetic does not depend on fonts, and a form holding a pager.
#include "platform/gui/Forms.h"
#include "ui/base/VodGDIP.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBar.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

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

// Puts the process-wide looks a pager or its tab settings set (the scenic ribbon, tab glass)
// back as they were, so a case that loads random values leaves later cases the plain look.
struct TGlobalLookGuard {
    TGlobalLookGuard() = default;
    TGlobalLookGuard(const TGlobalLookGuard&) = delete;
    TGlobalLookGuard& operator=(const TGlobalLookGuard&) = delete;
    ~TGlobalLookGuard()
    {
        SetGlobalScenicRibbon(Scenic);
        SetGlobalTabGlass(Glass);
    }
    const bool Scenic = GlobalScenicRibbon();
    const bool Glass = GlobalTabGlass();
};

// A Width x 200 form (not shown unless asked) with a pager named "Pager" on it that measures
// 7 pixels per character, loaded as a form's loading would leave it.
struct PagerForm {
    explicit PagerForm(int Width = 600)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, Width, 200);
        Pager = new TVodToolBarPager(Form);
        Pager->SetName(QStringLiteral("Pager"));
        Pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
        Pager->SetParent(Form);
        Pager->Loaded();
    }
    ~PagerForm() { Free(Form); }
    PagerForm(const PagerForm&) = delete;
    PagerForm& operator=(const PagerForm&) = delete;

    // Adds one page per caption; the first added page becomes active.
    void AddPages(std::initializer_list<const char*> Captions)
    {
        for (const char* caption : Captions)
            Pager->AddVodPage(QString::fromUtf8(caption));
        if (Pager->ActivePageIndex() < 0 && Pager->VodPageCount() > 0)
            Pager->SetActivePageIndex(0);
    }
    // Resizes the form (the pager follows, aligned to its top).
    void SetWidth(int Width) { Form->SetBounds(0, 0, Width, 200); }

    TForm* Form;
    TVodToolBarPager* Pager;
};

// The application button's stand-in (the pager knows it by its class name): records the
// registered tone messages it receives.
class TVodShapeButton : public TCustomControl {
    WL_CLASS(TVodShapeButton, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_TBSETMETRO || Message.Msg == WM_TBSETOFFICE2013)
            Received.push_back({Message.Msg, unsigned(Message.WParam)});
        TCustomControl::WndProc(Message);
    }
    std::vector<std::pair<unsigned, unsigned>> Received;
};
