#pragma once
// Support of the run-time GDI+ binding's tests: the binding loaded and its session started
// for the whole test program, a table override that puts the real table back, a spy table
// that records the flat names called, and a device context over an image.
#include "platform/gdi/Gdi.h"
#include "ui/base/VodGDIPlusClasses.h"

#include <QStringList>

class QImage;

namespace GDIPlusBindingTest {

// A copy of the entry-point table that is put back when the override ends; the slots may be
// changed through it meanwhile.
class TableOverride {
public:
    TableOverride() : FSaved(VodGDIPlusApi::GdiplusEntryPoints) {}
    ~TableOverride() { VodGDIPlusApi::GdiplusEntryPoints = FSaved; }
    TableOverride(const TableOverride&) = delete;
    TableOverride& operator=(const TableOverride&) = delete;
    VodGDIPlusApi::TGdiplusEntryPoints* operator->() { return &VodGDIPlusApi::GdiplusEntryPoints; }

private:
    VodGDIPlusApi::TGdiplusEntryPoints FSaved;
};

// Every status slot replaced by a spy that records its flat name and answers Ok without
// writing any output; the memory, start-up and untyped slots stay.
class SpyTable : public TableOverride {
public:
    SpyTable();
    QStringList Names() const;
    void Clear();
};

// A device context drawing into an image (which must outlive it).
class ImageDC {
public:
    explicit ImageDC(QImage* image);
    ~ImageDC();
    ImageDC(const ImageDC&) = delete;
    ImageDC& operator=(const ImageDC&) = delete;
    HDC Handle() const { return FDc; }

private:
    HDC FDc;
};

} // namespace GDIPlusBindingTest
