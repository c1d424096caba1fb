/*
 * Holds the fake bus as a sorted device list and a sparse map of written registers.
 */
#include "support/fakeboard/BoardModel.h"

#include <algorithm>

namespace fakeboard {

namespace {

int ByteOf(int value)
{
    // The remainder of a negative number is negative in C++, hence the added 256: -1 gives 255,
    // and 300 gives 44.
    return ((value % 256) + 256) % 256;
}

} // namespace

BoardModel::BoardModel()
    : devices_{0x40, 0xA0}
    , product_("WIRELOOK,I2C SCANNER")
    , firmwareVersion_("10")
{
}

void BoardModel::SetDevices(std::vector<int> addresses)
{
    // Both std::unique and the binary search in HasDevice need ascending order.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    devices_ = std::move(addresses);
}

bool BoardModel::HasDevice(int address) const
{
    return std::binary_search(devices_.begin(), devices_.end(), address);
}

void BoardModel::SetRegister(int address, int reg, int value)
{
    registers_[{address, ByteOf(reg)}] = ByteOf(value);
}

int BoardModel::Register(int address, int reg) const
{
    const auto found = registers_.find({address, ByteOf(reg)});
    return found == registers_.end() ? ByteOf(reg) : found->second;
}

} // namespace fakeboard
