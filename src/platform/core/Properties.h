#pragma once
// The property registry: what the class library's run-time type information gave the
// system. Each class registers once, at start-up, its name, its parent class, how an
// instance is made, what kind of container it is, and its published properties in
// declaration order. Persistence, property copying and form building work on objects
// through this registry by class and property name.
//
// Registration reads like the class declaration it mirrors:
//
//   RegisterClass<TQvFormSR, TComponent>()
//       .Component()
//       .Property("RestoreOnlyPosition", &TQvFormSR::RestoreOnlyPosition,
//                 &TQvFormSR::SetRestoreOnlyPosition).Default(false)
//       .Enum("TypeIniName", "TApplicationIniName", {"asAppIniName", "asCustom"},
//             &TQvFormSR::TypeIniName, &TQvFormSR::SetTypeIniName);
//
// Getters and setters are member function pointers or callables taking the object
// (`const T*` for getters, `T*` plus the value for setters); nullptr as setter makes the
// property read-only. Property() deduces kind and type name from the getter's result: bool
// (Boolean), int (Integer), unsigned (Cardinal), qint64 (Int64), double (Double), float
// (Single), QString (string). Enumerations and sets are given with their value names; their
// values travel as ordinals (an enumeration) or bit masks (a set, bit n = value name n).
//
// Values: GetPropValue returns the getter's value as a QVariant of its own C++ type (int,
// uint, qint64, double, bool, QString), an int ordinal for an enumeration, a quint64 bit mask
// for a set, and a TObject* for a class property. SetPropValue converts what it is given to
// the property's kind first: integers and floats from any number or numeric text ("$FF" and
// "0xFF" are hexadecimal), Boolean and enumerations from a value name (case-insensitive) or
// an ordinal, sets from a bit mask, a QStringList of element names or a "[a,b]" text, class
// properties from a TObject* of the property's class (or nullptr / an empty QVariant).
//
// Error model: look-ups return nullptr when nothing is found; GetPropValue and SetPropValue
// raise EPropertyError for an unknown property, a missing accessor, or a value that does not
// convert (or an ordinal out of the enumeration's range). Setters' own exceptions pass on.
//
// Thread-safety: registration happens on the UI thread at start-up, before other threads
// run; afterwards look-ups may come from any thread. Registering a class a second time does
// nothing (every registration function may run more than once).
#include "platform/core/Component.h"
#include <QMetaType>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(TObject*)

class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

enum class TPropertyKind { Integer, Int64, Float, Boolean, String, Enumeration, Set, Class, Method, Color };

// How the registry makes an instance of a class.
enum class TConstructionKind {
    None,           // abstract or not creatable
    Component,      // constructor takes the owner
    CollectionItem, // constructor takes the collection
    Persistent,     // constructor takes no arguments
};

// The container shape of a class; persistence writes and reads items by it.
enum class TContainerShape { None, List, Collection, StringList, Picture, GenericList, Dictionary };

struct TPropInfo {
    QString Name;
    TPropertyKind Kind = TPropertyKind::Integer;
    // "Integer", "TColor", "TDateTime", "Boolean", "string", an enumeration's or class's name.
    QString TypeName;
    std::function<QVariant(const TObject*)> Getter;
    std::function<void(TObject*, const QVariant&)> Setter;
    // Names of the enumeration's values (also a set's element values), ordinal order.
    QStringList EnumNames;
    // The stored default; invalid when the property has none.
    QVariant Default;

    bool IsReadOnly() const { return !Setter; }
    bool IsWriteOnly() const { return !Getter; }
    bool HasDefault() const { return Default.isValid(); }
};

struct TClassInfo {
    QString Name;
    QString ParentName; // empty for TObject
    TConstructionKind Construction = TConstructionKind::None;
    std::function<TObject*(TComponent* owner)> ComponentFactory;
    std::function<TObject*(TObject* collection)> CollectionItemFactory;
    std::function<TObject*()> PersistentFactory;
    TContainerShape Container = TContainerShape::None;
    // The class of a container's items, and a hook that makes a new item inside the
    // container and returns it (both optional).
    QString ItemClassName;
    std::function<TObject*(TObject* container)> NewItem;
    // This class's own published properties, in declaration order.
    std::vector<TPropInfo> Properties;
};

// The class of that name (case-insensitive), or nullptr.
const TClassInfo* FindClassInfo(const QString& className);
// The registered class of an object: its own class or, when that is not registered, its
// nearest registered ancestor; nullptr when none is.
const TClassInfo* FindClassInfo(const TObject* object);
// True when className or one of its registered ancestors is named ancestorName.
bool ClassInheritsFrom(const QString& className, const QString& ancestorName);
// Every published property of the class, inherited ones first (a property that a class
// declares again replaces the inherited one in its place). Empty for an unknown class.
std::vector<const TPropInfo*> GetPropList(const QString& className);
std::vector<const TPropInfo*> GetPropList(const TObject* object);
// The property of that name (case-insensitive) of the object's class, or nullptr.
const TPropInfo* GetPropInfo(const TObject* object, const QString& propertyName);
const TPropInfo* GetPropInfo(const QString& className, const QString& propertyName);

QVariant GetPropValue(const TObject* object, const QString& propertyName);
void SetPropValue(TObject* object, const QString& propertyName, const QVariant& value);
QVariant GetPropValue(const TObject* object, const TPropInfo& property);
void SetPropValue(TObject* object, const TPropInfo& property, const QVariant& value);
// The name of an enumeration property's current value.
QString GetEnumProp(const TObject* object, const QString& propertyName);
// The name of value ordinal of the property's enumeration ("" when out of range) and the
// ordinal of a name (-1 when it is not one), as the class library's GetEnumName/GetEnumValue.
QString GetEnumName(const TPropInfo& property, int ordinal);
int GetEnumValue(const TPropInfo& property, const QString& name);

// Makes an instance of a registered class by its construction kind: a component with the
// given owner, a collection item without a collection, a persistent object without
// arguments. nullptr for an unknown or abstract class. The caller owns the result (a
// component with an owner is owned by that owner).
TObject* CreateObject(const QString& className, TComponent* owner = nullptr);

// Registers TObject, TPersistent, TComponent (Name, Tag) and the core components (TTimer).
void RegisterPlatformCoreClasses();

namespace PropertyRegistryDetail {
// Adds a class and returns it for filling, or nullptr when the name is already registered.
TClassInfo* AddClass(const QString& name, const QString& parentName);

template <class V>
constexpr bool IsStringValue = std::is_same_v<std::decay_t<V>, QString>;

template <class V>
QVariant ToVariant(V value)
{
    if constexpr (std::is_enum_v<V>)
        return QVariant(int(value));
    else if constexpr (std::is_same_v<V, bool> || IsStringValue<V>)
        return QVariant(value);
    else if constexpr (std::is_same_v<V, float>)
        return QVariant(double(value));
    else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V> && sizeof(V) <= 4)
        return QVariant(uint(value));
    else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4)
        return QVariant(int(value));
    else if constexpr (std::is_integral_v<V>)
        return QVariant(qint64(value));
    else if constexpr (std::is_pointer_v<V>)
        return QVariant::fromValue(static_cast<TObject*>(value));
    else
        return QVariant::fromValue(value);
}

// The value of the QVariant for a property's setter; the registry has already converted the
// QVariant to the property kind's canonical type.
template <class V>
V FromVariant(const QVariant& value)
{
    if constexpr (std::is_enum_v<V>)
        return static_cast<V>(value.toInt());
    else if constexpr (std::is_pointer_v<V>)
        return dynamic_cast<V>(value.value<TObject*>());
    else
        return value.value<V>();
}

template <class V>
std::pair<TPropertyKind, QString> KindOf()
{
    if constexpr (std::is_same_v<V, bool>)
        return {TPropertyKind::Boolean, QStringLiteral("Boolean")};
    else if constexpr (IsStringValue<V>)
        return {TPropertyKind::String, QStringLiteral("string")};
    else if constexpr (std::is_same_v<V, double>)
        return {TPropertyKind::Float, QStringLiteral("Double")};
    else if constexpr (std::is_same_v<V, float>)
        return {TPropertyKind::Float, QStringLiteral("Single")};
    else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V> && sizeof(V) <= 4)
        return {TPropertyKind::Integer, QStringLiteral("Cardinal")};
    else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4)
        return {TPropertyKind::Integer, QStringLiteral("Integer")};
    else if constexpr (std::is_integral_v<V>)
        return {TPropertyKind::Int64, QStringLiteral("Int64")};
    else
        static_assert(sizeof(V) == 0, "give the kind explicitly for this property type");
}

template <class T, class G>
std::function<QVariant(const TObject*)> MakeGetter(G getter)
{
    if constexpr (std::is_null_pointer_v<G>)
        return {};
    else
        return [getter](const TObject* object) {
            using V = std::decay_t<std::invoke_result_t<G, const T*>>;
            return ToVariant<V>(std::invoke(getter, static_cast<const T*>(object)));
        };
}

template <class T, class V, class S>
std::function<void(TObject*, const QVariant&)> MakeSetter(S setter)
{
    if constexpr (std::is_null_pointer_v<S>)
        return {};
    else
        return [setter](TObject* object, const QVariant& value) {
            std::invoke(setter, static_cast<T*>(object), FromVariant<V>(value));
        };
}
} // namespace PropertyRegistryDetail

// The registration builder returned by RegisterClass. Every call after a repeated
// registration of the same class does nothing.
template <class T>
class TClassRegistration {
public:
    explicit TClassRegistration(TClassInfo* info) : FInfo(info) {}

    // T(owner) makes an instance.
    TClassRegistration& Component()
    {
        if (FInfo) {
            FInfo->Construction = TConstructionKind::Component;
            FInfo->ComponentFactory = [](TComponent* owner) -> TObject* { return new T(owner); };
        }
        return *this;
    }
    // T(collection) makes an instance; Collection is the collection's class.
    template <class Collection>
    TClassRegistration& CollectionItem()
    {
        if (FInfo) {
            FInfo->Construction = TConstructionKind::CollectionItem;
            FInfo->CollectionItemFactory = [](TObject* collection) -> TObject* {
                return new T(dynamic_cast<Collection*>(collection));
            };
        }
        return *this;
    }
    // T() makes an instance.
    TClassRegistration& Persistent()
    {
        if (FInfo) {
            FInfo->Construction = TConstructionKind::Persistent;
            FInfo->PersistentFactory = []() -> TObject* { return new T(); };
        }
        return *this;
    }
    // The class is a container of items of itemClassName; newItem (optional) adds one.
    TClassRegistration& Container(TContainerShape shape, const QString& itemClassName = {},
                                  std::function<TObject*(TObject*)> newItem = {})
    {
        if (FInfo) {
            FInfo->Container = shape;
            FInfo->ItemClassName = itemClassName;
            FInfo->NewItem = std::move(newItem);
        }
        return *this;
    }

    // A property whose kind and type name follow from the getter's result type.
    template <class G, class S>
    TClassRegistration& Property(const QString& name, G getter, S setter)
    {
        using V = std::decay_t<std::invoke_result_t<G, const T*>>;
        const auto [kind, typeName] = PropertyRegistryDetail::KindOf<V>();
        return Add(name, kind, typeName, PropertyRegistryDetail::MakeGetter<T>(getter),
                   PropertyRegistryDetail::MakeSetter<T, V>(setter), {});
    }
    // A property of an explicit kind and type name ("TDateTime" as Float, "NativeInt" as
    // Integer...); the value type follows from the getter.
    template <class G, class S>
    TClassRegistration& Property(const QString& name, TPropertyKind kind, const QString& typeName, G getter,
                                 S setter)
    {
        using V = std::decay_t<std::invoke_result_t<G, const T*>>;
        return Add(name, kind, typeName, PropertyRegistryDetail::MakeGetter<T>(getter),
                   PropertyRegistryDetail::MakeSetter<T, V>(setter), {});
    }
    // An enumeration; the getter returns a C++ enumeration or an int ordinal.
    template <class G, class S>
    TClassRegistration& Enum(const QString& name, const QString& typeName, const QStringList& valueNames, G getter,
                             S setter)
    {
        using V = std::decay_t<std::invoke_result_t<G, const T*>>;
        return Add(name, TPropertyKind::Enumeration, typeName, PropertyRegistryDetail::MakeGetter<T>(getter),
                   PropertyRegistryDetail::MakeSetter<T, V>(setter), valueNames);
    }
    // A set of the given element values; the getter returns the bit mask.
    template <class G, class S>
    TClassRegistration& Set(const QString& name, const QString& typeName, const QStringList& elementNames,
                            G getter, S setter)
    {
        using V = std::decay_t<std::invoke_result_t<G, const T*>>;
        auto get = [getter](const TObject* object) {
            return QVariant(quint64(std::invoke(getter, static_cast<const T*>(object))));
        };
        std::function<void(TObject*, const QVariant&)> set;
        if constexpr (!std::is_null_pointer_v<S>)
            set = [setter](TObject* object, const QVariant& value) {
                std::invoke(setter, static_cast<T*>(object), static_cast<V>(value.toULongLong()));
            };
        return Add(name, TPropertyKind::Set, typeName, get, set, elementNames);
    }
    // A colour (a Windows BGR value); typeName is "TColor" unless given.
    template <class G, class S>
    TClassRegistration& Color(const QString& name, G getter, S setter,
                              const QString& typeName = QStringLiteral("TColor"))
    {
        using V = std::decay_t<std::invoke_result_t<G, const T*>>;
        return Add(name, TPropertyKind::Color, typeName, PropertyRegistryDetail::MakeGetter<T>(getter),
                   PropertyRegistryDetail::MakeSetter<T, V>(setter), {});
    }
    // An object property (a reference or an owned sub-object) of the named class; the
    // getter returns a pointer to it.
    template <class G, class S>
    TClassRegistration& Object(const QString& name, const QString& className, G getter, S setter)
    {
        using V = std::decay_t<std::invoke_result_t<G, const T*>>;
        return Add(name, TPropertyKind::Class, className, PropertyRegistryDetail::MakeGetter<T>(getter),
                   PropertyRegistryDetail::MakeSetter<T, V>(setter), {});
    }
    // An event of the named handler type; events carry no value through the registry.
    TClassRegistration& Event(const QString& name, const QString& typeName)
    {
        return Add(name, TPropertyKind::Method, typeName, {}, {}, {});
    }
    // A property from parts, for the kinds the helpers above do not cover.
    TClassRegistration& Add(const QString& name, TPropertyKind kind, const QString& typeName,
                            std::function<QVariant(const TObject*)> getter,
                            std::function<void(TObject*, const QVariant&)> setter, const QStringList& enumNames)
    {
        if (FInfo) {
            TPropInfo property;
            property.Name = name;
            property.Kind = kind;
            property.TypeName = typeName;
            property.Getter = std::move(getter);
            property.Setter = std::move(setter);
            property.EnumNames = enumNames;
            FInfo->Properties.push_back(std::move(property));
        }
        return *this;
    }
    // The stored default of the property registered last.
    TClassRegistration& Default(const QVariant& value)
    {
        if (FInfo && !FInfo->Properties.empty())
            FInfo->Properties.back().Default = value;
        return *this;
    }

private:
    TClassInfo* FInfo;
};

// Registers class T, derived from Parent, under T's own class name or the given name.
template <class T, class Parent>
TClassRegistration<T> RegisterClass(const QString& name = {})
{
    static_assert(std::is_base_of_v<Parent, T> && std::is_base_of_v<TObject, Parent>,
                  "T must derive from Parent, and Parent from TObject");
    return TClassRegistration<T>(
        PropertyRegistryDetail::AddClass(name.isEmpty() ? T::StaticClassName() : name, Parent::StaticClassName()));
}
