/*
 * Lists and extracts the files of cabinets and expands single SZDD files, using libmspack loaded
 * at run time. A TCabinetReader gets its decompressor when constructed; Open then reads the
 * directory, and Extract takes an index into that listing, so it needs a successful Open first.
 * ExpandSzddFile stands alone: it checks the header, decompresses, and compares the result with
 * the length the header gives. Both ways share one library object and one table of functions.
 * Failures come back as false, with a text for callers that pass errorText.
 */
#include "platform/os/Cabinet.h"
#include "platform/os/SharedLibrary.h"
#include "platform/rtl/AppPaths.h"

#include <QFile>

#include <mspack.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The size of the file of these bytes; -1 when there is none.
qint64 FileSize(const QByteArray& path)
{
    // The -1 for a missing file never equals an expected length, so the size checks after
    // decompression also catch output that was not created.
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

// The libmspack functions used here, from the library loaded at the first use.
struct TMspackApi {
    // decltype takes only the type from the header, so the pointers match the library's
    // declarations without linking against it.
    decltype(&mspack_create_cab_decompressor) create_cab_decompressor;
    decltype(&mspack_destroy_cab_decompressor) destroy_cab_decompressor;
    decltype(&mspack_create_szdd_decompressor) create_szdd_decompressor;
    decltype(&mspack_destroy_szdd_decompressor) destroy_szdd_decompressor;
};

TSharedLibrary MspackLibrary("libmspack.so.0");
TMspackApi Mspack{};

// The functions, or nullptr when libmspack cannot be loaded (MspackLibrary.ErrorText() says why).
const TMspackApi* LoadMspack()
{
    const bool loaded = MspackLibrary.Load([](TSharedLibrary::TResolver& resolve) {
        resolve(Mspack.create_cab_decompressor, "mspack_create_cab_decompressor");
        resolve(Mspack.destroy_cab_decompressor, "mspack_destroy_cab_decompressor");
        resolve(Mspack.create_szdd_decompressor, "mspack_create_szdd_decompressor");
        resolve(Mspack.destroy_szdd_decompressor, "mspack_destroy_szdd_decompressor");
    });
    return loaded ? &Mspack : nullptr;
}

QString MspackError(int code)
{
    switch (code) {
    case MSPACK_ERR_OK: return QString();
    case MSPACK_ERR_OPEN: return QStringLiteral("cannot open file");
    case MSPACK_ERR_READ: return QStringLiteral("read error");
    case MSPACK_ERR_WRITE: return QStringLiteral("write error");
    case MSPACK_ERR_SIGNATURE: return QStringLiteral("not a cabinet or compressed file");
    case MSPACK_ERR_DATAFORMAT: return QStringLiteral("damaged data");
    case MSPACK_ERR_CHECKSUM: return QStringLiteral("checksum error");
    case MSPACK_ERR_DECRUNCH: return QStringLiteral("decompression error");
    case MSPACK_ERR_NOMEMORY: return QStringLiteral("out of memory");
    // Codes without a text of their own end here, among them MSPACK_ERR_ARGS, which Extract
    // reports for a bad index.
    default: return QStringLiteral("error %1").arg(code);
    }
}

void SetError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

struct TCabinetReader::Private {
    // Stays null when the library could not be loaded or gave no decompressor; Open reports which.
    mscab_decompressor* Decompressor = nullptr;
    mscabd_cabinet* Cabinet = nullptr;
    // These records belong to Cabinet and are valid only until it is closed. They keep the order
    // of FEntries, so one index serves both.
    std::vector<mscabd_file*> Files;
    // libmspack goes on using the name passed to open until the cabinet is closed, so the bytes
    // are kept here and replaced only after the close.
    QByteArray FileName;
};

TCabinetReader::TCabinetReader() : d(std::make_unique<Private>())
{
    if (const TMspackApi* mspack = LoadMspack())
        d->Decompressor = mspack->create_cab_decompressor(nullptr);
}

TCabinetReader::~TCabinetReader()
{
    if (d->Decompressor) {
        // The cabinet is closed first, because closing it needs the decompressor.
        if (d->Cabinet)
            d->Decompressor->close(d->Decompressor, d->Cabinet);
        Mspack.destroy_cab_decompressor(d->Decompressor);
    }
}

bool TCabinetReader::Open(const QString& fileName, QString* errorText)
{
    if (!d->Decompressor) {
        // A null decompressor has two causes: if the library loads, creating the decompressor
        // failed, otherwise the loader's own text is passed on.
        SetError(errorText, LoadMspack() ? MspackError(MSPACK_ERR_NOMEMORY) : MspackLibrary.ErrorText());
        return false;
    }
    // A reader can be opened again. The old cabinet and its listing go first, so a failed Open
    // leaves the reader empty rather than showing the previous files.
    if (d->Cabinet) {
        d->Decompressor->close(d->Decompressor, d->Cabinet);
        d->Cabinet = nullptr;
    }
    d->Files.clear();
    FEntries.clear();
    d->FileName = FileSystemName(fileName);
    d->Cabinet = d->Decompressor->open(d->Decompressor, d->FileName.data());
    if (!d->Cabinet) {
        SetError(errorText, MspackError(d->Decompressor->last_error(d->Decompressor)));
        return false;
    }
    for (mscabd_file* file = d->Cabinet->files; file; file = file->next) {
        TCabinetEntry entry;
        entry.Name = QByteArray(file->filename);
        // Name keeps the raw bytes; this flag tells whether they are UTF-8.
        entry.Utf8Name = file->attribs & MSCAB_ATTRIB_UTF_NAME;
        entry.Size = file->length;
        // Year since 1980, month and day are packed from bits 9, 5 and 0: 5 March 2001 gives 21 *
        // 512 + 3 * 32 + 5 = 10853. An all-zero date is skipped, as its year would come out
        // negative.
        if (file->date_y || file->date_m || file->date_d)
            entry.DosDate = quint16(((file->date_y - 1980) << 9) | (file->date_m << 5) | file->date_d);
        // Seconds are stored in steps of two, so an odd one is rounded down: 13:45:31 gives 13 *
        // 2048 + 45 * 32 + 15 = 28079.
        entry.DosTime = quint16((file->time_h << 11) | (file->time_m << 5) | (file->time_s / 2));
        FEntries.push_back(entry);
        d->Files.push_back(file);
    }
    return true;
}

bool TCabinetReader::Extract(int index, const QString& outputFile, QString* errorText)
{
    if (!d->Cabinet || index < 0 || index >= int(d->Files.size())) {
        SetError(errorText, MspackError(MSPACK_ERR_ARGS));
        return false;
    }
    const QByteArray output = FileSystemName(outputFile);
    const int code = d->Decompressor->extract(d->Decompressor, d->Files[size_t(index)], output.constData());
    if (code != MSPACK_ERR_OK) {
        SetError(errorText, MspackError(code));
        return false;
    }
    // A success code alone is not enough: the output must have the length listed in the cabinet.
    // On failure, whatever was written stays at outputFile.
    if (FileSize(output) != qint64(d->Files[size_t(index)]->length)) {
        SetError(errorText, MspackError(MSPACK_ERR_DATAFORMAT));
        return false;
    }
    return true;
}

bool ReadSzddHeader(const QString& fileName, quint32& expandedLength, char& missingCharacter)
{
    const int fd = ::open(FileSystemName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // QFile takes over the descriptor only when its open succeeds, so after a failure it is
        // closed here.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const QByteArray header = file.read(14);
    static const char signature[8] = {'S', 'Z', 'D', 'D', char(0x88), char(0xF0), 0x27, 0x33};
    // The length is tested first, so the later reads stay within the 14 bytes. The outputs are set
    // only once the header has passed.
    if (header.size() < 14 || std::memcmp(header.constData(), signature, 8) != 0 || header.at(8) != 'A')
        return false;
    missingCharacter = header.at(9);
    // char may be signed, and a byte of 0x80 or more would then widen to a negative number and
    // spoil the length.
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    // The lowest byte comes first: 00 10 00 00 gives 4096.
    expandedLength = quint32(bytes[10]) | quint32(bytes[11]) << 8 | quint32(bytes[12]) << 16 | quint32(bytes[13]) << 24;
    return true;
}

bool ExpandSzddFile(const QString& fileName, const QString& outputFile, QString* errorText)
{
    quint32 length = 0;
    char missing = 0;
    if (!ReadSzddHeader(fileName, length, missing)) {
        SetError(errorText, MspackError(MSPACK_ERR_SIGNATURE));
        return false;
    }
    const TMspackApi* mspack = LoadMspack();
    if (!mspack) {
        SetError(errorText, MspackLibrary.ErrorText());
        return false;
    }
    msszdd_decompressor* decompressor = mspack->create_szdd_decompressor(nullptr);
    if (!decompressor) {
        SetError(errorText, MspackError(MSPACK_ERR_NOMEMORY));
        return false;
    }
    const QByteArray input = FileSystemName(fileName);
    const QByteArray output = FileSystemName(outputFile);
    const int code = decompressor->decompress(decompressor, input.constData(), output.constData());
    // Destroyed before the result is examined, so the failure returns below need no cleanup.
    mspack->destroy_szdd_decompressor(decompressor);
    if (code != MSPACK_ERR_OK) {
        SetError(errorText, MspackError(code));
        return false;
    }
    // libmspack expands a truncated file without complaint: the length decides.
    if (FileSize(output) != qint64(length)) {
        SetError(errorText, QStringLiteral("the compressed file is incomplete"));
        return false;
    }
    return true;
}
