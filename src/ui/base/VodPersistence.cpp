/*
 * Saves an object's published properties as JSON and loads them back, led by the class registry
 * and the property tables. TVodPersistence sets up a TVodWriter or TVodReader from the global
 * settings and runs it. The writer walks the properties sorted by name and recurses into
 * containers and nested objects; the reader fills existing objects and makes new ones for
 * container items. Both sides share the predicates for colours, string items and exclusion, which
 * keeps their choices in step. References to objects are collected during the read and resolved by
 * SolveReferences after it.
 */
#include "ui/base/VodPersistence.h"

#include "platform/core/Collection.h"
#include "platform/rtl/Classes.h"
#include "platform/gdiplus/GdiTypes.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodJSONWriter.h"
#include "ui/base/VodStoredValues.h"
#include "ui/base/VodUtils.h"

#include <QScopedValueRollback>

#include <algorithm>

// Name of the member that holds an object's class, expected first in each object. With an empty
// key none is written or read, and new objects get the base class the caller asks for.
QString PersistenceTypeKey = QStringLiteral("$type");
TVodExcludePropertyListArray PersistenceExcludeProperties;
// SaveSettingsToStream and LoadSettingsFromStream hand these two to their writer or reader. The
// setters of TVodWriter and TVodReader overwrite them too, so a value set there stays in force for
// later saves and loads.
TObject* PersistenceIOReference = nullptr;
TObject* PersistenceRootObject = nullptr;
TVodReaderCustomReadPropertyEvent PersistenceCustomReadProperty;
TVodWriterCustomWritePropertyEvent PersistenceCustomWriteProperty;

void InitializeVodPersistence()
{
    PersistenceTypeKey = QStringLiteral("$type");
    RegisterCollectionClasses();
}

void FinalizeVodPersistence()
{
    PersistenceTypeKey.clear();
    PersistenceExcludeProperties.clear();
}

namespace {

// Floating values are written and read with "." and ","; the caller's separators come back
// when the save or load ends, however it ends.
class TSeparatorScope {
public:
    TSeparatorScope() : FDecimal(FormatSettings.DecimalSeparator), FThousand(FormatSettings.ThousandSeparator)
    {
        // FormatSettings is global and WriteDouble formats through it, so a local decimal comma
        // would give 1,5 where JSON needs 1.5.
        FormatSettings.DecimalSeparator = u'.';
        FormatSettings.ThousandSeparator = u',';
    }
    ~TSeparatorScope()
    {
        FormatSettings.DecimalSeparator = FDecimal;
        FormatSettings.ThousandSeparator = FThousand;
    }
    TSeparatorScope(const TSeparatorScope&) = delete;
    TSeparatorScope& operator=(const TSeparatorScope&) = delete;

private:
    QChar FDecimal;
    QChar FThousand;
};

// Frees an object made while reading: a component as the class library frees it.
void FreeObject(TObject* object)
{
    if (auto* component = dynamic_cast<TComponent*>(object))
        Free(component);
    else
        delete object;
}

// Lets TOwnedObject free a partly read object when an exception cuts the reading short.
struct TObjectDeleter {
    void operator()(TObject* object) const { FreeObject(object); }
};
using TOwnedObject = std::unique_ptr<TObject, TObjectDeleter>;

// The object's published properties sorted by name, as the class library's property list.
std::vector<const TPropInfo*> SortedProperties(const TObject* object)
{
    std::vector<const TPropInfo*> properties = GetPropList(object);
    // The order in the text thus depends on the names and not on the property table; the stable
    // sort keeps names that compare equal in table order.
    std::stable_sort(properties.begin(), properties.end(), [](const TPropInfo* left, const TPropInfo* right) {
        return CompareText(left->Name, right->Name) < 0;
    });
    return properties;
}

// Ignores case and returns the first match. Null means an unknown name, whose value ReadMembers
// skips, so text with a property the class lacks still loads.
const TPropInfo* FindProperty(const std::vector<const TPropInfo*>& properties, const QString& name)
{
    for (const TPropInfo* property : properties)
        if (property->Name.compare(name, Qt::CaseInsensitive) == 0)
            return property;
    return nullptr;
}

// An Integer property counts as a colour through its type name. Writer and reader both ask here,
// since a colour is stored as a string and other integers as numbers.
bool IsColorProperty(const TPropInfo& property)
{
    return property.Kind == TPropertyKind::Color ||
           (property.Kind == TPropertyKind::Integer && TVodPersistence::IsColor(property.TypeName));
}

// "#RRGGBB" of a colour, red first; "gcNull" for -1.
QString ColorToJSON(TColor color)
{
    // -1 has its own word, so it has to be caught before the conversion to red, green and blue.
    if (color == -1)
        return QStringLiteral("gcNull");
    const TColor rgb = ColorToRGB(color);
    // Red sits in the lowest byte. For 0x00FF8000 the bytes come out as 00, 80 and FF, giving
    // "#0080FF".
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The colour of "#RRGGBB" ("gcNull" is -1); a pair that is no hexadecimal number raises
// EConvertError.
TColor ColorFromJSON(const QString& text)
{
    if (text == QLatin1String("gcNull"))
        return -1;
    // Copy counts from 1, so position 2 skips the #. "#0080FF" gives $00, $80 and $FF, put
    // together as 0x00 | 0x8000 | 0xFF0000 = 0xFF8000.
    const int red = StrToInt(QLatin1Char('$') + Copy(text, 2, 2));
    const int green = StrToInt(QLatin1Char('$') + Copy(text, 4, 2));
    const int blue = StrToInt(QLatin1Char('$') + Copy(text, 6, 2));
    return TColor(red | (green << 8) | (blue << 16));
}

// Picks out the one property that is followed by an extra IsFMX member in the text.
bool IsFontSize(const TObject* object, const TPropInfo& property)
{
    return property.Name.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0 &&
           object->InheritsFrom(QStringLiteral("TFont"));
}

// An object that implements IVodPropertyFilter decides alone; the global list is not looked at for
// it.
bool IsExcluded(const TObject* object, const TPropInfo& property, bool writing)
{
    if (const auto* filter = dynamic_cast<const IVodPropertyFilter*>(object))
        return writing ? !filter->CanWriteProperty(object, property.Name, property.Kind)
                       : !filter->CanReadProperty(object, property.Name, property.Kind);
    return TVodUtils::IndexOfTextInArray(property.Name, PersistenceExcludeProperties) >= 0;
}

// Writer and reader both use this to choose between plain strings and objects for the items; if
// they differed, saved lists could not be read back.
bool IsStringItems(const TClassInfo& shapeInfo)
{
    return shapeInfo.Container == TContainerShape::StringList ||
           (shapeInfo.Container == TContainerShape::GenericList &&
            shapeInfo.ItemClassName.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0);
}

int ItemCount(const TContainerAccess& access, const TObject* container)
{
    return access.Count ? access.Count(container) : 0;
}

} // namespace

// ---- TVodWriter -----------------------------------------------------------------------

TVodWriter::TVodWriter(TStream* AStream) : FWriter(std::make_unique<TVodJSONWriter>(AStream)) {}

// Destroying FWriter is what sends the text to the stream, so the output is there after the
// TVodWriter is gone and not before.
TVodWriter::~TVodWriter() = default;

void TVodWriter::SetIOReference(TObject* value)
{
    FIOReference = value;
    PersistenceIOReference = value;
}

void TVodWriter::SetRootObject(TObject* value)
{
    FRootObject = value;
    PersistenceRootObject = value;
}

void TVodWriter::SetExcludeProperties(const TVodExcludePropertyListArray& value)
{
    FExcludeProperties = value;
    // IsExcluded reads the global list, so this assignment is the one that takes effect.
    PersistenceExcludeProperties = value;
}

void TVodWriter::Write(const TObject* AObject)
{
    // Without an owner and a property the IsAssignable test is bypassed, so a root component is
    // written in full and not just as its name.
    WriteObjectValue(AObject, nullptr, nullptr);
}

// Writes an object with the single member AName, the form ReadArray expects. Null entries become
// null, which ReadArray drops: A, null, B comes back as A, B.
void TVodWriter::WriteArray(const QString& AName, const TVodObjectArray& AArray)
{
    FWriter->WriteBeginObject().WriteName(AName).WriteBeginArray();
    for (const TObject* object : AArray) {
        if (object)
            WriteNestedObject(object);
        else
            FWriter->WriteNull();
    }
    FWriter->WriteEndArray().WriteEndObject();
}

// Decides whether a property is stored as a component name instead of a nested object. Null passes
// too and gives an empty string; the event may overrule the default either way.
bool TVodWriter::IsAssignable(const TObject* AOwner, const TPropInfo& AProperty, const TObject* AValue)
{
    bool assignable = !AValue || TVodPersistence::IsComponent(AValue);
    if (OnCustomIsAssignableProperty)
        OnCustomIsAssignableProperty(AOwner, AProperty.Name, assignable);
    return assignable;
}

// Tries the forms in a fixed order: component name, null, container, reference id, nested object.
// The order matters: a container is written as such even if the reference handler would claim its
// class.
void TVodWriter::WriteObjectValue(const TObject* AObject, const TObject* AOwner, const TPropInfo* AProperty)
{
    if (AProperty && IsAssignable(AOwner, *AProperty, AObject)) {
        const auto* component = dynamic_cast<const TComponent*>(AObject);
        FWriter->WriteString(component ? component->Name() : QString());
        return;
    }
    if (!AObject) {
        FWriter->WriteNull();
        return;
    }
    if (const TClassInfo* shapeInfo = TVodPersistence::ContainerClassInfo(AObject)) {
        const TContainerAccess& access = shapeInfo->Access;
        const int count = ItemCount(access, AObject);
        switch (shapeInfo->Container) {
        case TContainerShape::Picture: {
            if (!access.SaveData || (access.IsEmpty && access.IsEmpty(AObject))) {
                FWriter->WriteString(QString());
                return;
            }
            TMemoryStream data;
            data.WriteBuffer(access.SaveData(AObject));
            FWriter->WriteString(TVodUtils::SaveStreamToHexStr(&data));
            return;
        }
        case TContainerShape::Dictionary:
            // One object per entry, so the array keeps their order: [{"a":{...}},{"b":{...}}].
            // Values are passed on without a property, and a component among them is therefore
            // written in full.
            FWriter->WriteBeginArray();
            for (int index = 0; index < count; ++index) {
                FWriter->WriteBeginObject().WriteName(access.Text ? access.Text(AObject, index) : QString());
                WriteObjectValue(access.Item ? access.Item(AObject, index) : nullptr, nullptr, nullptr);
                FWriter->WriteEndObject();
            }
            FWriter->WriteEndArray();
            return;
        case TContainerShape::StringList:
        case TContainerShape::GenericList:
        case TContainerShape::List:
        case TContainerShape::Collection:
            FWriter->WriteBeginArray();
            for (int index = 0; index < count; ++index) {
                if (IsStringItems(*shapeInfo))
                    FWriter->WriteString(access.Text ? access.Text(AObject, index) : QString());
                else
                    WriteObjectValue(access.Item ? access.Item(AObject, index) : nullptr, nullptr, nullptr);
            }
            FWriter->WriteEndArray();
            return;
        case TContainerShape::None:
            break;
        }
    }
    // The cast of a null IO reference is null, so without a handler the object is written in full.
    // An id replaces the object, and SolveReferences later turns it back into a pointer.
    if (auto* handler = dynamic_cast<IVodObjectReferenceHandler*>(FIOReference)) {
        if (handler->IsReference(AObject->ClassName())) {
            QString id;
            handler->GetReferenceId(AObject, id);
            FWriter->WriteString(id);
            return;
        }
    }
    WriteNestedObject(AObject);
}

void TVodWriter::WriteNestedObject(const TObject* AObject)
{
    FWriter->WriteBeginObject();
    // Has to be the first member: ReadNewObject and ReadObjectInPlace look for it nowhere else.
    if (!PersistenceTypeKey.isEmpty())
        FWriter->WriteName(PersistenceTypeKey).WriteString(AObject->ClassName());
    for (const TPropInfo* property : SortedProperties(AObject))
        WriteProperty(AObject, *property);
    FWriter->WriteEndObject();
}

void TVodWriter::WriteProperty(const TObject* AObject, const TPropInfo& AProperty)
{
    if (IsExcluded(AObject, AProperty, true))
        return;
    // Runs before the name is written, so a handler that writes the property itself must write
    // name and value and then clear canWrite.
    if (OnCustomWriteProperty) {
        bool canWrite = true;
        OnCustomWriteProperty(AObject, AProperty.Name, AProperty.Kind, FWriter.get(), canWrite);
        if (!canWrite)
            return;
    }
    // The name is held back until the next value, so each path below has to write one; with none,
    // the following WriteName or the closing call raises EMissingValue.
    FWriter->WriteName(AProperty.Name);

    if (AProperty.Kind == TPropertyKind::Method) {
        // The handler's name when it is a method of the root object's class.
        const TClassInfo* rootClass = FindClassInfo(FRootObject);
        if (!FRootObject || !IsEventAssigned(AObject, AProperty)) {
            FWriter->WriteNull();
            return;
        }
        const QString name = GetEventHandlerName(AObject, AProperty);
        const bool known = rootClass && !name.isEmpty() && FindMethod(rootClass->Name, name);
        FWriter->WriteString(known ? name : QString());
        return;
    }
    // There is no value to fetch; ReadProperty expects null in its place.
    if (AProperty.IsWriteOnly()) {
        FWriter->WriteNull();
        return;
    }
    const QVariant value = GetPropValue(AObject, AProperty);
    // Ahead of the switch, where an Integer colour would be written as a number while ReadProperty
    // looks for a string.
    if (IsColorProperty(AProperty)) {
        FWriter->WriteString(ColorToJSON(TColor(value.toLongLong())));
        return;
    }
    switch (AProperty.Kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Int64:
    case TPropertyKind::Color:
        FWriter->WriteInteger(value.toLongLong());
        break;
    case TPropertyKind::Set:
        FWriter->WriteInteger(qint64(value.toULongLong()));
        break;
    case TPropertyKind::Enumeration:
        // Stored as the ordinal: inserting a name in the middle of the enumeration changes what
        // saved texts mean.
        FWriter->WriteInteger(value.toInt());
        break;
    case TPropertyKind::Boolean:
        FWriter->WriteBoolean(value.toBool());
        break;
    case TPropertyKind::Float:
        FWriter->WriteDouble(value.toDouble());
        break;
    case TPropertyKind::String:
        FWriter->WriteString(value.toString());
        break;
    case TPropertyKind::Class:
        WriteObjectValue(value.value<TObject*>(), AObject, &AProperty);
        break;
    case TPropertyKind::Method:
        break;
    }
    // ReadProperty looks for this marker right behind the size; false means that the number needs
    // no conversion from pixels.
    if (IsFontSize(AObject, AProperty))
        FWriter->WriteName(QStringLiteral("IsFMX")).WriteBoolean(false);
}

// ---- TVodReader -----------------------------------------------------------------------

TVodReader::TVodReader(TStream* AStream) : FReader(std::make_unique<TVodJSONReader>(AStream)) {}

TVodReader::~TVodReader() = default;

void TVodReader::SetIOReference(TObject* value)
{
    FIOReference = value;
    PersistenceIOReference = value;
}

void TVodReader::SetRootObject(TObject* value)
{
    FRootObject = value;
    PersistenceRootObject = value;
}

void TVodReader::SetExcludeProperties(const TVodExcludePropertyListArray& value)
{
    FExcludeProperties = value;
    PersistenceExcludeProperties = value;
}

// The caller owns the result. References stay unset until SolveReferences is called.
TObject* TVodReader::Read(const QString& AClass)
{
    return ReadNewObject(AClass);
}

void TVodReader::Read(TObject* AObject)
{
    // A container at the root is stored as an array or a string and other objects in braces, so
    // the choice has to match WriteObjectValue.
    if (const TClassInfo* shapeInfo = TVodPersistence::ContainerClassInfo(AObject))
        ReadContainer(AObject, *shapeInfo);
    else
        ReadObjectInPlace(AObject);
}

TVodObjectArray TVodReader::ReadArray(const QString& AName)
{
    // Owns the objects until the text has been read to its end, so an error in the fifth object
    // frees the first four.
    std::vector<TOwnedObject> objects;
    FReader->ReadBeginObject();
    while (FReader->HasNext()) {
        // Compared with case, unlike property names. If AName occurs twice, the objects of both
        // arrays end up in the result.
        if (FReader->ReadName() != AName) {
            FReader->SkipValue();
            continue;
        }
        FReader->ReadBeginArray();
        while (FReader->HasNext()) {
            if (FReader->IsNull()) {
                FReader->ReadNull();
                continue;
            }
            objects.emplace_back(ReadNewObject(QString()));
        }
        FReader->ReadEndArray();
    }
    FReader->ReadEndObject();
    TVodObjectArray result;
    for (TOwnedObject& object : objects)
        result.push_back(object.release());
    return result;
}

// Call after the read, when the objects that the ids name exist. The instances noted during the
// read must still be alive, as their properties are set here.
void TVodReader::SolveReferences()
{
    auto* handler = dynamic_cast<IVodObjectReferenceHandler*>(FIOReference);
    if (!handler)
        return;
    for (const auto& reference : FReferences)
        if (reference->Prop->Setter)
            SetPropValue(reference->Instance, *reference->Prop,
                         QVariant::fromValue(handler->FindReference(reference->Id)));
}

TObject* TVodReader::MakeObject(const QString& AClassName, const QString& ABaseClass)
{
    TObject* object = nullptr;
    if (auto* factory = dynamic_cast<IVodObjectFactory*>(FIOReference))
        object = factory->CreateObject(AClassName, ABaseClass);
    else if (auto* handler = dynamic_cast<IVodObjectReferenceHandler*>(FIOReference))
        object = handler->CreateObject(AClassName, ABaseClass);
    else
        // Also when an IO reference offers no factory (FromJSON makes the loaded object the
        // IO reference): the registry makes the object, so nested items can still be read.
        object = TVodPersistence::CreateObject(AClassName, ABaseClass);
    // Callers rely on a non-null result, so a null from the factory or the handler becomes an
    // exception here.
    if (!object)
        throw EVodReaderException(QStringLiteral("Type \"%1\" not supported").arg(AClassName));
    return object;
}

TObject* TVodReader::ReadNewObject(const QString& ABaseClass)
{
    FReader->ReadBeginObject();
    QString className = ABaseClass;
    if (!PersistenceTypeKey.isEmpty()) {
        // Peek guards ReadName: an object without members raises this message too.
        if (FReader->Peek() != jstoName || FReader->ReadName() != PersistenceTypeKey)
            throw EVodReaderException(
                QStringLiteral("\"%1\" property not found in Object descriptor.").arg(PersistenceTypeKey));
        className = FReader->ReadString();
    }
    TOwnedObject object(MakeObject(className, ABaseClass));
    ReadMembers(object.get());
    FReader->ReadEndObject();
    return object.release();
}

void TVodReader::ReadObjectInPlace(TObject* AObject)
{
    FReader->ReadBeginObject();
    if (!PersistenceTypeKey.isEmpty()) {
        if (FReader->Peek() != jstoName || FReader->ReadName() != PersistenceTypeKey)
            throw EVodReaderException(
                QStringLiteral("\"%1\" property not found in Object descriptor.").arg(PersistenceTypeKey));
        // The stored class name is consumed but not compared, as AObject keeps its own class.
        FReader->ReadString();
    }
    ReadMembers(AObject);
    FReader->ReadEndObject();
}

// Reads the members in two passes when a property has SetFirst. For members A, B, C with SetFirst
// on B the order is B, A, C. Unknown names are skipped.
void TVodReader::ReadMembers(TObject* AObject)
{
    // Every object whose members are read, made here or read in place, tells its values to
    // its own record, else to its holder's.
    QScopedValueRollback<IVodStoredValues*> record(FStoredValues, StoredValuesRecord(AObject, FStoredValues));
    const std::vector<const TPropInfo*> properties = GetPropList(AObject);
    // Members of properties that set others are read first, wherever they stand, so that the
    // stored values of the others win. The look-ahead walks all members before it sets
    // anything, so text that breaks off raises while the object is still untouched.
    std::vector<const TPropInfo*> readFirst;
    if (std::any_of(properties.begin(), properties.end(), [](const TPropInfo* p) { return p->SetFirst; })) {
        const TVodJSONReader::TBookmark members = FReader->Bookmark();
        std::vector<std::pair<const TPropInfo*, TVodJSONReader::TBookmark>> values;
        while (FReader->HasNext()) {
            const TPropInfo* property = FindProperty(properties, FReader->ReadName());
            if (property && property->SetFirst)
                values.emplace_back(property, FReader->Bookmark());
            FReader->SkipValue();
        }
        for (const auto& [property, value] : values) {
            FReader->Restore(value);
            ReadProperty(AObject, *property);
            readFirst.push_back(property);
        }
        FReader->Restore(members);
    }
    while (FReader->HasNext()) {
        const TPropInfo* property = FindProperty(properties, FReader->ReadName());
        // A property from the first pass is skipped here, since setting it again could undo
        // members restored in the meantime.
        if (property && std::find(readFirst.begin(), readFirst.end(), property) == readFirst.end())
            ReadProperty(AObject, *property);
        else
            FReader->SkipValue();
    }
}

// Whatever the path, the member's value has to be consumed, or the reader would take the rest of
// it for the next member.
void TVodReader::ReadProperty(TObject* AObject, const TPropInfo& AProperty)
{
    if (IsExcluded(AObject, AProperty, false)) {
        FReader->SkipValue();
        return;
    }
    if (OnCustomReadProperty) {
        // A handler that clears canRead must have consumed the value itself, since nothing is
        // skipped here; one that leaves it set must not have moved the reader.
        bool canRead = true;
        OnCustomReadProperty(AObject, AProperty.Name, AProperty.Kind, FReader.get(), canRead);
        if (!canRead)
            return;
    }
    if (AProperty.Kind == TPropertyKind::Method) {
        ReadEvent(AObject, AProperty);
        return;
    }
    if (AProperty.Kind == TPropertyKind::Class) {
        ReadClassProperty(AObject, AProperty);
        return;
    }
    if (AProperty.IsWriteOnly()) {
        FReader->ReadNull();
        return;
    }

    QVariant value;
    if (IsColorProperty(AProperty)) {
        value = ColorFromJSON(FReader->ReadString());
    } else {
        switch (AProperty.Kind) {
        case TPropertyKind::Integer:
            // A Cardinal may pass the 32-bit signed range.
            if (AProperty.TypeName.compare(QLatin1String("Cardinal"), Qt::CaseInsensitive) == 0)
                value = FReader->ReadInt64();
            else
                value = FReader->ReadInteger();
            break;
        case TPropertyKind::Int64:
        case TPropertyKind::Set:
        case TPropertyKind::Color:
            value = FReader->ReadInt64();
            break;
        case TPropertyKind::Enumeration:
            value = FReader->ReadInteger();
            break;
        case TPropertyKind::Boolean:
            value = FReader->ReadBoolean();
            break;
        case TPropertyKind::Float:
            value = FReader->ReadDouble();
            break;
        case TPropertyKind::String:
            value = FReader->ReadString();
            break;
        case TPropertyKind::Class:
        case TPropertyKind::Method:
            break;
        }
    }
    // A property without a setter has consumed its value, which is dropped.
    if (!AProperty.IsReadOnly()) {
        SetPropValue(AObject, AProperty, value);
        if (FStoredValues)
            FStoredValues->ValueStored(AObject, AProperty);
    }

    // Peek makes sure that a name follows before PeekName looks at it, as Size may be the last
    // member of the object.
    if (IsFontSize(AObject, AProperty) && FReader->Peek() == jstoName &&
        FReader->PeekName() == QLatin1String("IsFMX")) {
        FReader->ReadName();
        if (FReader->ReadBoolean() && !AProperty.IsReadOnly() && !AProperty.IsWriteOnly()) {
            // Turns pixels at 96 per inch into points: 16 pixels give 16 / 96 * 72 = 12. The size
            // was set just above and is read back through the getter.
            const double pixels = GetPropValue(AObject, AProperty).toDouble();
            SetPropValue(AObject, AProperty, Round(pixels / 96.0 * 72.0));
        }
    }
}

void TVodReader::ReadEvent(TObject* AObject, const TPropInfo& AProperty)
{
    if (FReader->IsNull()) {
        FReader->ReadNull();
        ClearEventHandler(AObject, AProperty);
        return;
    }
    if (!FRootObject) {
        FReader->ReadNull(); // raises: without a root object only null is expected
        return;
    }
    const QString name = FReader->ReadString();
    // A name that cannot be bound to the root object clears the event, so no earlier handler is
    // left behind.
    if (!SetEventHandler(AObject, AProperty, FRootObject, name))
        ClearEventHandler(AObject, AProperty);
}

void TVodReader::ReadClassProperty(TObject* AObject, const TPropInfo& AProperty)
{
    TObject* current = AProperty.IsWriteOnly() ? nullptr : GetPropValue(AObject, AProperty).value<TObject*>();

    // Containers are filled in place.
    const TClassInfo* shapeInfo = TVodPersistence::ContainerClassInfo(AProperty.TypeName);
    // The declared type may be a plain base class while the object in it is a container, so the
    // object's own classes are asked next.
    if (!shapeInfo && current)
        shapeInfo = TVodPersistence::ContainerClassInfo(current);
    if (shapeInfo) {
        // There is no container to fill when the property is null, and none is made.
        if (current)
            ReadContainer(current, *shapeInfo);
        else
            FReader->SkipValue();
        return;
    }

    // Null is set at once; an id has to wait, because its object may stand further on in the text.
    if (auto* handler = dynamic_cast<IVodObjectReferenceHandler*>(FIOReference)) {
        if (handler->IsReference(AProperty.TypeName)) {
            if (FReader->IsNull()) {
                FReader->ReadNull();
                if (!AProperty.IsReadOnly())
                    SetPropValue(AObject, AProperty, QVariant::fromValue<TObject*>(nullptr));
            } else {
                auto reference = std::make_unique<TVodObjectReference>();
                reference->Instance = AObject;
                // Kept by address, so the property table has to outlive the call of
                // SolveReferences.
                reference->Prop = &AProperty;
                reference->Id = FReader->ReadString();
                FReferences.push_back(std::move(reference));
            }
            return;
        }
    }

    // Same default as TVodWriter::IsAssignable, but taken from the current value: a null property
    // is expected to have a name string in the text. The event should answer alike on both sides.
    bool assignable = !current || TVodPersistence::IsComponent(current);
    if (OnCustomIsAssignableProperty)
        OnCustomIsAssignableProperty(AObject, AProperty.Name, assignable);
    if (assignable) {
        // A component reference by name, among the root object's owned components.
        const QString name = FReader->ReadString();
        // If the root is no component or the property has no setter, the name is consumed and the
        // property stays as it is.
        if (auto* root = dynamic_cast<TComponent*>(FRootObject); root && !AProperty.IsReadOnly())
            SetPropValue(AObject, AProperty, QVariant::fromValue<TObject*>(root->FindComponent(name)));
        return;
    }
    if (!current) {
        FReader->ReadNull();
        return;
    }
    ReadObjectInPlace(current);
}

QString TVodReader::ItemClassOf(TObject* AContainer, const TClassInfo& AShapeInfo)
{
    // The container's own answer wins over the registered item class, and TObject is the fallback.
    // ReadNewObject takes the result as the required base and, with an empty type key, as the
    // class to make.
    if (const auto* provider = dynamic_cast<const IVodItemClassProvider*>(AContainer))
        return provider->GetItemClass();
    return AShapeInfo.ItemClassName.isEmpty() ? TObject::StaticClassName() : AShapeInfo.ItemClassName;
}

void TVodReader::ReadContainer(TObject* AContainer, const TClassInfo& AShapeInfo)
{
    const TContainerAccess& access = AShapeInfo.Access;
    if (AShapeInfo.Container == TContainerShape::Picture) {
        // An empty text leaves the picture as it is.
        const QString text = FReader->ReadString();
        if (!text.isEmpty() && access.LoadData) {
            TMemoryStream data;
            TVodUtils::LoadStreamFromHexStr(text, &data);
            access.LoadData(AContainer, data.Bytes());
        }
        return;
    }

    // Old items go first, so loading replaces them and does not append.
    if (access.Clear)
        access.Clear(AContainer);
    const QString itemClass = ItemClassOf(AContainer, AShapeInfo);
    auto* handler = dynamic_cast<IVodObjectReferenceHandler*>(FIOReference);
    FReader->ReadBeginArray();
    while (FReader->HasNext()) {
        // Null items are dropped, so the container may end up shorter than the array.
        if (FReader->IsNull()) {
            FReader->ReadNull();
            continue;
        }
        switch (AShapeInfo.Container) {
        case TContainerShape::StringList:
        case TContainerShape::GenericList:
        case TContainerShape::List:
            if (IsStringItems(AShapeInfo)) {
                const QString text = FReader->ReadString();
                if (access.AddText)
                    access.AddText(AContainer, text);
            } else {
                TOwnedObject item(ReadNewObject(itemClass));
                // Told while the item is still owned here, before the container takes it over.
                if (handler)
                    handler->ItemAdded(item.get(), AContainer);
                if (access.AddItem)
                    access.AddItem(AContainer, item.release());
            }
            break;
        case TContainerShape::Dictionary:
            FReader->ReadBeginObject();
            while (FReader->HasNext()) {
                // Names are read as written, escapes and all; a key is text.
                QString key = FReader->ReadName();
                if (key.contains(u'\\'))
                    key = TVodUtils::UnescapeString(key);
                if (FReader->IsNull()) {
                    FReader->ReadNull();
                    continue;
                }
                TOwnedObject item(ReadNewObject(itemClass));
                if (access.AddPair)
                    access.AddPair(AContainer, key, item.release());
            }
            FReader->ReadEndObject();
            break;
        case TContainerShape::Collection: {
            // Each item is read into a separate object, then copied into a new item of the
            // collection; a failing item leaves the collection as it was.
            TOwnedObject loose(ReadNewObject(itemClass));
            // Assign needs a TPersistent, so an item of another kind is read to keep the position
            // in the text and then dropped.
            const auto* source = dynamic_cast<const TPersistent*>(loose.get());
            if (source && AShapeInfo.NewItem) {
                // The new item belongs to the collection; the loose one is freed when the block
                // ends.
                if (auto* item = dynamic_cast<TPersistent*>(AShapeInfo.NewItem(AContainer)))
                    item->Assign(source);
            }
            break;
        }
        case TContainerShape::Picture:
        case TContainerShape::None:
            FReader->SkipValue();
            break;
        }
    }
    FReader->ReadEndArray();
}

// ---- TVodPersistence --------------------------------------------------------------------

void TVodPersistence::SaveSettingsToStream(const TObject* AObject, TStream* AStream)
{
    TSeparatorScope separators;
    TMemoryStream text;
    {
        // The inner block ends the writer's life, which moves the text into the memory stream
        // before Bytes is read.
        TVodWriter writer(&text);
        writer.SetIOReference(PersistenceIOReference);
        writer.SetRootObject(PersistenceRootObject);
        writer.OnCustomWriteProperty = PersistenceCustomWriteProperty;
        writer.Write(AObject);
    }
    // Only a complete text reaches the caller's stream.
    AStream->WriteBuffer(text.Bytes());
}

void TVodPersistence::SaveSettingsToFile(const TObject* AObject, const QString& AFileName)
{
    // The text is completed in memory first, so an exception while saving leaves the file
    // untouched.
    TMemoryStream text;
    SaveSettingsToStream(AObject, &text);
    QString reason;
    if (!WriteFileAtomically(AFileName, text.Bytes(), &reason))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, reason));
}

void TVodPersistence::LoadSettingsFromStream(TObject* AObject, TStream* AStream)
{
    TSeparatorScope separators;
    // Loading starts at the beginning whatever the position was, whereas saving writes at the
    // current one.
    AStream->SetPosition(0);
    TVodReader reader(AStream);
    reader.SetIOReference(PersistenceIOReference);
    reader.SetRootObject(PersistenceRootObject);
    reader.OnCustomReadProperty = PersistenceCustomReadProperty;
    reader.Read(AObject);
    reader.SolveReferences();
}

void TVodPersistence::LoadSettingsFromFile(TObject* AObject, const QString& AFileName)
{
    TMemoryStream text;
    text.LoadFromFile(AFileName);
    LoadSettingsFromStream(AObject, &text);
}

// Makes an object of a registered class. An empty BaseClass admits any of them; otherwise a type
// that does not descend from it is refused before an object is made.
TObject* TVodPersistence::CreateObject(const QString& AClassName, const QString& BaseClass)
{
    const TClassInfo* info = FindClassInfo(AClassName);
    if (!info)
        throw EVodReaderException(QStringLiteral("Type \"%1\" not found").arg(AClassName));
    if (!BaseClass.isEmpty() && !ClassInheritsFrom(info->Name, BaseClass))
        throw EVodReaderException(QStringLiteral("Type \"%1\" does not inherit from %2").arg(AClassName, BaseClass));
    // The :: picks the free function; the plain name would find this method.
    TObject* object = ::CreateObject(info->Name);
    if (!object)
        throw EVodReaderException(QStringLiteral("Type \"%1\" not supported").arg(AClassName));
    return object;
}

void TVodPersistence::GetEnumValues(TStrings* AValues, const TPropInfo* APropInfo)
{
    // Boolean gets fixed names in the order of its ordinals, 0 for False and 1 for True, so in a
    // list that was empty the index is the value.
    if (APropInfo->Kind == TPropertyKind::Boolean) {
        AValues->Add(QStringLiteral("False"));
        AValues->Add(QStringLiteral("True"));
        return;
    }
    for (const QString& name : APropInfo->EnumNames)
        AValues->Add(name);
}

const TClassInfo* TVodPersistence::GetPropInfoDataTypeInfoClassType(const TPropInfo* APropInfo)
{
    return APropInfo->Kind == TPropertyKind::Class ? FindClassInfo(APropInfo->TypeName) : nullptr;
}

QString TVodPersistence::GetEnumName(const TPropInfo* APropInfo, int AValue)
{
    return ::GetEnumName(*APropInfo, AValue);
}

bool TVodPersistence::IsAssignableProperty(const TObject* AObject, const TPropInfo* APropInfo)
{
    if (APropInfo->Kind != TPropertyKind::Class || APropInfo->IsWriteOnly())
        return false;
    const TObject* value = GetPropValue(AObject, *APropInfo).value<TObject*>();
    return !value || IsComponent(value);
}

bool TVodPersistence::IsColor(const QString& ATypeName)
{
    return ATypeName == QLatin1String("TAlphaColor") || ATypeName == QLatin1String("TColor") ||
           ATypeName == QLatin1String("TGraphicsColor");
}

bool TVodPersistence::IsStrokeKind(const QString& ATypeName)
{
    return ATypeName == QLatin1String("TVodGraphicsStrokeKind");
}

bool TVodPersistence::IsFillKind(const QString& ATypeName)
{
    return ATypeName == QLatin1String("TVodGraphicsFillKind");
}

bool TVodPersistence::IsDate(const QString& ATypeName)
{
    return ATypeName == QLatin1String("TDate");
}

bool TVodPersistence::IsDateTime(const QString& ATypeName)
{
    return ATypeName == QLatin1String("TDateTime");
}

bool TVodPersistence::IsTime(const QString& ATypeName)
{
    return ATypeName == QLatin1String("TTime");
}

bool TVodPersistence::IsDescendingClass(const QString& AClass, const QStringList& ANames)
{
    // Compared before the registry lookup, so a class listed by name matches even if it is not
    // registered.
    if (ANames.contains(AClass, Qt::CaseInsensitive))
        return true;
    const TClassInfo* info = FindClassInfo(AClass);
    // Climbs by parent name. The limit ends the walk if registered parents form a loop.
    for (int depth = 0; info && depth < 1000; ++depth) {
        if (ANames.contains(info->Name, Qt::CaseInsensitive))
            return true;
        info = info->ParentName.isEmpty() ? nullptr : FindClassInfo(info->ParentName);
    }
    return false;
}

bool TVodPersistence::IsDescendingClass(const TObject* AObject, const QStringList& ANames)
{
    if (!AObject)
        return false;
    for (const QString& name : AObject->ClassNames())
        if (ANames.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

const TClassInfo* TVodPersistence::ContainerClassInfo(const TObject* AObject)
{
    if (!AObject)
        return nullptr;
    for (const QString& name : AObject->ClassNames())
        if (const TClassInfo* info = FindClassInfo(name); info && info->Container != TContainerShape::None)
            return info;
    return nullptr;
}

// Climbs from AClass to its parents and takes the nearest one with a shape, so a derived list
// inherits the handling of its base.
const TClassInfo* TVodPersistence::ContainerClassInfo(const QString& AClass)
{
    const TClassInfo* info = FindClassInfo(AClass);
    for (int depth = 0; info && depth < 1000; ++depth) {
        if (info->Container != TContainerShape::None)
            return info;
        info = info->ParentName.isEmpty() ? nullptr : FindClassInfo(info->ParentName);
    }
    return nullptr;
}

static bool HasShape(const QString& AClass, TContainerShape shape)
{
    const TClassInfo* info = TVodPersistence::ContainerClassInfo(AClass);
    return info && info->Container == shape;
}

bool TVodPersistence::IsList(const QString& AClass)
{
    // The shape covers containers registered under other names; the class name covers TList
    // descendants registered without that shape. IsCollection and IsStrings work alike.
    return HasShape(AClass, TContainerShape::List) || IsDescendingClass(AClass, {QStringLiteral("TList")});
}

bool TVodPersistence::IsCollection(const QString& AClass)
{
    return HasShape(AClass, TContainerShape::Collection) || IsDescendingClass(AClass, {QStringLiteral("TCollection")});
}

bool TVodPersistence::IsStrings(const QString& AClass)
{
    return HasShape(AClass, TContainerShape::StringList) || IsDescendingClass(AClass, {QStringLiteral("TStrings")});
}

bool TVodPersistence::IsControl(const QString& AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TControl")});
}

bool TVodPersistence::IsComponent(const QString& AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TComponent"), QStringLiteral("TVodCustomComponent")});
}

// The writer and the reader use this test to treat a property as a name. Null gives false, so they
// check for null separately.
bool TVodPersistence::IsComponent(const TObject* AObject)
{
    return IsDescendingClass(AObject, {QStringLiteral("TComponent"), QStringLiteral("TVodCustomComponent")});
}

bool TVodPersistence::IsBitmap(const QString& AClass)
{
    return HasShape(AClass, TContainerShape::Picture) ||
           IsDescendingClass(AClass, {QStringLiteral("TBitmap"), QStringLiteral("TPicture"), QStringLiteral("TVodBitmap")});
}

bool TVodPersistence::IsGenericList(const QString& AClass, const QString& AType)
{
    const TClassInfo* info = ContainerClassInfo(AClass);
    if (!info || info->Container != TContainerShape::GenericList)
        return false;
    // Part of the item class name is enough: "string" would also match an item class TStringItem.
    // An empty AType accepts any item class.
    return AType.isEmpty() || info->ItemClassName.contains(AType, Qt::CaseInsensitive);
}

bool TVodPersistence::IsGenericDictionary(const QString& AClass)
{
    return HasShape(AClass, TContainerShape::Dictionary);
}
