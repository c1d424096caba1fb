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
// Events and methods: an event registered with its member (`.Event("OnClick", "TNotifyEvent",
// &T::OnClick)`) can be cleared, tested and assigned a named method of another object (a
// form's handler registered with `.Method("Button1Click", &TForm1::Button1Click)`). A handler
// assigned that way remembers its method's name, so persistence can write it back by name.
//
// Containers: a class registered with a container shape tells persistence how to reach its
// content (TContainerAccess). Collections derived from TCollection get it by default.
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
#include <any>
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
//   List         the class library's TList: objects in order
//   Collection   a TCollection: items of one item class, made inside the collection
//   StringList   a TStrings: strings in order
//   Picture      a picture: its content saved in its own file format
//   GenericList  a TList<T>/TObjectList<T>: objects, or strings when the item class is "string"
//   Dictionary   a TDictionary<string, T>: objects under string keys, in key order
enum class TContainerShape { None, List, Collection, StringList, Picture, GenericList, Dictionary };

// How persistence reaches a container's content. Which members a shape uses:
//   Count                all but Picture
//   Item                 List, Collection, GenericList, Dictionary (the value at the index)
//   Text                 StringList, GenericList of strings (the string), Dictionary (the key)
//   Clear                all but Picture
//   AddItem              List, GenericList: appends an object; the container owns it afterwards
//   AddText              StringList, GenericList of strings
//   AddPair              Dictionary: the container owns the object afterwards
//   IsEmpty, SaveData, LoadData   Picture: the content in its own file format
// (A Collection makes its new items with TClassInfo::NewItem.)
struct TContainerAccess {
    std::function<int(const TObject*)> Count;
    std::function<TObject*(const TObject*, int index)> Item;
    std::function<QString(const TObject*, int index)> Text;
    std::function<void(TObject*)> Clear;
    std::function<void(TObject*, TObject* item)> AddItem;
    std::function<void(TObject*, const QString& text)> AddText;
    std::function<void(TObject*, const QString& key, TObject* item)> AddPair;
    std::function<bool(const TObject*)> IsEmpty;
    std::function<QByteArray(const TObject*)> SaveData;
    std::function<void(TObject*, const QByteArray& data)> LoadData;
};

// A handler made from a named method (TMethodInfo::Bind): calls the method on its instance
// and keeps the method's name, as the class library's method pointer keeps its code address.
template <class Signature>
struct TNamedHandler;
template <class R, class... A>
struct TNamedHandler<R(A...)> {
    QString Name;
    TObject* Instance = nullptr;
    std::function<R(A...)> Call;
    R operator()(A... arguments) const { return Call(std::forward<A>(arguments)...); }
};

// A published method of a class: a form's event handler that stored event properties name.
struct TMethodInfo {
    QString Name;
    // A handler that calls the method on instance (an object of the registering class), as a
    // std::any holding the std::function type of the method's signature.
    std::function<std::any(TObject* instance)> Bind;
};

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
    // Events registered with their member (all empty for an event without one): whether a
    // handler is assigned; the name of the method the handler was made from ("" when it was
    // not made from a named method); and assigning a handler, or clearing it with an empty
    // std::any. EventAssign returns false when the handler's type is not the event's.
    std::function<bool(const TObject*)> EventAssigned;
    std::function<QString(const TObject*)> EventHandlerName;
    std::function<bool(TObject*, const std::any& handler)> EventAssign;

    // Stored values set this property before the class's others: its setter fills other
    // properties (a styler's Style), whose stored values must win over what it sets.
    bool SetFirst = false;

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
    // How persistence reaches the container's content (see TContainerAccess).
    TContainerAccess Access;
    // This class's own published properties, in declaration order.
    std::vector<TPropInfo> Properties;
    // This class's own published methods (a form's event handlers).
    std::vector<TMethodInfo> Methods;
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

// Every registered class, ordered by name (case-insensitive).
std::vector<const TClassInfo*> RegisteredClasses();

// The published method of that name (case-insensitive) of the class or its registered
// ancestors, or nullptr.
const TMethodInfo* FindMethod(const QString& className, const QString& methodName);
// True when the event property (registered with its member) has a handler.
bool IsEventAssigned(const TObject* object, const TPropInfo& property);
// The name of the method the event's handler was made from; "" without a handler, for a
// handler not made from a named method, or for an event registered without its member.
QString GetEventHandlerName(const TObject* object, const TPropInfo& property);
// Assigns the event a handler that calls instance's published method methodName. Returns
// false (and leaves the event unchanged) when instance's class has no such method, the
// method's signature is not the event's, or the event was registered without its member.
bool SetEventHandler(TObject* object, const TPropInfo& property, TObject* instance, const QString& methodName);
// Removes the event's handler (nothing for an event registered without its member).
void ClearEventHandler(TObject* object, const TPropInfo& property);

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
// The access that a shape has by default: TCollection's items for Collection and TStrings'
// strings for StringList (reached by dynamic_cast); empty for the other shapes.
TContainerAccess DefaultContainerAccess(TContainerShape shape);
// The default NewItem of a Collection: TCollection::Add.
std::function<TObject*(TObject*)> DefaultNewItem(TContainerShape shape);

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
    // The class is a container of items of itemClassName; newItem (optional) adds one. The
    // shape's default access (and, for a collection, TCollection::Add as newItem) is filled
    // in; Access() replaces it.
    TClassRegistration& Container(TContainerShape shape, const QString& itemClassName = {},
                                  std::function<TObject*(TObject*)> newItem = {})
    {
        if (FInfo) {
            FInfo->Container = shape;
            FInfo->ItemClassName = itemClassName;
            FInfo->NewItem = newItem ? std::move(newItem) : PropertyRegistryDetail::DefaultNewItem(shape);
            FInfo->Access = PropertyRegistryDetail::DefaultContainerAccess(shape);
        }
        return *this;
    }
    // How persistence reaches the container's content.
    TClassRegistration& Access(TContainerAccess access)
    {
        if (FInfo)
            FInfo->Access = std::move(access);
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
    // An event with its handler member, so that it can be tested, cleared and assigned a
    // named method; setter (optional, `void (T::*)(std::function<Sig>)` or a callable taking
    // T*) assigns instead of writing the member.
    template <class Sig, class S = std::nullptr_t>
    TClassRegistration& Event(const QString& name, const QString& typeName, std::function<Sig> T::*member,
                              S setter = nullptr)
    {
        Event(name, typeName);
        if (FInfo) {
            TPropInfo& property = FInfo->Properties.back();
            property.EventAssigned = [member](const TObject* object) {
                return bool(static_cast<const T*>(object)->*member);
            };
            property.EventHandlerName = [member](const TObject* object) {
                const auto* named = (static_cast<const T*>(object)->*member).template target<TNamedHandler<Sig>>();
                return named ? named->Name : QString();
            };
            property.EventAssign = [member, setter](TObject* object, const std::any& handler) {
                std::function<Sig> value;
                if (handler.has_value()) {
                    const auto* typed = std::any_cast<std::function<Sig>>(&handler);
                    if (!typed)
                        return false;
                    value = *typed;
                }
                if constexpr (std::is_null_pointer_v<S>)
                    static_cast<T*>(object)->*member = std::move(value);
                else
                    std::invoke(setter, static_cast<T*>(object), std::move(value));
                return true;
            };
        }
        return *this;
    }
    // A published method (a form's event handler) that events can be assigned by name.
    template <class R, class C, class... A>
    TClassRegistration& Method(const QString& name, R (C::*method)(A...))
    {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the registered class");
        if (FInfo) {
            TMethodInfo info;
            info.Name = name;
            info.Bind = [name, method](TObject* instance) -> std::any {
                T* self = dynamic_cast<T*>(instance);
                if (!self)
                    return {};
                TNamedHandler<R(A...)> handler;
                handler.Name = name;
                handler.Instance = instance;
                handler.Call = [self, method](A... arguments) -> R {
                    return (self->*method)(std::forward<A>(arguments)...);
                };
                return std::function<R(A...)>(std::move(handler));
            };
            FInfo->Methods.push_back(std::move(info));
        }
        return *this;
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
    // Stored values set the property registered last before the others (TPropInfo::SetFirst).
    TClassRegistration& SetFirst()
    {
        if (FInfo && !FInfo->Properties.empty())
            FInfo->Properties.back().SetFirst = true;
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

// Registers class T, derived from Parent, under T's registry name (its class name, or
// "Unit.Name" for a class declared with WL_UNIT_CLASS) or the given name.
template <class T, class Parent>
TClassRegistration<T> RegisterClass(const QString& name = {})
{
    static_assert(std::is_base_of_v<Parent, T> && std::is_base_of_v<TObject, Parent>,
                  "T must derive from Parent, and Parent from TObject");
    return TClassRegistration<T>(PropertyRegistryDetail::AddClass(name.isEmpty() ? T::StaticRegistryName() : name,
                                                                  Parent::StaticRegistryName()));
}
