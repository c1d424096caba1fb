// JSON persistence of published properties: the layout of each property kind and container,
// loading back, references, events, hooks, process-wide settings and errors.
#include "JSONTestClasses.h"

#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodJSONWriter.h"
#include "ui/base/VodPersistence.h"
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The persistence settings are global to the process, so each test may change them freely only
// because TearDown puts the defaults back. A setting added to the persistence code and changed by
// a test has to be reset there too.
class Persistence : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the registry then serves all of them.
    static void SetUpTestSuite() { RegisterJsonTestClasses(); }

    void TearDown() override
    {
        // Reset even when the test failed, since the framework calls TearDown in that case as
        // well. Otherwise an exclusion list or a pointer to a destroyed handler would reach the
        // next test.
        PersistenceTypeKey = QStringLiteral("$type");
        PersistenceExcludeProperties.clear();
        PersistenceIOReference = nullptr;
        PersistenceRootObject = nullptr;
        PersistenceCustomReadProperty = nullptr;
        PersistenceCustomWriteProperty = nullptr;
        FormatSettings.DecimalSeparator = u'.';
        FormatSettings.ThousandSeparator = u',';
    }

    // Loads text into object the way LoadFromJSONStream does (the type key is required).
    static void Load(TObject* object, const QByteArray& text)
    {
        TStringStream stream(text);
        TVodPersistence::LoadSettingsFromStream(object, &stream);
    }

    // An action that raises nothing gives an empty string, which then differs from the expected
    // message and fails the comparison. Exceptions that do not derive from Exception pass through.
    static QString ErrorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Exception& error) {
            return error.Message();
        }
        return QString();
    }
};

// Returns the entry that GetPropInfo found and not a copy, so callers can pass its address on to
// functions that take a property pointer.
const TPropInfo& Property(const QString& className, const QString& name)
{
    const TPropInfo* property = GetPropInfo(className, name);
    EXPECT_NE(property, nullptr) << name.toStdString();
    return *property;
}

// The text expected for a saved TJsonSample: compact, the type key first, then the members in name
// order. SampleJSON("#FF0000", 5) ends in "Color":"#FF0000","Value":5}. Nothing is escaped here,
// so the colour must be plain text.
QString SampleJSON(const QString& color, int value)
{
    return QStringLiteral("{\"$type\":\"TJsonSample\",\"Color\":\"%1\",\"Value\":%2}").arg(color).arg(value);
}

// Answers for objects of TJsonSample with the ids it was given, and makes nothing itself.
class TJsonReferences : public TObject, public IVodObjectReferenceHandler {
    WL_CLASS(TJsonReferences, TObject)
public:
    // Maps ids to objects that belong to the test, not to this handler; they have to live as long
    // as it is in use.
    std::map<QString, TObject*> Objects;
    QStringList Added;

    TObject* CreateObject(const QString& AClassName, const QString& BaseClass) override
    {
        return TVodPersistence::CreateObject(AClassName, BaseClass);
    }
    // Compares the exact class name, so a descendant of TJsonSample is not treated as a reference.
    bool IsReference(const QString& AClassName) override { return AClassName == "TJsonSample"; }
    void GetReferenceId(const TObject* AObject, QString& AId) override
    {
        // AId is left as it was when the object is not known. If an object is held under two ids,
        // the later one in key order wins.
        for (const auto& [id, object] : Objects)
            if (object == AObject)
                AId = id;
    }
    TObject* FindReference(const QString& AId) override
    {
        const auto found = Objects.find(AId);
        return found == Objects.end() ? nullptr : found->second;
    }
    void ItemAdded(TObject* AItem, TObject* AList) override { Added << AItem->ClassName() + " in " + AList->ClassName(); }
};

// A holder of a sample it does not own.
class TJsonHolder : public TPersistent {
    WL_CLASS(TJsonHolder, TPersistent)
public:
    // May be null. The holder never frees it, so the target has to outlive its use through the
    // holder.
    TJsonSample* Target = nullptr;
};

// Writes only what its filter lets through.
class TJsonFiltered : public TJsonSample, public IVodPropertyFilter {
    WL_CLASS(TJsonFiltered, TJsonSample)
public:
    // Writing and reading block different properties, so that the test can tell which of the two
    // questions was asked: Color is read but not written, Value is written but not read.
    bool CanWriteProperty(const TObject*, const QString& APropertyName, TPropertyKind) const override
    {
        return APropertyName != "Color";
    }
    bool CanReadProperty(const TObject*, const QString& APropertyName, TPropertyKind) const override
    {
        return APropertyName != "Value";
    }
};

// These classes are local to this file, so RegisterJsonTestClasses cannot name them. Two tests
// call this function, so it has to bear being run twice in one process.
void RegisterLocalClasses()
{
    // Unlike the nested samples of the other classes, Target is a pointer with a setter, so a load
    // can replace it by another object or by null.
    RegisterClass<TJsonHolder, TPersistent>().Persistent().Object(
        "Target", "TJsonSample", [](const TJsonHolder* o) { return o->Target; },
        [](TJsonHolder* o, TJsonSample* v) { o->Target = v; });
    RegisterClass<TJsonFiltered, TJsonSample>().Persistent();
}

} // namespace

TEST_F(Persistence, ColourAndIntegerInNameOrder)
{
    TJsonSample sample;
    // TColor keeps red in its lowest byte, while the text puts red first: 0x0000FF is saved as
    // #FF0000.
    sample.SetColor(0x0000FF);
    sample.SetValue(5);
    EXPECT_EQ(sample.ToJSON(), SampleJSON("#FF0000", 5));

    TJsonSample loaded;
    // Latin-1 loses nothing here, since the writer escapes what is beyond ASCII.
    Load(&loaded, sample.ToJSON().toLatin1());
    EXPECT_EQ(loaded.Color(), 0x0000FF);
    EXPECT_EQ(loaded.Value(), 5);
}

TEST_F(Persistence, ColourValues)
{
    // Saved and loaded colours are listed apart because not every value comes back as it was:
    // clNone and the system colour return as plain colours, and only -1 has a text of its own.
    const struct {
        TColor Saved;
        QString Text;
        TColor Loaded;
    } cases[] = {
        {-1, "gcNull", -1},
        {clNone, "#FFFFFF", 0xFFFFFF},
        {0x123456, "#563412", 0x123456},
        // A system colour saves as its value in the Windows defaults (button face 240,240,240).
        {clBtnFace, "#F0F0F0", 0xF0F0F0},
    };
    for (const auto& c : cases) {
        TJsonSample sample;
        sample.SetColor(c.Saved);
        EXPECT_EQ(sample.ToJSON(), SampleJSON(c.Text, 0));
        TJsonSample loaded;
        Load(&loaded, sample.ToJSON().toLatin1());
        EXPECT_EQ(loaded.Color(), c.Loaded) << c.Text.toStdString();
    }
    TJsonSample lower;
    // Lower-case digits are accepted too. The pairs are red A0, green B0 and blue C0, which gives
    // 0xC0B0A0.
    Load(&lower, SampleJSON("#a0b0c0", 0).toLatin1());
    EXPECT_EQ(lower.Color(), 0xC0B0A0);
    TJsonSample bad;
    // Both a digit that is not hexadecimal and a colour name are refused.
    EXPECT_THROW(Load(&bad, SampleJSON("#GG0000", 0).toLatin1()), EConvertError);
    EXPECT_THROW(Load(&bad, SampleJSON("red", 0).toLatin1()), EConvertError);
}

TEST_F(Persistence, EveryPlainKind)
{
    TJsonKinds kinds;
    kinds.Flag = true;
    kinds.Shape = jsTriangle;
    kinds.Styles = 0b101;
    // Big needs more than 32 bits, 2 to the 40th being 1099511627776, and Counter below is above
    // the largest signed int, so a conversion through a narrower type would show.
    kinds.Big = qint64(1) << 40;
    kinds.Ratio = 0.25;
    kinds.Stamp = 45000.5;
    kinds.Text = QString::fromUtf8("  é\"");
    kinds.Counter = 4000000000u;
    kinds.Secret = 9;
    kinds.Tint = 0x00FF00;
    const QString text = kinds.ToJSON();
    // The type key comes first and the rest follows in name order, not in the order of
    // registration. The enumeration is saved as its ordinal 2 and the set as its bit mask, 0b101
    // being 5. Secret was set to 9 but saves as null for want of a getter.
    EXPECT_EQ(text, "{\"$type\":\"TJsonKinds\",\"Big\":1099511627776,\"Counter\":4000000000,\"Flag\":true,"
                    "\"Ratio\":0.25,\"Secret\":null,\"Shape\":2,\"Stamp\":45000.5,\"Styles\":5,"
                    "\"Text\":\"  \\u00E9\\u0022\",\"Tint\":\"#00FF00\",\"Version\":3}");

    TJsonKinds loaded;
    Load(&loaded, text.toLatin1());
    EXPECT_TRUE(loaded.Flag);
    EXPECT_EQ(loaded.Shape, jsTriangle);
    EXPECT_EQ(loaded.Styles, 0b101u);
    EXPECT_EQ(loaded.Big, qint64(1) << 40);
    EXPECT_EQ(loaded.Ratio, 0.25);
    EXPECT_EQ(loaded.Stamp, 45000.5);
    EXPECT_EQ(loaded.Text, QString::fromUtf8("  é\""));
    EXPECT_EQ(loaded.Counter, 4000000000u);
    EXPECT_EQ(loaded.Secret, 0) << "a property without a getter reads a null";
    EXPECT_EQ(loaded.Tint, 0x00FF00);

    // Members that name no property are skipped; a read-only property's value is dropped.
    TJsonKinds other;
    // Flag stands last on purpose: it is only read correctly if the unknown nested value and the
    // dropped Version were passed over completely.
    Load(&other, "{\"$type\":\"TJsonKinds\",\"Unknown\":{\"a\":[1,2]},\"Version\":99,\"Flag\":true}");
    EXPECT_TRUE(other.Flag);
    // An ordinal outside the enumeration, or a value of the wrong kind, is refused.
    EXPECT_THROW(Load(&other, "{\"$type\":\"TJsonKinds\",\"Shape\":7}"), EPropertyError);
    EXPECT_THROW(Load(&other, "{\"$type\":\"TJsonKinds\",\"Flag\":1}"), TVodJSONReader::EInvalidStateException);
    // Secret has a setter, yet without a getter only a null is accepted for it.
    EXPECT_THROW(Load(&other, "{\"$type\":\"TJsonKinds\",\"Secret\":4}"), TVodJSONReader::EInvalidStateException);
}

TEST_F(Persistence, ContainersAndNestedObjects)
{
    TJsonOwner owner;
    static_cast<TJsonItem*>(owner.Items.Add())->SetCaption("a");
    static_cast<TJsonItem*>(owner.Items.Add())->SetCaption("b");
    owner.Lines.Add("x");
    owner.Lines.Add("y");
    owner.List.Items.push_back(std::make_unique<TJsonSample>());
    owner.List.Items.back()->SetValue(1);
    owner.Names.Names = QStringList{"n1"};
    owner.Map.Items["k"] = std::make_unique<TJsonSample>();
    owner.Map.Items["k"]->SetValue(2);
    // A key beyond ASCII shows that dictionary keys are escaped like other names. It sorts after
    // "k", which fixes the order in the expected text.
    owner.Map.Items[QString::fromUtf8("é")] = std::make_unique<TJsonSample>();
    owner.Map.Items[QString::fromUtf8("é")]->SetValue(3);
    owner.Picture.Data = QByteArray("\x01\xAB", 2);
    owner.Sub.SetColor(clNone);
    owner.Sub.SetValue(7);

    const QString text = owner.ToJSON();
    // Collection, lists and strings save as plain arrays. The dictionary is an array too, with one
    // object per pair, and the picture is a string of hexadecimal digits: the bytes 01 and AB give
    // "01AB".
    EXPECT_EQ(text, "{\"$type\":\"TJsonOwner\","
                    "\"Items\":[{\"$type\":\"TJsonItem\",\"Caption\":\"a\"},{\"$type\":\"TJsonItem\",\"Caption\":\"b\"}],"
                    "\"Lines\":[\"x\",\"y\"],"
                    "\"List\":[" + SampleJSON("#000000", 1) + "],"
                    "\"Map\":[{\"k\":" + SampleJSON("#000000", 2) + "},{\"\\u00E9\":" + SampleJSON("#000000", 3) + "}],"
                    "\"Names\":[\"n1\"],"
                    "\"Picture\":\"01AB\","
                    "\"Sub\":" + SampleJSON("#FFFFFF", 7) + "}");

    // Loading clears every container first and fills it again.
    for (int pass = 0; pass < 2; ++pass) {
        TJsonOwner loaded;
        // Items, Lines and Names start with an old entry, so a load that did not clear them would
        // be noticed: Items would hold 3 entries instead of 2.
        static_cast<TJsonItem*>(loaded.Items.Add())->SetCaption("old");
        loaded.Lines.Add("old");
        loaded.Names.Names = QStringList{"old"};
        if (pass == 0)
            Load(&loaded, text.toLatin1());
        else
            loaded.FromJSON(text); // the loaded object is the IO reference: items still get made
        // The size checks assert, because the lines after them index into the container.
        ASSERT_EQ(loaded.Items.Count(), 2);
        EXPECT_EQ(static_cast<TJsonItem*>(loaded.Items.Items(1))->Caption(), "b");
        EXPECT_EQ(loaded.Lines.ToStringList(), (QStringList{"x", "y"}));
        ASSERT_EQ(loaded.List.Items.size(), 1u);
        EXPECT_EQ(loaded.List.Items[0]->Value(), 1);
        EXPECT_EQ(loaded.Names.Names, QStringList{"n1"});
        ASSERT_EQ(loaded.Map.Items.size(), 2u);
        ASSERT_EQ(loaded.Map.Items.count(QString::fromUtf8("é")), 1u) << "dictionary keys come back unescaped";
        EXPECT_EQ(loaded.Map.Items[QString::fromUtf8("é")]->Value(), 3);
        EXPECT_EQ(loaded.Picture.Data, QByteArray("\x01\xAB", 2));
        EXPECT_EQ(loaded.Sub.Value(), 7);
        // Saving the loaded object again compares everything at once, including the members not
        // checked one by one above.
        EXPECT_EQ(loaded.ToJSON(), text);
    }

    // Null elements are skipped; an empty picture text leaves the picture as it is.
    TJsonOwner sparse;
    sparse.Picture.Data = "keep";
    Load(&sparse, "{\"$type\":\"TJsonOwner\",\"Items\":[null,{\"$type\":\"TJsonItem\",\"Caption\":\"c\"}],"
                  "\"Lines\":[null,\"z\"],\"Picture\":\"\"}");
    EXPECT_EQ(sparse.Items.Count(), 1);
    EXPECT_EQ(sparse.Lines.ToStringList(), QStringList{"z"});
    EXPECT_EQ(sparse.Picture.Data, "keep");

    TJsonOwner empty;
    EXPECT_NE(empty.ToJSON().indexOf("\"Picture\":\"\""), -1) << "an empty picture saves as an empty text";
}

TEST_F(Persistence, ContainerAtTheRootIsAnArray)
{
    // An array has no place for a type key, so a container at the root saves without one and the
    // caller has to supply an object of the right class for loading.
    TJsonStrings lines;
    lines.Add("a");
    EXPECT_EQ(ObjectToJSON(&lines), "[\"a\"]");
    TJsonStrings loaded;
    ObjectFromJSON(&loaded, "[\"b\",\"c\"]");
    EXPECT_EQ(loaded.ToStringList(), (QStringList{"b", "c"}));
}

TEST_F(Persistence, AFailingItemLeavesNothingBehind)
{
    // Taken before owner exists, because the Sub inside owner counts as an instance as well.
    const int before = TJsonSample::Instances;
    TJsonOwner owner;
    // The second item fails at its Value, after the object was made but before it belongs to the
    // list. If it were not freed then, the count at the end would be one higher.
    EXPECT_THROW(Load(&owner, "{\"$type\":\"TJsonOwner\",\"List\":[" + SampleJSON("#000000", 1).toLatin1() +
                                  ",{\"$type\":\"TJsonSample\",\"Value\":\"x\"}]}"),
                 Exception);
    EXPECT_EQ(owner.List.Items.size(), 1u) << "items added before the failure stay";
    owner.List.Items.clear();
    EXPECT_EQ(TJsonSample::Instances, before + 1) << "only owner.Sub is left";
}

TEST_F(Persistence, ComponentReferencesAndEvents)
{
    auto* form = new TJsonForm(nullptr);
    form->SetName("Form1");
    // The form owns gadget and other, so only the form and the ownerless loaded gadget are freed
    // at the end.
    auto* gadget = new TJsonGadget(form);
    gadget->SetName("Gadget1");
    auto* other = new TJsonGadget(form);
    other->SetName("Other");
    gadget->SetBuddy(other);
    const TPropInfo& onClick = Property("TJsonGadget", "OnClick");
    // The method is looked up by name among those registered for the form's class, and its
    // signature has to fit the event. The two refused calls leave the handler alone: the click
    // that follows still reaches ButtonClick.
    ASSERT_TRUE(SetEventHandler(gadget, onClick, form, "ButtonClick"));
    EXPECT_FALSE(SetEventHandler(gadget, onClick, form, "Unrelated")) << "another signature";
    EXPECT_FALSE(SetEventHandler(gadget, onClick, form, "NoSuch"));
    gadget->OnClick(gadget);
    EXPECT_EQ(form->Clicks, 1);

    // Without a root object events save as null; a component saves by name.
    EXPECT_EQ(gadget->ToJSON(), "{\"$type\":\"TJsonGadget\",\"Buddy\":\"Other\",\"Name\":\"Gadget1\",\"OnClick\":null,\"Tag\":0}");

    // The root object is where method names and component names are looked up, so from here on the
    // event saves as a name instead of null.
    PersistenceRootObject = form;
    const QString text = gadget->ToJSON();
    EXPECT_EQ(text, "{\"$type\":\"TJsonGadget\",\"Buddy\":\"Other\",\"Name\":\"Gadget1\",\"OnClick\":\"ButtonClick\",\"Tag\":0}");

    auto* loaded = new TJsonGadget(nullptr);
    loaded->FromJSON(text);
    // The loaded gadget has no owner, so the name "Other" can only have been found through the
    // root object.
    EXPECT_EQ(loaded->Buddy(), other);
    EXPECT_EQ(loaded->Name(), "Gadget1");
    // Asserted, because the next line calls the handler. The form then counts 2, as the first
    // click came from gadget.
    ASSERT_TRUE(bool(loaded->OnClick));
    loaded->OnClick(loaded);
    EXPECT_EQ(form->Clicks, 2);
    EXPECT_EQ(GetEventHandlerName(loaded, onClick), "ButtonClick");

    // An unknown method clears the handler, as does null; an unknown component is nil.
    loaded->FromJSON("{\"OnClick\":\"NoSuch\",\"Buddy\":\"Nobody\"}");
    EXPECT_FALSE(bool(loaded->OnClick));
    EXPECT_EQ(loaded->Buddy(), nullptr);
    // Sets a handler again, so that the null in the next text has something to clear.
    SetEventHandler(loaded, onClick, form, "ButtonClick");
    loaded->FromJSON("{\"OnClick\":null}");
    EXPECT_FALSE(bool(loaded->OnClick));

    // A handler that is no method of the root's class saves as "".
    loaded->OnClick = [](TObject*) {};
    // The lambda can be called but has no registered name, so the saved name is empty and not
    // null.
    EXPECT_NE(loaded->ToJSON().indexOf("\"OnClick\":\"\""), -1);

    // Without a root object a handler name cannot be read, and references are dropped.
    PersistenceRootObject = nullptr;
    EXPECT_EQ(ErrorOf([&] { loaded->FromJSON("{\"OnClick\":\"ButtonClick\"}"); }),
              "Invalid Json parser state. Expected state: 7");
    loaded->SetBuddy(nullptr);
    loaded->FromJSON("{\"Buddy\":\"Other\"}");
    EXPECT_EQ(loaded->Buddy(), nullptr);

    Free(loaded);
    Free(form);
}

TEST_F(Persistence, ObjectReferencesThroughTheIOReference)
{
    RegisterLocalClasses();
    TJsonReferences references;
    TJsonSample target;
    references.Objects["id7"] = &target;
    TJsonHolder holder;
    holder.Target = &target;

    // From here on, a property whose class the handler claims is saved as an id instead of as an
    // object.
    PersistenceIOReference = &references;
    TStringStream stream;
    // The stream functions are used instead of FromJSON, which would put the loaded object in the
    // place of this handler during the load.
    TVodPersistence::SaveSettingsToStream(&holder, &stream);
    EXPECT_EQ(stream.DataString(), "{\"$type\":\"TJsonHolder\",\"Target\":\"id7\"}");

    TJsonHolder loaded;
    TVodPersistence::LoadSettingsFromStream(&loaded, &stream);
    EXPECT_EQ(loaded.Target, &target) << "references are resolved after the load";
    // loaded still points to target here, so the null has to clear it.
    Load(&loaded, "{\"$type\":\"TJsonHolder\",\"Target\":null}");
    EXPECT_EQ(loaded.Target, nullptr);

    // Items made for lists are announced to the handler.
    TJsonList list;
    // TJsonSample counts as a reference class, but the element is a full object and not an id, so
    // a new sample is made, added to the list and announced.
    Load(&list, "[" + SampleJSON("#000000", 4).toLatin1() + "]");
    EXPECT_EQ(references.Added, QStringList{"TJsonSample in TJsonList"});
}

TEST_F(Persistence, PropertyFilterAndCustomHandlers)
{
    RegisterLocalClasses();
    TJsonFiltered filtered;
    filtered.SetColor(0xFF);
    filtered.SetValue(3);
    EXPECT_EQ(filtered.ToJSON(), "{\"$type\":\"TJsonFiltered\",\"Value\":3}");
    TJsonFiltered loaded;
    // The type name is replaced so that the text fits the class. Both members are present, but
    // only Color gets past the read filter: blue #0000FF becomes 0xFF0000.
    Load(&loaded, SampleJSON("#0000FF", 9).replace("TJsonSample", "TJsonFiltered").toLatin1());
    EXPECT_EQ(loaded.Color(), 0xFF0000);
    EXPECT_EQ(loaded.Value(), 0) << "the filter keeps Value from being read";

    // A custom handler takes a property over.
    PersistenceCustomWriteProperty = [](const TObject*, const QString& name, TPropertyKind, TVodJSONWriter* writer,
                                        bool& canWrite) {
        if (name == "Value") {
            // A handler that takes a property over has to write the name and the value itself, and
            // clear canWrite so that the normal writing does not add the member again.
            writer->WriteName("Value").WriteString("custom");
            canWrite = false;
        }
    };
    PersistenceCustomReadProperty = [](TObject* object, const QString& name, TPropertyKind, TVodJSONReader* reader,
                                       bool& canRead) {
        if (name == "Value") {
            // The handler has to consume the value before it clears canRead, or the reader would
            // still stand on it. It stores the length of the text, which makes "custom" a 6.
            static_cast<TJsonSample*>(object)->SetValue(reader->ReadString().size());
            canRead = false;
        }
    };
    TJsonSample sample;
    TStringStream stream;
    TVodPersistence::SaveSettingsToStream(&sample, &stream);
    // "0}" occurs only at the end of the text, as the colour's last zero is followed by a quote,
    // so only the value is replaced.
    EXPECT_EQ(stream.DataString(), SampleJSON("#000000", 0).replace("0}", "\"custom\"}").toLatin1());
    TVodPersistence::LoadSettingsFromStream(&sample, &stream);
    EXPECT_EQ(sample.Value(), 6);
}

TEST_F(Persistence, ExclusionListStaysInForce)
{
    TJsonSample sample;
    // The name is matched without regard to case. The list stays in the global setting, so the
    // next save leaves Value out although it passes no list.
    EXPECT_EQ(sample.ToJSON({"value"}), "{\"$type\":\"TJsonSample\",\"Color\":\"#000000\"}");
    EXPECT_EQ(sample.ToJSON(), "{\"$type\":\"TJsonSample\",\"Color\":\"#000000\"}");
    // Loads skip the excluded property too.
    Load(&sample, SampleJSON("#000000", 4).toLatin1());
    EXPECT_EQ(sample.Value(), 0);
    // Only a list passed explicitly replaces the old one, and an empty one excludes nothing. The
    // value is still 0, because the load above skipped the 4.
    EXPECT_EQ(sample.ToJSON(QStringList{}), SampleJSON("#000000", 0));
}

TEST_F(Persistence, TypeKey)
{
    // The type key is present but not first, which a plain load treats as if it were absent.
    const QByteArray noType = "{\"Value\":4,\"$type\":\"TJsonSample\"}";
    TJsonSample sample;
    EXPECT_EQ(ErrorOf([&] { Load(&sample, noType); }), "\"$type\" property not found in Object descriptor.");
    EXPECT_EQ(ErrorOf([&] { Load(&sample, "{}"); }), "\"$type\" property not found in Object descriptor.");
    // FromJSON needs no type key, and restores the settings afterwards, also after a failure.
    sample.FromJSON(QString::fromLatin1(noType));
    EXPECT_EQ(sample.Value(), 4);
    TJsonReferences reference;
    PersistenceIOReference = &reference;
    // The text breaks off after the name, so the load fails midway, when the settings have already
    // been changed for it.
    EXPECT_THROW(sample.FromJSON("{\"Value\":"), Exception);
    EXPECT_EQ(PersistenceTypeKey, "$type");
    EXPECT_EQ(PersistenceIOReference, &reference);
}

TEST_F(Persistence, ReadingNewObjects)
{
    // Read makes the object and gives it to the caller, so the result goes straight into a
    // unique_ptr.
    const auto read = [](const QByteArray& text, const QString& baseClass) -> std::unique_ptr<TObject> {
        TStringStream stream(text);
        TVodReader reader(&stream);
        return std::unique_ptr<TObject>(reader.Read(baseClass));
    };
    // The class comes from the type key; the base class is only a condition that it has to meet.
    const std::unique_ptr<TObject> made = read(SampleJSON("#000000", 6).toLatin1(), "TPersistent");
    ASSERT_NE(dynamic_cast<TJsonSample*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<TJsonSample*>(made.get())->Value(), 6);

    // The cases are an unknown class, a class outside the wanted base, a class that cannot be
    // made, an object without a type key, and an array where an object has to start.
    const struct {
        QByteArray Text;
        QString BaseClass;
        QString Message;
    } cases[] = {
        {"{\"$type\":\"TNoSuch\"}", "TObject", "Type \"TNoSuch\" not found"},
        {"{\"$type\":\"TJsonSample\"}", "TComponent", "Type \"TJsonSample\" does not inherit from TComponent"},
        {"{\"$type\":\"TObject\"}", "", "Type \"TObject\" not supported"},
        {"{\"Value\":1}", "TObject", "\"$type\" property not found in Object descriptor."},
        {"[]", "TObject", "Invalid Json parser state. Expected state: 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { read(c.Text, c.BaseClass); }), c.Message) << c.Text.constData();

    // An object that fails to read is freed.
    const int before = TJsonSample::Instances;
    // The value has the wrong kind, so the failure comes when the sample exists already. The count
    // is compared with the one before, since made is still alive.
    EXPECT_THROW(read("{\"$type\":\"TJsonSample\",\"Value\":true}", "TObject"), TVodJSONReader::EInvalidStateException);
    EXPECT_EQ(TJsonSample::Instances, before);
}

TEST_F(Persistence, ArraysOfObjects)
{
    TJsonSample first;
    first.SetValue(1);
    TStringStream stream;
    {
        TVodWriter writer(&stream);
        // A null pointer keeps its place in the saved array, whereas ReadArray below leaves nulls
        // out of its result.
        writer.WriteArray("Items", {&first, nullptr});
    }
    EXPECT_EQ(stream.DataString(), "{\"Items\":[" + SampleJSON("#000000", 1).toLatin1() + ",null]}");

    // The member in front has to be skipped with its nested values before "Items" is found.
    TStringStream input("{\"skip\":[1,{}],\"Items\":[" + SampleJSON("#000000", 3).toLatin1() + ",null]}");
    TVodReader reader(&input);
    const TVodObjectArray objects = reader.ReadArray("Items");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(static_cast<TJsonSample*>(objects[0])->Value(), 3);
    // The array holds bare pointers, and the objects belong to the caller.
    delete objects[0];
}

// Every reader call tells an object that keeps a record of stored values of each value it
// set, in it and in the object it holds, whoever made the object: values equal to those the
// object had count too.
TEST_F(Persistence, EveryReaderCallTellsTheValuesItSet)
{
    // All values equal the defaults of a new object, so a report based on comparing old and new
    // values would stay empty.
    const QByteArray recorder = "{\"$type\":\"TJsonRecorder\",\"Color\":\"#000000\",\"Sub\":" +
                                SampleJSON("#000000", 0).toLatin1() + ",\"Value\":0}";
    const auto told = [](TObject* object) {
        // A null object and one of another class both give the replacement text, so a wrong result
        // shows in the message instead of crashing.
        auto* made = dynamic_cast<TJsonRecorder*>(object);
        return made ? made->Told : QStringList{QStringLiteral("not a recorder")};
    };
    const struct {
        const char* Call;
        std::function<QStringList()> Read;
    } cases[] = {
        {"LoadSettingsFromStream",
         [&] {
             TJsonRecorder object;
             Load(&object, recorder);
             return object.Told;
         }},
        {"FromJSON",
         [&] {
             TJsonRecorder object;
             object.FromJSON(QString::fromLatin1(recorder));
             return object.Told;
         }},
        {"Read of the object",
         [&] {
             TJsonRecorder object;
             TStringStream stream(recorder);
             TVodReader(&stream).Read(&object);
             return object.Told;
         }},
        {"Read of a class",
         [&] {
             TStringStream stream(recorder);
             // The wanted class is TJsonSample, but the type key names its descendant
             // TJsonRecorder, which is what gets made.
             const std::unique_ptr<TObject> made(TVodReader(&stream).Read(QStringLiteral("TJsonSample")));
             return told(made.get());
         }},
        {"ReadArray",
         [&] {
             TStringStream stream("{\"Items\":[" + recorder + "]}");
             const TVodObjectArray objects = TVodReader(&stream).ReadArray(QStringLiteral("Items"));
             // Takes over the object so that it is freed, and does not index into an empty result.
             const std::unique_ptr<TObject> made(objects.empty() ? nullptr : objects[0]);
             return told(made.get());
         }},
        {"a list item",
         [&] {
             TJsonOwner owner;
             Load(&owner, "{\"$type\":\"TJsonOwner\",\"List\":[" + recorder + "]}");
             // The record is returned by value, so it outlives the owner and the item destroyed
             // with it.
             return told(owner.List.Items.empty() ? nullptr : owner.List.Items[0].get());
         }},
        {"a dictionary item",
         [&] {
             TJsonOwner owner;
             Load(&owner, "{\"$type\":\"TJsonOwner\",\"Map\":[{\"a\":" + recorder + "}]}");
             return told(owner.Map.Items.empty() ? nullptr : owner.Map.Items.begin()->second.get());
         }},
    };
    // The order is that of the text. Sub has no entry of its own, only its two members, since the
    // nested object is filled in place and not stored.
    const QStringList expected = {"Color", "Sub.Color", "Sub.Value", "Value"};
    for (const auto& c : cases)
        EXPECT_EQ(c.Read().join(u' ').toStdString(), expected.join(u' ').toStdString()) << c.Call;
}

TEST_F(Persistence, FontSizeCompanion)
{
    TJsonFont font;
    font.Size = 12;
    EXPECT_EQ(font.ToJSON(), "{\"$type\":\"TJsonFont\",\"Name\":\"Tahoma\",\"Size\":12,\"IsFMX\":false}");
    TJsonFont loaded;
    // With IsFMX true the size is converted, 12 becoming 9, which is three quarters of it; with
    // false it is taken as it is.
    loaded.FromJSON("{\"Size\":12,\"IsFMX\":true}");
    EXPECT_EQ(loaded.Size, 9);
    loaded.FromJSON(font.ToJSON());
    EXPECT_EQ(loaded.Size, 12);
}

TEST_F(Persistence, SeparatorsDuringAndAfter)
{
    // The separators are swapped to show that JSON numbers keep the decimal point whatever the
    // settings say, and that the settings come back after a save, a load and a failed load.
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
    TJsonKinds kinds;
    kinds.Ratio = 1.5;
    // The comma in the searched text makes sure that the number ends after 1.5.
    EXPECT_NE(kinds.ToJSON().indexOf("\"Ratio\":1.5,"), -1);
    TJsonKinds loaded;
    loaded.FromJSON("{\"Ratio\":2.75}");
    EXPECT_EQ(loaded.Ratio, 2.75);
    EXPECT_THROW(loaded.FromJSON("{\"Ratio\":"), Exception);
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    EXPECT_EQ(FormatSettings.ThousandSeparator, u'.');
}

TEST_F(Persistence, NilRootAndStreamsOnFailure)
{
    TStringStream stream(QByteArray("keep"));
    stream.SetPosition(4);
    // A null root would be a bare null at the top level, which the writer refuses.
    EXPECT_THROW(TVodPersistence::SaveSettingsToStream(nullptr, &stream), TVodJSONWriter::EObjectOrArrayExpected);
    EXPECT_EQ(stream.DataString(), "keep") << "nothing of a failed save reaches the stream";
}

TEST_F(Persistence, Files)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath("sample.json");
    TJsonSample sample;
    sample.SetValue(11);
    sample.SaveToJSONFile(fileName);
    TJsonSample loaded;
    loaded.LoadFromJSONFile(fileName);
    EXPECT_EQ(loaded.Value(), 11);
    EXPECT_THROW(loaded.LoadFromJSONFile(folder.filePath("missing.json")), EFOpenError);
    // Saving does not create folders, so a path through one that does not exist fails.
    EXPECT_THROW(sample.SaveToJSONFile(folder.filePath("no/such/folder/x.json")), EFCreateError);

    TMemoryStream memory;
    sample.SaveToJSONStream(&memory);
    TJsonSample fromStream;
    // The stream is not rewound between saving and loading, so callers can pass it on directly.
    fromStream.LoadFromJSONStream(&memory);
    EXPECT_EQ(fromStream.Value(), 11);
    EXPECT_EQ(sample.JSON(), SampleJSON("#000000", 11));
    // Like FromJSON, SetJSON accepts a text without a type key.
    fromStream.SetJSON("{\"Value\":12}");
    EXPECT_EQ(fromStream.Value(), 12);
}

TEST_F(Persistence, TypeTests)
{
    EXPECT_TRUE(TVodPersistence::IsColor("TColor"));
    EXPECT_TRUE(TVodPersistence::IsColor("TAlphaColor"));
    // Colour type names are compared with their case, unlike the item type of a generic list
    // below, where "String" matches the registered "string".
    EXPECT_FALSE(TVodPersistence::IsColor("tcolor"));
    EXPECT_TRUE(TVodPersistence::IsDateTime("TDateTime"));
    EXPECT_TRUE(TVodPersistence::IsCollection("TJsonItems"));
    EXPECT_TRUE(TVodPersistence::IsStrings("TJsonStrings"));
    EXPECT_TRUE(TVodPersistence::IsGenericList("TJsonNames", "String"));
    // With an item type given, the list must hold that type; without one, as in the next line, a
    // generic list of objects passes too.
    EXPECT_FALSE(TVodPersistence::IsGenericList("TJsonList", "string"));
    EXPECT_TRUE(TVodPersistence::IsGenericList("TJsonList"));
    EXPECT_TRUE(TVodPersistence::IsGenericDictionary("TJsonMap"));
    EXPECT_TRUE(TVodPersistence::IsBitmap("TJsonPicture"));
    EXPECT_TRUE(TVodPersistence::IsComponent("TJsonForm"));
    EXPECT_FALSE(TVodPersistence::IsComponent("TJsonSample"));
    EXPECT_TRUE(TVodPersistence::IsDescendingClass("TJsonItem", {"TCollectionItem"}));

    TJsonOwner owner;
    // Sub has no setter and can only be filled in place, while Buddy is a component pointer that
    // can be set.
    EXPECT_FALSE(TVodPersistence::IsAssignableProperty(&owner, &Property("TJsonOwner", "Sub")));
    TJsonGadget gadget(nullptr);
    EXPECT_TRUE(TVodPersistence::IsAssignableProperty(&gadget, &Property("TJsonGadget", "Buddy")));
    TStringList values;
    TVodPersistence::GetEnumValues(&values, &Property("TJsonKinds", "Shape"));
    // The names come in the order of their ordinals, so ordinal 1 is jsRound.
    EXPECT_EQ(values.ToStringList(), (QStringList{"jsSquare", "jsRound", "jsTriangle"}));
    EXPECT_EQ(TVodPersistence::GetEnumName(&Property("TJsonKinds", "Shape"), 1), "jsRound");
}
