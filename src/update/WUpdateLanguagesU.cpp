/*
 * Expands the WU_WIZARD_TEXTS list three times, to set the English defaults, to copy the texts and
 * to register them as properties, so a new entry in the list needs no change in those places. The
 * Polish constructor runs after the base one and overwrites its defaults through the setters.
 */
#include "update/WUpdateLanguagesU.h"

#include "platform/core/Properties.h"

using namespace Qt::StringLiterals;

TNetUpdateWizardLanguage::TNetUpdateWizardLanguage(TComponent* owner) : TComponent(owner)
{
#define WU_TEXT_DEFAULT(Name, English) F##Name = English;
    WU_WIZARD_TEXTS(WU_TEXT_DEFAULT)
#undef WU_TEXT_DEFAULT
}

void TNetUpdateWizardLanguage::Assign(const TPersistent* source)
{
    // The cast gives nullptr both for a null source and for another type; the base's Assign
    // handles either case.
    const auto* other = dynamic_cast<const TNetUpdateWizardLanguage*>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
#define WU_TEXT_COPY(Name, English) F##Name = other->F##Name;
    WU_WIZARD_TEXTS(WU_TEXT_COPY)
#undef WU_TEXT_COPY
}

// A text not set here keeps the English default from the base constructor, and so does a text
// newly added to the list.
TNetUpdateWizardPolish::TNetUpdateWizardPolish(TComponent* owner) : TNetUpdateWizardLanguage(owner)
{
    SetWelcome(u"Naciśnij START, aby sprawdzić dostępność uaktualnień..."_s);
    SetStartButton(u"Start"_s);
    SetNextButton(u"Dalej"_s);
    SetExitButton(u"Wyjście"_s);
    // RestartInfo below quotes this caption in capitals, as Welcome quotes StartButton; change
    // them together.
    SetRestartButton(u"Zakończ"_s);
    SetCancelButton(u"Anuluj"_s);
    SetFailedDownload(u"Nie udało się pobrać uaktualnienia"_s);
    SetGetUpdateButton(u"Pobierz"_s);
    SetNewVersionFound(u"Znaleziono nową wersję"_s);
    SetNewVersion(u"Nowa wersja"_s);
    SetNoNewVersionAvail(u"Nie znaleziono nowszej wersji"_s);
    SetNewVersionAvail(u"Dostępna jest nowsza wersja"_s);
    SetCurrentVersion(u"Aktualna wersja"_s);
    SetNoFilesFound(u"Nie odnaleziono plików na serwerze"_s);
    SetNoUpdateOnServer(u"brak aktualizacji na serwerze!"_s);
    SetCannotConnect(u"Brak połączenia z serwerem lub"_s);
    SetWhatsNew(u"Co nowego?"_s);
    SetLicense(u"Licencja"_s);
    SetAcceptLicense(u"Akceptuję licencję"_s);
    SetNotAcceptLicense(u"Nie akceptuję licencji"_s);
    SetComponentsAvail(u"Dostępne komponenty"_s);
    SetDownloadingFiles(u"Pobieranie plików"_s);
    SetCurrentProgress(u"Postęp aktualnego pliku"_s);
    SetTotalProgress(u"Łączny postęp"_s);
    SetUpdateComplete(u"Aktualizacja zakończona !"_s);
    SetRestartInfo(u"Naciśnij ZAKOŃCZ, aby uruchomić nową wersję aplikacji"_s);
}

void RegisterUpdateLanguageClasses()
{
    using T = TNetUpdateWizardLanguage;
    auto registration = RegisterClass<T, TComponent>();
    registration.Component();
// For Welcome this becomes registration.Property("Welcome", &T::Welcome, &T::SetWelcome), so
// renaming a list entry renames the property too.
#define WU_TEXT_REGISTER(Name, English) registration.Property(#Name, &T::Name, &T::Set##Name);
    WU_WIZARD_TEXTS(WU_TEXT_REGISTER)
#undef WU_TEXT_REGISTER
    RegisterClass<TNetUpdateWizardEnglish, TNetUpdateWizardLanguage>().Component();
    RegisterClass<TNetUpdateWizardPolish, TNetUpdateWizardLanguage>().Component();
}
