#include "zip/ZFDecUtil.h"

TProtection::TProtection(std::shared_ptr<TProtection> protection)
{
    SetProtection(std::move(protection));
}

TProtection::~TProtection() = default;

void TProtection::SetProtection(std::shared_ptr<TProtection> protection)
{
    for (TProtection* link = protection.get(); link; link = link->FProtection.get())
        if (link == this)
            throw EProtection(QStringLiteral("Circular Protection detected, Protection Object is invalid."));
    FProtection = std::move(protection);
}

int TProtection::CodeBuffer(void* buffer, int size, TPAction action)
{
    StartCoding(action);
    try {
        CodeBlock(buffer, size, action);
    } catch (...) {
        FinishCoding(action);
        throw;
    }
    FinishCoding(action);
    return size;
}

void TProtection::StartCoding(TPAction action)
{
    if (FProtection)
        FProtection->StartCoding(action);
}

void TProtection::FinishCoding(TPAction action)
{
    if (FProtection)
        FProtection->FinishCoding(action);
}

void TProtection::CodeBlock(void* buffer, int size, TPAction action)
{
    if (FProtection)
        FProtection->CodeBlock(buffer, size, action);
}
