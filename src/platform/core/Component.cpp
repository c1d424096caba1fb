/*
 * Implements naming, ownership and the links by which components hear of each other's end.
 * InsertComponent and RemoveComponent change an owner's list and the child's FOwner together,
 * while a free-notification link is kept on both sides. Destruction marks the owned tree, settles
 * the links, frees the children and finally leaves the owner. Assign hands the copy to the
 * source's AssignTo, and the base versions end in EConvertError.
 */
#include "platform/core/Component.h"

#include <algorithm>

bool TObject::InheritsFrom(const QString& className) const
{
    // For a class declared with WL_UNIT_CLASS the list holds both "Unit.Name" and the plain name,
    // so either one matches.
    const QStringList names = ClassNames();
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return name.compare(className, Qt::CaseInsensitive) == 0;
    });
}

void TPersistent::Assign(const TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError(QStringLiteral("Cannot assign a nil to a %1").arg(ClassName()));
}

void TPersistent::AssignTo(TPersistent* destination) const
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                            .arg(ClassName(), destination ? destination->ClassName() : QStringLiteral("nil")));
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // The mark comes first so that handlers called below already see IsDestroying() as true.
    Destroying();
    // Tell every component that asked about us, and forget the links in both directions.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        // The link is taken off both lists before the call, and the loop reads back() afresh each
        // round, because the handler may change FFreeNotifies itself.
        FFreeNotifies.pop_back();
        auto& theirs = other->FFreeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

bool IsValidIdent(const QString& name)
{
    if (name.isEmpty())
        return false;
    auto isAlpha = [](QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!isAlpha(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) { return isAlpha(c) || (c >= '0' && c <= '9'); });
}

void TComponent::SetName(const QString& name)
{
    if (name == FName)
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(QStringLiteral("\"%1\" is not a valid component name").arg(name));
    if (FOwner && !name.isEmpty()) {
        TComponent* other = FOwner->FindComponent(name);
        // Finding this component itself is allowed, so a change of case alone, such as "button1"
        // to "Button1", goes through.
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    FName = name;
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (component->FName.compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner == this)
        return;
    // Checked before the component leaves its old owner, so a name clash leaves the ownership as
    // it was.
    if (!component->FName.isEmpty() && FindComponent(component->FName))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(component->FName));
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it == FComponents.end())
        return;
    Notification(component, opRemove);
    FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::BeginLoading()
{
    FComponentState |= unsigned(TComponentStateFlag::csLoading);
}

void TComponent::Loaded()
{
    FComponentState &= ~unsigned(TComponentStateFlag::csLoading);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // Links are not counted: asking twice stores one entry on each side, and a single
    // RemoveFreeNotification ends it.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    auto& theirs = component->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component), FFreeNotifies.end());
    auto& theirs = component->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // A component being removed is dropped from the free-notification links on both sides,
    // so neither keeps a pointer to the other.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Pass the news on to every owned component, last first; a handler may remove components,
    // so the index is clamped after each call.
    for (size_t index = FComponents.size(); index > 0;) {
        --index;
        FComponents[index]->Notification(component, operation);
        // If five components shrink to two during the call at index 4, index becomes 2 and the
        // next one visited is 1.
        if (index > FComponents.size())
            index = FComponents.size();
    }
}

void TComponent::Destroying()
{
    // A component already marked ends the walk here, so repeated calls do not go through its
    // children again.
    if (IsDestroying())
        return;
    FComponentState |= unsigned(TComponentStateFlag::csDestroying);
    for (TComponent* component : FComponents)
        component->Destroying();
}

void TComponent::DestroyComponents()
{
    Destroying();
    // Owned components go last-created first.
    while (!FComponents.empty()) {
        TComponent* child = FComponents.back();
        // BeforeDestruction runs while the child still has its owner. RemoveComponent then clears
        // FOwner, so the child's destructor does not try to leave the list a second time.
        child->BeforeDestruction();
        RemoveComponent(child);
        delete child;
    }
}

void Free(TComponent* component)
{
    if (!component)
        return;
    // Called ahead of delete because a virtual call made from the base destructor would no longer
    // reach the derived class's override.
    component->BeforeDestruction();
    delete component;
}
