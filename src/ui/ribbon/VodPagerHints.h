#pragma once
// TPagerHints: the hint texts of the ribbon pager's help button and of its caption buttons
// (published as the pager's Hints). The MDI names serve the caption buttons too: close,
// minimize and maximize show MDICloseBtnHint, MDIMinimizeBtnHint and MDIMaximizeBtnHint. An
// empty text turns that button's hint off.
//
// Error model: nothing raises; Assign from another class is ignored.
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"

class TPagerHints : public TPersistent {
    WL_UNIT_CLASS(VodToolBar, TPagerHints, TPersistent)
public:
    // "Close", "Minimize", "Maximize" and "Help".
    TPagerHints();

    // Each setter stores a text that differs (exactly) from the stored one and calls Changed.
    QString MDICloseBtnHint() const { return FMDICloseBtnHint; }
    void SetMDICloseBtnHint(const QString& Value);
    QString MDIMinimizeBtnHint() const { return FMDIMinimizeBtnHint; }
    void SetMDIMinimizeBtnHint(const QString& Value);
    QString MDIMaximizeBtnHint() const { return FMDIMaximizeBtnHint; }
    void SetMDIMaximizeBtnHint(const QString& Value);
    QString HelpBtnHint() const { return FHelpBtnHint; }
    void SetHelpBtnHint(const QString& Value);

    // From another TPagerHints: the four texts, without calling Changed. Any other source
    // (nil included) is ignored.
    void Assign(const TPersistent* Source) override;

    // Fires OnChange (Sender: the hints).
    virtual void Changed();

    TNotifyEvent OnChange;

private:
    void Store(QString& Field, const QString& Value);

    QString FMDICloseBtnHint;
    QString FMDIMinimizeBtnHint;
    QString FMDIMaximizeBtnHint;
    QString FHelpBtnHint;
};

// Registers the published properties of TPagerHints.
void RegisterVodPagerHintsClasses();
