#pragma once
// Builds a scene's form as a form resource plays: every component is made while loading with
// its stored properties, then each is loaded in creation order (Finish). Menu items and the
// items of the last toolbar made print "click <Name>" when clicked.
//
// Thread-safety: UI thread only.
#include "support/uidemo/UiDemoScenes.h"

#include "platform/gui/FormBuilder.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStylers.h"

class TUiDemoSceneBuilder {
public:
    TUiDemoSceneBuilder(TForm* form, const QString& name)
        : FForm(form)
        , FBuilder(form, name)
    {
    }

    template <class T> T* Make(const QString& name) { return FBuilder.Make<T>(name); }

    // The toolbar styler "Styler" of the named style (a TToolBarStyle name) with a menu styler
    // "MenuStyler" of the same look for the menus it drops, and the image list "Images" with
    // the demo's glyphs.
    void MakeStylersAndImages(const QString& styleName)
    {
        // A stored styler carries its preset's colours as its own values; made outside the
        // loading, its style applies them at once.
        Styler = new TVodToolBarOfficeStyler(FForm);
        Styler->SetName(QStringLiteral("Styler"));
        const auto style = VodToolBarStylers::TToolBarStyle(UiDemoStyleNames().indexOf(styleName));
        Styler->SetStyle(style);
        auto* menuStyler = new TVodMenuOfficeStyler(FForm);
        menuStyler->SetName(QStringLiteral("MenuStyler"));
        menuStyler->SetComponentStyle(VodToolBarStylers::PassedVodStyle(style));
        Styler->SetVodMenuStyler(menuStyler);
        Images = Make<TImageList>(QStringLiteral("Images"));
        MakeUiDemoImages(Images);
    }

    // A menu item appended to parent; printClick binds PrintUiDemoClick.
    TMenuItem* MenuItem(TMenuItem* parent, const QString& name, const QString& caption, bool printClick = true)
    {
        auto* item = Make<TMenuItem>(name);
        item->SetCaption(caption);
        if (printClick)
            item->OnClick = PrintUiDemoClick;
        parent->Add(item);
        return item;
    }

    // A toolbar on parent (the form when nullptr), stored at (left, top), painted by Styler and
    // showing Images; the items made next go on it.
    TVodToolBar* ToolBar(const QString& name, const QString& caption, int left, int top, TWinControl* parent = nullptr)
    {
        FToolBar = Make<TVodToolBar>(name);
        FToolBar->SetParent(parent ? parent : FForm);
        FToolBar->SetLeft(left);
        FToolBar->SetTop(top);
        FToolBar->SetToolBarStyler(Styler);
        FToolBar->SetImages(Images);
        FToolBar->SetCaption(caption);
        FItemCount = 0;
        return FToolBar;
    }

    // The items of the last toolbar, in order: each stored right of (below) the one before.
    TVodToolBarButton* Button(const QString& name, const QString& caption, int imageIndex, bool showCaption)
    {
        auto* button = Make<TVodToolBarButton>(name);
        button->SetCaption(caption);
        button->SetImageIndex(imageIndex);
        button->SetShowCaption(showCaption);
        button->SetHint(QString(caption).remove(u'&'));
        button->OnClick = PrintUiDemoClick;
        Item(button);
        return button;
    }

    TVodToolBarSeparator* Separator(const QString& name)
    {
        auto* separator = Make<TVodToolBarSeparator>(name);
        Item(separator);
        return separator;
    }

    void Item(TControl* control)
    {
        control->SetParent(FToolBar);
        ++FItemCount;
        if (FToolBar->IsHorizontal())
            control->SetLeft(1000 + FItemCount);
        else
            control->SetTop(1000 + FItemCount);
    }

    void Finish() { FBuilder.Finish(); }

    TForm* Form() const { return FForm; }
    TVodToolBar* LastToolBar() const { return FToolBar; }

    TVodToolBarOfficeStyler* Styler = nullptr;
    TImageList* Images = nullptr;

private:
    TForm* FForm;
    TFormBuilder FBuilder;
    TVodToolBar* FToolBar = nullptr;
    int FItemCount = 0;
};
