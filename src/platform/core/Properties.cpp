/*
 * Keeps one process-wide map from lower-cased class names to class descriptions and answers the
 * by-name questions asked of it: which properties, methods and ancestors a class has, and how to
 * create one. Parents are stored as names and resolved at each look-up, so inheritance is walked
 * through the map, not through C++ types. A write by name finds the property, converts the value
 * to the canonical type of its kind and then calls the stored setter; a read calls the getter
 * directly. Look-ups hand out pointers into the registry, which stay usable only if registration
 * has finished first.
 */
#include "platform/core/Properties.h"

#include "platform/core/Collection.h"
#include "platform/core/DB.h"
#include "platform/core/Timer.h"
#include "platform/rtl/Classes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct Registry {
    // Guards the map alone, not the contents of a TClassInfo: the registration builder fills those
    // after AddClass has released the lock. The mutex is not recursive, so code that holds it must
    // not call FindClassInfo.
    std::mutex Lock;
    // Keyed by the lower-cased class name; the entries never move or go away.
    std::map<QString, std::unique_ptr<TClassInfo>> Classes;
};

Registry& TheRegistry()
{
    // Built on the first call, so a registration that runs during static initialisation already
    // finds a constructed map.
    static Registry registry;
    return registry;
}

// The throwing counterpart of GetPropInfo. The reference points into the registry, not into the
// temporary property list, so it outlives the call.
const TPropInfo& RequireProperty(const TObject* object, const QString& propertyName)
{
    if (!object)
        throw EPropertyError(QStringLiteral("Property %1 of a nil object does not exist").arg(propertyName));
    const TPropInfo* property = GetPropInfo(object, propertyName);
    if (!property)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(propertyName));
    return *property;
}

// Being noreturn, it lets the converters use their result right after a failed check without a
// fallback value.
[[noreturn]] void InvalidValue(const TPropInfo& property, const QVariant& value)
{
    throw EPropertyError(
        QStringLiteral("Invalid property value for %1: \"%2\"").arg(property.Name, value.toString()));
}

// Bool counts as a number, so true converts to 1 and false to 0 wherever an integer or a float is
// wanted. Text does not count; the callers parse it themselves.
bool IsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// An integer from a number or a decimal or hexadecimal text ("$FF", "0xFF"), as the class
// library's StrToInt reads it.
bool ToInteger(const QVariant& value, qint64& result)
{
    bool ok = false;
    if (IsNumber(value)) {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double number = value.toDouble();
            // Only whole numbers pass: 3.0 becomes 3, while 3.5 differs from its truncated value
            // and is refused instead of rounded.
            if (number != double(qint64(number)))
                return false;
            result = qint64(number);
            return true;
        }
        if (value.typeId() == QMetaType::ULongLong) {
            // The bits are kept, not the numeric value: a mask with bit 63 set turns negative
            // here, and SetMask's cast back to quint64 restores it.
            result = qint64(value.toULongLong());
            return true;
        }
        result = value.toLongLong(&ok);
        return ok;
    }
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return false;
    QString text = value.toString().trimmed();
    // The sign comes off before the prefix is tested, so "-$10" is read as hexadecimal 16 and then
    // negated to -16. Hexadecimal digits are parsed unsigned, which lets "$FFFFFFFFFFFFFFFF"
    // through as -1.
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text.remove(0, 1);
    }
    if (text.startsWith(u'$'))
        result = qint64(text.mid(1).toULongLong(&ok, 16));
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        result = qint64(text.mid(2).toULongLong(&ok, 16));
    else
        result = text.toLongLong(&ok, 10);
    if (negative)
        result = -result;
    return ok;
}

// Text is tried as a value name first and as a number second, so with the names {"asAppIniName",
// "asCustom"} both "ascustom" and "1" give 1. Whatever the source, the ordinal must index
// EnumNames: 2 raises EPropertyError here, and a property without names accepts nothing.
int EnumOrdinal(const TPropInfo& property, const QVariant& value)
{
    qint64 ordinal = -1;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        ordinal = GetEnumValue(property, value.toString().trimmed());
        if (ordinal < 0 && !ToInteger(value, ordinal))
            InvalidValue(property, value);
    } else if (!ToInteger(value, ordinal)) {
        InvalidValue(property, value);
    }
    if (ordinal < 0 || ordinal >= property.EnumNames.size())
        InvalidValue(property, value);
    return int(ordinal);
}

// Builds the mask from names or takes it as a number. With elements a, b, c the text "[a, c]" sets
// bits 0 and 2 and gives 5, the same as the text "5" or the number 5. A numeric mask is passed on
// as it is, without a comparison with EnumNames; a single unknown name rejects the whole value.
quint64 SetMask(const TPropInfo& property, const QVariant& value)
{
    QStringList names;
    if (value.typeId() == QMetaType::QStringList) {
        names = value.toStringList();
    } else if (value.typeId() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        qint64 mask = 0;
        // Text without an opening bracket may be a number or a bare list such as "a,b"; the list
        // fails the integer parse and goes on to be split.
        if (!text.startsWith(u'[') && ToInteger(value, mask))
            return quint64(mask);
        if (text.startsWith(u'[') && text.endsWith(u']'))
            text = text.mid(1, text.size() - 2);
        // Skipping empty parts makes "[]" an empty set with mask 0 instead of a list with one
        // unknown name.
        names = text.split(u',', Qt::SkipEmptyParts);
    } else {
        qint64 mask = 0;
        if (!ToInteger(value, mask))
            InvalidValue(property, value);
        return quint64(mask);
    }
    quint64 mask = 0;
    for (const QString& name : names) {
        const int bit = GetEnumValue(property, name.trimmed());
        // A shift by 64 or more is undefined in C++, so an element beyond the mask's 64 bits is
        // refused like an unknown name.
        if (bit < 0 || bit >= 64)
            InvalidValue(property, value);
        mask |= quint64(1) << bit;
    }
    return mask;
}

// Converts value to the canonical type of the property's kind.
QVariant Converted(const TPropInfo& property, const QVariant& value)
{
    // The results are qint64, double, bool, QString, int, quint64 or TObject*, by kind.
    // FromVariant in the setter relies on this and only adapts the value to the C++ type that the
    // accessor uses.
    switch (property.Kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Int64:
    case TPropertyKind::Color: {
        qint64 number = 0;
        if (!ToInteger(value, number))
            InvalidValue(property, value);
        return QVariant(number);
    }
    case TPropertyKind::Float: {
        if (IsNumber(value))
            return QVariant(value.toDouble());
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (!ok || (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray))
            InvalidValue(property, value);
        return QVariant(number);
    }
    case TPropertyKind::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        // What is neither a bool nor one of the two names must be exactly 0 or 1, as a number or
        // as text: "1" gives true, and 2 is an error, not "non-zero is true".
        qint64 ordinal = -1;
        if (!ToInteger(value, ordinal) || ordinal < 0 || ordinal > 1)
            InvalidValue(property, value);
        return QVariant(ordinal == 1);
    }
    case TPropertyKind::String:
        if (!value.canConvert<QString>())
            InvalidValue(property, value);
        return QVariant(value.toString());
    case TPropertyKind::Enumeration:
        return QVariant(EnumOrdinal(property, value));
    case TPropertyKind::Set:
        return QVariant(SetMask(property, value));
    case TPropertyKind::Class: {
        // Each form of "nothing" becomes a typed null pointer, so the setter finds a TObject* in
        // the variant in this case too.
        if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
            return QVariant::fromValue(static_cast<TObject*>(nullptr));
        if (!value.canConvert<TObject*>())
            InvalidValue(property, value);
        TObject* object = value.value<TObject*>();
        // The setter's FromVariant uses dynamic_cast, which would turn an object of the wrong
        // class into nullptr and so clear the reference silently. Checking here makes it an error
        // instead.
        if (object && !object->InheritsFrom(property.TypeName))
            throw EPropertyError(QStringLiteral("Invalid property value for %1: a %2 is not a %3")
                                     .arg(property.Name, object->ClassName(), property.TypeName));
        return QVariant::fromValue(object);
    }
    // Events carry no value. Those registered through Event() have no setter either, so
    // SetPropValue reports them as read-only before it gets here.
    case TPropertyKind::Method:
        break;
    }
    InvalidValue(property, value);
}

// Recurses to the parent before adding its own properties, so the root's come first. If a parent
// declares A and B and the child declares A again plus C, the result is the child's A, then B,
// then C. The pointers refer to elements of each class's Properties vector, so adding a property
// to a class later could invalidate them. An unregistered parent simply ends the chain.
void CollectProperties(const TClassInfo* info, std::vector<const TPropInfo*>& properties, int depth)
{
    // A broken parent chain (a cycle) cannot be longer than the registry.
    if (!info || depth > 1000)
        return;
    if (!info->ParentName.isEmpty())
        CollectProperties(FindClassInfo(info->ParentName), properties, depth + 1);
    for (const TPropInfo& property : info->Properties) {
        auto same = std::find_if(properties.begin(), properties.end(), [&](const TPropInfo* inherited) {
            return inherited->Name.compare(property.Name, Qt::CaseInsensitive) == 0;
        });
        if (same != properties.end())
            *same = &property;
        else
            properties.push_back(&property);
    }
}

} // namespace

TClassInfo* PropertyRegistryDetail::AddClass(const QString& name, const QString& parentName)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    // The index operator inserts an empty slot for a new name, so one search serves both the
    // duplicate test and the insertion. For a known name the first registration stays untouched,
    // and the null result turns the builder's later calls into no-ops.
    auto& slot = registry.Classes[name.toLower()];
    if (slot)
        return nullptr;
    slot = std::make_unique<TClassInfo>();
    slot->Name = name;
    slot->ParentName = parentName;
    return slot.get();
}

// An object that is not of the expected class counts as empty: the count is 0, items are null and
// changes do nothing. Members that a shape does not set stay empty std::functions, which throw
// when called, so callers must test them first. Collection leaves AddItem unset because its items
// are made through NewItem.
TContainerAccess PropertyRegistryDetail::DefaultContainerAccess(TContainerShape shape)
{
    TContainerAccess access;
    if (shape == TContainerShape::Collection) {
        access.Count = [](const TObject* object) {
            const auto* collection = dynamic_cast<const TCollection*>(object);
            return collection ? collection->Count() : 0;
        };
        access.Item = [](const TObject* object, int index) -> TObject* {
            const auto* collection = dynamic_cast<const TCollection*>(object);
            return collection ? collection->Items(index) : nullptr;
        };
        access.Clear = [](TObject* object) {
            if (auto* collection = dynamic_cast<TCollection*>(object))
                collection->Clear();
        };
    } else if (shape == TContainerShape::StringList) {
        access.Count = [](const TObject* object) {
            const auto* strings = dynamic_cast<const TStrings*>(object);
            return strings ? strings->Count() : 0;
        };
        access.Text = [](const TObject* object, int index) {
            const auto* strings = dynamic_cast<const TStrings*>(object);
            return strings ? strings->Strings(index) : QString();
        };
        access.Clear = [](TObject* object) {
            if (auto* strings = dynamic_cast<TStrings*>(object))
                strings->Clear();
        };
        access.AddText = [](TObject* object, const QString& text) {
            if (auto* strings = dynamic_cast<TStrings*>(object))
                strings->Add(text);
        };
    }
    return access;
}

// Container() falls back to this when no hook is given; for shapes other than Collection the hook
// then stays empty.
std::function<TObject*(TObject*)> PropertyRegistryDetail::DefaultNewItem(TContainerShape shape)
{
    if (shape != TContainerShape::Collection)
        return {};
    return [](TObject* object) -> TObject* {
        auto* collection = dynamic_cast<TCollection*>(object);
        return collection ? collection->Add() : nullptr;
    };
}

std::vector<const TClassInfo*> RegisteredClasses()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    std::vector<const TClassInfo*> classes;
    classes.reserve(registry.Classes.size());
    for (const auto& entry : registry.Classes)
        classes.push_back(entry.second.get());
    return classes;
}

// Searches from the class towards the root, so a method registered again in a derived class hides
// the inherited one. The depth limit ends the walk if parent names form a cycle.
const TMethodInfo* FindMethod(const QString& className, const QString& methodName)
{
    const TClassInfo* info = FindClassInfo(className);
    for (int depth = 0; info && depth < 1000; ++depth) {
        for (const TMethodInfo& method : info->Methods)
            if (method.Name.compare(methodName, Qt::CaseInsensitive) == 0)
                return &method;
        info = info->ParentName.isEmpty() ? nullptr : FindClassInfo(info->ParentName);
    }
    return nullptr;
}

bool IsEventAssigned(const TObject* object, const TPropInfo& property)
{
    return object && property.EventAssigned && property.EventAssigned(object);
}

QString GetEventHandlerName(const TObject* object, const TPropInfo& property)
{
    return object && property.EventHandlerName ? property.EventHandlerName(object) : QString();
}

// Looks the method up through the registered class of instance, binds it and passes the bound
// handler to the event as a std::any. EventAssign compares the handler's signature with the
// event's and refuses a different one.
bool SetEventHandler(TObject* object, const TPropInfo& property, TObject* instance, const QString& methodName)
{
    if (!object || !instance || !property.EventAssign)
        return false;
    const TClassInfo* info = FindClassInfo(instance);
    const TMethodInfo* method = info ? FindMethod(info->Name, methodName) : nullptr;
    if (!method)
        return false;
    const std::any handler = method->Bind(instance);
    // Bind returns an empty std::any when instance is not of the class that registered the method.
    // EventAssign would take that as a request to clear the event, so it must be stopped here.
    return handler.has_value() && property.EventAssign(object, handler);
}

void ClearEventHandler(TObject* object, const TPropInfo& property)
{
    if (object && property.EventAssign)
        property.EventAssign(object, std::any());
}

// The lock is released on return, yet the pointer stays valid because entries are held by
// unique_ptr and are not removed.
const TClassInfo* FindClassInfo(const QString& className)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    auto found = registry.Classes.find(className.toLower());
    return found == registry.Classes.end() ? nullptr : found->second.get();
}

const TClassInfo* FindClassInfo(const TObject* object)
{
    if (!object)
        return nullptr;
    // The first registered name wins, so the result depends on the order in which ClassNames lists
    // the classes.
    for (const QString& name : object->ClassNames())
        if (const TClassInfo* info = FindClassInfo(name))
            return info;
    return nullptr;
}

// Compares registered names only, so a class that is not registered gives false even when both
// arguments are the same name.
bool ClassInheritsFrom(const QString& className, const QString& ancestorName)
{
    const TClassInfo* info = FindClassInfo(className);
    for (int depth = 0; info && depth < 1000; ++depth) {
        if (info->Name.compare(ancestorName, Qt::CaseInsensitive) == 0)
            return true;
        info = info->ParentName.isEmpty() ? nullptr : FindClassInfo(info->ParentName);
    }
    return false;
}

// The list is built anew on each call, at the cost of one locked look-up per ancestor.
std::vector<const TPropInfo*> GetPropList(const QString& className)
{
    std::vector<const TPropInfo*> properties;
    CollectProperties(FindClassInfo(className), properties, 0);
    return properties;
}

std::vector<const TPropInfo*> GetPropList(const TObject* object)
{
    std::vector<const TPropInfo*> properties;
    CollectProperties(FindClassInfo(object), properties, 0);
    return properties;
}

static const TPropInfo* FindIn(const std::vector<const TPropInfo*>& properties, const QString& propertyName)
{
    for (const TPropInfo* property : properties)
        if (property->Name.compare(propertyName, Qt::CaseInsensitive) == 0)
            return property;
    return nullptr;
}

// Collects the whole inherited list to find one entry. Code that uses the same property repeatedly
// can keep the pointer and call the overloads that take a TPropInfo.
const TPropInfo* GetPropInfo(const TObject* object, const QString& propertyName)
{
    return FindIn(GetPropList(object), propertyName);
}

const TPropInfo* GetPropInfo(const QString& className, const QString& propertyName)
{
    return FindIn(GetPropList(className), propertyName);
}

// Does not check object: it must be non-null and of the class that registered the property,
// because the getter casts it statically. The overload by name rejects a nil object first.
QVariant GetPropValue(const TObject* object, const TPropInfo& property)
{
    if (!property.Getter)
        throw EPropertyError(QStringLiteral("Property %1 cannot be read").arg(property.Name));
    return property.Getter(object);
}

// Conversion finishes before the setter runs, so a value that does not convert leaves the object
// unchanged. A missing setter is reported first, even if the value is bad too.
void SetPropValue(TObject* object, const TPropInfo& property, const QVariant& value)
{
    if (!property.Setter)
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(property.Name));
    property.Setter(object, Converted(property, value));
}

QVariant GetPropValue(const TObject* object, const QString& propertyName)
{
    return GetPropValue(object, RequireProperty(object, propertyName));
}

void SetPropValue(TObject* object, const QString& propertyName, const QVariant& value)
{
    SetPropValue(object, RequireProperty(object, propertyName), value);
}

QString GetEnumProp(const TObject* object, const QString& propertyName)
{
    const TPropInfo& property = RequireProperty(object, propertyName);
    const QVariant value = GetPropValue(object, property);
    // Boolean properties are registered without value names, so their two names are supplied here.
    // For kinds without names the result is an empty string.
    if (property.Kind == TPropertyKind::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return GetEnumName(property, value.toInt());
}

QString GetEnumName(const TPropInfo& property, int ordinal)
{
    if (property.Kind == TPropertyKind::Boolean)
        return ordinal == 0 ? QStringLiteral("False") : ordinal == 1 ? QStringLiteral("True") : QString();
    return ordinal >= 0 && ordinal < property.EnumNames.size() ? property.EnumNames[ordinal] : QString();
}

// Compares the name as given, without trimming, so callers that accept user text trim it
// beforehand. If a name occurs twice, the lower ordinal wins.
int GetEnumValue(const TPropInfo& property, const QString& name)
{
    if (property.Kind == TPropertyKind::Boolean) {
        if (name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0;
        return name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 1 : -1;
    }
    for (int index = 0; index < property.EnumNames.size(); ++index)
        if (property.EnumNames[index].compare(name, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

TObject* CreateObject(const QString& className, TComponent* owner)
{
    const TClassInfo* info = FindClassInfo(className);
    if (!info)
        return nullptr;
    // The owner is used for components only. An item gets a null collection, so it belongs to none
    // until the caller places it. A kind whose factory was not set gives nullptr, like an unknown
    // class.
    switch (info->Construction) {
    case TConstructionKind::Component:
        return info->ComponentFactory ? info->ComponentFactory(owner) : nullptr;
    case TConstructionKind::CollectionItem:
        return info->CollectionItemFactory ? info->CollectionItemFactory(nullptr) : nullptr;
    case TConstructionKind::Persistent:
        return info->PersistentFactory ? info->PersistentFactory() : nullptr;
    case TConstructionKind::None:
        break;
    }
    return nullptr;
}

void RegisterPlatformCoreClasses()
{
    // RegisterClass needs a parent type, so the root is added directly. Its construction kind
    // stays None, and CreateObject returns nullptr for it.
    PropertyRegistryDetail::AddClass(TObject::StaticClassName(), QString());
    RegisterClass<TPersistent, TObject>().Persistent();
    // Default() applies to the property registered just before it, so each must directly follow
    // its property. Tag's kind is given explicitly, since deduction would choose Integer or Int64
    // by the width of the getter's result.
    RegisterClass<TComponent, TPersistent>()
        .Component()
        .Property("Name", &TComponent::Name, &TComponent::SetName)
        .Property("Tag", TPropertyKind::Integer, QStringLiteral("NativeInt"), &TComponent::Tag, &TComponent::SetTag)
        .Default(0);
    RegisterClass<TTimer, TComponent>()
        .Component()
        .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled)
        .Default(true)
        .Property("Interval", &TTimer::Interval, &TTimer::SetInterval)
        .Default(1000u)
        .Event("OnTimer", QStringLiteral("TNotifyEvent"), &TTimer::OnTimer, &TTimer::SetOnTimer);
    // The position is not critical: parents are recorded by name, so a class may be registered
    // before its parent as long as both are present at the first look-up.
    RegisterDBClasses();
}
