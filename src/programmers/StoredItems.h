#pragma once
// The main window's stored files, packed into the program at build time as the resources
// ":/resources/<name>" (StoredItems.cmake): the board firmware images, the bootloader images
// and the avrdude archive. Builds without the real images carry placeholders: firmware and
// bootloader images whose version tag is "0x55AA55" + "00" (never newer than a board's), and
// an empty ZIP archive.
//
// Thread-safety: UI thread only (it fills a component).
#include <QByteArray>
#include <QStringList>
#include <optional>

class TmxStorage;

// The names of the stored files (each item's Name and FileName), in the main window's order.
const QStringList& StoredItemNames();

// Fills storage the way the main window's form resource does: clears its items, then adds
// one item per stored file, in order, with Name and FileName set to the file's name, Tag 0,
// Compression clDefault, FileSize and the compressed bytes from the packed file. The storage
// is treated as being loaded meanwhile (when it is not already). A file missing from the
// program raises EResNotFound "Resource <name> not found"; a zlib failure raises
// EZCompressionError.
void LoadStoredItems(TmxStorage* storage);

// Tests stand another file in for a packed one (std::nullopt returns to the packed file);
// LoadStoredItems then loads those bytes under the file's name.
void SetStoredItemOverride(const QString& name, std::optional<QByteArray> bytes);
