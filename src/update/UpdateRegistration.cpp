/*
 * Describes the update engine's classes to the property registry, so that generic code can reach
 * their published properties by name. A single function does it in chained calls: a class is
 * registered with its base, then its properties, enums, objects and events are added, and a
 * Default belongs to the entry just before it. The small helper classes come first and the engine
 * last, which refers to three of them by class name. The values stay in the objects; the getters
 * and setters named here are the way to them.
 */
#include "update/UpdateRegistration.h"

#include "platform/core/Properties.h"
#include "update/WUpdate.h"
#include "update/WUpdateLanguagesU.h"
#include "update/WUpdateWiz.h"

void RegisterUpdateClasses()
{
    // The language and wizard classes have registration routines of their own; calling them here
    // lets the program register the whole update engine with one call.
    RegisterUpdateLanguageClasses();
    RegisterUpdateWizardClasses();
    // These four properties are the same four that TLastURLEntry::Assign copies; a property added
    // here needs its field added there too, or a copied entry loses it. They decide where the
    // engine keeps its last URL and date: Save switches the storing on, Key and Section joined by
    // a backslash name the registry key, and RegRoot picks the root. Its default 0 is given as a
    // number, like the enum defaults further down that are cast to int.
    RegisterClass<TLastURLEntry, TPersistent>()
        .Persistent()
        .Property("Save", &TLastURLEntry::Save, &TLastURLEntry::SetSave)
        .Default(false)
        .Property("Key", &TLastURLEntry::Key, &TLastURLEntry::SetKey)
        .Property("Section", &TLastURLEntry::Section, &TLastURLEntry::SetSection)
        .Enum("RegRoot", "TLastURLReg", {"lurLOCALUSER", "lurLOCALMACHINE"}, &TLastURLEntry::RegRoot, &TLastURLEntry::SetRegRoot)
        .Default(0);

    // Data holds raw bytes but is published as a string, so both lambdas convert through Latin-1,
    // which maps each byte to the character of the same number. Byte 0xE9 becomes U+00E9 and comes
    // back as 0xE9, where reading the bytes as UTF-8 would spoil a lone 0xE9. The way back holds
    // just for characters up to U+00FF; a text with others cannot be kept in Data unchanged.
    RegisterClass<TPostUpdateInfo, TPersistent>()
        .Persistent()
        .Property("Server", &TPostUpdateInfo::Server, &TPostUpdateInfo::SetServer)
        .Property("Action", &TPostUpdateInfo::Action, &TPostUpdateInfo::SetAction)
        .Property(
            "Data", TPropertyKind::String, "AnsiString", [](const TPostUpdateInfo* info) { return QString::fromLatin1(info->Data()); },
            [](TPostUpdateInfo* info, const QString& value) { info->SetData(value.toLatin1()); })
        .Property("Enabled", &TPostUpdateInfo::Enabled, &TPostUpdateInfo::SetEnabled)
        .Default(false);

    // Registered as a component in its own right, not as a part of the engine: the engine's
    // Utility property merely points to one, and the engine drops that pointer when the utility is
    // removed.
    RegisterClass<TNetUpdateUtility, TComponent>()
        .Component()
        .Property("ShowWindow", &TNetUpdateUtility::ShowWindow, &TNetUpdateUtility::SetShowWindow)
        .Default(false)
        .Property("ShowAnimation", &TNetUpdateUtility::ShowAnimation, &TNetUpdateUtility::SetShowAnimation)
        .Default(false)
        .Property("StatusMessage", &TNetUpdateUtility::StatusMessage, &TNetUpdateUtility::SetStatusMessage)
        .Property("StatusCaption", &TNetUpdateUtility::StatusCaption, &TNetUpdateUtility::SetStatusCaption);

    // The item class names its list, TFileList, and the list's constructor names this class in
    // return; the two must stay a pair. The sixteen properties match the fields that
    // TFileDescription::Assign copies, so a new one belongs in both places. None of them is given
    // a default here, unlike the switches of the engine.
    RegisterClass<TFileDescription, TCollectionItem>()
        .CollectionItem<TFileList>()
        .Property("URL", &TFileDescription::URL, &TFileDescription::SetURL)
        .Property("NewVersion", &TFileDescription::NewVersion, &TFileDescription::SetNewVersion)
        .Property("NewSize", &TFileDescription::NewSize, &TFileDescription::SetNewSize)
        .Property("NewCheckSum", &TFileDescription::NewCheckSum, &TFileDescription::SetNewCheckSum)
        .Property("NewCustomVer", &TFileDescription::NewCustomVer, &TFileDescription::SetNewCustomVer)
        .Property("NewDate", &TFileDescription::NewDate, &TFileDescription::SetNewDate)
        .Property("NewTime", &TFileDescription::NewTime, &TFileDescription::SetNewTime)
        .Property("LocalVersion", &TFileDescription::LocalVersion, &TFileDescription::SetLocalVersion)
        .Property("Description", &TFileDescription::Description, &TFileDescription::SetDescription)
        .Property("TargetDir", &TFileDescription::TargetDir, &TFileDescription::SetTargetDir)
        .Property("Compressed", &TFileDescription::Compressed, &TFileDescription::SetCompressed)
        .Property("FileSize", &TFileDescription::FileSize, &TFileDescription::SetFileSize)
        .Property("Mandatory", &TFileDescription::Mandatory, &TFileDescription::SetMandatory)
        .Property("Preselect", &TFileDescription::Preselect, &TFileDescription::SetPreselect)
        .Property("Hidden", &TFileDescription::Hidden, &TFileDescription::SetHidden)
        .Property("Selected", &TFileDescription::Selected, &TFileDescription::SetSelected);
    // The list adds no property of its own, and the engine's entries below do not publish it: it
    // is filled while an update runs.
    RegisterClass<TFileList, TCollection>();

    // The engine holds the separator as a single QChar, while the property is of the string kind
    // with type name "Char"; the getter therefore wraps the character in a string of length one.
    const auto dateSeparator = [](const TNetUpdate* engine) { return QString(engine->DateSeparator()); };
    // Takes the first character, so "/-" sets "/". An empty text leaves the separator as it was;
    // without the test, at(0) would read past the end of the string.
    const auto setDateSeparator = [](TNetUpdate* engine, const QString& value) {
        if (!value.isEmpty())
            engine->SetDateSeparator(value.at(0));
    };
    // The time separator gets the same pair of conversions as the date separator, for the same
    // reason.
    const auto timeSeparator = [](const TNetUpdate* engine) { return QString(engine->TimeSeparator()); };
    const auto setTimeSeparator = [](TNetUpdate* engine, const QString& value) {
        if (!value.isEmpty())
            engine->SetTimeSeparator(value.at(0));
    };
    // LastURLEntry and PostUpdateInfo have no setter because the engine creates and owns both in
    // its constructor; their contents can change, the objects cannot be exchanged. Utility has
    // one, since it refers to a component that lives elsewhere. Events are listed by name and
    // handler type alone, with no member pointer, so a renamed event member in the class does not
    // break the build here. Version has a setter that does nothing: a value stored with the other
    // properties is accepted and dropped, and reading still gives the number built into the
    // engine.
    RegisterClass<TNetUpdate, TComponent>()
        .Component()
        .Property("Agent", &TNetUpdate::Agent, &TNetUpdate::SetAgent)
        .Property("ApplyPatch", &TNetUpdate::ApplyPatch, &TNetUpdate::SetApplyPatch)
        .Default(false)
        .Enum("Authenticate", "TNetUpdateAuthentication", {"waAlways", "waAuto", "waNever"}, &TNetUpdate::Authenticate, &TNetUpdate::SetAuthenticate)
        .Default(int(waNever))
        .Property("AutoRestart", &TNetUpdate::AutoRestart, &TNetUpdate::SetAutoRestart)
        .Default(true)
        .Enum("CertCheck", "TNetUpdateCertCheck", {"ccEnable", "ccDisable"}, &TNetUpdate::CertCheck, &TNetUpdate::SetCertCheck)
        .Default(int(ccEnable))
        .Property("DateFormat", &TNetUpdate::DateFormat, &TNetUpdate::SetDateFormat)
        .Property("DateSeparator", TPropertyKind::String, "Char", dateSeparator, setDateSeparator)
        .Property("ExtractCAB", &TNetUpdate::ExtractCAB, &TNetUpdate::SetExtractCAB)
        .Default(false)
        .Property("ExtractZIP", &TNetUpdate::ExtractZIP, &TNetUpdate::SetExtractZIP)
        .Default(false)
        .Property("ExistingConnection", &TNetUpdate::ExistingConnection, &TNetUpdate::SetExistingConnection)
        .Default(false)
        .Property("ForceUpdate", &TNetUpdate::ForceUpdate, &TNetUpdate::SetForceUpdate)
        .Default(false)
        .Property("FTPDirectory", &TNetUpdate::FTPDirectory, &TNetUpdate::SetFTPDirectory)
        .Property("FTPPassive", &TNetUpdate::FTPPassive, &TNetUpdate::SetFTPPassive)
        .Default(false)
        .Property("Host", &TNetUpdate::Host, &TNetUpdate::SetHost)
        .Property("HTTPKeepAliveAuthentication", &TNetUpdate::HTTPKeepAliveAuthentication, &TNetUpdate::SetHTTPKeepAliveAuthentication)
        .Default(false)
        .Property("KeepIntermediateFiles", &TNetUpdate::KeepIntermediateFiles, &TNetUpdate::SetKeepIntermediateFiles)
        .Default(false)
        .Property("LanguageID", &TNetUpdate::LanguageID, &TNetUpdate::SetLanguageID)
        .Property("Logging", &TNetUpdate::Logging, &TNetUpdate::SetLogging)
        .Default(false)
        .Property("LogFileName", &TNetUpdate::LogFileName, &TNetUpdate::SetLogFileName)
        .Object("LastURLEntry", "TLastURLEntry", &TNetUpdate::LastURLEntry, nullptr)
        .Property("Password", &TNetUpdate::Password, &TNetUpdate::SetPassword)
        .Property("Port", &TNetUpdate::Port, &TNetUpdate::SetPort)
        .Default(21)
        .Object("PostUpdateInfo", "TPostUpdateInfo", &TNetUpdate::PostUpdateInfo, nullptr)
        .Property("Proxy", &TNetUpdate::Proxy, &TNetUpdate::SetProxy)
        .Property("ProxyUserID", &TNetUpdate::ProxyUserID, &TNetUpdate::SetProxyUserID)
        .Property("ProxyPassword", &TNetUpdate::ProxyPassword, &TNetUpdate::SetProxyPassword)
        .Property("ShowDownloadProgress", &TNetUpdate::ShowDownloadProgress, &TNetUpdate::SetShowDownloadProgress)
        .Default(false)
        .Property("Signature", &TNetUpdate::Signature, &TNetUpdate::SetSignature)
        .Property("SignatureCheck", &TNetUpdate::SignatureCheck, &TNetUpdate::SetSignatureCheck)
        .Default(false)
        .Property("TempDirectory", &TNetUpdate::TempDirectory, &TNetUpdate::SetTempDirectory)
        .Property("TimeFormat", &TNetUpdate::TimeFormat, &TNetUpdate::SetTimeFormat)
        .Property("TimeOut", &TNetUpdate::TimeOut, &TNetUpdate::SetTimeOut)
        .Default(0)
        .Property("ReceiveTimeOut", &TNetUpdate::ReceiveTimeOut, &TNetUpdate::SetReceiveTimeOut)
        .Default(0)
        .Property("TimeSeparator", TPropertyKind::String, "Char", timeSeparator, setTimeSeparator)
        .Enum("UpdateType", "TNetUpdateType", {"ftpUpdate", "httpUpdate", "fileUpdate", "sftpUpdate"}, &TNetUpdate::UpdateType, &TNetUpdate::SetUpdateType)
        .Default(int(httpUpdate))
        .Enum("UpdateConnect", "TNetUpdateConnect",
              {"wucNoConnect", "wucConnectPrompt", "wucConnectSilent", "wucConnectPromptHangup", "wucConnectSilentHangup", "wucNone"},
              &TNetUpdate::UpdateConnect, &TNetUpdate::SetUpdateConnect)
        .Default(int(wucNoConnect))
        .Enum("UpdateUpdate", "TNetUpdateUpdate", {"wuuPromptOnce", "wuuPromptAll", "wuuSilent"}, &TNetUpdate::UpdateUpdate, &TNetUpdate::SetUpdateUpdate)
        .Default(int(wuuPromptOnce))
        .Property("URL", &TNetUpdate::URL, &TNetUpdate::SetURL)
        .Property("HideURLInLogFile", &TNetUpdate::HideURLInLogFile, &TNetUpdate::SetHideURLInLogFile)
        .Default(false)
        .Property("UserID", &TNetUpdate::UserID, &TNetUpdate::SetUserID)
        .Property("UseCRC32", &TNetUpdate::UseCRC32, &TNetUpdate::SetUseCRC32)
        .Default(false)
        .Property("UseWinTempDir", &TNetUpdate::UseWinTempDir, &TNetUpdate::SetUseWinTempDir)
        .Default(true)
        .Object("Utility", "TNetUpdateUtility", &TNetUpdate::Utility, &TNetUpdate::SetUtility)
        .Enum("VersionCheck", "TNetUpdateVersionCheck", {"vcUpdateOnly", "vcAlways"}, &TNetUpdate::VersionCheck, &TNetUpdate::SetVersionCheck)
        .Default(int(vcUpdateOnly))
        .Event("OnFileProgress", "TNetUpdateFileProgress")
        .Event("OnFileDownloaded", "TNetUpdateFileDownloaded")
        .Event("OnFileVersionCheck", "TNetUpdateFileVersionCheck")
        .Event("OnProcessPostResult", "TNetUpdateProcessPostResult")
        .Event("OnBeforePost", "TNetUpdateBeforePost")
        .Event("OnProgress", "TNetUpdateProgress")
        .Event("OnProgressCancel", "TNetUpdateProgressCancel")
        .Event("OnStatus", "TNetUpdateStatus")
        .Event("OnThreadUpdateDone", "TNetUpdateThreadDone")
        .Event("OnAppRestart", "TNetUpdateRestart")
        .Event("OnAppDoClose", "TNetUpdateEvent")
        .Event("OnBeforeFileDownload", "TNetUpdateBeforeDownload")
        .Event("OnCustomValidate", "TNetUpdateCustomValidate")
        .Event("OnBeforeUrlToFile", "TNetUpdateBeforeUrlToFile")
        .Event("OnCustomProcess", "TNetUpdateCustomProcess")
        .Event("OnGetFileList", "TNetUpdateFileList")
        .Event("OnConvertPrefix", "TNetUpdateConvertPrefix")
        .Event("OnSetAppParams", "TNetUpdateSetParams")
        .Event("OnSetAppParamAfter", "TNetUpdateSetParams")
        .Event("OnSetAppParamBefore", "TNetUpdateSetParams")
        .Event("OnDownloadedWhatsNew", "TNetUpdateTextDownloaded")
        .Event("OnDownloadedEULA", "TNetUpdateTextDownloaded")
        .Event("OnFileNameFromURL", "TNetUpdateFileNameFromURL")
        .Event("OnSuccess", "TNotifyEvent")
        .Property("Version", &TNetUpdate::Version, [](TNetUpdate*, const QString&) {});
}
