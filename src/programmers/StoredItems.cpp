/*
 * Fills a storage component with the program's packed files, or with bytes set in their place by
 * name. LoadStoredItems goes through StoredItemNames in order and, for each name, takes the
 * override if there is one and the resource otherwise. The overrides are shared state guarded by a
 * mutex.
 */
#include "programmers/StoredItems.h"

#include "platform/rtl/Classes.h"
#include "programmers/mxStorage.h"

#include <QtGlobal>
#include <map>
#include <mutex>

namespace {

std::mutex OverrideLock;
std::map<QString, QByteArray> Overrides;

} // namespace

void SetStoredItemOverride(const QString& name, std::optional<QByteArray> bytes)
{
    std::lock_guard lock(OverrideLock);
    // An empty byte array is still an override and loads as an empty file; only std::nullopt
    // removes the entry.
    if (bytes)
        Overrides[name] = *bytes;
    else
        Overrides.erase(name);
}

using namespace ZLib;

const QStringList& StoredItemNames()
{
    static const QStringList names = {
        QStringLiteral("08_WIRELOOK.bin"),       QStringLiteral("avrdude.zip"),
        QStringLiteral("Bootloader.hex"),        QStringLiteral("08_WIRELOOK_m32.bin"),
        QStringLiteral("08_WIRELOOK_m644p.bin"), QStringLiteral("08_WIRELOOK_m1284p.bin"),
        QStringLiteral("Bootloader_m32.hex"),    QStringLiteral("Bootloader_m644p.hex"),
        QStringLiteral("Bootloader_m1284p.hex"),
    };
    return names;
}

// The resources live in this static library: naming their initialiser here links them in.
static void InitStoredItemResources()
{
    // Qt requires this macro to be used outside any namespace, hence a plain static function at
    // file level.
    Q_INIT_RESOURCE(StoredItems);
}

void LoadStoredItems(TmxStorage* storage)
{
    if (!storage)
        return;
    InitStoredItemResources();
    // A storage that is already loading is left in that state, so that whoever began the loading
    // also ends it.
    const bool wasLoading = storage->IsLoading();
    if (!wasLoading)
        storage->BeginLoading();
    try {
        TmxStoredItems* items = storage->StoredItems();
        items->Clear();
        for (const QString& name : StoredItemNames()) {
            std::optional<QByteArray> replacement;
            {
                // The bytes are copied out under the lock, which is released before the item is
                // loaded.
                std::lock_guard lock(OverrideLock);
                const auto found = Overrides.find(name);
                if (found != Overrides.end())
                    replacement = found->second;
            }
            std::unique_ptr<TMemoryStream> packed;
            if (replacement) {
                packed = std::make_unique<TMemoryStream>();
                packed->WriteBuffer(*replacement);
                // Writing leaves the position at the end, so it is set back for the load to start
                // at the first byte.
                packed->SetPosition(0);
            } else {
                packed = std::make_unique<TResourceStream>(name);
            }
            TmxStoredItem* item = items->Add();
            item->SetName(name);
            item->SetFileName(name);
            item->SetCompression(clDefault);
            item->LoadFromStream(packed.get());
        }
    } catch (...) {
        // The loading state is ended on failure too; items added before the failure stay in the
        // storage.
        if (!wasLoading)
            storage->Loaded();
        throw;
    }
    if (!wasLoading)
        storage->Loaded();
}
