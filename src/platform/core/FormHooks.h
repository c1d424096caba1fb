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

// What a form does once its close was allowed; OnClose may change it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

// Implemented by forms: gives access to the form's OnCloseQuery handler, so an owned
// component can save it, install its own guard that calls the saved one, and put the saved
// one back when it is destroyed.
class IFormCloseQueryHook {
public:
    virtual ~IFormCloseQueryHook() = default;
    // The form's OnCloseQuery member itself (read and assigned in place).
    virtual TCloseQueryEvent& CloseQueryEvent() = 0;
};

// Implemented by forms: the form's OnClose member, for components that stop their work when
// the form closes.
class IFormCloseHook {
public:
    virtual ~IFormCloseHook() = default;
    virtual TCloseEvent& CloseEvent() = 0;
    // True while the form's window exists (it was shown and not yet destroyed).
    virtual bool FormWindowExists() const = 0;
};

// Implemented by forms: what an owned component may do to its form while it keeps it from
// closing (a worker still runs): disable it, dim it, and close it once the work ended.
class IFormOwnerControl {
public:
    virtual ~IFormOwnerControl() = default;
    virtual void SetFormEnabled(bool enabled) = 0;
    virtual void SetFormAlphaBlend(bool on, int value) = 0;
    virtual void CloseForm() = 0;
};
