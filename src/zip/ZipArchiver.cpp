// The archive component: properties, options, events and their built-in dialogs, opening
// and closing.
#include "zip/ZipArchiver.h"

#include "platform/core/Thread.h"
#include "platform/gui/MessageDlg.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/ProcessCodePages.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <memory>

namespace {

// The one lock of the engine: its item loops never interleave between components.
TCriticalSection& EngineLock()
{
    static TCriticalSection lock;
    return lock;
}

const char* const OverwriteQuestion = "Overwrite file \"%s\" with \"%s\"";
const char* const PasswordCaption = "Password for \"%s\"";
const char* const PasswordPrompt = "Enter password: ";
const char* const FailureQuestion = "%s. File processing error, possibly disk is full";

} // namespace

void ZipEngineEnter()
{
    EngineLock().Enter();
}

void ZipEngineLeave()
{
    EngineLock().Leave();
}

void TZFOptions::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TZFOptions*>(source)) {
        Recurse = other->Recurse;
        StorePath = other->StorePath;
        ShareMode = other->ShareMode;
        OverwriteMode = other->OverwriteMode;
        CreateDirs = other->CreateDirs;
        ReplaceReadOnly = other->ReplaceReadOnly;
        SetAttributes = other->SetAttributes;
        SearchAttr = other->SearchAttr;
        FlushBuffers = other->FlushBuffers;
        OEMFileNames = other->OEMFileNames;
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------

TZFBaseArchiver::TZFBaseArchiver(TComponent* owner) : TComponent(owner)
{
    SetCompressionLevel(ZipArchiver::clFastest);
}

TZFBaseArchiver::~TZFBaseArchiver()
{
    // Destruction commits a pending transaction; a failure can only be logged here.
    try {
        CloseArchive();
    } catch (const std::exception& error) {
        qDebug("archive not committed on destruction: %s", error.what());
    } catch (...) {
        qDebug("archive not committed on destruction");
    }
}

void TZFBaseArchiver::SetCompressionLevel(TZFCompressionLevel value)
{
    SetCompressionMode(CompressionModeOfLevel(value));
}

void TZFBaseArchiver::SetCompressionMode(int value)
{
    if (value < 0 || value > 9)
        throw EZFException(5, this);
    FCompressionMode = value;
    FCompressionLevel = CompressionModeInfo(value).Level;
    UpdateCompressionMethod();
}

void TZFBaseArchiver::SetSpanningMode(TZFSpanningMode value)
{
    if (FActive)
        throw Exception(QStringLiteral("Cannot set spanning mode on open archive"));
    FSpanningMode = value;
}

void TZFBaseArchiver::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (value)
        OpenArchive();
    else
        CloseArchive();
}

bool TZFBaseArchiver::Exists() const
{
    return ::FileExists(FFileName);
}

int64_t TZFBaseArchiver::Size()
{
    CheckOpen();
    // A spanned set is read through a stream in which its last volume starts far out.
    if (FSpanningMode == smSpanning && !FDMHandle->VolumeBases.empty())
        return FCompressedStream->Size() - FDMHandle->VolumeBases.back();
    return FCompressedStream->Size();
}

int TZFBaseArchiver::FileCount()
{
    CheckOpen();
    int count = 0;
    for (int i = 0; i < FDMHandle->CDir.Count(); ++i) {
        const uint32_t attributes = FDMHandle->CDir.GetItemPtr(i)->CentralDir.externalAttr;
        if (!(attributes & 0x10) || (attributes & 0x0E))
            ++count;
    }
    return count;
}

QByteArray TZFBaseArchiver::Comment() const
{
    return FActive && FDMHandle ? FDMHandle->ArchiveComment : QByteArray();
}

void TZFBaseArchiver::CheckOpen() const
{
    if (!FActive || !FDMHandle)
        throw EZFException(13, this);
}

void TZFBaseArchiver::CheckNoTransaction() const
{
    if (FUpdateCount > 0)
        throw EZFException(26, this);
}

void TZFBaseArchiver::FreeArchiveStream()
{
    if (!FIsCustomStream)
        delete FCompressedStream;
    FCompressedStream = nullptr;
    FIsCustomStream = false;
}

// ---------------------------------------------------------------------------------------
// Opening and closing

TFileStream* TZFBaseArchiver::OpenArchiveFile(const QString& fileName, quint32 mode, bool readIfHeld)
{
    if (mode == fmCreate)
        return new TFileStream(fileName, fmCreate);
    const quint32 fileMode = (mode & 3) | (mode & 0xF0);
    if ((mode & 3) == fmOpenRead)
        return new TFileStream(fileName, fileMode);
    const auto held = [&] {
        return EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorMessage(EWOULDBLOCK)));
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::unique_ptr<TFileStream> stream;
        try {
            stream = std::make_unique<TFileStream>(fileName, fileMode);
        } catch (const EFOpenError&) {
            // A file this process cannot write: the open without a mode reads it.
            if (!readIfHeld)
                throw;
            break;
        }
        if (!TryLockFileExclusive(stream->Handle())) {
            // Refused rather than held: files here take no locks, and it is written as it is.
            if (errno != EWOULDBLOCK)
                return stream.release();
            if (!readIfHeld)
                throw held();
            break;
        }
        // Locked while its name still names it; else a commit beside it put a new version in
        // its place meanwhile, whose lock decides.
        if (PathNamesFile(fileName, stream->Handle()))
            return stream.release();
    }
    if (!readIfHeld)
        throw held();
    FFileOpenMode = fmOpenRead | fmShareDenyNone;
    return new TFileStream(fileName, FFileOpenMode);
}

quint32 TZFBaseArchiver::OpenModeFor(const QString& name) const
{
    return FInMemory || !::FileExists(name) ? fmCreate : fmOpenReadWrite | fmShareDenyWrite;
}

void TZFBaseArchiver::OpenArchive()
{
    FUpdated = false;
    if (!FInMemory && ExtractFileName(FFileName).isEmpty())
        throw EZFException(9, this);
    const QString name = FInMemory ? QString() : QFileInfo(FFileName).absoluteFilePath();
    OpenArchiveAt(name, OpenModeFor(name), true);
}

void TZFBaseArchiver::OpenArchive(quint32 mode)
{
    FUpdated = false;
    if (!FInMemory && ExtractFileName(FFileName).isEmpty())
        throw EZFException(10, this);
    OpenArchiveAt(FInMemory ? QString() : QFileInfo(FFileName).absoluteFilePath(), mode);
}

void TZFBaseArchiver::OpenArchiveAt(const QString& name, quint32 mode, bool readIfHeld)
{
    FUpdated = false;
    if (FInMemory && mode != fmCreate)
        throw EZFException(28, {FFileName}, this);
    // A missing file on removable media (or of a spanned set) is asked for as the last volume.
    if (mode != fmCreate && !::FileExists(name) &&
        (FSingleFileOpen || (FSpanningMode != smSpanning && !IsRemovablePath(name)))) {
        // What a killed write of a new file or set for this name left goes all the same.
        RemoveDeadNewFiles(RealPath(name), SpanStagingFolders());
        throw EZFException(12, {FFileName}, this);
    }
    CloseArchive();
    // A failed open leaves no name and no temporary file behind.
    FOpenedName = name;
    struct Unopened {
        TZFBaseArchiver* Self;
        ~Unopened()
        {
            if (Self->FActive)
                return;
            Self->FOpenedName.clear();
            if (!Self->FSpanStaging.isEmpty())
                QFile::remove(Self->FSpanStaging);
            Self->FSpanStaging.clear();
        }
    } unopened{this};
    FIsCustomStream = false;
    FFileOpenMode = mode;
    FVolumeNumberInfo.Init();
    FVolumeFileName.clear();
    if (mode == fmCreate) {
        if (!FInMemory && FSpanningMode != smNone && !FSFXStub.isEmpty()) {
            // The stub must fit on the first volume.
            const int64_t firstSize = FSpanningOptions.GetVolumeSize(true);
            if (firstSize > 0 && QFileInfo(FSFXStub).size() > firstSize)
                throw EZFException(47, this);
        }
        if (FInMemory) {
            FCompressedStream = new TMemoryStream;
        } else if (FSpanningMode == smNone && !FWriteInPlace) {
            // A new archive file (its stub and an empty directory) is put at FileName as every
            // archive file is written, then opened: whatever lay there stays until the new
            // file is complete, a link there is replaced, a FIFO or a device refused.
            {
                TMemoryStream fresh;
                TZFDirManager initial(&fresh, true, this);
                initial.SaveDir(true);
                PlaceArchiveFile(name, fresh, QString(), 19, nullptr);
            }
            try {
                FCompressedStream = OpenArchiveFile(name, fmOpenReadWrite | fmShareDenyWrite, readIfHeld);
                FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, false, this);
                FDMHandle->LoadDir();
            } catch (...) {
                FDMHandle.reset();
                FreeArchiveStream();
                throw;
            }
            FixArchiveFile(name);
            FActive = true;
            if (AfterOpen)
                AfterOpen(this);
            return;
        } else if (FSpanningMode != smNone) {
            // A new set is made in a temporary file and goes onto its volumes when it is
            // committed: a spanned set's in TempDir (its media are asked for then), a split
            // set's beside its name, where its volumes go. Whatever lies at the name stays as
            // it is until the set is complete; a FIFO, a device or a folder there is refused.
            // It is named after its name and held locked while it is written, so that the next
            // open or create of that name removes it should the process be killed (with the
            // volumes of a split set written beside their names meanwhile).
            QString target = name;
            if (FSpanningMode == smSplitting) {
                const TFileKind there = FileKindAt(name);
                if (there == TFileKind::Folder || there == TFileKind::Other)
                    throw EZFException(19, {FFileName}, this);
                // An archive there that another component writes is not to be replaced: refused
                // now, before the set is written (and again when its last volume takes the name).
                bool held = false;
                if (there == TFileKind::Regular && (HoldExistingFile(name, held), held)) {
                    EZFException refused(19, {FFileName}, this);
                    refused.AddDetail(HeldElsewhereDetail());
                    throw refused;
                }
                RemoveDeadNewFiles(name, {});
            } else {
                const QStringList folders = SpanStagingFolders(true);
                target = IncludeTrailingSlash(folders.isEmpty() ? TempFolder() : folders.first()) +
                         QFileInfo(name).fileName();
            }
            std::unique_ptr<TNewFileStream> staging = CreateStagingFile(target, 0600, FSpanStaging);
            if (!staging)
                throw EZFException(19, {FSpanningMode == smSplitting ? FFileName : StagingNameOf(target)}, this);
            FSpanDiscarded = false;
            FCompressedStream = staging.release();
        } else {
            // A repair's own output: a new file, as a volume is. A link at its name is
            // replaced, never written through; a FIFO, a device or a folder there is refused,
            // never opened for writing.
            const TFileKind there = FileKindAt(name);
            if (there == TFileKind::Folder || there == TFileKind::Other)
                throw EZFException(19, {FFileName}, this);
            if (there == TFileKind::Link && !QFile::remove(name))
                throw EZFException(19, {FFileName}, this);
            FCompressedStream = OpenArchiveFile(name, mode, false);
        }
        try {
            FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, true, this);
        } catch (...) {
            FreeArchiveStream();
            throw;
        }
        FixArchiveFile(name);
    } else {
        // What a write of the file killed midway left is put right before the file is read.
        PutRightKilledCommits(name);
        FSpanningMode = smNone;
        const bool openCorrupted = FOpenCorruptedArchives;
        FOpenCorruptedArchives = false;
        bool endFound = false;
        QString lastName = name;
        try {
            endFound = OpenLastVolume(readIfHeld, lastName);
        } catch (...) {
            FOpenCorruptedArchives = openCorrupted;
            FDMHandle.reset();
            FreeArchiveStream();
            throw;
        }
        if (!endFound && IsSelfExtractorName() && ::FileExists(VolumeName(-1, true))) {
            // A self-extractor whose directory is in the split set's last file.
            lastName = VolumeName(-1, true);
            FDMHandle.reset();
            FreeArchiveStream();
            try {
                FCompressedStream = OpenArchiveFile(lastName, FFileOpenMode, readIfHeld);
                FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, false, this);
                endFound = FDMHandle->HasCentralDirEnd();
            } catch (...) {
                FOpenCorruptedArchives = openCorrupted;
                FDMHandle.reset();
                FreeArchiveStream();
                throw;
            }
            if (!endFound) {
                FDMHandle.reset();
                FreeArchiveStream();
                lastName = name;
                FCompressedStream = OpenArchiveFile(name, FFileOpenMode, readIfHeld);
                FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, false, this);
            }
        }
        FOpenCorruptedArchives = openCorrupted;
        if (!endFound && !FOpenCorruptedArchives) {
            FDMHandle.reset();
            FreeArchiveStream();
            throw EZFException(48, this);
        }
        try {
            LoadVolumeSet(lastName, endFound ? FDMHandle->CentralDirEnd.diskNumber : 0);
        } catch (...) {
            FDMHandle.reset();
            FreeArchiveStream();
            throw;
        }
        FixArchiveFile(lastName);
    }
    FActive = true;
    if (AfterOpen)
        AfterOpen(this);
}

void TZFBaseArchiver::FixArchiveFile(const QString& name)
{
    FArchivePath.clear();
    FArchiveIdentity = {};
    auto* file = dynamic_cast<THandleStream*>(FCompressedStream);
    if (FInMemory || FIsCustomStream || FSpanningMode != smNone || !FDMHandle || !FDMHandle->VolumeBases.empty() ||
        !file || !FileIdentityOf(file->Handle(), FArchiveIdentity))
        return;
    FArchivePath = RealPath(name);
}

bool TZFBaseArchiver::OpenLastVolume(bool readIfHeld, QString& lastName)
{
    lastName = ArchiveName();
    if (!QFileInfo(lastName).isFile()) {
        FSpanningMode = smSpanning;
        lastName = RequestVolume(-1, -1);
    }
    while (true) {
        FCompressedStream = OpenArchiveFile(lastName, FFileOpenMode, readIfHeld);
        FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, false, this);
        if (FDMHandle->HasCentralDirEnd())
            return true;
        if (IsSelfExtractorName() || FSingleFileOpen || !IsRemovablePath(ArchiveName()))
            return false;
        // The first or a middle volume of a spanned set: the last one holds the directory.
        FDMHandle.reset();
        FreeArchiveStream();
        FSpanningMode = smSpanning;
        lastName = RequestVolume(-1, -1);
    }
}

void TZFBaseArchiver::OpenArchive(TStream* stream, bool create)
{
    if (FSpanningMode != smNone)
        throw EZFException(51, this);
    CloseArchive();
    FCompressedStream = stream;
    FIsCustomStream = true;
    FFileOpenMode = create ? fmCreate : (fmOpenReadWrite | fmShareDenyWrite);
    if (create) {
        // The stream is emptied (the new directory manager puts the stub in, once it could read
        // it), and an empty directory makes it a valid archive from the start.
        try {
            FDMHandle = std::make_unique<TZFDirManager>(stream, true, this);
            if (FDMHandle->StubSize == 0)
                stream->SetSize(0);
            FDMHandle->SaveDir(true);
        } catch (...) {
            FDMHandle.reset();
            FreeArchiveStream();
            throw;
        }
    } else {
        FDMHandle = std::make_unique<TZFDirManager>(stream, false, this);
        try {
            FDMHandle->LoadDir();
        } catch (...) {
            FDMHandle.reset();
            FreeArchiveStream();
            throw;
        }
    }
    FActive = true;
    if (AfterOpen)
        AfterOpen(this);
}

void TZFBaseArchiver::CloseArchive()
{
    // A pending transaction is committed; its failure is raised once the archive is closed.
    std::exception_ptr failure;
    if (FActive && FDMHandle && FCompressedStream) {
        try {
            if (FUpdateCount > 0) {
                FUpdateCount = 1;
                EndUpdate();
            }
            const bool writable =
                FCompressedStream && (FFileOpenMode == fmCreate || (FFileOpenMode & 3) != fmOpenRead);
            if (writable && FCompressedStream->Size() == FDMHandle->StubSize) {
                // A new archive holding nothing: an empty directory makes it a valid archive.
                FDMHandle->SaveDir(true);
            }
            // A new set still in its temporary file goes onto its volumes now, unless its
            // transaction was cancelled or failed.
            if (!FSpanStaging.isEmpty() && !FSpanDiscarded)
                WriteNewSet();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    FUpdateCount = 0;
    FActive = false;
    FDMHandle.reset();
    FreeArchiveStream();
    FArchivePath.clear();
    FArchiveIdentity = {};
    FOpenedName.clear();
    if (!FSpanStaging.isEmpty())
        QFile::remove(FSpanStaging);
    FSpanStaging.clear();
    FSpanDiscarded = false;
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------
// Events and their built-in dialogs

void TZFBaseArchiver::DoOverallProgress(double progress, TZFProcessOperation operation, TZFProgressPhase phase,
                                        bool& cancel)
{
    cancel = false;
    if (OnOverallProgress)
        OnOverallProgress(this, progress, operation, phase, cancel);
}

void TZFBaseArchiver::DoFileProgress(const QString& fileName, double progress, TZFProcessOperation operation,
                                     TZFProgressPhase phase, bool& cancel)
{
    cancel = false;
    if (OnFileProgress)
        OnFileProgress(this, fileName, progress, operation, phase, cancel);
}

void TZFBaseArchiver::DoConfirmOverwrite(const QString& sourceFileName, QString& destFileName, bool& confirm)
{
    if (OnConfirmOverwrite) {
        OnConfirmOverwrite(this, sourceFileName, destFileName, confirm);
        return;
    }
    const QString text = Format(QString::fromLatin1(OverwriteQuestion), {destFileName, sourceFileName});
    switch (MessageDlg(text, mtConfirmation, {mbYes, mbNo, mbNoToAll, mbYesToAll})) {
    case mrYes: confirm = true; break;
    case mrNoToAll:
        confirm = false;
        FOptions.OverwriteMode = omNever;
        break;
    case mrYesToAll:
        confirm = true;
        FOptions.OverwriteMode = omAlways;
        break;
    default: confirm = false; break;
    }
}

void TZFBaseArchiver::DoConfirmProcessFile(const QString& fileName, TZFProcessOperation operation, bool& confirm)
{
    confirm = true;
    if (OnConfirmProcessFile)
        OnConfirmProcessFile(this, fileName, operation, confirm);
}

void TZFBaseArchiver::PasswordDialogLayout(int w, int h, TPasswordDialogRequest& request)
{
    request.ClientSize = QSize(180 * w / 4, 63 * h / 8);
    request.LabelPos = QPoint(8 * w / 4, 8 * h / 8);
    request.EditRect = QRect(8 * w / 4, 19 * h / 8, 164 * w / 4, 0);
    request.OkRect = QRect(38 * w / 4, 41 * h / 8, 50 * w / 4, 14 * h / 8);
    request.CancelRect = QRect(92 * w / 4, 41 * h / 8, 50 * w / 4, 14 * h / 8);
}

void TZFBaseArchiver::DoPassword(const QString& fileName, QByteArray& newPassword, bool& skipFile)
{
    if (OnPassword) {
        OnPassword(this, fileName, newPassword, skipFile);
        return;
    }
    TPasswordDialogRequest request;
    request.Caption = Format(QString::fromLatin1(PasswordCaption), {fileName});
    request.Prompt = QString::fromLatin1(PasswordPrompt);
    request.MaxLength = 255;
    request.PasswordChar = u'*';
    int w = 0, h = 0;
    DialogFontUnits(w, h);
    PasswordDialogLayout(w, h, request);
    QString typed;
    if (CurrentPasswordDialogService()->Ask(request, typed)) {
        newPassword = CodePageFromString(typed, ProcessAnsiCodePage);
        skipFile = false;
    } else {
        skipFile = true;
    }
}

void TZFBaseArchiver::DoProcessFileFailure(const QString& fileName, TZFProcessOperation operation, int nativeError,
                                           int errorCode, const QString& errorMessage, TZFAction& action)
{
    if (OnProcessFileFailure) {
        OnProcessFileFailure(this, fileName, operation, nativeError, errorCode, errorMessage, action);
        return;
    }
    if (nativeError == 45) {
        action = fxaAbort;
        return;
    }
    int answer;
    if (nativeError == 61)
        answer = MessageDlg(errorMessage, mtError, {mbAbort, mbIgnore});
    else
        answer = MessageDlg(Format(QString::fromLatin1(FailureQuestion), {errorMessage}), mtError,
                            {mbAbort, mbRetry, mbIgnore});
    action = answer == mrRetry ? fxaRetry : answer == mrIgnore ? fxaIgnore : fxaAbort;
}

void TZFBaseArchiver::DoExtractFile(QString& fileName, uint32_t& fileAttr, const QByteArray& comment)
{
    if (OnExtractFile)
        OnExtractFile(this, fileName, fileAttr, comment);
}

// ---------------------------------------------------------------------------------------

TZipArchiver::TZipArchiver(TComponent* owner) : TZFBaseArchiver(owner)
{
    isZIPFormat = true;
    FZip64Mode = zmDisabled;
    UpdateCompressionMethod();
}
