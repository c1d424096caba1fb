// The component model: ownership, names, loading state, notifications and class identity.
#include "platform/core/Component.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A component that records what it is told and when it dies.
class TProbe : public TComponent {
    WL_CLASS(TProbe, TComponent)
public:
    TProbe(TComponent* owner, std::vector<QString>* log, const QString& label)
        : TComponent(owner), FLog(log), FLabel(label)
    {
    }
    ~TProbe() override
    {
        if (FLog)
            FLog->push_back("destroy " + FLabel);
    }
    // The component this one refers to; cleared when that one goes.
    TComponent* Reference = nullptr;
    std::vector<std::pair<TComponent*, TOperation>> Notices;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        Notices.emplace_back(component, operation);
        if (operation == opRemove && component == Reference)
            Reference = nullptr;
    }

private:
    std::vector<QString>* FLog;
    QString FLabel;
};

class TSpecialProbe : public TProbe {
    WL_CLASS(TSpecialProbe, TProbe)
public:
    using TProbe::TProbe;
};

bool WasToldOfRemoval(const TProbe& probe, const TComponent* component)
{
    return std::any_of(probe.Notices.begin(), probe.Notices.end(),
                       [&](const auto& notice) { return notice.first == component && notice.second == opRemove; });
}

} // namespace

TEST(Component, OwnerFreesOwnedComponentsLastCreatedFirst)
{
    std::vector<QString> log;
    auto* owner = new TProbe(nullptr, &log, "owner");
    new TProbe(owner, &log, "a");
    auto* b = new TProbe(owner, &log, "b");
    new TProbe(b, &log, "b1");
    new TProbe(owner, &log, "c");
    ASSERT_EQ(owner->ComponentCount(), 3);

    delete owner;
    // The owner's own destructor body runs first, then its components, last created first;
    // b frees its own component when b goes.
    const std::vector<QString> expected{"destroy owner", "destroy c", "destroy b", "destroy b1", "destroy a"};
    EXPECT_EQ(log, expected);
}

TEST(Component, FreedComponentLeavesItsOwner)
{
    TComponent owner(nullptr);
    auto* first = new TComponent(&owner);
    auto* second = new TComponent(&owner);
    delete first;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), second);
    EXPECT_EQ(second->Owner(), &owner);
}

TEST(Component, NameValidation)
{
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"Timer1", true}, {"_private", true}, {"a", true}, {"", true},
        {"1Timer", false}, {"Timer 1", false}, {"Timer-1", false}, {"Zażółć", false},
    };
    for (const Case& testCase : cases) {
        TComponent component(nullptr);
        if (testCase.valid) {
            EXPECT_NO_THROW(component.SetName(QString::fromUtf8(testCase.name))) << testCase.name;
            EXPECT_EQ(component.Name(), QString::fromUtf8(testCase.name));
        } else {
            EXPECT_THROW(component.SetName(QString::fromUtf8(testCase.name)), EComponentError) << testCase.name;
            EXPECT_EQ(component.Name(), QString()) << "a refused name leaves the old one";
        }
    }
}

TEST(Component, DuplicateNamesUnderOneOwnerAreRefused)
{
    TComponent owner(nullptr);
    auto* first = new TComponent(&owner);
    auto* second = new TComponent(&owner);
    first->SetName("Button1");
    EXPECT_THROW(second->SetName("BUTTON1"), EComponentError);
    EXPECT_EQ(second->Name(), QString());
    // Renaming to a different case of its own name is no clash.
    EXPECT_NO_THROW(first->SetName("button1"));
    EXPECT_EQ(owner.FindComponent("BUTTON1"), first);
    // The same name under another owner is fine.
    TComponent otherOwner(nullptr);
    auto* elsewhere = new TComponent(&otherOwner);
    EXPECT_NO_THROW(elsewhere->SetName("Button1"));
    // Moving a named component to an owner that has the name already is refused too.
    EXPECT_THROW(owner.InsertComponent(elsewhere), EComponentError);
    EXPECT_EQ(elsewhere->Owner(), &otherOwner);
}

TEST(Component, LoadedClearsLoading)
{
    TComponent component(nullptr);
    EXPECT_FALSE(component.IsLoading());
    component.BeginLoading();
    EXPECT_TRUE(component.IsLoading());
    component.Loaded();
    EXPECT_FALSE(component.IsLoading());
}

TEST(Component, DestroyingIsMarkedOnOwnedComponents)
{
    bool childSawDestroying = false;
    class TWatcher : public TComponent {
    public:
        TWatcher(TComponent* owner, bool* seen) : TComponent(owner), FSeen(seen) {}
        ~TWatcher() override { *FSeen = IsDestroying(); }

    private:
        bool* FSeen;
    };
    auto* owner = new TComponent(nullptr);
    new TWatcher(owner, &childSawDestroying);
    delete owner;
    EXPECT_TRUE(childSawDestroying);
}

TEST(Component, FreeNotificationWorksBothWays)
{
    // Components of different owners refer to each other through free notifications.
    for (bool freeFirst : {true, false}) {
        auto* a = new TProbe(nullptr, nullptr, "a");
        auto* b = new TProbe(nullptr, nullptr, "b");
        a->Reference = b;
        b->Reference = a;
        a->FreeNotification(b);
        TProbe* survivor = freeFirst ? b : a;
        delete (freeFirst ? a : b);
        EXPECT_EQ(survivor->Reference, nullptr);
        delete survivor; // must not tell the freed one anything
    }
}

TEST(Component, RemovalNoticeDropsTheLinkOnBothSides)
{
    // a and b are linked; b is told that a left their owner. Afterwards neither side may
    // keep the link: freeing a must not reach b through a stale one.
    TComponent ownerA(nullptr);
    auto* a = new TProbe(&ownerA, nullptr, "a");
    auto* b = new TProbe(&ownerA, nullptr, "b");
    a->FreeNotification(b);
    TComponent elsewhere(nullptr);
    elsewhere.InsertComponent(a); // ownerA tells a and b: a was removed
    EXPECT_TRUE(WasToldOfRemoval(*b, a));
    b->Notices.clear();
    delete a;
    EXPECT_FALSE(WasToldOfRemoval(*b, a)) << "a kept a link to b after the removal notice";
}

TEST(Component, SiblingsLearnOfRemoval)
{
    // The owner passes insertions and removals on to every component it owns, so a
    // component that refers to a sibling forgets it when the sibling goes.
    TComponent form(nullptr);
    auto* styler = new TProbe(&form, nullptr, "styler");
    auto* button = new TProbe(&form, nullptr, "button");
    styler->Reference = button;
    delete button;
    EXPECT_EQ(styler->Reference, nullptr);

    auto* label = new TComponent(&form);
    EXPECT_TRUE(std::any_of(styler->Notices.begin(), styler->Notices.end(),
                            [&](const auto& notice) { return notice.first == label && notice.second == opInsert; }));
}

TEST(Component, InheritsFromByName)
{
    TSpecialProbe probe(nullptr, nullptr, "p");
    EXPECT_EQ(probe.ClassName(), "TSpecialProbe");
    EXPECT_EQ(TSpecialProbe::StaticClassName(), "TSpecialProbe");
    for (const char* name : {"TSpecialProbe", "tprobe", "TComponent", "TPersistent", "TOBJECT"})
        EXPECT_TRUE(probe.InheritsFrom(name)) << name;
    for (const char* name : {"TControl", "TSpecial", ""})
        EXPECT_FALSE(probe.InheritsFrom(name)) << name;
    TComponent plain(nullptr);
    EXPECT_FALSE(plain.InheritsFrom("TProbe"));
}

TEST(Component, AssignWithoutSupportRaisesConvertError)
{
    TComponent a(nullptr);
    TComponent b(nullptr);
    try {
        a.Assign(&b);
        FAIL() << "Assign must raise";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "Cannot assign a TComponent to a TComponent");
    }
}
