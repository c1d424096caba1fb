/*
 * Generates the text component from one list: each WU_WIZARD_TEXTS entry becomes a private
 * QString, a getter and a setter, and its second argument is the default that the constructor
 * assigns. The derived classes share that storage and those accessors, and differ at most in the
 * texts their constructors leave behind. A reader can therefore take any of them through a
 * TNetUpdateWizardLanguage pointer, as the wizard does.
 */
#pragma once
// The update wizard's texts: TNetUpdateWizardLanguage holds the 28 texts with their English
// defaults; TNetUpdateWizardEnglish adds nothing; TNetUpdateWizardPolish starts with the
// Polish texts (the two popup texts stay English).
//
// Thread-safety: UI thread only.
#include "platform/core/Component.h"

#include <QString>

// X(property, English default)
#define WU_WIZARD_TEXTS(X) \
    X(Welcome, u"Press start to start checking for available application updates ..."_s) \
    X(StartButton, u"Start"_s) \
    X(NextButton, u"Next"_s) \
    X(ExitButton, u"Exit"_s) \
    X(RestartButton, u"Restart"_s) \
    X(CancelButton, u"Cancel"_s) \
    X(FailedDownload, u"Failed to download updates"_s) \
    X(GetUpdateButton, u"Get update"_s) \
    X(NewVersionFound, u"New version found"_s) \
    X(NewVersion, u"New version"_s) \
    X(NoNewVersionAvail, u"No new version available."_s) \
    X(NewVersionAvail, u"New version available."_s) \
    X(CurrentVersion, u"Current version"_s) \
    X(NoFilesFound, u"No files found for update"_s) \
    X(NoUpdateOnServer, u"No update found on server ..."_s) \
    X(CannotConnect, u"Could not connect to update server or"_s) \
    X(WhatsNew, u"What's new"_s) \
    X(License, u"License agreement"_s) \
    X(AcceptLicense, u"I accept"_s) \
    X(NotAcceptLicense, u"I do not accept"_s) \
    X(ComponentsAvail, u"Available application components"_s) \
    X(DownloadingFiles, u"Downloading files"_s) \
    X(CurrentProgress, u"Current file progress"_s) \
    X(TotalProgress, u"Total file progress"_s) \
    X(UpdateComplete, u"Update completed ..."_s) \
    X(RestartInfo, u"Press restart to start the updated application."_s) \
    X(WhatsNewPopup, u"View in Notepad"_s) \
    X(LicensePopup, u"View in Notepad"_s)

class TNetUpdateWizardLanguage : public TComponent {
    WL_CLASS(TNetUpdateWizardLanguage, TComponent)
public:
    explicit TNetUpdateWizardLanguage(TComponent* owner);

// Welcome, for example, yields Welcome(), SetWelcome() and FWelcome. The getter returns a
// reference into the component, so it must not outlive it, and a later setter call or Assign
// changes what it shows.
#define WU_TEXT_PROPERTY(Name, English)                     \
    const QString& Name() const { return F##Name; }         \
    void Set##Name(const QString& value) { F##Name = value; }
    WU_WIZARD_TEXTS(WU_TEXT_PROPERTY)
#undef WU_TEXT_PROPERTY

    // From another language component: all 28 texts.
    void Assign(const TPersistent* source) override;

private:
// The English argument is dropped here, so the fields start as null strings until the
// constructor's own expansion fills them.
#define WU_TEXT_FIELD(Name, English) QString F##Name;
    WU_WIZARD_TEXTS(WU_TEXT_FIELD)
#undef WU_TEXT_FIELD
};

// The inherited constructor already leaves the English texts; the separate type lets it be
// registered beside the base.
class TNetUpdateWizardEnglish : public TNetUpdateWizardLanguage {
    WL_CLASS(TNetUpdateWizardEnglish, TNetUpdateWizardLanguage)
public:
    using TNetUpdateWizardLanguage::TNetUpdateWizardLanguage;
};

class TNetUpdateWizardPolish : public TNetUpdateWizardLanguage {
    WL_CLASS(TNetUpdateWizardPolish, TNetUpdateWizardLanguage)
public:
    explicit TNetUpdateWizardPolish(TComponent* owner);
};

void RegisterUpdateLanguageClasses();
