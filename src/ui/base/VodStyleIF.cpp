/*
 * Works out from the registry which Office or Windows look to follow, and tells windows when the
 * Office key changes. A TThemeNotifier configures one TRegMonitorThread for the newest installed
 * Office and starts it; the thread waits on the key and posts WM_OFFICETHEMECHANGE to the
 * notifier's own window, then to the registered ones, whose events fire when the message is
 * handled. A lock in the watcher guards the window list and the waiter, since registration and
 * stopping come from other threads. Detection is separate and caches nothing: the message carries
 * no theme, so a handler has to call the detection functions again.
 */
#include "ui/base/VodStyleIF.h"

#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "ui/base/VodAppStyler.h"

#include <list>
#include <string>

namespace {

// The Office theme keys of Office 2007, 2010, 2013 and 2016 or newer, by version class 1-4.
QString OfficeCommonKey(int officeVersion)
{
    // The class is 1-based and unchecked here, so callers must pass 1 to 4: class 4 takes
    // versions[3] and gives "Software\Microsoft\Office\16.0\Common".
    static constexpr const char* versions[] = {"12.0", "14.0", "15.0", "16.0"};
    return QStringLiteral("Software\\Microsoft\\Office\\%1\\Common").arg(QLatin1String(versions[officeVersion - 1]));
}

QString PersonalizeKey()
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
}

TThemeNotifier* GlobalThemeNotifier = nullptr;

// A zero-terminated UTF-16 copy of text that lives until the program ends, so a posted
// message may carry a pointer to it however late it is handled. Equal texts share one copy
// (the watched keys are few).
const char16_t* PermanentText(const QString& text)
{
    // The lock is needed because watcher threads call this, and more than one may run at a time.
    static std::mutex lock;
    // A list rather than a vector: adding a node leaves the other strings where they are, so
    // pointers handed out earlier stay valid. Entries must not be removed or changed.
    static std::list<std::u16string> texts;
    std::lock_guard guard(lock);
    const std::u16string wanted(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    for (const std::u16string& known : texts)
        if (known == wanted)
            return known.c_str();
    texts.push_back(wanted);
    return texts.back().c_str();
}

// The value's data as text: strings as they are, numbers in decimal, anything else "".
QString ValueAsText(TRegistry& registry, const QString& name)
{
    // The "" for other data types does not parse as a number, so ReadNumberText turns such a value
    // into 0.
    switch (registry.GetDataType(name)) {
    case rdString:
    case rdExpandString:
        return registry.ReadString(name);
    case rdInteger:
        return QString::number(registry.ReadInteger(name));
    default:
        return QString();
    }
}

// A value read as text and parsed as an integer: -1 without the key, 0 when the value is
// missing or its text is not a whole number.
int ReadNumberText(TRegistry& registry, const QString& key, const QString& name)
{
    // The difference between -1 and 0 steers DetectOfficeTheme: -1 lets it go on to an older
    // Office, while 0 counts as an answer and ends the search. Text "4" and the number 4 both give
    // 4.
    if (!registry.KeyExists(key))
        return -1;
    if (!registry.OpenKeyReadOnly(key))
        return -1;
    int result = 0;
    if (registry.ValueExists(name)) {
        int parsed = 0;
        if (TryStrToInt(ValueAsText(registry, name), parsed))
            result = parsed;
    }
    registry.CloseKey();
    return result;
}

TOfficeTheme OfficeThemeOfStyle(TVodStyle style)
{
    // The two enumerations are ordered differently, so a cast cannot replace this table:
    // tsOffice2007Silver is 9 but ot2007Silver is 5. The Windows styles, tsWhidbey and tsTerminal
    // have no Office counterpart and give otUnknown.
    switch (style) {
    case tsOffice2003Blue: return ot2003Blue;
    case tsOffice2003Silver: return ot2003Silver;
    case tsOffice2003Olive: return ot2003Olive;
    case tsOffice2003Classic: return ot2003Classic;
    case tsOffice2007Luna: return ot2007Blue;
    case tsOffice2007Obsidian: return ot2007Black;
    case tsCustom: return ot2019Black;
    case tsOffice2007Silver: return ot2007Silver;
    case tsOffice2010Blue: return ot2010Blue;
    case tsOffice2010Silver: return ot2010Silver;
    case tsOffice2010Black: return ot2010Black;
    case tsOffice2013White: return ot2013White;
    case tsOffice2013LightGray: return ot2013Silver;
    case tsOffice2013Gray: return ot2013Gray;
    case tsOffice2016White: return ot2016White;
    case tsOffice2016Gray: return ot2016Gray;
    case tsOffice2016Black: return ot2016Black;
    case tsOffice2019White: return ot2019White;
    case tsOffice2019Gray: return ot2019Gray;
    case tsOffice2019Black: return ot2019Black;
    default: return otUnknown;
    }
}

} // namespace

QStringList VodStyleNames()
{
    // A name's position must equal its ordinal in TVodStyle (tsCustom is 8 in both), so a new
    // style has to be added at the same place in both lists.
    return {"tsOffice2003Blue",      "tsOffice2003Silver", "tsOffice2003Olive",  "tsOffice2003Classic",
            "tsOffice2007Luna",      "tsOffice2007Obsidian", "tsWindowsXP",      "tsWhidbey",
            "tsCustom",              "tsOffice2007Silver", "tsWindowsVista",     "tsWindows7",
            "tsTerminal",            "tsOffice2010Blue",   "tsOffice2010Silver", "tsOffice2010Black",
            "tsWindows8",            "tsOffice2013White",  "tsOffice2013LightGray", "tsOffice2013Gray",
            "tsWindows10",           "tsOffice2016White",  "tsOffice2016Gray",   "tsOffice2016Black",
            "tsOffice2019White",     "tsOffice2019Gray",   "tsOffice2019Black"};
}

// ---------------------------------------------------------------------------------------
// THandleList
// ---------------------------------------------------------------------------------------

void THandleList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void THandleList::Insert(int index, HWND handle)
{
    // Unlike CheckIndex this admits index == Count, which appends: with 3 items, 3 is valid here
    // but raises in Delete.
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FItems.insert(FItems.begin() + index, handle);
}

void THandleList::Delete(int index)
{
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

void THandleList::DeleteValue(HWND handle)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (*it == handle) {
            // The erase invalidates the iterator, so the loop must end here. One removal is enough
            // for the watcher, whose RegisterWindow keeps handles unique.
            FItems.erase(it);
            return;
        }
}

bool THandleList::HasValue(HWND handle) const
{
    for (HWND item : FItems)
        if (item == handle)
            return true;
    return false;
}

HWND THandleList::GetInteger(int index) const
{
    CheckIndex(index);
    return FItems[size_t(index)];
}

void THandleList::SetInteger(int index, HWND handle)
{
    CheckIndex(index);
    FItems[size_t(index)] = handle;
}

// ---------------------------------------------------------------------------------------
// TRegMonitorThread
// ---------------------------------------------------------------------------------------

TRegMonitorThread::TRegMonitorThread() : TThread(true), FReg(std::make_unique<TRegistry>(KEY_READ))
{
}

TRegMonitorThread::~TRegMonitorThread()
{
    // Execute uses the members below; make sure it ended before they go.
    Stop();
    // A thread that was not started has nothing to wait for, and one with FreeOnTerminate is freed
    // as part of its own ending, so waiting there would mean waiting for itself.
    if (Started() && !Finished() && !FreeOnTerminate())
        WaitFor();
}

void TRegMonitorThread::RegisterWindow(HWND window)
{
    std::lock_guard guard(FLock);
    if (!FWinList.HasValue(window))
        FWinList.Add(window);
}

void TRegMonitorThread::UnRegisterWindow(HWND window)
{
    std::lock_guard guard(FLock);
    FWinList.DeleteValue(window);
}

bool TRegMonitorThread::HasWindow(HWND window) const
{
    std::lock_guard guard(FLock);
    return FWinList.HasValue(window);
}

void TRegMonitorThread::Stop()
{
    // Setting the flag and cancelling under one lock closes the gap with Execute: either Execute
    // takes the lock later, sees Terminated and makes no waiter, or the waiter already exists and
    // Cancel wakes it.
    std::lock_guard guard(FLock);
    Terminate();
    if (FEvent)
        FEvent->Cancel();
}

void TRegMonitorThread::Execute()
{
    FReg->SetRootKey(FRootKey);
    if (!FReg->OpenKeyReadOnly(FKey))
        throw Exception(QStringLiteral("Unable to open registry key ") + FKey);
    TRegistryChangeWaiter* waiter = nullptr;
    {
        std::lock_guard guard(FLock);
        if (Terminated())
            return;
        // 15 is 1 + 2 + 4 + 8, the four REG_NOTIFY_CHANGE_* kinds together.
        const quint32 filter = FFilter != 0 ? quint32(FFilter) : 15u;
        FEvent = std::make_unique<TRegistryChangeWaiter>(FRootKey, FKey, FWatchSub, filter);
        // The plain pointer lets the loop wait without holding FLock, which Stop needs in order to
        // cancel. It stays valid because FEvent is not replaced or reset while the thread runs.
        waiter = FEvent.get();
    }
    // The wait is bounded so the stop flag is seen even if a cancel were missed.
    while (!Terminated()) {
        const TRegistryWaitResult result = waiter->Wait(250);
        // Tested before the result is used, so a change that arrives together with a stop is not
        // posted. A wait that merely runs out matches neither test and starts the next round.
        if (Terminated() || result == TRegistryWaitResult::Cancelled)
            break;
        if (result == TRegistryWaitResult::Changed)
            NotifyWindows();
    }
}

void TRegMonitorThread::NotifyWindows()
{
    std::vector<HWND> windows;
    {
        // The handles are copied under the lock and posted after it is released, so registering
        // and unregistering are not held up by the posts. A window that is both FWnd and in the
        // list gets the message twice.
        std::lock_guard guard(FLock);
        if (FWnd != 0)
            windows.push_back(FWnd);
        for (int i = 0; i < FWinList.Count(); ++i)
            windows.push_back(FWinList.GetInteger(i));
    }
    // FKey itself cannot be passed: it goes with the thread object, which may be freed before a
    // receiver handles the message.
    const qintptr keyText = qintptr(PermanentText(FKey));
    for (HWND window : windows)
        PostMessage(window, WM_OFFICETHEMECHANGE, quintptr(FRootKey), keyText);
}

// ---------------------------------------------------------------------------------------
// TThemeNotifierWindow
// ---------------------------------------------------------------------------------------

TThemeNotifierWindow::TThemeNotifierWindow(TComponent* owner) : TComponent(owner)
{
    // The handler captures this, so the message window must not outlive the object. Going through
    // the virtual WndProc lets a derived class answer more messages.
    FHandle = AllocateMessageWindow([this](TMessage& message) { WndProc(message); });
}

TThemeNotifierWindow::~TThemeNotifierWindow()
{
    // Must come before the handle is released, since the notifier finds the list entry by FHandle.
    UnRegister();
    DeallocateMessageWindow(FHandle);
}

void TThemeNotifierWindow::RegisterWith(TThemeNotifier* notifier)
{
    // A second call does nothing even for a different notifier; call UnRegister first to change
    // over.
    if (FRegisteredWith || !notifier || !FHandle)
        return;
    FRegisteredWith = notifier;
    // Should the notifier be freed first, Notification then clears FRegisteredWith, and the later
    // UnRegister in the destructor does not touch a freed object.
    notifier->FreeNotification(this);
    notifier->RegisterWindow(FHandle);
}

void TThemeNotifierWindow::UnRegister()
{
    if (!FRegisteredWith)
        return;
    FRegisteredWith->UnRegisterWindow(FHandle);
    FRegisteredWith->RemoveFreeNotification(this);
    FRegisteredWith = nullptr;
}

void TThemeNotifierWindow::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The pointer is only compared and cleared. No UnRegisterWindow call is made, because the
    // notifier is already being destroyed.
    if (operation == opRemove && component == FRegisteredWith)
        FRegisteredWith = nullptr;
}

void TThemeNotifierWindow::WndProc(TMessage& message)
{
    if (message.Msg == WM_OFFICETHEMECHANGE && OnOfficeThemeChange)
        OnOfficeThemeChange(this);
}

// ---------------------------------------------------------------------------------------
// TThemeNotifier
// ---------------------------------------------------------------------------------------

TThemeNotifier::TThemeNotifier(TComponent* owner) : TComponent(owner)
{
    if (IsDesigning())
        return;
    // 0 means no Office key was found. Both pointers then stay null, which the other methods test
    // for; the range check also protects the table lookup in OfficeCommonKey.
    const int office = InstalledOfficeVersion();
    if (office < 1 || office > 4)
        return;
    // Owned by this notifier, so it is freed along with it. It must exist before the watcher is
    // set up, because its handle goes to SetWnd; it is therefore told through FWnd and needs no
    // registration.
    FNotifier = new TThemeNotifierWindow(this);
    FNotifier->OnOfficeThemeChange = [this](TObject*) {
        if (OnOfficeThemeChange)
            OnOfficeThemeChange(this);
    };
    FRegMonitorThread = new TRegMonitorThread();
    FRegMonitorThread->SetFreeOnTerminate(true);
    FRegMonitorThread->SetWnd(FNotifier->Handle());
    FRegMonitorThread->SetFilter(REG_NOTIFY_CHANGE_LAST_SET);
    FRegMonitorThread->SetKey(OfficeCommonKey(office));
    FRegMonitorThread->SetRootKey(HKEY_CURRENT_USER);
    FRegMonitorThread->SetWatchSub(true);
    // The watcher frees itself when it ends, also on its own (a key that cannot be opened):
    // forget it then, so no call reaches a freed thread.
    FRegMonitorThread->OnTerminate = [this](TObject*) { FRegMonitorThread = nullptr; };
    // Comes last because Execute reads the key, root, filter and window without a lock for most of
    // them; they must not change once the thread runs.
    FRegMonitorThread->Start();
}

TThemeNotifier::~TThemeNotifier()
{
    Stop();
    if (GlobalThemeNotifier == this)
        GlobalThemeNotifier = nullptr;
}

void TThemeNotifier::Stop()
{
    if (!FRegMonitorThread)
        return;
    // The thread may end after this notifier is gone, and its OnTerminate handler captures this,
    // so the handler is detached before the stop. The thread is not deleted here, as it frees
    // itself.
    FRegMonitorThread->OnTerminate = nullptr;
    FRegMonitorThread->Stop();
    FRegMonitorThread = nullptr;
}

void TThemeNotifier::RegisterWindow(HWND window)
{
    // Without a running watcher the handle is not remembered, so a window that registers then gets
    // no messages later.
    if (FRegMonitorThread)
        FRegMonitorThread->RegisterWindow(window);
}

void TThemeNotifier::UnRegisterWindow(HWND window)
{
    if (FRegMonitorThread)
        FRegMonitorThread->UnRegisterWindow(window);
}

void InitializeVodStyleIF()
{
    // Only forgets the pointer; an existing notifier is not freed and stays with its owner.
    GlobalThemeNotifier = nullptr;
}

TThemeNotifier* GetGlobalThemeNotifier(TComponent* AOwner)
{
    // AOwner matters only for the call that creates the notifier; later calls get the existing one
    // whatever they pass.
    if (GlobalThemeNotifier)
        return GlobalThemeNotifier;
    TComponent* owner = AOwner;
    // The main form takes precedence over AOwner, so the shared notifier does not end with
    // whichever component happened to ask first.
    if (Application && Application->MainForm())
        owner = Application->MainForm();
    GlobalThemeNotifier = new TThemeNotifier(owner);
    return GlobalThemeNotifier;
}

// ---------------------------------------------------------------------------------------
// Platform and theme detection
// ---------------------------------------------------------------------------------------

bool IsVistaOrLater()
{
    return true;
}

bool IsWindowsXPOrLater()
{
    return true;
}

bool IsComCtl6()
{
    return true;
}

int WindowsVersionClass()
{
    // The platform reports Windows 10.0.
    return 3;
}

int DetectXPVisualStyle()
{
    // No visual-style library on this platform.
    return 0;
}

int InstalledOfficeVersion()
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    int result = 0;
    // Runs upward without stopping, so the newest match wins: with keys for 2010 (2) and 2016 (4)
    // the result is 4.
    for (int version = 1; version <= 4; ++version)
        if (registry.KeyExists(OfficeCommonKey(version) + QStringLiteral("\\General")))
            result = version;
    return result;
}

int ReadOfficeTheme(TRegistry& registry, const QString& key)
{
    if (!registry.KeyExists(key))
        return -1;
    if (!registry.OpenKeyReadOnly(key))
        return -1;
    // A missing "Theme" value stays -1, the same as a missing key, whereas a missing "UI Theme"
    // value reads as 0.
    int result = -1;
    if (registry.ValueExists(QStringLiteral("Theme"))) {
        try {
            result = registry.ReadInteger(QStringLiteral("Theme"));
        } catch (...) {
            // The caller's registry object is used for further keys, so it must not be left open
            // on this one when the read raises.
            registry.CloseKey();
            throw;
        }
    }
    registry.CloseKey();
    return result;
}

int ReadOfficeUITheme(TRegistry& registry, const QString& key)
{
    return ReadNumberText(registry, key, QStringLiteral("UI Theme"));
}

int ReadAppsUseLightTheme(TRegistry& registry, const QString& key)
{
    return ReadNumberText(registry, key, QStringLiteral("AppsUseLightTheme"));
}

TVodStyle DetectWindows10Theme()
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    // A missing key reads as -1 and falls to tsCustom, as does any number other than 0 and 1.
    switch (ReadAppsUseLightTheme(registry, PersonalizeKey())) {
    case 0: return tsOffice2019Black;
    case 1: return tsWindows10;
    default: return tsCustom;
    }
}

TVodStyle DetectOfficeTheme(bool UseVisualStyle)
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);

    // Newest Office first, and the first answer other than -1 decides. One registry object serves
    // all four reads because each closes its key again. With 4 stored under 16.0 the result is
    // tsOffice2019Black, whatever older versions hold.
    const int office16 = ReadOfficeUITheme(registry, OfficeCommonKey(4));
    if (office16 != -1) {
        switch (office16) {
        case 3: return tsOffice2019Gray;
        case 4: return tsOffice2019Black;
        // Also taken for 0, so a 16.0 key without a "UI Theme" value gives the white style and
        // older versions are not asked.
        default: return tsOffice2019White;
        }
    }
    const int office15 = ReadOfficeUITheme(registry, OfficeCommonKey(3));
    if (office15 != -1) {
        switch (office15) {
        case 0: return tsOffice2013White;
        case 1: return tsOffice2013LightGray;
        case 2: return tsOffice2013Gray;
        default: return tsCustom;
        }
    }
    // From here on "Theme" is read, so a 14.0 key without that value gives -1 and the search goes
    // on to 12.0.
    const int office14 = ReadOfficeTheme(registry, OfficeCommonKey(2));
    if (office14 != -1) {
        switch (office14) {
        case 1: return tsOffice2010Blue;
        case 2: return tsOffice2010Silver;
        case 3: return tsOffice2010Black;
        default: return tsCustom;
        }
    }
    const int office12 = ReadOfficeTheme(registry, OfficeCommonKey(1));
    if (office12 != -1) {
        switch (office12) {
        case 1: return tsOffice2007Luna;
        case 2: return tsOffice2007Silver;
        case 3: return tsOffice2007Obsidian;
        default: return tsCustom;
        }
    }
    // Every case returns, so with UseVisualStyle set the Windows version below is not consulted.
    // DetectXPVisualStyle gives 0 here, which leads to tsOffice2003Classic.
    if (UseVisualStyle) {
        switch (DetectXPVisualStyle()) {
        case 1: return tsOffice2003Blue;
        case 2: return tsOffice2003Olive;
        case 3: return tsOffice2003Silver;
        default: return tsOffice2003Classic;
        }
    }
    switch (WindowsVersionClass()) {
    case 2: return tsWindows8;
    case 3: return DetectWindows10Theme();
    default: return tsWindows7;
    }
}

TOfficeTheme CurrentOfficeTheme()
{
    // Because true is passed, a store without any Office theme gives ot2003Classic rather than a
    // value drawn from the Windows theme.
    return OfficeThemeOfStyle(DetectOfficeTheme(true));
}

bool IsLightStyle(TVodStyle AStyle)
{
    // Every other style counts as light, including tsCustom, tsOffice2010Black and
    // tsOffice2007Obsidian.
    return AStyle != tsOffice2016Black && AStyle != tsOffice2019Gray && AStyle != tsOffice2019Black;
}

TVodStyle FindFormStyle(TComponent* AComponent, TVodStyle ADefault)
{
    if (!AComponent)
        return ADefault;
    TCustomForm* form = dynamic_cast<TCustomForm*>(AComponent);
    if (!form) {
        // A component that is neither a form nor a control has no parent chain to follow, so it
        // gets ADefault even when a form owns it.
        auto* control = dynamic_cast<TControl*>(AComponent);
        if (!control)
            return ADefault;
        form = dynamic_cast<TCustomForm*>(GetParentForm(control));
        if (!form)
            return ADefault;
    }
    // Only the form's own component list is searched, in its order. A disabled or tsCustom styler
    // is passed over and the search goes on, so a later one can still decide.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* styler = dynamic_cast<TVodFormStyler*>(form->Components(i));
        if (styler && styler->Enabled() && styler->Style() != tsCustom)
            return styler->Style();
    }
    return ADefault;
}
