// The property registry: registration, look-ups, typed get and set by name, and creation.
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The ordinals double as indices into the name list given to Enum() at registration, so the
// constants and those strings must keep one order: GetEnumName(shape, 2) has to give "stTriangle".
enum TShape { stRectangle, stCircle, stTriangle };
enum TGadgetStyle { gsBold, gsItalic, gsUnderline };
using TGadgetStyles = unsigned; // bit n = TGadgetStyle n

class TGadget : public TComponent {
    WL_CLASS(TGadget, TComponent)
public:
    explicit TGadget(TComponent* owner) : TComponent(owner) {}

    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    int Count() const { return FCount; }
    void SetCount(int value) { FCount = value; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value) { FCaption = value; }
    double Ratio() const { return FRatio; }
    void SetRatio(double value) { FRatio = value; }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 value) { FBig = value; }
    TShape Shape() const { return FShape; }
    void SetShape(TShape value) { FShape = value; }
    TGadgetStyles Styles() const { return FStyles; }
    void SetStyles(TGadgetStyles value) { FStyles = value; }
    qint32 Color() const { return FColor; }
    void SetColor(qint32 value) { FColor = value; }
    TComponent* Buddy() const { return FBuddy; }
    void SetBuddy(TComponent* value) { FBuddy = value; }
    QString Version() const { return QStringLiteral("2.1"); }

    // Registered by name and type alone, with no accessors, so reading it through GetPropValue
    // raises EPropertyError.
    TNotifyEvent OnChange;

private:
    bool FActive = false;
    int FCount = 0;
    QString FCaption;
    double FRatio = 0;
    qint64 FBig = 0;
    TShape FShape = stRectangle;
    TGadgetStyles FStyles = 0;
    qint32 FColor = 0;
    // Not owned: nothing here deletes it, and one test points it at a component on its stack.
    TComponent* FBuddy = nullptr;
};

// Redeclares Count (now limited to 0..10) and adds Power.
class TSuperGadget : public TGadget {
    // The limit on Count is not in this class but in the setter lambda given at registration.
    // SetCount(50) called directly stores 50, while SetPropValue with 50 stores 10.
    WL_CLASS(TSuperGadget, TGadget)
public:
    using TGadget::TGadget;
    int Power() const { return FPower; }
    void SetPower(int value) { FPower = value; }

private:
    int FPower = 0;
};

// Not registered: look-ups fall back to TSuperGadget.
class TUnregisteredGadget : public TSuperGadget {
    WL_CLASS(TUnregisteredGadget, TSuperGadget)
public:
    using TSuperGadget::TSuperGadget;
};

class TSettings : public TPersistent {
    WL_CLASS(TSettings, TPersistent)
public:
    int Level() const { return FLevel; }
    void SetLevel(int value) { FLevel = value; }

private:
    int FLevel = 3;
};

// A collection of items that know their collection.
class TTestCollection;
class TTestItem : public TPersistent {
    WL_CLASS(TTestItem, TPersistent)
public:
    explicit TTestItem(TTestCollection* collection) : Collection(collection) {}
    // Back pointer, not ownership: the collection deletes its items. It is null in an item created
    // by class name, so code that uses it has to allow for that.
    TTestCollection* Collection;
};

class TTestCollection : public TPersistent {
    WL_CLASS(TTestCollection, TPersistent)
public:
    // The collection owns what Add() made and frees it here, so a caller must not delete an item
    // or hand it to a smart pointer.
    ~TTestCollection() override
    {
        for (TTestItem* item : Items)
            delete item;
    }
    TTestItem* Add()
    {
        Items.push_back(new TTestItem(this));
        return Items.back();
    }
    unsigned Kinds() const { return 0b11; }
    std::vector<TTestItem*> Items;
};

// The order of the calls in a chain is the order in which GetPropList lists the properties, so
// moving a line changes what the first test expects. Default() takes no property name and applies
// to the property declared just before it: Active gets false and Shape gets stRectangle, while
// Caption has none.
void RegisterTestClasses()
{
    RegisterClass<TTestItem, TPersistent>().CollectionItem<TTestCollection>();
    // The container's factory receives a plain TObject and downcasts it unchecked, so it may only
    // be called with a real TTestCollection. Passing nullptr as the setter makes Kinds read-only.
    RegisterClass<TTestCollection, TPersistent>()
        .Persistent()
        .Container(TContainerShape::Collection, "TTestItem",
                   [](TObject* container) -> TObject* { return static_cast<TTestCollection*>(container)->Add(); })
        .Set("Kinds", "TKinds", {"kOne", "kTwo"}, &TTestCollection::Kinds, nullptr);
    RegisterClass<TGadget, TComponent>()
        .Component()
        .Property("Active", &TGadget::Active, &TGadget::SetActive)
        .Default(false)
        .Property("Count", &TGadget::Count, &TGadget::SetCount)
        .Property("Caption", &TGadget::Caption, &TGadget::SetCaption)
        .Property("Ratio", &TGadget::Ratio, &TGadget::SetRatio)
        .Property("Big", &TGadget::Big, &TGadget::SetBig)
        .Enum("Shape", "TShape", {"stRectangle", "stCircle", "stTriangle"}, &TGadget::Shape, &TGadget::SetShape)
        .Default(int(stRectangle))
        .Set("Styles", "TGadgetStyles", {"gsBold", "gsItalic", "gsUnderline"}, &TGadget::Styles, &TGadget::SetStyles)
        .Color("Color", &TGadget::Color, &TGadget::SetColor)
        .Object("Buddy", "TComponent", &TGadget::Buddy, &TGadget::SetBuddy)
        .Property("Version", &TGadget::Version, nullptr)
        .Event("OnChange", "TNotifyEvent");
    // A setter may be a lambda taking the object first. This one clamps and then goes through the
    // inherited SetCount, so 50 becomes 10 and -4 becomes 0. Only objects looked up as
    // TSuperGadget get this accessor; a plain TGadget still takes 42.
    RegisterClass<TSuperGadget, TGadget>()
        .Component()
        .Property("Count", &TSuperGadget::Count,
                  [](TSuperGadget* gadget, int value) { gadget->SetCount(std::clamp(value, 0, 10)); })
        .Property("Power", &TSuperGadget::Power, &TSuperGadget::SetPower);
    RegisterClass<TSettings, TPersistent>().Persistent().Property("Level", &TSettings::Level, &TSettings::SetLevel);
}

// GoogleTest builds a new fixture object for every test, so Gadget starts from its initial values
// each time. The registry is shared by the tests and is not cleared here, so a test that changed
// one of these registrations would affect the ones after it.
class Properties : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Twice: registration must be idempotent.
        RegisterTestClasses();
        RegisterTestClasses();
    }

    TGadget Gadget{nullptr};
};

QStringList NamesOf(const std::vector<const TPropInfo*>& properties)
{
    QStringList names;
    for (const TPropInfo* property : properties)
        names << property->Name;
    return names;
}

} // namespace

TEST_F(Properties, InheritedPropertiesComeFirstInDeclarationOrder)
{
    // Name and Tag are inherited from TComponent. A second registration that appended instead of
    // replacing would show up here as repeated names.
    const QStringList gadget{"Name", "Tag", "Active", "Count", "Caption", "Ratio", "Big",
                             "Shape", "Styles", "Color", "Buddy", "Version", "OnChange"};
    EXPECT_EQ(NamesOf(GetPropList("TGadget")), gadget);
    // A redeclared property keeps the inherited place; new ones follow.
    QStringList super = gadget;
    super << "Power";
    // Count stays fourth although TSuperGadget declares it again, and the look-up finds the class
    // from an all-lower-case name. An unknown class gives an empty list and does not raise.
    EXPECT_EQ(NamesOf(GetPropList("tsupergadget")), super);
    EXPECT_TRUE(GetPropList("TNoSuchClass").empty());
}

TEST_F(Properties, DeducedKindsAndTypeNames)
{
    struct Case {
        const char* property;
        TPropertyKind kind;
        const char* typeName;
    };
    // Tag and Big differ in kind although both hold whole numbers: Tag is an Integer named
    // NativeInt, Big an Int64. Color has a qint32 getter like an ordinary integer, so its kind
    // comes from the Color() call that registered it.
    const Case cases[] = {
        {"Name", TPropertyKind::String, "string"},      {"Tag", TPropertyKind::Integer, "NativeInt"},
        {"Active", TPropertyKind::Boolean, "Boolean"},  {"Count", TPropertyKind::Integer, "Integer"},
        {"Ratio", TPropertyKind::Float, "Double"},      {"Big", TPropertyKind::Int64, "Int64"},
        {"Shape", TPropertyKind::Enumeration, "TShape"}, {"Styles", TPropertyKind::Set, "TGadgetStyles"},
        {"Color", TPropertyKind::Color, "TColor"},      {"Buddy", TPropertyKind::Class, "TComponent"},
        {"OnChange", TPropertyKind::Method, "TNotifyEvent"},
    };
    for (const Case& testCase : cases) {
        const TPropInfo* property = GetPropInfo("TGadget", testCase.property);
        ASSERT_NE(property, nullptr) << testCase.property;
        EXPECT_EQ(property->Kind, testCase.kind) << testCase.property;
        EXPECT_EQ(property->TypeName, testCase.typeName) << testCase.property;
    }
    EXPECT_TRUE(GetPropInfo("TGadget", "Version")->IsReadOnly());
    EXPECT_TRUE(GetPropInfo("TGadget", "OnChange")->IsWriteOnly());
    EXPECT_EQ(GetPropInfo("TGadget", "Active")->Default, QVariant(false));
    EXPECT_FALSE(GetPropInfo("TGadget", "Caption")->HasDefault());
}

TEST_F(Properties, GetAndSetByNameIgnoreCase)
{
    SetPropValue(&Gadget, "caption", QStringLiteral("Hello"));
    SetPropValue(&Gadget, "COUNT", 42);
    SetPropValue(&Gadget, "Ratio", 0.25);
    // 2 to the power 40 does not fit in 32 bits, so the value would be lost if the conversion
    // passed through int on the way in or out.
    SetPropValue(&Gadget, "Big", qint64(1) << 40);
    SetPropValue(&Gadget, "Color", 0x0000FF);
    SetPropValue(&Gadget, "Name", QStringLiteral("Gadget1"));
    EXPECT_EQ(Gadget.Caption(), "Hello");
    EXPECT_EQ(Gadget.Count(), 42);
    EXPECT_EQ(Gadget.Ratio(), 0.25);
    EXPECT_EQ(Gadget.Big(), qint64(1) << 40);
    EXPECT_EQ(Gadget.Color(), 0x0000FF);
    EXPECT_EQ(GetPropValue(&Gadget, "Caption"), QVariant(QStringLiteral("Hello")));
    EXPECT_EQ(GetPropValue(&Gadget, "Count").toInt(), 42);
    EXPECT_EQ(GetPropValue(&Gadget, "big").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(GetPropValue(&Gadget, "Name").toString(), "Gadget1");
}

TEST_F(Properties, IntegerConversions)
{
    struct Case {
        QVariant value;
        int expected; // -1: refused
    };
    // Text may carry blanks around it and may be hexadecimal after $ or 0x: "$FF" is 15 * 16 + 15
    // = 255. A floating value passes only if it is whole, so 7.0 is taken and 7.5 refused, not
    // rounded. Negative results are fine; -1 serves as the marker because no accepted case yields
    // it.
    const Case cases[] = {
        {QVariant(12), 12},         {QVariant("12"), 12},   {QVariant(" 7 "), 7},   {QVariant("$FF"), 255},
        {QVariant("0x10"), 16},     {QVariant(7.0), 7},     {QVariant("-3"), -3},   {QVariant("abc"), -1},
        {QVariant(7.5), -1},        {QVariant(""), -1},
    };
    for (const Case& testCase : cases) {
        // 99 is no case's result, so it shows both that an accepted value was written and that a
        // refused one left the property alone.
        Gadget.SetCount(99);
        if (testCase.expected == -1) {
            EXPECT_THROW(SetPropValue(&Gadget, "Count", testCase.value), EPropertyError) << testCase.value.toString().toStdString();
            EXPECT_EQ(Gadget.Count(), 99) << "a refused value changes nothing";
        } else {
            SetPropValue(&Gadget, "Count", testCase.value);
            EXPECT_EQ(Gadget.Count(), testCase.expected) << testCase.value.toString().toStdString();
        }
    }
}

TEST_F(Properties, EnumerationsTakeNamesOrOrdinals)
{
    struct Case {
        QVariant value;
        int expected; // -1: refused
    };
    // Names match without regard to case, and an ordinal may come as a number or as digits in
    // text. Three names allow the ordinals 0 to 2, so 3 and -1 are refused at either end.
    const Case cases[] = {
        {QVariant("stCircle"), stCircle}, {QVariant("STTRIANGLE"), stTriangle}, {QVariant(0), stRectangle},
        {QVariant("1"), stCircle},        {QVariant("stHexagon"), -1},          {QVariant(3), -1},
        {QVariant(-1), -1},               {QVariant(""), -1},
    };
    for (const Case& testCase : cases) {
        Gadget.SetShape(stTriangle);
        if (testCase.expected == -1) {
            EXPECT_THROW(SetPropValue(&Gadget, "Shape", testCase.value), EPropertyError) << testCase.value.toString().toStdString();
            EXPECT_EQ(Gadget.Shape(), stTriangle);
        } else {
            SetPropValue(&Gadget, "Shape", testCase.value);
            EXPECT_EQ(Gadget.Shape(), testCase.expected) << testCase.value.toString().toStdString();
        }
    }
    Gadget.SetShape(stCircle);
    EXPECT_EQ(GetPropValue(&Gadget, "Shape"), QVariant(int(stCircle)));
    EXPECT_EQ(GetEnumProp(&Gadget, "Shape"), "stCircle");
    const TPropInfo& shape = *GetPropInfo(&Gadget, "Shape");
    EXPECT_EQ(GetEnumName(shape, 2), "stTriangle");
    // These two helpers report failure by value: an ordinal past the end gives an empty name, and
    // an unknown name gives -1. The whole name is needed, prefix included, so "circle" does not
    // match stCircle.
    EXPECT_EQ(GetEnumName(shape, 3), "");
    EXPECT_EQ(GetEnumValue(shape, "stcircle"), 1);
    EXPECT_EQ(GetEnumValue(shape, "circle"), -1);
}

TEST_F(Properties, BooleansAreTheEnumerationFalseTrue)
{
    for (const QVariant& value : {QVariant(true), QVariant("True"), QVariant("TRUE"), QVariant(1), QVariant("1")}) {
        Gadget.SetActive(false);
        SetPropValue(&Gadget, "Active", value);
        EXPECT_TRUE(Gadget.Active()) << value.toString().toStdString();
    }
    for (const QVariant& value : {QVariant(false), QVariant("false"), QVariant(0)}) {
        Gadget.SetActive(true);
        SetPropValue(&Gadget, "Active", value);
        EXPECT_FALSE(Gadget.Active()) << value.toString().toStdString();
    }
    for (const QVariant& value : {QVariant(2), QVariant("yes"), QVariant("")})
        EXPECT_THROW(SetPropValue(&Gadget, "Active", value), EPropertyError) << value.toString().toStdString();
    Gadget.SetActive(true);
    EXPECT_EQ(GetEnumProp(&Gadget, "Active"), "True");
}

TEST_F(Properties, SetsTakeMasksNamesOrText)
{
    // gsBold is bit 0 and gsUnderline bit 2, so the mask is 1 + 4 = 5, or 0b101. Each write
    // replaces the whole set: the gsItalic that follows leaves neither of them.
    SetPropValue(&Gadget, "Styles", QStringList{"gsBold", "gsUnderline"});
    EXPECT_EQ(Gadget.Styles(), 0b101u);
    SetPropValue(&Gadget, "Styles", QStringLiteral("[gsItalic]"));
    EXPECT_EQ(Gadget.Styles(), 0b010u);
    SetPropValue(&Gadget, "Styles", QStringLiteral("[]"));
    EXPECT_EQ(Gadget.Styles(), 0u);
    SetPropValue(&Gadget, "Styles", 3);
    EXPECT_EQ(Gadget.Styles(), 0b011u);
    EXPECT_EQ(GetPropValue(&Gadget, "Styles").toULongLong(), 3u);
    // One unknown name refuses the whole list. gsBold is valid but is not applied, and the earlier
    // mask of 3 stays.
    EXPECT_THROW(SetPropValue(&Gadget, "Styles", QStringList{"gsBold", "gsStrike"}), EPropertyError);
    EXPECT_EQ(Gadget.Styles(), 0b011u);
}

TEST_F(Properties, ObjectPropertiesCheckTheClass)
{
    TComponent buddy(nullptr);
    SetPropValue(&Gadget, "Buddy", QVariant::fromValue<TObject*>(&buddy));
    EXPECT_EQ(Gadget.Buddy(), &buddy);
    EXPECT_EQ(GetPropValue(&Gadget, "Buddy").value<TObject*>(), &buddy);
    TSettings settings;
    // TSettings derives from TPersistent and not from TComponent, so it fails the check against
    // the class name registered for Buddy.
    EXPECT_THROW(SetPropValue(&Gadget, "Buddy", QVariant::fromValue<TObject*>(&settings)), EPropertyError);
    EXPECT_EQ(Gadget.Buddy(), &buddy);
    SetPropValue(&Gadget, "Buddy", QVariant());
    EXPECT_EQ(Gadget.Buddy(), nullptr);
}

TEST_F(Properties, ErrorsForMissingAccessorsAndUnknownNames)
{
    EXPECT_EQ(GetPropValue(&Gadget, "Version"), QVariant(QStringLiteral("2.1")));
    EXPECT_THROW(SetPropValue(&Gadget, "Version", QStringLiteral("3.0")), EPropertyError);
    EXPECT_THROW(GetPropValue(&Gadget, "OnChange"), EPropertyError);
    // The registered name is Color; look-ups ignore case but not spelling, and raise for an
    // unknown property instead of giving an empty value.
    EXPECT_THROW(GetPropValue(&Gadget, "Colour"), EPropertyError);
    EXPECT_THROW(SetPropValue(&Gadget, "Colour", 1), EPropertyError);
    EXPECT_THROW(GetPropValue(nullptr, "Name"), EPropertyError);
    // The setter's own error passes on unchanged.
    EXPECT_THROW(SetPropValue(&Gadget, "Name", QStringLiteral("not valid")), EComponentError);
}

TEST_F(Properties, RedeclaredPropertyUsesTheDerivedAccessors)
{
    TSuperGadget gadget(nullptr);
    SetPropValue(&gadget, "Count", 50);
    EXPECT_EQ(gadget.Count(), 10);
    // An unregistered subclass is handled as its nearest registered ancestor.
    TUnregisteredGadget unregistered(nullptr);
    // TUnregisteredGadget has no entry of its own, so the info found is the parent's, which is
    // enough to reach Power.
    EXPECT_EQ(FindClassInfo(&unregistered)->Name, "TSuperGadget");
    SetPropValue(&unregistered, "Power", 5);
    EXPECT_EQ(unregistered.Power(), 5);
}

TEST_F(Properties, ClassLookUpsAndAncestry)
{
    const TClassInfo* info = FindClassInfo("tgadget");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Name, "TGadget");
    EXPECT_EQ(info->ParentName, "TComponent");
    EXPECT_EQ(info->Construction, TConstructionKind::Component);
    EXPECT_EQ(FindClassInfo("TObject")->ParentName, "");
    EXPECT_EQ(FindClassInfo("TNoSuchClass"), nullptr);
    EXPECT_TRUE(ClassInheritsFrom("TSuperGadget", "TComponent"));
    EXPECT_TRUE(ClassInheritsFrom("TSuperGadget", "tsupergadget"));
    EXPECT_TRUE(ClassInheritsFrom("TSettings", "TObject"));
    EXPECT_FALSE(ClassInheritsFrom("TSettings", "TComponent"));
    EXPECT_FALSE(ClassInheritsFrom("TNoSuchClass", "TObject"));
}

TEST_F(Properties, CreateObjectByConstructionKind)
{
    // Declared before the gadget is made and left to free it, so the result must not go into a
    // unique_ptr as the ownerless settings object does.
    TComponent owner(nullptr);
    TObject* gadget = CreateObject("TSuperGadget", &owner);
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->ClassName(), "TSuperGadget");
    EXPECT_EQ(static_cast<TComponent*>(dynamic_cast<TSuperGadget*>(gadget))->Owner(), &owner);
    EXPECT_EQ(owner.ComponentCount(), 1); // the owner frees it

    std::unique_ptr<TObject> settings(CreateObject("TSettings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(dynamic_cast<TSettings*>(settings.get())->Level(), 3);

    // Creation reports failure by a null result, not by raising, so a caller has to test it.
    EXPECT_EQ(CreateObject("TObject"), nullptr) << "TObject cannot be made from the registry";
    EXPECT_EQ(CreateObject("TNoSuchClass"), nullptr);
}

TEST_F(Properties, CoreClassesAreRegistered)
{
    TTimer timer(nullptr);
    EXPECT_EQ(NamesOf(GetPropList(&timer)), (QStringList{"Name", "Tag", "Enabled", "Interval", "OnTimer"}));
    EXPECT_EQ(GetPropInfo(&timer, "Interval")->Default.toUInt(), 1000u);
    SetPropValue(&timer, "Interval", 250);
    SetPropValue(&timer, "Enabled", "False");
    EXPECT_EQ(timer.Interval(), 250u);
    EXPECT_FALSE(timer.Enabled());
    SetPropValue(&timer, "Tag", 7);
    EXPECT_EQ(timer.Tag(), 7);
}

TEST_F(Properties, CollectionItemsAndContainers)
{
    // A collection item made by class name has no collection, as the class library makes it.
    std::unique_ptr<TObject> loose(CreateObject("TTestItem"));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(dynamic_cast<TTestItem*>(loose.get())->Collection, nullptr);

    const TClassInfo* info = FindClassInfo("TTestCollection");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Container, TContainerShape::Collection);
    EXPECT_EQ(info->ItemClassName, "TTestItem");
    TTestCollection collection;
    // The registered factory adds to the collection and returns the same item, so the collection
    // owns it and the test frees nothing.
    TObject* item = info->NewItem(&collection);
    ASSERT_EQ(collection.Items.size(), 1u);
    EXPECT_EQ(item, collection.Items[0]);
    EXPECT_EQ(collection.Items[0]->Collection, &collection);

    EXPECT_EQ(GetPropValue(&collection, "Kinds").toULongLong(), 3u);
    EXPECT_THROW(SetPropValue(&collection, "Kinds", 1), EPropertyError);
}

namespace {

// Two units each with a class of one name, and a class derived from one of them.
namespace FirstUnit {
// Shares its bare name with the class in SecondUnit, but no property. The unit given to the macro
// tells the two apart in a qualified name such as FirstUnit.TTwinSettings.
class TTwinSettings : public TPersistent {
    WL_UNIT_CLASS(FirstUnit, TTwinSettings, TPersistent)
public:
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }

private:
    int FWidth = 0;
};
class TWideTwinSettings : public TTwinSettings {
    WL_CLASS(TWideTwinSettings, TTwinSettings)
};
} // namespace FirstUnit

namespace SecondUnit {
class TTwinSettings : public TPersistent {
    WL_UNIT_CLASS(SecondUnit, TTwinSettings, TPersistent)
public:
    QString Label() const { return FLabel; }
    void SetLabel(const QString& value) { FLabel = value; }

private:
    QString FLabel;
};
} // namespace SecondUnit

} // namespace

TEST(UnitClasses, TwoClassesOfOneNameKeepTheirOwnProperties)
{
    // This suite does not use the fixture, so it registers its own classes. The derived class
    // names FirstUnit's class as its parent by type, and that has to lead to the right one of the
    // two twins.
    RegisterClass<FirstUnit::TTwinSettings, TPersistent>().Persistent().Property(
        "Width", &FirstUnit::TTwinSettings::Width, &FirstUnit::TTwinSettings::SetWidth);
    RegisterClass<FirstUnit::TWideTwinSettings, FirstUnit::TTwinSettings>().Persistent();
    RegisterClass<SecondUnit::TTwinSettings, TPersistent>().Persistent().Property(
        "Label", &SecondUnit::TTwinSettings::Label, &SecondUnit::TTwinSettings::SetLabel);
    FirstUnit::TWideTwinSettings wide;
    SecondUnit::TTwinSettings second;
    EXPECT_EQ(wide.ClassName(), QStringLiteral("TWideTwinSettings"));
    EXPECT_EQ(second.ClassName(), QStringLiteral("TTwinSettings"));
    EXPECT_TRUE(second.InheritsFrom(QStringLiteral("TTwinSettings")));
    EXPECT_NE(GetPropInfo(&wide, QStringLiteral("Width")), nullptr);
    // Each twin must find its own property and miss the other's; a registry keyed by the bare name
    // alone would merge them or let the later one win.
    EXPECT_EQ(GetPropInfo(&wide, QStringLiteral("Label")), nullptr);
    EXPECT_NE(GetPropInfo(&second, QStringLiteral("Label")), nullptr);
    EXPECT_EQ(GetPropInfo(&second, QStringLiteral("Width")), nullptr);
    EXPECT_TRUE(ClassInheritsFrom(QStringLiteral("TWideTwinSettings"), QStringLiteral("FirstUnit.TTwinSettings")));
}
