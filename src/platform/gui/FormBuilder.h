#pragma once
// Plays a form resource: components are made in resource order, each named and marked as
// loading while its stored properties are set; Finish then runs Loaded() on every component
// in creation order (the form last, as it is the root) and the form's OnCreate.
//
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

#include <vector>

class TFormBuilder {
public:
    explicit TFormBuilder(TCustomForm* form, const QString& name) : FForm(form)
    {
        form->BeginLoading();
        form->SetName(name);
    }

    // A component of the form: made with the form as owner, named, marked as loading.
    template <class T, class... Args>
    T* Make(const QString& name, Args&&... args)
    {
        T* component = new T(FForm, std::forward<Args>(args)...);
        component->BeginLoading();
        component->SetName(name);
        FMade.push_back(component);
        return component;
    }

    // A control: a component as above, placed on parent at the given bounds.
    template <class T>
    T* Place(const QString& name, TWinControl* parent, int left, int top, int width, int height)
    {
        T* control = Make<T>(name);
        control->SetParent(parent);
        control->SetBounds(left, top, width, height);
        return control;
    }

    // Loaded() in creation order, then the form's own, then OnCreate.
    void Finish()
    {
        for (TComponent* component : FMade)
            component->Loaded();
        FForm->Loaded();
        FForm->DoCreate();
    }

private:
    TCustomForm* FForm;
    std::vector<TComponent*> FMade;
};
