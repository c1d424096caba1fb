#pragma once
// JSON persistence of published properties: TVodWriter turns an object into JSON through
// the JSON writer, TVodReader fills an object (or makes new objects) from JSON through the
// JSON reader, and TVodPersistence offers the class-level entry points for streams and
// files together with the type tests both use. Classes and their published properties
// come from the property registry (platform/core/Properties.h).
//
// Layout of one object: the type key member ("$type": the class name) unless the type key
// is empty, then one member per published property sorted by name:
//   TColor, TAlphaColor, TGraphicsColor    "#RRGGBB" (system colours resolved), "gcNull" for -1
//   integer, Int64, set (bit mask)         the number
//   Boolean                                true / false; another enumeration its ordinal
//   floating                               the number with "." as decimal separator
//   string                                 the string
//   event                                  the handler's method name in the root object's
//                                          class ("" when it has none), null when no root
//                                          object is set or no handler is assigned
//   object                                 a component (or a nil value) by its Name (""
//                                          for nil); otherwise by the class's shape: null;
//                                          an array of objects (list, generic list,
//                                          collection), of strings (string list, generic
//                                          list of strings) or of one-member objects
//                                          {key: object} (dictionary); a picture as its file
//                                          bytes in upper-case hexadecimal ("" when empty);
//                                          an IO reference's id; else a nested object
//   a property without a getter            null
// A TFont's "Size" is followed by "IsFMX": false; loading "IsFMX": true converts the size
// from pixels to points.
//
// Reading skips members that name no property; a property without a setter consumes its
// value and drops it; containers are cleared and refilled (null elements skipped); a
// component reference is looked up among the root object's owned components. Every plain
// value the reader sets, in an object it fills or one it makes (Read of an object or of a
// class, ReadArray, container items), is then told to that object's record of stored values
// (IVodStoredValues), else to the record of the object that holds it.
//
// Error model: EVodReaderException with the texts given below; JSON syntax and type errors
// of the reader and writer pass on unchanged (a value of the wrong JSON kind raises the
// reader's EInvalidStateException); EPropertyError for a value a property refuses; stream
// and file errors. An object made while reading is freed when reading it fails; objects
// already added to containers stay. Saving and loading set FormatSettings' decimal and
// thousand separators to "." and "," for the duration and restore them, also on failure.
//
// Thread-safety: UI thread only. The process-wide settings below are shared by every
// thread and nothing locks them.
#include "platform/core/Component.h"
#include "platform/core/Properties.h"
#include "ui/base/VodTypes_JSON.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IVodStoredValues;
class TStream;
class TStrings;
class TVodJSONReader;
class TVodJSONWriter;

using TVodObjectArray = std::vector<TObject*>;
using TVodExcludePropertyListArray = QStringList;

// Asked before each property is written; a handler that clears ACanWrite takes the
// property over (it writes the member itself, or nothing).
using TVodWriterCustomWritePropertyEvent =
    std::function<void(const TObject* AObject, const QString& APropertyName, TPropertyKind APropertyKind,
                       TVodJSONWriter* AWriter, bool& ACanWrite)>;
// Asked before each property is read; a handler that clears ACanRead must consume the value.
using TVodReaderCustomReadPropertyEvent =
    std::function<void(TObject* AObject, const QString& APropertyName, TPropertyKind APropertyKind,
                       TVodJSONReader* AReader, bool& ACanRead)>;
// May overrule whether an object property is persisted as a component reference by name.
using TVodWriterCustomIsAssignablePropertyEvent =
    std::function<void(const TObject* AObject, const QString& APropertyName, bool& AIsAssignable)>;

// Raised for a missing type key and for classes that cannot be made.
class EVodReaderException : public Exception {
public:
    using Exception::Exception;
};

// ---- Hooks that objects may implement (found with dynamic_cast) -----------------------

// Implemented by the object being written or read: decides property by property.
class IVodPropertyFilter {
public:
    virtual ~IVodPropertyFilter() = default;
    virtual bool CanWriteProperty(const TObject* AObject, const QString& APropertyName,
                                  TPropertyKind APropertyKind) const = 0;
    virtual bool CanReadProperty(const TObject* AObject, const QString& APropertyName,
                                 TPropertyKind APropertyKind) const = 0;
};

// Implemented by a container: the class of the items to make when reading (the registry's
// item class otherwise).
class IVodItemClassProvider {
public:
    virtual ~IVodItemClassProvider() = default;
    virtual QString GetItemClass() const = 0;
};

// Implemented by the IO reference object: makes the objects read.
class IVodObjectFactory {
public:
    virtual ~IVodObjectFactory() = default;
    virtual TObject* CreateObject(const QString& AClassName, const QString& BaseClass) = 0;
};

// Implemented by the IO reference object: makes objects and persists references to objects
// of the classes it accepts as ids, resolved after reading (TVodReader::SolveReferences).
class IVodObjectReferenceHandler {
public:
    virtual ~IVodObjectReferenceHandler() = default;
    virtual TObject* CreateObject(const QString& AClassName, const QString& BaseClass) = 0;
    virtual bool IsReference(const QString& AClassName) = 0;
    virtual void GetReferenceId(const TObject* AObject, QString& AId) = 0;
    virtual TObject* FindReference(const QString& AId) = 0;
    virtual void ItemAdded(TObject* AItem, TObject* AList) = 0;
};

// ---- Process-wide settings ------------------------------------------------------------

// The member that carries an object's class name; "$type" from start-up, empty while
// ObjectFromJSON runs.
extern QString PersistenceTypeKey;
// Property names left out of saves and loads (compared ignoring case); stays in force until
// replaced.
extern TVodExcludePropertyListArray PersistenceExcludeProperties;
// The object offering IVodObjectFactory / IVodObjectReferenceHandler; nullptr for none.
extern TObject* PersistenceIOReference;
// The object whose published methods name event handlers, and whose owned components
// component references name; nullptr for none.
extern TObject* PersistenceRootObject;
// When set, they receive every custom read / write call of the readers and writers that
// TVodPersistence makes.
extern TVodReaderCustomReadPropertyEvent PersistenceCustomReadProperty;
extern TVodWriterCustomWritePropertyEvent PersistenceCustomWriteProperty;

// Start-up of the unit: sets the type key to "$type" and registers the collection classes.
// Finalization empties the type key and the exclude list.
void InitializeVodPersistence();
void FinalizeVodPersistence();

// ---- Writer ---------------------------------------------------------------------------

class TVodWriter : public TObject {
    WL_CLASS(TVodWriter, TObject)
public:
    // Writes into AStream when the writer is destroyed.
    explicit TVodWriter(TStream* AStream);
    ~TVodWriter() override;
    TVodWriter(const TVodWriter&) = delete;
    TVodWriter& operator=(const TVodWriter&) = delete;

    TVodJSONWriter* JSONWriter() const { return FWriter.get(); }
    // Setting these also sets the process-wide setting.
    TObject* IOReference() const { return FIOReference; }
    void SetIOReference(TObject* value);
    TObject* RootObject() const { return FRootObject; }
    void SetRootObject(TObject* value);
    const TVodExcludePropertyListArray& ExcludeProperties() const { return FExcludeProperties; }
    void SetExcludeProperties(const TVodExcludePropertyListArray& value);

    // Writes AObject as the root value by the object rules (a nil root raises the JSON
    // writer's EObjectOrArrayExpected).
    void Write(const TObject* AObject);
    // Writes one object with the single member AName holding the objects as nested objects.
    void WriteArray(const QString& AName, const TVodObjectArray& AArray);

    TVodWriterCustomWritePropertyEvent OnCustomWriteProperty;
    TVodWriterCustomIsAssignablePropertyEvent OnCustomIsAssignableProperty;

    VOD_JSON_MEMBERS

private:
    void WriteObjectValue(const TObject* AObject, const TObject* AOwner, const TPropInfo* AProperty);
    void WriteNestedObject(const TObject* AObject);
    void WriteProperty(const TObject* AObject, const TPropInfo& AProperty);
    bool IsAssignable(const TObject* AOwner, const TPropInfo& AProperty, const TObject* AValue);

    std::unique_ptr<TVodJSONWriter> FWriter;
    TObject* FIOReference = nullptr;
    TObject* FRootObject = nullptr;
    TVodExcludePropertyListArray FExcludeProperties;
};

// ---- Reader ---------------------------------------------------------------------------

class TVodReader : public TObject {
    WL_CLASS(TVodReader, TObject)
public:
    // One object property whose value is looked up after reading.
    class TVodObjectReference : public TObject {
        WL_CLASS(TVodObjectReference, TObject)
    public:
        TObject* Instance = nullptr;
        const TPropInfo* Prop = nullptr;
        QString Id;

        VOD_JSON_MEMBERS
    };

    // Reads the text of AStream from its current position (copied at once).
    explicit TVodReader(TStream* AStream);
    ~TVodReader() override;
    TVodReader(const TVodReader&) = delete;
    TVodReader& operator=(const TVodReader&) = delete;

    TVodJSONReader* JSONReader() const { return FReader.get(); }
    // Setting these also sets the process-wide setting.
    TObject* IOReference() const { return FIOReference; }
    void SetIOReference(TObject* value);
    TObject* RootObject() const { return FRootObject; }
    void SetRootObject(TObject* value);
    const TVodExcludePropertyListArray& ExcludeProperties() const { return FExcludeProperties; }
    void SetExcludeProperties(const TVodExcludePropertyListArray& value);

    // Makes an object of the class named by the type key (which must descend from AClass;
    // AClass itself without a type key) and reads it. The caller owns the result.
    TObject* Read(const QString& AClass);
    // Reads into AObject by the rules the writer used for it.
    void Read(TObject* AObject);
    // The objects of the array held by member AName of the root object, each made by its
    // type key; other members are skipped. The caller owns them.
    TVodObjectArray ReadArray(const QString& AName);
    // Sets every recorded reference's property to the IO reference's FindReference(Id).
    void SolveReferences();

    TVodReaderCustomReadPropertyEvent OnCustomReadProperty;
    TVodWriterCustomIsAssignablePropertyEvent OnCustomIsAssignableProperty;

    VOD_JSON_MEMBERS

private:
    TObject* ReadNewObject(const QString& ABaseClass);
    TObject* MakeObject(const QString& AClassName, const QString& ABaseClass);
    void ReadMembers(TObject* AObject);
    void ReadObjectInPlace(TObject* AObject);
    void ReadProperty(TObject* AObject, const TPropInfo& AProperty);
    void ReadClassProperty(TObject* AObject, const TPropInfo& AProperty);
    void ReadEvent(TObject* AObject, const TPropInfo& AProperty);
    // Fills a container of the given shape from its JSON array (or a picture from its text).
    void ReadContainer(TObject* AContainer, const TClassInfo& AShapeInfo);
    QString ItemClassOf(TObject* AContainer, const TClassInfo& AShapeInfo);

    std::unique_ptr<TVodJSONReader> FReader;
    TObject* FIOReference = nullptr;
    TObject* FRootObject = nullptr;
    TVodExcludePropertyListArray FExcludeProperties;
    std::vector<std::unique_ptr<TVodObjectReference>> FReferences;
    // The record of stored values that the object being read tells (IVodStoredValues).
    IVodStoredValues* FStoredValues = nullptr;
};

// ---- Class-level entry points and type tests ------------------------------------------

class TVodPersistence : public TObject {
    WL_CLASS(TVodPersistence, TObject)
public:
    // Writes AObject into AStream at its position with the process-wide IO reference, root
    // object and custom write handler. Nothing reaches AStream when writing fails.
    static void SaveSettingsToStream(const TObject* AObject, TStream* AStream);
    // Saves into memory, then writes the file whole (replacing it only on success).
    static void SaveSettingsToFile(const TObject* AObject, const QString& AFileName);
    // Reads AObject from AStream from its start, with the process-wide IO reference, root
    // object and custom read handler.
    static void LoadSettingsFromStream(TObject* AObject, TStream* AStream);
    static void LoadSettingsFromFile(TObject* AObject, const QString& AFileName);

    // A new object of the registered class AClassName, which must descend from BaseClass
    // (any class when BaseClass is empty): a component without owner, a collection item
    // without collection, another persistent object by its default constructor. Raises
    // EVodReaderException "Type "<name>" not found" for an unregistered class, "Type
    // "<name>" not supported" for one that cannot be made, and "Type "<name>" does not
    // inherit from <BaseClass>". The caller owns the result.
    static TObject* CreateObject(const QString& AClassName, const QString& BaseClass);

    // Adds the value names of the property's enumeration (for a set: of its elements).
    static void GetEnumValues(TStrings* AValues, const TPropInfo* APropInfo);
    static TPropertyKind GetPropInfoType(const TPropInfo* APropInfo) { return APropInfo->Kind; }
    static QString GetPropInfoName(const TPropInfo* APropInfo) { return APropInfo->Name; }
    static QString GetPropInfoTypeName(const TPropInfo* APropInfo) { return APropInfo->TypeName; }
    // The registered class of a class-typed property's declared type; nullptr otherwise.
    static const TClassInfo* GetPropInfoDataTypeInfoClassType(const TPropInfo* APropInfo);
    static QString GetEnumName(const TPropInfo* APropInfo, int AValue);
    static bool IsReadOnly(const TPropInfo* APropInfo) { return APropInfo->IsReadOnly(); }
    static bool IsWriteOnly(const TPropInfo* APropInfo) { return APropInfo->IsWriteOnly(); }
    // A class-typed property whose current value is nil or a component.
    static bool IsAssignableProperty(const TObject* AObject, const TPropInfo* APropInfo);

    // Type names: "TAlphaColor"/"TColor"/"TGraphicsColor", "TVodGraphicsStrokeKind",
    // "TVodGraphicsFillKind", "TDate", "TDateTime", "TTime".
    static bool IsColor(const QString& ATypeName);
    static bool IsStrokeKind(const QString& ATypeName);
    static bool IsFillKind(const QString& ATypeName);
    static bool IsDate(const QString& ATypeName);
    static bool IsDateTime(const QString& ATypeName);
    static bool IsTime(const QString& ATypeName);

    // Class tests on a class name (through the registry's ancestry) or on an object (through
    // its own class chain). IsDescendingClass: the class or an ancestor has one of the names.
    static bool IsDescendingClass(const QString& AClass, const QStringList& ANames);
    static bool IsDescendingClass(const TObject* AObject, const QStringList& ANames);
    // Registered with the List shape, or descending from "TList".
    static bool IsList(const QString& AClass);
    // Registered with the Collection shape, or descending from "TCollection".
    static bool IsCollection(const QString& AClass);
    // Registered with the StringList shape, or descending from "TStrings".
    static bool IsStrings(const QString& AClass);
    static bool IsControl(const QString& AClass);
    // Descending from "TComponent" or "TVodCustomComponent".
    static bool IsComponent(const QString& AClass);
    static bool IsComponent(const TObject* AObject);
    // Registered with the Picture shape, or descending from "TBitmap", "TPicture", "TVodBitmap".
    static bool IsBitmap(const QString& AClass);
    // Registered with the GenericList shape (with AType not empty: an item class containing
    // AType, ignoring case).
    static bool IsGenericList(const QString& AClass, const QString& AType = {});
    // Registered with the Dictionary shape.
    static bool IsGenericDictionary(const QString& AClass);

    // The registered class (of AObject's class chain) that declares a container shape;
    // nullptr when no class of the chain has one.
    static const TClassInfo* ContainerClassInfo(const TObject* AObject);
    static const TClassInfo* ContainerClassInfo(const QString& AClass);

    VOD_JSON_MEMBERS
};
