// Message boxes, file dialogs, shell open, paths, embedded resources, image download, the
// debug log, fonts, forms, DPI and component cloning.
#include "ui/base/VodUtils.h"

#include "platform/core/Application.h"
#include "platform/core/Collection.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/os/HttpGet.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"
#include "ui/base/VodStoredValues.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFileDialog>
#include <QFontDatabase>

#include <algorithm>

namespace {

// The dialog filter "Text files|*.txt;*.text|All files|*.*" as Qt name filters. "*.*"
// means every file, as it does on Windows (on Linux it would need a dot in the name).
QStringList NameFilters(const QString& filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(u'|');
    for (qsizetype index = 0; index < parts.size(); index += 2) {
        const QString description = parts.at(index).trimmed();
        QStringList patterns;
        if (index + 1 < parts.size())
            for (const QString& pattern : parts.at(index + 1).split(u';', Qt::SkipEmptyParts))
                patterns.append(pattern.trimmed() == u"*.*" ? QStringLiteral("*") : pattern.trimmed());
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        const QString joined = patterns.join(u' ');
        result.append((description.isEmpty() ? joined : description) + QStringLiteral(" (") + joined + u')');
    }
    return result;
}

// The file dialogs belong to the application: they sit over its active window.
void PrepareFileDialog(QFileDialog& dialog, const QString& filter, const QString& folder)
{
    const QStringList filters = NameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // The descriptions are shown as written; the patterns only select.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDirectory(folder);
}

QString FirstSelectedFile(const QFileDialog& dialog)
{
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// Copies the published properties of source into target as streaming a component out and
// back in would: values by value, sub-objects property by property, collections item by
// item, references to components as they are. Each plain value set is told to target's
// record of stored values, else to its holder's.
void CopyPublishedProperties(const TObject* source, TObject* target, bool isRoot, IVodStoredValues* holder)
{
    IVodStoredValues* const notify = StoredValuesRecord(target, holder);
    if (const auto* collection = dynamic_cast<const TCollection*>(source)) {
        auto* targetCollection = dynamic_cast<TCollection*>(target);
        if (!targetCollection)
            return;
        targetCollection->Clear();
        for (int index = 0; index < collection->Count(); ++index)
            CopyPublishedProperties(collection->Items(index), targetCollection->Add(), false, notify);
    }
    // Properties that set others go first, so the copied values of those stay.
    std::vector<const TPropInfo*> properties = GetPropList(source);
    std::stable_partition(properties.begin(), properties.end(), [](const TPropInfo* p) { return p->SetFirst; });
    for (const TPropInfo* property : properties) {
        if (property->IsWriteOnly() || property->Kind == TPropertyKind::Method)
            continue;
        // The root is copied without its name, so the clone can live beside the original.
        if (isRoot && property->Name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            continue;
        const QVariant value = GetPropValue(source, *property);
        if (property->Kind != TPropertyKind::Class) {
            if (!property->IsReadOnly()) {
                SetPropValue(target, *property, value);
                if (notify)
                    notify->ValueStored(target, *property);
            }
            continue;
        }
        auto* sourceObject = value.value<TObject*>();
        if (!sourceObject || dynamic_cast<TComponent*>(sourceObject)) {
            if (!property->IsReadOnly())
                SetPropValue(target, *property, value);
            continue;
        }
        auto* targetObject = GetPropValue(target, *property).value<TObject*>();
        if (targetObject && targetObject != sourceObject)
            CopyPublishedProperties(sourceObject, targetObject, false, notify);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Dialogs and message boxes
// ---------------------------------------------------------------------------------------

bool TVodUtils::SelectFile(QString& AFileName, const QString& ADefaultFolder, const QString& AFilter,
                           const TVodUtilsFileCallBackEvent& ACallBack)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog, AFilter,
                      ADefaultFolder.isEmpty() ? GetDocumentsPath() : IncludeTrailingPathDelimiter(ADefaultFolder));
    bool result = dialog.exec() == QDialog::Accepted;
    if (result) {
        const QString chosen = FirstSelectedFile(dialog);
        result = !chosen.isEmpty();
        if (result)
            AFileName = chosen;
    }
    if (ACallBack)
        ACallBack(AFileName, result);
    return result;
}

bool TVodUtils::SaveFile(QString& AFileName, const QString& AFilter, const TVodUtilsFileCallBackEvent& ACallBack)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString folder = ExtractFilePath(AFileName);
    PrepareFileDialog(dialog, AFilter, folder.isEmpty() ? GetDocumentsPath() : folder);
    dialog.selectFile(ExtractFileName(AFileName));
    bool result = dialog.exec() == QDialog::Accepted;
    if (result) {
        QString chosen = FirstSelectedFile(dialog);
        result = !chosen.isEmpty();
        if (result) {
            if (ExtractFileExt(chosen).isEmpty())
                chosen += ExtractFileExt(AFileName);
            AFileName = chosen;
        }
    }
    if (ACallBack)
        ACallBack(AFileName, result);
    return result;
}

int TVodUtils::Message(const QString& AMessage)
{
    return MessageDlg(AMessage, mtInformation, {mbOK});
}

int TVodUtils::Message(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int AHelpContext)
{
    return MessageDlg(AMessage, ADialogType, AButtons, AHelpContext);
}

// ---------------------------------------------------------------------------------------
// Shell, download and paths
// ---------------------------------------------------------------------------------------

void TVodUtils::OpenFile(const QString& AFile, TControl*)
{
    ShellOpen(AFile);
}

void TVodUtils::OpenURL(const QString& AURL)
{
    ShellOpen(AURL);
}

TMemoryStream* TVodUtils::DownloadImage(const QString& AURL)
{
    HttpGetOptions options;
    options.UserAgent = QStringLiteral("TVodUtils");
    // Always from the server: no cached copy is used or kept.
    options.Headers = {QByteArrayLiteral("Pragma: no-cache"), QByteArrayLiteral("Cache-Control: no-cache")};
    const HttpGetResult answer = HttpGet(AURL, options);
    if (answer.Status == HttpGetStatus::InitFailed)
        throw Exception(QStringLiteral("Unable to initialize Wininet"));
    if (answer.Status != HttpGetStatus::Ok)
        throw Exception(Format(QStringLiteral("Cannot open URL %s"), {AURL}));

    auto* stream = new TMemoryStream();
    if (UpperCase(QString::fromLatin1(answer.ContentType)).contains(QLatin1String("IMAGE"))) {
        stream->WriteBuffer(answer.Body);
        stream->SetPosition(0);
    }
    return stream;
}

QString TVodUtils::GetTempPath()
{
    return TempFolder();
}

QString TVodUtils::GetAppPath()
{
    return IncludeTrailingPathDelimiter(ProgramFolder());
}

QString TVodUtils::GetDocumentsPath()
{
    return ExcludeTrailingPathDelimiter(DocumentsFolder());
}

QString TVodUtils::AddBackslash(const QString& AValue)
{
    if (AValue.isEmpty() || AValue.endsWith(u'\\'))
        return AValue;
    return AValue + u'\\';
}

QString TVodUtils::AddForwardslash(const QString& AValue)
{
    if (AValue.isEmpty() || AValue.endsWith(u'/'))
        return AValue;
    return AValue + u'/';
}

// ---------------------------------------------------------------------------------------
// Resources, cloning, log, mouse
// ---------------------------------------------------------------------------------------

quintptr TVodUtils::GetHInstance()
{
    return 1;
}

TResourceStream* TVodUtils::GetResourceStream(const QString& AResourceName, quintptr)
{
    try {
        return new TResourceStream(AResourceName);
    } catch (const EResNotFound&) {
        return nullptr;
    }
}

TComponent* TVodUtils::Clone(TComponent* AComponent)
{
    if (!AComponent)
        return nullptr;
    const TClassInfo* info = FindClassInfo(AComponent);
    // Only a registered class can be made again; its nearest registered ancestor would be
    // another class.
    if (!info || info->Construction != TConstructionKind::Component ||
        info->Name.compare(AComponent->ClassName(), Qt::CaseInsensitive) != 0)
        return nullptr;
    auto* clone = dynamic_cast<TComponent*>(CreateObject(info->Name, nullptr));
    if (!clone)
        return nullptr;
    try {
        clone->BeginLoading();
        CopyPublishedProperties(AComponent, clone, true, nullptr);
        clone->Loaded();
    } catch (...) {
        Free(clone);
        throw;
    }
    return clone;
}

void TVodUtils::Log(const QString& AMessage)
{
    qDebug().noquote() << AMessage;
}

QPointF TVodUtils::GetMousePos()
{
    return QPointF(QCursor::pos());
}

// ---------------------------------------------------------------------------------------
// Fonts, forms and DPI
// ---------------------------------------------------------------------------------------

void TVodUtils::GetFonts(TStringList* FontList)
{
    if (!FontList)
        return;
    struct UpdateGuard {
        TStringList* List;
        ~UpdateGuard() { List->EndUpdate(); }
    };
    FontList->BeginUpdate();
    UpdateGuard guard{FontList};
    FontList->Clear();
    QString last;
    for (const QString& family : QFontDatabase::families()) {
        if (FontList->Count() > 0 && AnsiSameText(family, last))
            continue;
        FontList->Add(family);
        last = family;
    }
    FontList->Sort();
}

TCustomForm* TVodUtils::GetOwnerForm(TComponent* AComponent)
{
    for (TComponent* owner = AComponent ? AComponent->Owner() : nullptr; owner; owner = owner->Owner())
        if (auto* form = dynamic_cast<TCustomForm*>(owner))
            return form;
    return nullptr;
}

TCustomForm* TVodUtils::GetParentForm(TControl* AControl)
{
    if (!AControl)
        return nullptr;
    TControl* top = AControl;
    while (top->Parent())
        top = top->Parent();
    return dynamic_cast<TCustomForm*>(top);
}

float TVodUtils::GetDPIScale(TComponent* AOwner)
{
    TCustomForm* form = Application ? dynamic_cast<TCustomForm*>(Application->MainForm()) : nullptr;
    for (TComponent* owner = AOwner; !form && owner; owner = owner->Owner())
        form = dynamic_cast<TCustomForm*>(owner);
    // Forms of the platform are always scaled; a form's font carries the pixels per inch of
    // the screen it is scaled to.
    if (!form || !form->InheritsFrom(QStringLiteral("TForm")))
        return 1.0f;
    return float(form->Font()->PixelsPerInch()) / 96.0f;
}

bool TVodUtils::IsHighDPIScale()
{
    return GetDPIScale(nullptr) > 1.0f;
}
