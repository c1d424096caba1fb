#pragma once
// Holding and searching a demo form, for the scenes and their tests.
#include "platform/gui/Forms.h"

#include <QLatin1String>

#include <memory>

// Frees a held form the way its owner would (BeforeDestruction, then delete).
struct FormDeleter {
    void operator()(TForm* form) const { Free(form); }
};
using TFormHolder = std::unique_ptr<TForm, FormDeleter>;

// The component of that name the form owns, if it is a T; nullptr otherwise.
template <class T> T* FindOnForm(TForm* form, const char* name)
{
    return dynamic_cast<T*>(form->FindComponent(QLatin1String(name)));
}
