#include "programmers/StoredItems.h"

#include "platform/rtl/Classes.h"
#include "programmers/mxStorage.h"

#include <QtGlobal>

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
    Q_INIT_RESOURCE(StoredItems);
}

void LoadStoredItems(TmxStorage* storage)
{
    if (!storage)
        return;
    InitStoredItemResources();
    const bool wasLoading = storage->IsLoading();
    if (!wasLoading)
        storage->BeginLoading();
    try {
        TmxStoredItems* items = storage->StoredItems();
        items->Clear();
        for (const QString& name : StoredItemNames()) {
            TResourceStream packed(name);
            TmxStoredItem* item = items->Add();
            item->SetName(name);
            item->SetFileName(name);
            item->SetCompression(clDefault);
            item->LoadFromStream(&packed);
        }
    } catch (...) {
        if (!wasLoading)
            storage->Loaded();
        throw;
    }
    if (!wasLoading)
        storage->Loaded();
}
