#pragma once
// The component model: TObject with class names, TPersistent, and TComponent with an owner,
// an owned list freed in reverse order of creation, Name, Tag, component state and the
// loading and notification hooks of the class library.
//
// Thread-safety: components live on the UI thread; none of these calls may be made from a
// worker thread.
#include "platform/rtl/SysUtils.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TObject;

// The class library's plain event: a handler that takes only the sender.
using TNotifyEvent = std::function<void(TObject* sender)>;

// The root of every class of the system. ClassName() and the parent chain give the class
// identity by name, so a lower layer can recognise a higher layer's class without including it.
class TObject {
public:
    virtual ~TObject() = default;
    // The class name as the system names it ("TQvComPort").
    virtual QString ClassName() const { return QStringLiteral("TObject"); }
    // True when this object's class or one of its ancestors has the given name
    // (compared case-insensitively, as the class library does).
    bool InheritsFrom(const QString& className) const;
    // The names of this class and its ancestors, most derived first.
    virtual QStringList ClassNames() const { return {QStringLiteral("TObject")}; }
    // The class name without an instance.
    static QString StaticClassName() { return QStringLiteral("TObject"); }
    // The name the property registry keeps the class under: the class name, or for a class
    // declared with WL_UNIT_CLASS its unit's name, a dot and the class name.
    static QString StaticRegistryName() { return StaticClassName(); }
};

// Declares ClassName(), ClassNames() and StaticClassName() of a class derived from Base.
#define WL_CLASS(Name, Base)                                                          \
public:                                                                               \
    static QString StaticClassName() { return QStringLiteral(#Name); }                \
    static QString StaticRegistryName() { return QStringLiteral(#Name); }             \
    QString ClassName() const override { return QStringLiteral(#Name); }              \
    QStringList ClassNames() const override                                           \
    {                                                                                 \
        QStringList names = Base::ClassNames();                                       \
        names.prepend(QStringLiteral(#Name));                                         \
        return names;                                                                 \
    }                                                                                 \
                                                                                      \
private:

// As WL_CLASS, for a class whose name another unit's class also has (two units may each have
// a TButtonAppearance): the property registry keeps it as "Unit.Name", which ClassNames()
// lists first, so each finds its own published properties; ClassName() is the plain name.
#define WL_UNIT_CLASS(Unit, Name, Base)                                               \
public:                                                                               \
    static QString StaticClassName() { return QStringLiteral(#Name); }                \
    static QString StaticRegistryName() { return QStringLiteral(#Unit "." #Name); }   \
    QString ClassName() const override { return QStringLiteral(#Name); }              \
    QStringList ClassNames() const override                                           \
    {                                                                                 \
        QStringList names = Base::ClassNames();                                       \
        names.prepend(QStringLiteral(#Name));                                         \
        names.prepend(StaticRegistryName());                                          \
        return names;                                                                 \
    }                                                                                 \
                                                                                      \
private:

// True for a valid component name: a letter or "_", then letters, digits and "_" (ASCII).
bool IsValidIdent(const QString& name);

class TPersistent : public TObject {
    WL_CLASS(TPersistent, TObject)
public:
    // Copies the state of source into this object. The base raises EConvertError
    // "Cannot assign a <source class> to a <this class>" when neither side knows the other.
    virtual void Assign(const TPersistent* source);

protected:
    // Called by Assign of the other side; the base raises the same conversion error.
    virtual void AssignTo(TPersistent* destination) const;
};

enum class TComponentStateFlag { csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csDesigning = 16 };
using TComponentState = unsigned;
enum TOperation { opInsert, opRemove };
// Reading order and alignment of text: left to right, or one of the right-to-left modes.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

class TComponent : public TPersistent {
    WL_CLASS(TComponent, TPersistent)
public:
    // A component with an owner is freed by it; pass nullptr for none.
    explicit TComponent(TComponent* owner);
    // Frees every owned component (last created first) after telling them all that this
    // component is being destroyed, then leaves the owner's list.
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const QString& Name() const { return FName; }
    // Renames the component; raises EComponentError for an invalid identifier or a name that
    // another component of the same owner already has (compared case-insensitively).
    virtual void SetName(const QString& name);
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 tag) { FTag = tag; }

    TComponentState ComponentState() const { return FComponentState; }
    bool IsLoading() const { return FComponentState & unsigned(TComponentStateFlag::csLoading); }
    bool IsDestroying() const { return FComponentState & unsigned(TComponentStateFlag::csDestroying); }
    bool IsDesigning() const { return FComponentState & unsigned(TComponentStateFlag::csDesigning); }

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(size_t(index)); }
    // The owned component of that name (case-insensitive), or nullptr.
    TComponent* FindComponent(const QString& name) const;

    // Adds or removes a component from the owned list (the owner of a component changes).
    // InsertComponent raises EComponentError when this owner already has a component of the
    // newcomer's name.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Marks the component as being loaded from a form resource; Loaded() clears it.
    void BeginLoading();
    // Called once every component of a form was built with its stored properties.
    virtual void Loaded();

    // Runs just before the object is deleted while every derived part is still alive: forms
    // raise OnDestroy here. Free() and an owner's destruction call it; it runs once.
    virtual void BeforeDestruction() {}

    // Asks component to tell this one when it is destroyed (both directions are kept, so
    // either side's destruction removes the link).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    // Points a reference field at value, moving the free-notification link from the component
    // the field held to the new one (either may be nullptr). Returns false, changing nothing,
    // when the field already holds value.
    template <class T> bool SetNotifiedField(T*& field, T* value)
    {
        if (field == value)
            return false;
        RemoveFreeNotification(field);
        field = value;
        FreeNotification(value);
        return true;
    }

    // Told when a component is inserted into or removed from the owner, or when a component
    // this one asked for a free notification is being destroyed. The base drops the free-
    // notification links with a removed component (both directions) and passes the call on
    // to every owned component, so siblings on a form learn of each other's removal; an
    // override calls the base.
    virtual void Notification(TComponent* component, TOperation operation);
    // Marks this component and everything it owns as being destroyed.
    void Destroying();
    // Frees every owned component, last created first (each gets BeforeDestruction first).
    // Classes that are also widgets call this at the start of their destructor, while their
    // widget part is whole.
    void DestroyComponents();

private:
    TComponent* FOwner = nullptr;
    QString FName;
    qint64 FTag = 0;
    TComponentState FComponentState = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

// Frees a component the way the class library's Free does: BeforeDestruction, then delete.
// Accepts nullptr.
void Free(TComponent* component);

// Raised for invalid component names and duplicate names.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};
