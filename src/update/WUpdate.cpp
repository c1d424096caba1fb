// The update engine's component, its control file and the version decision.
#include "update/WUpdate.h"

#include "update/UpdateLocalFiles.h"
#include "update/wucrc32.h"

#include "platform/os/Sftp.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileVersion.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"

#include <QDateTime>
#include <QDir>

#include <charconv>
#include <optional>

namespace {

constexpr quint8 ComponentVersion[4] = {2, 5, 0, 0};

// A whole decimal number (no sign, no blanks); none for anything else or above limit.
std::optional<qint64> DecimalNumber(const QString& text, qint64 limit)
{
    // Eighteen digits stay below the largest qint64 (about 9.2 * 10^18), so the sum below cannot
    // overflow before it is compared with limit. Leading zeros count towards the eighteen.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        // Comparing with the plain digits refuses the digits of other scripts, which
        // QChar::isDigit would let through.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > limit)
        return std::nullopt;
    return value;
}

// Days since 1899-12-30 of a local date and time.
TDateTime ToDateTime(const QDateTime& stamp)
{
    const QDateTime local = stamp.toLocalTime();
    // 1900-01-01 at 06:00 gives 2 + 0.25 = 2.25. Whole days come from the calendar dates, so a day
    // with a clock change does not shift the result.
    return double(QDate(1899, 12, 30).daysTo(local.date())) + double(local.time().msecsSinceStartOfDay()) / 86400000.0;
}

// A date in format (d, m and y letters give the order of the parts) with separator; none
// when the text is no valid date.
std::optional<TDateTime> ParseDate(const QString& text, const QString& format, QChar separator)
{
    // The first appearance of each letter counts and all else is skipped: "dd/mm/yyyy" gives "dmy"
    // and "yyyy-mm-dd" gives "ymd". A format that lacks one of the three letters cannot be used.
    QString order;
    for (const QChar c : format.toLower()) {
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order += c;
    }
    if (order.size() != 3)
        return std::nullopt;
    const QStringList parts = text.trimmed().split(separator);
    if (parts.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        // The limit bounds just the number of a part; whether the day and month fit together is
        // left to isValid below, which turns away 31/02.
        const std::optional<qint64> value = DecimalNumber(parts.at(i).trimmed(), 9999);
        if (!value)
            return std::nullopt;
        if (order.at(i) == u'd')
            day = int(*value);
        else if (order.at(i) == u'm')
            month = int(*value);
        else
            year = int(*value);
    }
    // The length of the text decides, not its value: in 2024 "80" becomes 2080, lies past 2074 and
    // ends as 1980, while "70" becomes 2070 and stays. "0080" has four digits and is left as the
    // year 80.
    if (parts.at(order.indexOf(u'y')).trimmed().size() <= 2) {
        // Two-digit years fall within 50 years of now.
        const int thisYear = QDate::currentDate().year();
        year += (thisYear / 100) * 100;
        if (year > thisYear + 50)
            year -= 100;
    }
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return EncodeDate(year, month, day);
}

// A time of day: hours, minutes and optional seconds with separator, optionally followed by
// the AM or PM text.
std::optional<TDateTime> ParseTime(const QString& text, QChar separator)
{
    QString rest = text.trimmed();
    // -1 means that no marker was seen and the hours are on the 24-hour clock.
    int addHours = -1;
    for (const auto& [marker, add] : {std::pair{FormatSettings.TimeAMString, 0}, std::pair{FormatSettings.TimePMString, 12}}) {
        // Each text ends with the empty string, so an empty marker has to be skipped or it would
        // pass for a match.
        if (!marker.isEmpty() && rest.endsWith(marker, Qt::CaseInsensitive)) {
            rest = rest.left(rest.size() - marker.size()).trimmed();
            addHours = add;
        }
    }
    const QStringList parts = rest.split(separator);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    // Parts that are not given stay 0, so "7" is 07:00:00.
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const std::optional<qint64> value = DecimalNumber(parts.at(i).trimmed(), 99);
        if (!value)
            return std::nullopt;
        values[i] = int(*value);
    }
    if (addHours >= 0) {
        if (values[0] < 1 || values[0] > 12)
            return std::nullopt;
        // The remainder handles twelve: 12 AM gives 0, 12 PM gives 0 + 12 = 12, and 3 PM gives 15.
        values[0] = values[0] % 12 + addHours;
    }
    if (values[0] > 23 || values[1] > 59 || values[2] > 59)
        return std::nullopt;
    return EncodeTime(values[0], values[1], values[2], 0);
}

// The XDG data folders: the user's and the first of the shared ones.
QString UserDataFolder()
{
    const QString configured = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    return configured.isEmpty() ? HomeFolder() + QStringLiteral("/.local/share") : configured;
}

QString SharedDataFolder()
{
    // Skipping empty parts means that a leading ":" does not yield an empty folder; the first real
    // entry is taken.
    const QStringList folders = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(u':', Qt::SkipEmptyParts);
    return folders.isEmpty() ? QStringLiteral("/usr/local/share") : folders.first();
}

HKEY RootOf(TLastURLReg root)
{
    return root == lurLOCALMACHINE ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

} // namespace

// Copies the settings when source is a TLastURLEntry or derived from it. Anything else, null
// included, fails the cast and goes to the base class.
void TLastURLEntry::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TLastURLEntry*>(source)) {
        FSave = other->FSave;
        FKey = other->FKey;
        FSection = other->FSection;
        FRegRoot = other->FRegRoot;
        return;
    }
    TPersistent::Assign(source);
}

void TPostUpdateInfo::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TPostUpdateInfo*>(source)) {
        FServer = other->FServer;
        FAction = other->FAction;
        FData = other->FData;
        FEnabled = other->FEnabled;
        return;
    }
    TPersistent::Assign(source);
}

// Copies what describes the file and nothing about the item's place in its list. A field added to
// the class has to be added here, or copies silently lack it.
void TFileDescription::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TFileDescription*>(source)) {
        FURL = other->FURL;
        FNewVersion = other->FNewVersion;
        FNewSize = other->FNewSize;
        FNewCheckSum = other->FNewCheckSum;
        FNewCustomVer = other->FNewCustomVer;
        FNewDate = other->FNewDate;
        FNewTime = other->FNewTime;
        FLocalVersion = other->FLocalVersion;
        FDescription = other->FDescription;
        FTargetDir = other->FTargetDir;
        FCompressed = other->FCompressed;
        FFileSize = other->FFileSize;
        FMandatory = other->FMandatory;
        FPreselect = other->FPreselect;
        FHidden = other->FHidden;
        FSelected = other->FSelected;
        return;
    }
    TCollectionItem::Assign(source);
}

// The factory passed to the base makes each new item a TFileDescription. Add, Insert and Items
// rest on that: their static_casts are unchecked and would be wrong for an item of another class.
TFileList::TFileList(TPersistent* owner)
    : TCollection(owner, QStringLiteral("TFileDescription"), [](TCollection* list) { return new TFileDescription(list); })
{
}

TFileDescription* TFileList::Add()
{
    return static_cast<TFileDescription*>(TCollection::Add());
}

TFileDescription* TFileList::Insert(int index)
{
    return static_cast<TFileDescription*>(TCollection::Insert(index));
}

TFileDescription* TFileList::Items(int index) const
{
    return static_cast<TFileDescription*>(TCollection::Items(index));
}

qint64 TFileList::TotalSize() const
{
    qint64 total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->FileSize();
    return total;
}

// Adds up the items before ActiveItem; the active one itself does not count yet. With sizes 100,
// 200 and 300 and ActiveItem 2 the result is 300, against a TotalSize of 600. Taking the smaller
// of ActiveItem and Count keeps the loop inside the list when ActiveItem lies beyond its end.
qint64 TFileList::CompletedSize() const
{
    qint64 total = 0;
    for (int i = 0; i < std::min(ActiveItem, Count()); ++i)
        total += Items(i)->FileSize();
    return total;
}

TNetUpdate::TNetUpdate(TComponent* owner)
    : TComponent(owner),
      FLastURLEntry(std::make_unique<TLastURLEntry>()),
      FPostUpdateInfo(std::make_unique<TPostUpdateInfo>()),
      FFileList(std::make_unique<TFileList>(this))
{
}

TNetUpdate::~TNetUpdate()
{
    // Both members can hold the same handle, which must be closed once. The connection goes before
    // the session.
    if (FConnection && FConnection != FInternet)
        InternetCloseHandle(FConnection);
    if (FInternet)
        InternetCloseHandle(FInternet);
}

// Goes through SetNotifiedField instead of a plain assignment, as the counterpart of Notification
// below, which has to hear of the utility's removal.
void TNetUpdate::SetUtility(TNetUpdateUtility* value)
{
    SetNotifiedField(FUtility, value);
}

void TNetUpdate::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The utility is not owned here and can go first; clearing the pointer keeps the engine from
    // using a destroyed object.
    if (operation == opRemove && component == FUtility)
        FUtility = nullptr;
}

QString TNetUpdate::Version() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(ComponentVersion[0]).arg(ComponentVersion[1]).arg(ComponentVersion[2]).arg(ComponentVersion[3]);
}

// All four must hold. GetControlFile sets the first two from the control file and clears the other
// two, so the answer concerns the current run and makes sense after its downloads.
bool TNetUpdate::AppNeedsRestart() const
{
    return FAppClose && !FAppName.isEmpty() && !FCancelled && FAppCompDownloaded;
}

void TNetUpdate::DoSuccess()
{
    if (OnSuccess)
        OnSuccess(this);
}

void TNetUpdate::DoSetAppParamBefore(QString& params)
{
    if (OnSetAppParamBefore)
        OnSetAppParamBefore(this, params);
}

void TNetUpdate::DoSetAppParamAfter(QString& params)
{
    if (OnSetAppParamAfter)
        OnSetAppParamAfter(this, params);
}

// Raises OnFileDownloaded, on the user interface thread, since downloads may run on another one.
// Unlike this one, the three Do routines above call their handlers on the caller's thread.
void TNetUpdate::CustomProcess(const QString& fileName)
{
    if (OnFileDownloaded)
        OnUiThread([&] { OnFileDownloaded(this, fileName); });
}

// Before a control file is loaded, and after it is dropped, the default is returned, so callers
// need no test of their own.
QString TNetUpdate::ControlValue(const QString& section, const QString& key, const QString& defaultValue) const
{
    return FControl ? FControl->ReadString(section, key, defaultValue) : defaultValue;
}

int TNetUpdate::ControlInteger(const QString& section, const QString& key, int defaultValue) const
{
    return FControl ? FControl->ReadInteger(section, key, defaultValue) : defaultValue;
}

// ---------------------------------------------------------------------------------------
// Prefixes, dates, versions, checksums
// ---------------------------------------------------------------------------------------

QString TNetUpdate::ConvertPrefix(const QString& name)
{
    QString value;
    if (name == u"APP")
        value = ProgramFolder();
    else if (name == u"TMP")
        value = WinTempDir();
    else if (name == u"DOC")
        value = DocumentsFolder();
    else if (name == u"LAD")
        value = UserDataFolder();
    else if (name == u"APPDATA")
        value = SharedDataFolder();
    else if (name != u"WIN" && name != u"SYS" && name != u"PF")
        return QString();
    // Ready for joining with "/" and a file name: absolute folders without their trailing
    // "/", anything else (the root, an empty value) with "." after it.
    if (!value.isEmpty() && !value.endsWith(u'/'))
        value += u'/';
    // Traced: "/tmp" becomes "/tmp/" and then "/tmp"; "/" becomes "/."; an empty value becomes
    // ".". WIN, SYS and PF reach this with an empty value and so stand for the current folder. The
    // result is therefore not empty for a known name, which lets ExpandPrefixes read an empty
    // answer as an unknown one.
    if (value.size() > 1 && value.startsWith(u'/'))
        value.chop(1);
    else
        value += u'.';
    return value;
}

QString TNetUpdate::ExpandPrefixes(const QString& path)
{
    QString result = path;
    // The handler changes result through a reference to this local, and the scan below reads it at
    // once, so OnUiThread must not return before the handler has run.
    if (OnConvertPrefix)
        OnUiThread([&] { OnConvertPrefix(this, result); });
    qsizetype open = -1;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        // A second "{" inside an open pair is taken as part of the name: "{x{APP}" looks up
        // "X{APP", finds nothing and stays as it is.
        if (c == u'{' && open < 0) {
            open = i;
        } else if (c == u'}' && open >= 0) {
            // Upper case makes the prefixes independent of case, since ConvertPrefix compares with
            // capitals.
            const QString name = result.mid(open + 1, i - open - 1).toUpper();
            const QString value = ConvertPrefix(name);
            if (!value.isEmpty()) {
                // For "{APP}/u.inf" and "/opt/a", open is 0 and i is 4: five characters give way
                // to six, i becomes 5, and the loop goes on at 6, the "/". An unknown name skips
                // this and keeps its braces.
                result.replace(open, i - open + 1, value);
                // The scan goes on after the inserted folder, so a folder whose name holds
                // braces cannot expand again and again.
                i = open + value.size() - 1;
            }
            open = -1;
        }
    }
    result.replace(u'\\', u'/');
    return result;
}

// The fallback is 1980-01-01, old enough that an unreadable date in the control file hardly counts
// as newer than a known one. An unreadable time is left out and the date stands at midnight.
TDateTime TNetUpdate::ParseControlDateTime(const QString& date, const QString& time) const
{
    TDateTime result = EncodeDate(1980, 1, 1);
    if (const std::optional<TDateTime> parsed = ParseDate(date, FDateFormat, FDateSeparator))
        result = *parsed;
    if (!time.isEmpty()) {
        if (const std::optional<TDateTime> parsed = ParseTime(time, FTimeSeparator))
            result += *parsed;
    }
    return result;
}

tfvi TNetUpdate::ParseVersionString(const QString& text)
{
    // Each part is a 32-bit decimal number of which the low 16 bits count; a part that is no
    // number, or a fifth part, makes the whole text no version.
    tfvi version;
    QChar separator;
    // A comma wins over a dot. "1,2.3" is thus split into "1" and "2.3", and the second is no
    // number, so the text is no version.
    if (text.contains(u','))
        separator = u',';
    else if (text.contains(u'.'))
        separator = u'.';
    if (separator.isNull()) {
        if (const std::optional<qint64> number = DecimalNumber(text.trimmed(), 0x7FFFFFFF)) {
            // A lone number is the major version: "5" means 5.0.0.0.
            version.versionms = qint32(quint32(*number) << 16);
            version.versionls = 0;
        }
        return version;
    }
    const QStringList parts = text.split(separator);
    if (parts.size() > 4)
        return version;
    quint32 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const std::optional<qint64> number = DecimalNumber(parts.at(i).trimmed(), 0x7FFFFFFF);
        if (!number)
            return version;
        numbers[i] = quint32(*number) & 0xFFFF;
    }
    version.versionms = qint32(numbers[0] << 16 | numbers[1]);
    version.versionls = qint32(numbers[2] << 16 | numbers[3]);
    return version;
}

QString TNetUpdate::VersionToString(const tfvi& version)
{
    // The halves are signed; shifting them as unsigned keeps a major part of 32768 or more from
    // coming out negative.
    const quint32 ms = quint32(version.versionms);
    const quint32 ls = quint32(version.versionls);
    return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
}

int TNetUpdate::FileByteSum(const QString& fileName)
{
    QFile file;
    if (!OpenLocalFile(file, fileName))
        return -1;
    // The sum starts at 0xFFFFFFFF and wraps at 32 bits, so a file with the single byte 5 gives 4.
    // The checksum in the control file must be made with the same start value.
    quint32 sum = quint32(-1);
    char block[4096];
    for (qint64 count; (count = file.read(block, sizeof block)) > 0;) {
        // char may be signed; without the cast, bytes from 0x80 up would be subtracted.
        for (qint64 i = 0; i < count; ++i)
            sum += quint8(block[i]);
    }
    return int(sum);
}

int TNetUpdate::FileSizeOf(const QString& fileName)
{
    const qint64 size = LocalFileSize(fileName);
    return size >= 0 ? int(quint32(quint64(size) & 0xFFFFFFFFu)) : -1;
}

QString TNetUpdate::ControlTextToLines(const QString& text)
{
    QString result = text;
    // The control file keeps a text on one line and writes a break as a backslash and "n"; these
    // two characters become one carriage return.
    result.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    return result;
}

tfvi TNetUpdate::GetFileVersion(const QString& fileName) const
{
    tfvi result;
    if (const std::optional<TFileVersion> version = FileVersionOf(fileName)) {
        // Packs the four parts as ParseVersionString does, so the two results can be compared half
        // by half. Without version data in the file, result keeps its initial value.
        result.versionms = qint32(quint32(version->Major & 0xFFFF) << 16 | quint32(version->Minor & 0xFFFF));
        result.versionls = qint32(quint32(version->Release & 0xFFFF) << 16 | quint32(version->Build & 0xFFFF));
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Registry values
// ---------------------------------------------------------------------------------------

QString TNetUpdate::URLGet()
{
    // Save, Key and Section must all be given, the same condition as in URLPut, so nothing is read
    // that could not have been written.
    if (!FLastURLEntry->Save() || FLastURLEntry->Key().isEmpty() || FLastURLEntry->Section().isEmpty())
        return QString();
    TRegistry registry;
    registry.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
    if (!registry.OpenKey(FLastURLEntry->Key() + u'\\' + FLastURLEntry->Section(), true))
        return QString();
    // A missing value gives an empty text, on which GetControlFileURL falls back to the URL
    // property.
    return registry.ValueExists(QStringLiteral("LastURL")) ? registry.ReadString(QStringLiteral("LastURL")) : QString();
}

void TNetUpdate::URLPut(const QString& url)
{
    if (!FLastURLEntry->Save() || FLastURLEntry->Key().isEmpty() || FLastURLEntry->Section().isEmpty())
        return;
    TRegistry registry;
    registry.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
    if (registry.OpenKey(FLastURLEntry->Key() + u'\\' + FLastURLEntry->Section(), true))
        registry.WriteString(QStringLiteral("LastURL"), url);
}

TDateTime TNetUpdate::UpdateDateGet()
{
    TDateTime result = EncodeDate(1980, 1, 1);
    // Unlike the other registry routines this one does not ask for Save: a key and section are
    // enough to make the registry the source of the date. Otherwise the time stamp of
    // FDateCheckFile serves, which DoVersionCheck sets just before it calls here. With neither,
    // 1980-01-01 remains.
    if (!FLastURLEntry->Key().isEmpty() && !FLastURLEntry->Section().isEmpty()) {
        TRegistry registry;
        registry.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
        if (registry.OpenKey(FLastURLEntry->Key() + u'\\' + FLastURLEntry->Section(), true)) {
            const QString date = registry.ValueExists(QStringLiteral("LastDate")) ? registry.ReadString(QStringLiteral("LastDate")) : QString();
            const QString time = registry.ValueExists(QStringLiteral("LastTime")) ? registry.ReadString(QStringLiteral("LastTime")) : QString();
            // The order of the parts is fixed to the one UpdateDatePut writes and does not follow
            // the DateFormat property, which describes the control file. Changing one side without
            // the other makes stored dates unreadable.
            if (const std::optional<TDateTime> parsed = ParseDate(date, QStringLiteral("dd/mm/yyyy"), FormatSettings.DateSeparator)) {
                result = *parsed;
                if (const std::optional<TDateTime> at = ParseTime(time, FormatSettings.TimeSeparator))
                    result += *at;
            }
        }
        // Set even when no stored date was found, as on a first run.
        FSaveLastDate = true;
    } else if (LocalFileExists(FDateCheckFile)) {
        if (const std::optional<QDateTime> stamp = LocalFileTime(FDateCheckFile))
            result = ToDateTime(*stamp);
    }
    return result;
}

void TNetUpdate::UpdateDatePut(TDateTime date)
{
    if (!FLastURLEntry->Save() || FLastURLEntry->Key().isEmpty() || FLastURLEntry->Section().isEmpty())
        return;
    TRegistry registry;
    registry.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
    if (!registry.OpenKey(FLastURLEntry->Key() + u'\\' + FLastURLEntry->Section(), true))
        return;
    registry.WriteString(QStringLiteral("LastDate"), FormatDateTime(QStringLiteral("dd/mm/yyyy"), date));
    if (date - double(qint64(date)) != 0)
        registry.WriteString(QStringLiteral("LastTime"), FormatDateTime(QStringLiteral("tt"), date));
}

// ---------------------------------------------------------------------------------------
// Control file and decision
// ---------------------------------------------------------------------------------------

QString TNetUpdate::GetControlFileURL()
{
    QString url;
    if (FLastURLEntry->Save() && !FLastURLEntry->Key().isEmpty() && !FLastURLEntry->Section().isEmpty())
        url = URLGet();
    // The remembered URL takes precedence; the URL property counts when nothing is remembered or
    // remembering is off.
    if (url.isEmpty())
        url = FURL;
    return ExpandPrefixes(url);
}

int TNetUpdate::GetControlFile()
{
    // Returns 0 when the control file is loaded, 4 when there is no URL or the download failed,
    // and 5 when the signature differs. The state of the last run is cleared before the first way
    // out, so a failed call leaves none of it behind.
    FCancelled = false;
    // A control file fetched before in this run goes before the next one comes.
    DropControlFile();
    // A run starts with its control file: the components an earlier run downloaded are not
    // this run's, so they neither go to the updater nor ask for a restart (the wizard starts
    // each run here, as DoUpdate does).
    FPlacedComponents.clear();
    FPlacedFolder.clear();
    FAppCompDownloaded = false;
    const QString url = GetControlFileURL();
    QString file;
    if (url.isEmpty() || !DownloadText(url, file)) {
        DoStatus(925, QString(), 2, 0);
        return 4;
    }
    DoStatus(926, QString(), 3, 0);
    FControlFileName = file;
    FControl = std::make_unique<TMemIniFile>(FControlFileName);

    int result = 0;
    // A mismatch does not stop the reading: the application values below are still filled in, and
    // it is the return value 5 that tells the caller not to go on.
    if (FSignatureCheck && ControlValue(QStringLiteral("update"), QStringLiteral("signature")) != FSignature) {
        DoStatus(927, QString(), 11, 4);
        result = 5;
    }
    FAppClose = ControlInteger(QStringLiteral("application"), QStringLiteral("appupdate"), 0) == 1;
    FAppName = ExpandPrefixes(ControlValue(QStringLiteral("application"), QStringLiteral("appname")));
    FAppParams = ControlValue(QStringLiteral("application"), QStringLiteral("appparam"));
    // Without a program name there is nothing to start again, so the request to close is dropped
    // as well.
    if (FAppName.isEmpty())
        FAppClose = false;
    if (OnSetAppParams)
        OnUiThread([&] { OnSetAppParams(this, FAppParams); });
    // Tested after the handler has run, so parameters that the handler empties also become a
    // single blank.
    if (FAppParams.isEmpty())
        FAppParams = QStringLiteral(" ");
    FAppComps = ExpandPrefixes(ControlValue(QStringLiteral("application"), QStringLiteral("appcomps")));
    FAppSilentRestart = ControlInteger(QStringLiteral("application"), QStringLiteral("silentrestart"), 0) == 1;
    return result;
}

int TNetUpdate::DoVersionCheck()
{
    const QString update = QStringLiteral("update");
    // The result names what decided: 7 no update, 6 a newer date, 8 unconditional, 9 size, 10
    // checksum, 11 version number, 12 the OnCustomValidate handler. The tests run in the order
    // date, unconditional, then the comparison with the local file, and a later one is tried while
    // the result is still 7.
    int result = 7;
    FUpdateDescription = ControlTextToLines(ControlValue(update, QStringLiteral("descr")));

    const QString date = ControlValue(update, QStringLiteral("date"));
    if (!date.isEmpty()) {
        DoStatus(928, QString(), 3, 0);
        FNewVersionDate = ParseControlDateTime(date, ControlValue(update, QStringLiteral("time")));
        // Has to be set before UpdateDateGet, which may take the current date from this file's
        // time stamp.
        FDateCheckFile = ExpandPrefixes(ControlValue(update, QStringLiteral("localversion")));
        FCurVersionDate = UpdateDateGet();
        // An equal date is not newer, so a client that has stored this date is not offered the
        // update again.
        if (FNewVersionDate > FCurVersionDate) {
            DoStatus(929, DateToStr(FNewVersionDate), 5, 0);
            result = 6;
        } else {
            DoStatus(930, QString(), 4, 0);
        }
    }
    if (!ControlValue(update, QStringLiteral("unconditional")).isEmpty() && result == 7)
        result = 8;
    if (result == 7) {
        QString newVersion = ControlValue(update, QStringLiteral("newversion"));
        const int newSize = ControlInteger(update, QStringLiteral("newsize"), 0);
        QString localVersion = ExpandPrefixes(ControlValue(update, QStringLiteral("localversion")));
        const int newChecksum = ControlInteger(update, QStringLiteral("newchecksum"), -1);
        // The comparison needs a local file and at least one thing to compare it by; a checksum of
        // -1 and a size of 0 mean not given.
        if ((!newVersion.isEmpty() || newSize > 0 || newChecksum != -1) && !localVersion.isEmpty()) {
            // The code reported follows the same precedence as CompareVersions: checksum, then
            // size, then version number. If the order changes there, it must change here.
            if (newChecksum != -1) {
                result = 10;
                DoStatus(931, QString(), 3, 0);
            } else if (newSize < 1) {
                result = 11;
                DoStatus(933, QString(), 3, 0);
            } else {
                result = 9;
                DoStatus(932, QString(), 3, 0);
            }
            // Both texts are passed by reference: a comparison by version number rewrites them in
            // dotted form, and that form is what the two info fields receive below.
            if (CompareVersions(newVersion, localVersion, newSize, newChecksum)) {
                DoStatus(929, newVersion, 5, 0);
            } else {
                DoStatus(930, QString(), 4, 0);
                result = 7;
            }
        }
        FNewVersionInfo = newVersion;
        FCurVersionInfo = localVersion;
    }
    // The handler has the last word in both directions: it starts from the decision made so far,
    // and its answer replaces the code with 12 or 7. An earlier 6 or 8 is not seen by the caller
    // then.
    if (OnCustomValidate) {
        bool allow = result != 7;
        const QString message = ControlValue(QStringLiteral("custom"), QStringLiteral("validatemsg"));
        const QString param = ControlValue(QStringLiteral("custom"), QStringLiteral("validateparam"));
        OnUiThread([&] { OnCustomValidate(this, message, param, allow); });
        result = allow ? 12 : 7;
    }
    return result;
}

// True means that the update should be taken. One criterion decides, the first one given of
// checksum, size and version number; the others are not consulted after it.
bool TNetUpdate::CompareVersions(QString& newVersion, QString& localFile, int newSize, int newCheckSum)
{
    DoStatus(979, QStringLiteral("Version compare:") + newVersion + QStringLiteral(" to local:") + localFile, 3, 0);
    if (newVersion.isEmpty() && newSize == 0 && newCheckSum == -1)
        return true;
    if (localFile.isEmpty() && FVersionCheck == vcUpdateOnly)
        return true;
    // A file that is not there yet is fetched under vcAlways; vcUpdateOnly limits updates to files
    // already installed.
    if (!LocalFileExists(localFile))
        return FVersionCheck == vcAlways;
    if (newCheckSum != -1) {
        int local = FUseCRC32 ? FileCRC32(localFile) : FileByteSum(localFile);
        if (local == 0)
            local = newCheckSum;
        const bool result = local != newCheckSum && (local != 0 || FVersionCheck == vcAlways);
        DoStatus(944, QStringLiteral("Checksum compare of %1:%2:%3").arg(localFile).arg(local).arg(newCheckSum), 3, 0);
        return result;
    }
    if (newSize > 0) {
        const int local = FileSizeOf(localFile);
        // Any difference in size counts, a smaller new file included. An empty or unreadable local
        // file (0 or -1) is replaced under vcAlways alone.
        return local != newSize && (local > 0 || FVersionCheck == vcAlways);
    }
    const tfvi local = GetFileVersion(localFile);
    const tfvi fresh = ParseVersionString(newVersion);
    DoStatus(944, QStringLiteral("Version compare of %1:%2 with %3:%4").arg(localFile, VersionToString(local), newVersion, VersionToString(fresh)), 3, 0);
    // A half of -1 stands for no version, so a text that cannot be read does not lead to an
    // update.
    if (fresh.versionms == -1 || fresh.versionls == -1)
        return false;
    // Under vcAlways a local file without a version goes on to the comparison, where its -1 halves
    // lie below those of an ordinary version.
    if ((local.versionms == -1 || local.versionls == -1) && FVersionCheck == vcUpdateOnly)
        return false;
    localFile = VersionToString(local);
    newVersion = VersionToString(fresh);
    return fresh.versionms > local.versionms || (fresh.versionms == local.versionms && fresh.versionls > local.versionls);
}

// ---------------------------------------------------------------------------------------
// Check only
// ---------------------------------------------------------------------------------------

bool TNetUpdate::NewVersionAvailable(bool initPath)
{
    if (initPath)
        SetProgramFolderCurrent();
    FCancelled = false;
    if (StartConnection() != 0)
        return false;
    if (FUpdateType == ftpUpdate) {
        if (FHost.isEmpty())
            throw Exception(QStringLiteral("No host specified"));
        if (FTPConnect() == -1)
            Error();
    }
    bool result = false;
    // A file update reads its control file without a connection. Any result of GetControlFile but
    // 0, a wrong signature included, leaves the answer at false.
    if ((FConnection || FUpdateType == fileUpdate) && GetControlFile() == 0) {
        const int decision = DoVersionCheck();
        // An unconditional update has compared nothing yet, so the file list must be read and hold
        // at least one entry before the answer is yes.
        if (decision == 8)
            result = GetFileDetails() > 0 && ProcessFileDetails() == 0;
        else
            result = decision != 7;
        if (result && OnDownloadedWhatsNew) {
            // The list belongs to this block and is freed when the handler returns, so the handler
            // must copy what it wants to keep. What it puts in res does not change the result
            // here.
            if (std::unique_ptr<TStringList> whatsNew = GetWhatsNew()) {
                int res = 1;
                OnDownloadedWhatsNew(this, whatsNew.get(), res);
            }
        }
    }
    StopConnection();
    return result;
}
