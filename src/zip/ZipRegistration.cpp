/*
 * Publishes the zip component and its nested options object to the property registry, so that
 * their settings and events can be reached by name. One function does the work in two fluent
 * chains, the options class first and the archiver second, and the archiver's Options entry refers
 * to the options class by its class name. Property values travel through getter and setter pairs,
 * while events are handed over as pointers to data members, which a small template helper first
 * converts to the archiver's own type.
 */
#include "zip/ZipRegistration.h"

#include "platform/core/Properties.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/ProcessCodePages.h"
#include "zip/ZFHash.h"
#include "zip/ZipArchiver.h"

namespace {

// The events are members of the engine's base class; the registry takes them as members of
// the registered class.
template <class E>
E TZipArchiver::*AsZipArchiverMember(E TZFBaseArchiver::*member)
{
    // E is deduced from the argument, so one helper serves every event type. The cast is needed
    // because a pointer to an inherited member keeps the base class in its type, even when spelled
    // through the derived class, and template deduction does not convert it. It compiles only
    // while TZFBaseArchiver is an accessible, unambiguous and non-virtual base of TZipArchiver.
    return static_cast<E TZipArchiver::*>(member);
}

} // namespace

// Keeps no once-only guard, so each call initializes the hash and runs both registrations again.
void RegisterZipClasses()
{
    // Comes ahead of both registrations, so the hash setup has finished before either class is
    // registered.
    InitializeZFHash();

    // The options are plain data members, so lambdas read and write them directly, with no range
    // check on the way in. Default takes a value but no name, so it belongs to the entry just
    // before it and the two must be moved together. The enum name lists carry no numbers either:
    // order alone ties a name to its enumerator. For instance, spRelativePath is second in its
    // list, which is ordinal 1 when counting from zero, so a new enumerator needs its name at the
    // matching position.
    RegisterClass<TZFOptions, TPersistent>()
        .Persistent()
        .Property("Recurse", [](const TZFOptions* o) { return o->Recurse; }, [](TZFOptions* o, bool v) { o->Recurse = v; })
        .Default(true)
        .Enum("StorePath", QStringLiteral("TZFStorePathMode"),
              {"spNoPath", "spRelativePath", "spFullPath", "spFullPathWithDrive"},
              [](const TZFOptions* o) { return o->StorePath; },
              [](TZFOptions* o, TZFStorePathMode v) { o->StorePath = v; })
        .Default(int(spRelativePath))
        .Enum("ShareMode", QStringLiteral("TZFFileShareMode"),
              {"smShareCompat", "smShareExclusive", "smShareDenyWrite", "smShareDenyRead", "smShareDenyNone"},
              [](const TZFOptions* o) { return o->ShareMode; },
              [](TZFOptions* o, TZFFileShareMode v) { o->ShareMode = v; })
        .Default(int(smShareDenyNone))
        .Enum("OverwriteMode", QStringLiteral("TZFOverwriteMode"),
              {"omPrompt", "omAlways", "omNever", "omIfNewer", "omIfOlder"},
              [](const TZFOptions* o) { return o->OverwriteMode; },
              [](TZFOptions* o, TZFOverwriteMode v) { o->OverwriteMode = v; })
        .Default(int(omAlways))
        .Property("CreateDirs", [](const TZFOptions* o) { return o->CreateDirs; },
                  [](TZFOptions* o, bool v) { o->CreateDirs = v; })
        .Default(true)
        .Property("ReplaceReadOnly", [](const TZFOptions* o) { return o->ReplaceReadOnly; },
                  [](TZFOptions* o, bool v) { o->ReplaceReadOnly = v; })
        .Default(true)
        .Property("SetAttributes", [](const TZFOptions* o) { return o->SetAttributes; },
                  [](TZFOptions* o, bool v) { o->SetAttributes = v; })
        .Default(true)
        .Property("SearchAttr", [](const TZFOptions* o) { return o->SearchAttr; },
                  [](TZFOptions* o, int v) { o->SearchAttr = v; })
        .Default(10431)
        .Property("FlushBuffers", [](const TZFOptions* o) { return o->FlushBuffers; },
                  [](TZFOptions* o, bool v) { o->FlushBuffers = v; })
        .Default(true)
        .Property("OEMFileNames", [](const TZFOptions* o) { return o->OEMFileNames; },
                  [](TZFOptions* o, bool v) { o->OEMFileNames = v; })
        .Default(true);

    // Here most entries use the archiver's accessor methods, so a write passes through its
    // setters. Password needs lambdas because it is converted between QString and code page text;
    // both directions must name the same code page, or a value read and written back could change.
    // The Options getter receives a const archiver, and the const_cast lets it hand out the live,
    // modifiable object. Event type names are plain strings that the compiler cannot check against
    // the member's real type, so a renamed handler type must be updated here by hand.
    RegisterClass<TZipArchiver, TComponent>()
        .Component()
        .Property("ExtractCorruptedFiles", &TZipArchiver::ExtractCorruptedFiles, &TZipArchiver::SetExtractCorruptedFiles)
        .Default(false)
        .Enum("CompressionLevel", QStringLiteral("TZFCompressionLevel"), {"clNone", "clFastest", "clNormal", "clMax"},
              &TZipArchiver::CompressionLevel, &TZipArchiver::SetCompressionLevel)
        .Default(int(ZipArchiver::clFastest))
        .Property("CompressionMode", &TZipArchiver::CompressionMode, &TZipArchiver::SetCompressionMode)
        .Default(1)
        .Property("CurrentVersion", &TZipArchiver::CurrentVersion, &TZipArchiver::SetCurrentVersion)
        .Property(
            "Password", [](const TZipArchiver* z) { return StringFromCodePage(z->Password(), ProcessAnsiCodePage); },
            [](TZipArchiver* z, const QString& v) { z->SetPassword(CodePageFromString(v, ProcessAnsiCodePage)); })
        .Property("FileName", &TZipArchiver::FileName, &TZipArchiver::SetFileName)
        .Property("BaseDir", &TZipArchiver::BaseDir, &TZipArchiver::SetBaseDir)
        .Property("TempDir", &TZipArchiver::TempDir, &TZipArchiver::SetTempDir)
        .Enum("SpanningMode", QStringLiteral("TZFSpanningMode"), {"smNone", "smSpanning", "smSplitting"},
              &TZipArchiver::SpanningMode, &TZipArchiver::SetSpanningMode)
        .Default(int(smNone))
        .Object("Options", TZFOptions::StaticClassName(),
                [](const TZipArchiver* z) { return const_cast<TZipArchiver*>(z)->Options(); },
                [](TZipArchiver* z, TZFOptions* v) {
                    // A null source leaves the current options untouched. Otherwise the values go
                    // through Assign into the object the archiver already has; the setter does not
                    // swap that object for v, so pointers obtained earlier from Options() are not
                    // replaced here.
                    if (v)
                        z->Options()->Assign(v);
                })
        .Enum("Zip64Mode", QStringLiteral("TZip64Mode"), {"zmDisabled", "zmAuto", "zmAlways"},
              &TZipArchiver::Zip64Mode, &TZipArchiver::SetZip64Mode)
        .Default(int(zmDisabled))
        .Property("UnicodeFilenames", &TZipArchiver::UnicodeFilenames, &TZipArchiver::SetUnicodeFilenames)
        .Default(false)
        .Enum("EncryptionMethod", QStringLiteral("TZFCryptoAlgorithm"),
              {"caPkzipClassic", "caAES_128", "caAES_192", "caAES_256"}, &TZipArchiver::EncryptionMethod,
              &TZipArchiver::SetEncryptionMethod)
        .Default(int(caPkzipClassic))
        .Event("OnOverallProgress", QStringLiteral("TZFProgressEvent"), AsZipArchiverMember(&TZFBaseArchiver::OnOverallProgress))
        .Event("OnFileProgress", QStringLiteral("TZFFileProgressEvent"), AsZipArchiverMember(&TZFBaseArchiver::OnFileProgress))
        .Event("OnConfirmOverwrite", QStringLiteral("TZFConfirmOverwriteEvent"), AsZipArchiverMember(&TZFBaseArchiver::OnConfirmOverwrite))
        .Event("OnConfirmProcessFile", QStringLiteral("TZFConfirmProcessFileEvent"),
               AsZipArchiverMember(&TZFBaseArchiver::OnConfirmProcessFile))
        .Event("AfterOpen", QStringLiteral("TNotifyEvent"), AsZipArchiverMember(&TZFBaseArchiver::AfterOpen))
        .Event("OnPassword", QStringLiteral("TZFOnPasswordEvent"), AsZipArchiverMember(&TZFBaseArchiver::OnPassword))
        .Event("OnProcessFileFailure", QStringLiteral("TZFProcessFileFailureEvent"),
               AsZipArchiverMember(&TZFBaseArchiver::OnProcessFileFailure))
        .Event("OnDiskFull", QStringLiteral("TZFOnDiskFullEvent"), AsZipArchiverMember(&TZFBaseArchiver::OnDiskFull))
        .Event("OnRequestBlankVolume", QStringLiteral("TZFOnRequestBlankVolumeEvent"),
               AsZipArchiverMember(&TZFBaseArchiver::OnRequestBlankVolume))
        .Event("OnRequestFirstVolume", QStringLiteral("TZFOnRequestFirstVolumeEvent"),
               AsZipArchiverMember(&TZFBaseArchiver::OnRequestFirstVolume))
        .Event("OnRequestLastVolume", QStringLiteral("TZFOnRequestLastVolumeEvent"),
               AsZipArchiverMember(&TZFBaseArchiver::OnRequestLastVolume))
        .Event("OnRequestMiddleVolume", QStringLiteral("TZFOnRequestMiddleVolumeEvent"),
               AsZipArchiverMember(&TZFBaseArchiver::OnRequestMiddleVolume))
        .Event("OnCopyTempFileProgress", QStringLiteral("TZFCopyTempFileProgressEvent"),
               AsZipArchiverMember(&TZFBaseArchiver::OnCopyTempFileProgress))
        .Event("OnExtractFile", QStringLiteral("TZFOnExtractFileEvent"), AsZipArchiverMember(&TZFBaseArchiver::OnExtractFile));
}
