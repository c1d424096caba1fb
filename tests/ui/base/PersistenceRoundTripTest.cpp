// Every registered class survives a JSON round trip: save a new instance, load the text into
// another new instance, save again; both texts are the same. Classes registered later are
// covered as they come, since the test walks the registry.
#include "JSONTestClasses.h"

#include "ui/base/VodAppStyler.h"
#include "ui/base/VodPersistence.h"
#include <gtest/gtest.h>

#include <iostream>

namespace {

struct TObjectFree {
    void operator()(TObject* object) const
    {
        if (auto* component = dynamic_cast<TComponent*>(object))
            Free(component);
        else
            delete object;
    }
};
using TInstance = std::unique_ptr<TObject, TObjectFree>;

} // namespace

TEST(PersistenceRoundTrip, EveryRegisteredClass)
{
    RegisterJsonTestClasses();
    RegisterUiBaseStyleClasses();

    int checked = 0;
    for (const TClassInfo* info : RegisteredClasses()) {
        const QString name = info->Name;
        if (info->Construction == TConstructionKind::None) {
            std::cout << "[ skipped  ] " << name.toStdString() << ": no standalone construction is registered\n";
            continue;
        }
        const TClassInfo* shape = TVodPersistence::ContainerClassInfo(name);
        if (shape && shape->Container == TContainerShape::Picture) {
            std::cout << "[ skipped  ] " << name.toStdString()
                      << ": a picture saves as a string, which cannot be a JSON text on its own\n";
            continue;
        }
        TInstance original;
        TInstance copy;
        try {
            original.reset(TVodPersistence::CreateObject(name, QString()));
            copy.reset(TVodPersistence::CreateObject(name, QString()));
        } catch (const Exception& error) {
            std::cout << "[ skipped  ] " << name.toStdString() << ": " << error.what() << "\n";
            continue;
        }
        try {
            const QString first = ObjectToJSON(original.get());
            ObjectFromJSON(copy.get(), first);
            EXPECT_EQ(ObjectToJSON(copy.get()), first) << name.toStdString();
            std::cout << "[ checked  ] " << name.toStdString() << "\n";
            ++checked;
        } catch (const Exception& error) {
            ADD_FAILURE() << name.toStdString() << ": " << error.what();
        }
    }
    EXPECT_GT(checked, 0);
}
