/*
 * Binds the test classes to the class registry, so that the persistence code can build, read and
 * fill them by name. Plain properties are given a getter and a setter, while a container gets a
 * table of callbacks that take a bare TObject pointer and cast it back to its class. The
 * registered names are also the member names in the saved JSON, so the texts the tests expect
 * depend on them. RegisterJsonTestClasses has to run before a test saves or loads one of these
 * classes.
 */
#include "JSONTestClasses.h"

#include "ui/base/VodPersistence.h"

void TJsonSample::Assign(const TPersistent* source)
{
    // The cast gives null for a null source as well as for an object of another class, so both end
    // in the base Assign. A TJsonRecorder passes as a sample, but only its colour and value are
    // copied.
    const auto* other = dynamic_cast<const TJsonSample*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FValue = other->FValue;
}

void TJsonItem::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TJsonItem*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FCaption = other->FCaption;
}

TJsonItems::TJsonItems(TPersistent* owner)
    : TCollection(owner, TJsonItem::StaticClassName(), [](TCollection* collection) -> TCollectionItem* {
          // The collection passed in becomes the owner of the new item, so TCollection can add
          // items without knowing their class.
          return new TJsonItem(collection);
      })
{
}

void RegisterJsonTestClasses()
{
    InitializeVodPersistence();

    RegisterClass<TJsonSample, TPersistent>()
        .Persistent()
        .Color("Color", &TJsonSample::Color, &TJsonSample::SetColor)
        .Property("Value", &TJsonSample::Value, &TJsonSample::SetValue);

    // Sub is a member held by value, so it has no setter: a load fills it in place through the
    // pointer the getter returns, which is why the getter casts the const away. Color and Value
    // are not repeated here, since they come from TJsonSample.
    RegisterClass<TJsonRecorder, TJsonSample>().Persistent().Object(
        "Sub", "TJsonSample", [](const TJsonRecorder* o) { return const_cast<TJsonSample*>(&o->Sub); }, nullptr);

    // Registration order does not decide the saved order, which is by name. Stamp and Tint state
    // their kind and type name because their C++ types alone would not mark them as a date or a
    // colour. Version has no setter and Secret no getter, so the first is only saved and the
    // second saves as null.
    RegisterClass<TJsonKinds, TPersistent>()
        .Persistent()
        .Property("Flag", [](const TJsonKinds* o) { return o->Flag; }, [](TJsonKinds* o, bool v) { o->Flag = v; })
        .Enum("Shape", "TJsonShape", {"jsSquare", "jsRound", "jsTriangle"},
              [](const TJsonKinds* o) { return o->Shape; }, [](TJsonKinds* o, TJsonShape v) { o->Shape = v; })
        .Set("Styles", "TJsonStyles", {"jsBold", "jsItalic", "jsUnderline"},
             [](const TJsonKinds* o) { return o->Styles; }, [](TJsonKinds* o, unsigned v) { o->Styles = v; })
        .Property("Big", [](const TJsonKinds* o) { return o->Big; }, [](TJsonKinds* o, qint64 v) { o->Big = v; })
        .Property("Ratio", [](const TJsonKinds* o) { return o->Ratio; }, [](TJsonKinds* o, double v) { o->Ratio = v; })
        .Property("Stamp", TPropertyKind::Float, "TDateTime", [](const TJsonKinds* o) { return o->Stamp; },
                  [](TJsonKinds* o, double v) { o->Stamp = v; })
        .Property("Text", [](const TJsonKinds* o) { return o->Text; }, [](TJsonKinds* o, QString v) { o->Text = v; })
        .Property("Counter", [](const TJsonKinds* o) { return o->Counter; },
                  [](TJsonKinds* o, unsigned v) { o->Counter = v; })
        .Property("Version", [](const TJsonKinds*) { return 3; }, nullptr)
        .Add("Secret", TPropertyKind::Integer, "Integer", {},
             [](TObject* o, const QVariant& v) { static_cast<TJsonKinds*>(o)->Secret = v.toInt(); }, {})
        .Property("Tint", TPropertyKind::Integer, "TAlphaColor", [](const TJsonKinds* o) { return o->Tint; },
                  [](TJsonKinds* o, TColor v) { o->Tint = v; });

    RegisterClass<TJsonItem, TCollectionItem>()
        .CollectionItem<TJsonItems>()
        .Property("Caption", &TJsonItem::Caption, &TJsonItem::SetCaption);
    RegisterClass<TJsonItems, TCollection>().Container(TContainerShape::Collection, TJsonItem::StaticClassName());

    RegisterClass<TJsonStrings, TPersistent>().Persistent().Container(TContainerShape::StringList);

    TContainerAccess list;
    list.Count = [](const TObject* o) { return int(static_cast<const TJsonList*>(o)->Items.size()); };
    list.Item = [](const TObject* o, int i) -> TObject* { return static_cast<const TJsonList*>(o)->Items[size_t(i)].get(); };
    list.Clear = [](TObject* o) { static_cast<TJsonList*>(o)->Items.clear(); };
    // The list takes ownership of the raw pointer, so the caller must not delete the item
    // afterwards. The cast is unchecked: the item has to be a TJsonSample or a descendant.
    list.AddItem = [](TObject* o, TObject* item) {
        static_cast<TJsonList*>(o)->Items.emplace_back(static_cast<TJsonSample*>(item));
    };
    RegisterClass<TJsonList, TPersistent>()
        .Persistent()
        .Container(TContainerShape::GenericList, TJsonSample::StaticClassName())
        .Access(list);

    TContainerAccess names;
    names.Count = [](const TObject* o) { return int(static_cast<const TJsonNames*>(o)->Names.size()); };
    names.Text = [](const TObject* o, int i) { return static_cast<const TJsonNames*>(o)->Names.at(i); };
    names.Clear = [](TObject* o) { static_cast<TJsonNames*>(o)->Names.clear(); };
    names.AddText = [](TObject* o, const QString& text) { static_cast<TJsonNames*>(o)->Names << text; };
    RegisterClass<TJsonNames, TPersistent>().Persistent().Container(TContainerShape::GenericList, "string").Access(names);

    TContainerAccess map;
    map.Count = [](const TObject* o) { return int(static_cast<const TJsonMap*>(o)->Items.size()); };
    // Item and Text both walk i steps from the first entry, so the same index gives the value and
    // the key of one pair as long as the map is not changed in between.
    map.Item = [](const TObject* o, int i) -> TObject* {
        return std::next(static_cast<const TJsonMap*>(o)->Items.begin(), i)->second.get();
    };
    map.Text = [](const TObject* o, int i) { return std::next(static_cast<const TJsonMap*>(o)->Items.begin(), i)->first; };
    map.Clear = [](TObject* o) { static_cast<TJsonMap*>(o)->Items.clear(); };
    // A new key creates its entry first; a key that is already there has its old sample freed and
    // replaced, so the last of two equal keys wins.
    map.AddPair = [](TObject* o, const QString& key, TObject* item) {
        static_cast<TJsonMap*>(o)->Items[key].reset(static_cast<TJsonSample*>(item));
    };
    RegisterClass<TJsonMap, TPersistent>()
        .Persistent()
        .Container(TContainerShape::Dictionary, TJsonSample::StaticClassName())
        .Access(map);

    TContainerAccess picture;
    picture.IsEmpty = [](const TObject* o) { return static_cast<const TJsonPicture*>(o)->Data.isEmpty(); };
    picture.SaveData = [](const TObject* o) { return static_cast<const TJsonPicture*>(o)->Data; };
    picture.LoadData = [](TObject* o, const QByteArray& data) { static_cast<TJsonPicture*>(o)->Data = data; };
    RegisterClass<TJsonPicture, TPersistent>().Persistent().Container(TContainerShape::Picture).Access(picture);

    RegisterClass<TJsonOwner, TPersistent>()
        .Persistent()
        .Object("Items", "TJsonItems", [](const TJsonOwner* o) { return const_cast<TJsonItems*>(&o->Items); }, nullptr)
        .Object("Lines", "TJsonStrings", [](const TJsonOwner* o) { return const_cast<TJsonStrings*>(&o->Lines); }, nullptr)
        .Object("List", "TJsonList", [](const TJsonOwner* o) { return const_cast<TJsonList*>(&o->List); }, nullptr)
        .Object("Names", "TJsonNames", [](const TJsonOwner* o) { return const_cast<TJsonNames*>(&o->Names); }, nullptr)
        .Object("Map", "TJsonMap", [](const TJsonOwner* o) { return const_cast<TJsonMap*>(&o->Map); }, nullptr)
        .Object("Picture", "TJsonPicture", [](const TJsonOwner* o) { return const_cast<TJsonPicture*>(&o->Picture); },
                nullptr)
        .Object("Sub", "TJsonSample", [](const TJsonOwner* o) { return const_cast<TJsonSample*>(&o->Sub); }, nullptr);

    RegisterClass<TJsonGadget, TComponent>()
        .Component()
        .Object("Buddy", "TComponent", &TJsonGadget::Buddy, &TJsonGadget::SetBuddy)
        .Event("OnClick", "TNotifyEvent", &TJsonGadget::OnClick);

    // Unrelated takes an int and so does not fit OnClick. It is registered so that a test can ask
    // for a known method with the wrong signature.
    RegisterClass<TJsonForm, TComponent>()
        .Component()
        .Method("ButtonClick", &TJsonForm::ButtonClick)
        .Method("Unrelated", &TJsonForm::Unrelated);

    // The registered parent is TPersistent, as TJsonFontBase is not registered here; the name
    // "TFont" comes only from the class names that base reports.
    RegisterClass<TJsonFont, TPersistent>()
        .Persistent()
        .Property("Size", [](const TJsonFont* o) { return o->Size; }, [](TJsonFont* o, int v) { o->Size = v; })
        .Property("Name", [](const TJsonFont* o) { return o->FontName; }, [](TJsonFont* o, QString v) { o->FontName = v; });
}
