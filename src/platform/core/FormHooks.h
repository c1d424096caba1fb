#pragma once
// Hooks that a form offers to the non-visual components it owns. The form classes live in
// the GUI library, which the link and device libraries must not depend on; a component that
// needs a form's event finds it through these interfaces on its owner instead.
//
// Thread-safety: UI thread only, like the forms themselves.
#include <functional>

class TObject;

// A form's close query: handlers set canClose to false to refuse the close.
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

// Implemented by forms: gives access to the form's OnCloseQuery handler, so an owned
// component can save it, install its own guard that calls the saved one, and put the saved
// one back when it is destroyed.
class IFormCloseQueryHook {
public:
    virtual ~IFormCloseQueryHook() = default;
    // The form's OnCloseQuery member itself (read and assigned in place).
    virtual TCloseQueryEvent& CloseQueryEvent() = 0;
};
