#pragma once
// Small registered classes that the JSON persistence tests save and load: one of each
// property kind, a collection, a string list, lists, a dictionary, a picture, components
// with references and events, and a form-like root with a published handler.
#include "platform/core/Collection.h"
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "platform/gdiplus/GdiTypes.h"
#include "ui/base/VodStoredValues.h"
#include "ui/base/VodTypes_JSON.h"

#include <map>
#include <memory>
#include <vector>

// Registers every class below (idempotent).
void RegisterJsonTestClasses();

// A colour and an integer; counts its live instances.
class TJsonSample : public TPersistent {
    WL_CLASS(TJsonSample, TPersistent)
public:
    TJsonSample() { ++Instances; }
    ~TJsonSample() override { --Instances; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    int Value() const { return FValue; }
    void SetValue(int value) { FValue = value; }
    void Assign(const TPersistent* source) override;

    static inline int Instances = 0;
    VOD_JSON_MEMBERS

private:
    TColor FColor = 0;
    int FValue = 0;
};

enum TJsonShape { jsSquare, jsRound, jsTriangle };

// A sample that keeps a record of stored values: it writes down, as "<class>.<property>", each
// value it is told was stored, in it or in the sample it holds.
class TJsonRecorder : public TJsonSample, public IVodStoredValues {
    WL_CLASS(TJsonRecorder, TJsonSample)
public:
    void ValueStored(TObject* AInstance, const TPropInfo& AProperty) override
    {
        Told.append((AInstance == &Sub ? QStringLiteral("Sub.") : QString()) + AProperty.Name);
    }
    QStringList Told;
    TJsonSample Sub;
};

// One property of each plain kind, a read-only and a write-only one.
class TJsonKinds : public TPersistent {
    WL_CLASS(TJsonKinds, TPersistent)
public:
    bool Flag = false;
    TJsonShape Shape = jsSquare;
    unsigned Styles = 0;
    qint64 Big = 0;
    double Ratio = 0;
    double Stamp = 0;
    QString Text;
    unsigned Counter = 0;
    int Secret = 0;
    TColor Tint = 0;
    VOD_JSON_MEMBERS
};

class TJsonItem : public TCollectionItem {
    WL_CLASS(TJsonItem, TCollectionItem)
public:
    explicit TJsonItem(TCollection* collection) : TCollectionItem(collection) {}
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value) { FCaption = value; }
    void Assign(const TPersistent* source) override;

private:
    QString FCaption;
};

class TJsonItems : public TCollection {
    WL_CLASS(TJsonItems, TCollection)
public:
    explicit TJsonItems(TPersistent* owner);
};

// A string list that is also an object of the component model.
class TJsonStrings : public TPersistent, public TStringList {
    WL_CLASS(TJsonStrings, TPersistent)
};

// A generic list of objects it owns.
class TJsonList : public TPersistent {
    WL_CLASS(TJsonList, TPersistent)
public:
    std::vector<std::unique_ptr<TJsonSample>> Items;
};

// A generic list of strings.
class TJsonNames : public TPersistent {
    WL_CLASS(TJsonNames, TPersistent)
public:
    QStringList Names;
};

// A dictionary of objects it owns, in key order.
class TJsonMap : public TPersistent {
    WL_CLASS(TJsonMap, TPersistent)
public:
    std::map<QString, std::unique_ptr<TJsonSample>> Items;
};

// A picture: its content is a file image of bytes.
class TJsonPicture : public TPersistent {
    WL_CLASS(TJsonPicture, TPersistent)
public:
    QByteArray Data;
};

// An object with one of every container and a nested object.
class TJsonOwner : public TPersistent {
    WL_CLASS(TJsonOwner, TPersistent)
public:
    TJsonOwner() : Items(this) {}
    TJsonItems Items;
    TJsonStrings Lines;
    TJsonList List;
    TJsonNames Names;
    TJsonMap Map;
    TJsonPicture Picture;
    TJsonSample Sub;
    VOD_JSON_MEMBERS
};

// A component with a reference to another component and an event.
class TJsonGadget : public TComponent {
    WL_CLASS(TJsonGadget, TComponent)
public:
    explicit TJsonGadget(TComponent* owner) : TComponent(owner) {}
    TComponent* Buddy() const { return FBuddy; }
    void SetBuddy(TComponent* value) { FBuddy = value; }
    TNotifyEvent OnClick;
    VOD_JSON_MEMBERS

private:
    TComponent* FBuddy = nullptr;
};

// The root whose published method names handlers.
class TJsonForm : public TComponent {
    WL_CLASS(TJsonForm, TComponent)
public:
    explicit TJsonForm(TComponent* owner) : TComponent(owner) {}
    void ButtonClick(TObject*) { ++Clicks; }
    void Unrelated(int) {}
    int Clicks = 0;
};

// A class that the class library would call "TFont" in its ancestry: its "Size" carries the
// "IsFMX" companion member.
class TJsonFontBase : public TPersistent {
public:
    static QString StaticClassName() { return QStringLiteral("TFont"); }
    QString ClassName() const override { return QStringLiteral("TFont"); }
    QStringList ClassNames() const override
    {
        QStringList names = TPersistent::ClassNames();
        names.prepend(QStringLiteral("TFont"));
        return names;
    }
};

class TJsonFont : public TJsonFontBase {
    WL_CLASS(TJsonFont, TJsonFontBase)
public:
    int Size = 8;
    QString FontName = QStringLiteral("Tahoma");
    VOD_JSON_MEMBERS
};
