#pragma once
// The generated single-byte code page tables (CodePageTables.cpp, written by
// tools/make-charset-tables). Use them through CodePage.h.

struct TCodePageTable {
    int CodePage;            // Windows code page number
    const char16_t* Units;   // 256 UTF-16 units, U+FFFD where the byte is undefined
};

extern const TCodePageTable kCodePageTables[];   // sorted by CodePage
extern const int kCodePageTableCount;
