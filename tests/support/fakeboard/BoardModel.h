// The fake board's I2C side: which devices answer a bus scan, what their registers hold, whether
// the bus is damaged, and how the board names itself. It is the state every protocol of the fake
// board reads and changes.
//
// Addresses are 8-bit I2C addresses (the 7-bit address shifted left by one, as the board reports
// them): a device at 0x40 answers the probe of address 64. Registers are kept per address for
// any address, present on the bus or not; a register number wraps modulo 256 and a value is
// stored as its low byte. A register never written holds its own number.
//
// Thread-safety: none. FakeBoard guards its one instance with its own lock.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fakeboard {

class BoardModel {
public:
    // Devices at 0x40 and 0xA0, every register holding its number, bus intact, the product text
    // "WIRELOOK,I2C SCANNER" and the firmware version "10".
    BoardModel();

    // Replaces the devices on the bus; duplicates are dropped and the list is kept in ascending
    // order. The scan probes even addresses only, so an odd address is never found.
    void SetDevices(std::vector<int> addresses);
    const std::vector<int>& Devices() const { return devices_; }
    bool HasDevice(int address) const;

    void SetRegister(int address, int reg, int value);
    int Register(int address, int reg) const;
    // Forgets every written register, so each holds its number again.
    void ResetRegisters() { registers_.clear(); }

    // A damaged bus answers a scan with "I2C DAMAGE" only.
    void SetDamaged(bool damaged) { damaged_ = damaged; }
    bool Damaged() const { return damaged_; }

    // The identification reply is "+ATI1:" product "," "0x55AA55" version. The version is sent as
    // given (normally two hex digits), so a test can also offer one that is not hexadecimal.
    void SetProduct(std::string product) { product_ = std::move(product); }
    const std::string& Product() const { return product_; }
    void SetFirmwareVersion(std::string version) { firmwareVersion_ = std::move(version); }
    const std::string& FirmwareVersion() const { return firmwareVersion_; }

private:
    std::vector<int> devices_;
    std::map<std::pair<int, int>, int> registers_;
    bool damaged_ = false;
    std::string product_;
    std::string firmwareVersion_;
};

} // namespace fakeboard
