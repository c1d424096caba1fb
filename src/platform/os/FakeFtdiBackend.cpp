/*
 * Answers the FTDI calls from an in-memory list of chips instead of hardware. A call made with a
 * handle resolves handle to serial number to chip anew each time, so state set through one handle
 * is seen through every other handle on that chip, and removing a chip affects handles already
 * open. Each FTDI call ends by logging itself with its result, failures included, apart from
 * LibraryVersion, which leaves no record. One mutex guards the chips, handles, log, hook and
 * version, and it is released only while the list hook runs.
 */
#include "platform/os/FakeFtdiBackend.h"

#include <algorithm>
#include <map>

struct FakeFtdiBackend::Private {
    mutable std::recursive_mutex Lock;
    std::vector<FakeFtdiChip> Chips;
    std::vector<FakeFtdiCall> Calls;
    struct Open {
        QByteArray SerialNumber;
        bool Claimed = false;
    };
    // A handle names its chip by serial number, not by pointer, because adding or erasing chips
    // can move the elements of Chips.
    std::map<FtdiHandle, Open> Handles;
    // Only counts up, so a closed handle's number is not given to a later open and a stale handle
    // is answered as invalid.
    FtdiHandle NextHandle = 1;
    std::function<void()> ListHook;
    QByteArray Version = "fake";

    // Returns the first match in the order of adding. The pointer leads into Chips, so hold Lock
    // while using it and do not keep it past a change to the list.
    FakeFtdiChip* FindChip(const QByteArray& serialNumber)
    {
        for (FakeFtdiChip& chip : Chips) {
            if (chip.Device.SerialNumber == serialNumber)
                return &chip;
        }
        return nullptr;
    }

    // The chip behind a handle, or nullptr for an unknown handle or an unplugged chip.
    FakeFtdiChip* ChipOf(FtdiHandle handle, QByteArray* serialNumber = nullptr)
    {
        const auto found = Handles.find(handle);
        if (found == Handles.end())
            return nullptr;
        // Filled in before the chip is looked up, so a call on an unplugged chip is still logged
        // under its serial number. For an unknown handle the text stays as it was.
        if (serialNumber)
            *serialNumber = found->second.SerialNumber;
        return FindChip(found->second.SerialNumber);
    }

    // Hands the result back so that a caller can log and return in one statement. The caller must
    // hold Lock.
    FtdiStatus Record(const QString& name, const QByteArray& serialNumber, std::vector<int> arguments,
                      const QByteArray& data, FtdiStatus result)
    {
        Calls.push_back({name, serialNumber, std::move(arguments), data, result});
        return result;
    }

    static quint8 CbusLevels(const FakeFtdiChip& chip)
    {
        // Outside CBUS bit-bang mode the mask drives no CBUS pin, so all four read their input
        // levels.
        if (chip.Mode != FtdiBitModeCbusBitBang)
            return quint8(chip.CbusInputs & 0x0F);
        // With Mask 0x31 and CbusInputs 0x06, outputs is 3: pins 0 and 1 take the mask's low bits
        // (1), pins 2 and 3 take the inputs (4), and the result is 0x05. The final 0x0F drops the
        // high bits that the inverted outputs lets through.
        const quint8 outputs = chip.Mask >> 4;
        return quint8(((chip.Mask & outputs) | (chip.CbusInputs & ~outputs)) & 0x0F);
    }
};

FakeFtdiBackend::FakeFtdiBackend() : d(std::make_unique<Private>()) {}

FakeFtdiBackend::~FakeFtdiBackend() = default;

// Replacing overwrites the whole chip, live state included, so mode, mask, pin levels and latency
// become those of the chip passed in. Open handles on that serial number then work on the new
// contents.
void FakeFtdiBackend::AddChip(const FakeFtdiChip& chip)
{
    std::lock_guard lock(d->Lock);
    if (FakeFtdiChip* existing = d->FindChip(chip.Device.SerialNumber);
        existing && existing->Device.LocID == chip.Device.LocID) {
        *existing = chip;
        return;
    }
    d->Chips.push_back(chip);
}

// Leaves the open handles in place: they still count in OpenHandleCount and must still be closed.
// If a chip with the same serial number is added again, they reach it.
void FakeFtdiBackend::RemoveChip(const QByteArray& serialNumber)
{
    std::lock_guard lock(d->Lock);
    d->Chips.erase(std::remove_if(d->Chips.begin(), d->Chips.end(),
                                  [&](const FakeFtdiChip& chip) { return chip.Device.SerialNumber == serialNumber; }),
                   d->Chips.end());
}

void FakeFtdiBackend::ClearChips()
{
    std::lock_guard lock(d->Lock);
    d->Chips.clear();
}

FakeFtdiChip FakeFtdiBackend::Chip(const QByteArray& serialNumber) const
{
    std::lock_guard lock(d->Lock);
    const FakeFtdiChip* chip = d->FindChip(serialNumber);
    return chip ? *chip : FakeFtdiChip();
}

quint8 FakeFtdiBackend::CbusLevels(const QByteArray& serialNumber) const
{
    std::lock_guard lock(d->Lock);
    const FakeFtdiChip* chip = d->FindChip(serialNumber);
    return chip ? Private::CbusLevels(*chip) : 0;
}

void FakeFtdiBackend::SetListHook(std::function<void()> hook)
{
    std::lock_guard lock(d->Lock);
    d->ListHook = std::move(hook);
}

void FakeFtdiBackend::SetLibraryVersion(const QByteArray& version)
{
    std::lock_guard lock(d->Lock);
    d->Version = version;
}

std::vector<FakeFtdiCall> FakeFtdiBackend::Calls() const
{
    std::lock_guard lock(d->Lock);
    return d->Calls;
}

std::vector<FakeFtdiCall> FakeFtdiBackend::Calls(const QString& name) const
{
    std::lock_guard lock(d->Lock);
    std::vector<FakeFtdiCall> calls;
    std::copy_if(d->Calls.begin(), d->Calls.end(), std::back_inserter(calls),
                 [&](const FakeFtdiCall& call) { return call.Name == name; });
    return calls;
}

void FakeFtdiBackend::ClearCalls()
{
    std::lock_guard lock(d->Lock);
    d->Calls.clear();
}

int FakeFtdiBackend::OpenHandleCount() const
{
    std::lock_guard lock(d->Lock);
    return int(d->Handles.size());
}

FtdiStatus FakeFtdiBackend::ListDevices(std::vector<FtdiDeviceEntry>& devices)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(d->Lock);
        // Copied under the lock so that it can run without it, even if SetListHook replaces the
        // stored one meanwhile.
        hook = d->ListHook;
    }
    // Outside the lock: the hook may wait for the test, which keeps scripting meanwhile.
    if (hook)
        hook();
    std::lock_guard lock(d->Lock);
    // The chips are read after the hook has returned, so those added or removed while it ran are
    // reflected in this listing.
    devices.clear();
    for (const FakeFtdiChip& chip : d->Chips)
        devices.push_back(chip.Device);
    return d->Record("ListDevices", {}, {int(devices.size())}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::OpenBySerialNumber(const char* serialNumber, FtdiHandle& handle)
{
    std::lock_guard lock(d->Lock);
    // A null pointer is looked up and logged as an empty serial number.
    const QByteArray serial(serialNumber ? serialNumber : "");
    FakeFtdiChip* chip = d->FindChip(serial);
    if (!chip)
        return d->Record("OpenBySerialNumber", serial, {}, {}, FtdiDeviceNotFound);
    // On this path, as for an unknown chip, the caller's handle variable is left untouched. The
    // problem text is kept for TakeAccessProblem.
    if (chip->AccessDenied) {
        NoteAccessProblem(QStringLiteral("The FTDI USB adapter %1 cannot be used: this user may not open its USB "
                                         "device.")
                              .arg(QString::fromLatin1(serial)));
        return d->Record("OpenBySerialNumber", serial, {}, {}, FtdiDeviceNotOpened);
    }
    handle = d->NextHandle++;
    // Each open gets an entry of its own, unclaimed, so one chip can be open several times and
    // each handle makes its own claim.
    d->Handles[handle] = {serial, false};
    return d->Record("OpenBySerialNumber", serial, {}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::Close(FtdiHandle handle)
{
    std::lock_guard lock(d->Lock);
    const auto found = d->Handles.find(handle);
    if (found == d->Handles.end())
        return d->Record("Close", {}, {}, {}, FtdiInvalidHandle);
    // Copied because the erase below destroys the entry while the record still needs the text.
    const QByteArray serial = found->second.SerialNumber;
    // Only a claimed handle has a release whose events need dropping. If the chip was unplugged
    // there is no identity to suppress, but the handle still closes with FtdiOk.
    if (found->second.Claimed) {
        if (const FakeFtdiChip* chip = d->FindChip(serial))
            SuppressClaimEvents(chip->Device, QString());
    }
    d->Handles.erase(found);
    return d->Record("Close", serial, {}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::Write(FtdiHandle handle, const quint8* data, quint32 count, quint32& written)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    // A missing chip has two meanings here: a handle still in the table means the chip was
    // unplugged (FtdiIoError), otherwise the handle itself is unknown (FtdiInvalidHandle).
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(count));
    if (!chip)
        return d->Record("Write", serial, {}, bytes, d->Handles.count(handle) ? FtdiIoError : FtdiInvalidHandle);
    Private::Open& open = d->Handles[handle];
    // The claim is made once per handle, even by a write of zero bytes. PortLocked is looked at
    // only here, so locking the port later does not stop a handle that already holds its claim.
    if (!open.Claimed) {
        if (chip->PortLocked)
            return d->Record("Write", serial, {}, bytes, FtdiIoError);
        SuppressClaimEvents(chip->Device, QString());
        open.Claimed = true;
    }
    // Only the last byte matters, since each one overwrites the pins before it. With DataLevels
    // 0xF0, Mask 0x0F and a last byte of 0xA5, the result is 0xF5: the input pins keep their
    // levels.
    if (chip->Mode == FtdiBitModeAsyncBitBang && count > 0)
        chip->DataLevels = quint8((chip->DataLevels & ~chip->Mask) | (data[count - 1] & chip->Mask));
    written = count;
    return d->Record("Write", serial, {}, bytes, FtdiOk);
}

FtdiStatus FakeFtdiBackend::ResetDevice(FtdiHandle handle)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    // Record takes the serial number by reference, so it sees the text ChipOf stores while the
    // arguments are evaluated. The reset changes no chip state: mode, mask and levels stay.
    return d->Record("ResetDevice", serial, {}, {}, d->ChipOf(handle, &serial) ? FtdiOk : FtdiInvalidHandle);
}

FtdiStatus FakeFtdiBackend::ResetPort(FtdiHandle handle)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    return d->Record("ResetPort", serial, {}, {}, d->ChipOf(handle, &serial) ? FtdiOk : FtdiInvalidHandle);
}

FtdiStatus FakeFtdiBackend::GetQueueStatus(FtdiHandle handle, quint32& bytes)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    if (!d->ChipOf(handle, &serial))
        return d->Record("GetQueueStatus", serial, {}, {}, FtdiInvalidHandle);
    // No received data is modelled, so the queue of a present chip is always empty.
    bytes = 0;
    return d->Record("GetQueueStatus", serial, {}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::SetLatencyTimer(FtdiHandle handle, quint8 milliseconds)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    if (chip)
        chip->Latency = milliseconds;
    return d->Record("SetLatencyTimer", serial, {milliseconds}, {}, chip ? FtdiOk : FtdiInvalidHandle);
}

FtdiStatus FakeFtdiBackend::GetBitMode(FtdiHandle handle, quint8& pins)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    if (!chip)
        return d->Record("GetBitMode", serial, {}, {}, FtdiInvalidHandle);
    pins = chip->Mode == FtdiBitModeAsyncBitBang ? chip->DataLevels : Private::CbusLevels(*chip);
    // The level read is logged as the call's argument, although the caller passed none.
    return d->Record("GetBitMode", serial, {pins}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::SetBitMode(FtdiHandle handle, quint8 mask, quint8 mode)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    if (chip) {
        // Stored on the chip, not the handle, so the mode outlives Close and decides what later
        // writes and GetBitMode calls do.
        chip->Mode = mode;
        chip->Mask = mask;
    }
    return d->Record("SetBitMode", serial, {mask, mode}, {}, chip ? FtdiOk : FtdiInvalidHandle);
}

FtdiStatus FakeFtdiBackend::ReadEeprom(FtdiHandle handle, FtdiEepromData& data)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    if (!chip)
        return d->Record("ReadEeprom", serial, {}, {}, FtdiInvalidHandle);
    // Fails before data is assigned, so the caller's structure keeps its contents.
    if (!chip->EepromProgrammed)
        return d->Record("ReadEeprom", serial, {}, {}, FtdiEepromNotProgrammed);
    data = chip->Eeprom;
    return d->Record("ReadEeprom", serial, {}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::ProgramEeprom(FtdiHandle handle, const FtdiEepromData& data)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    if (!chip)
        return d->Record("ProgramEeprom", serial, {}, {}, FtdiInvalidHandle);
    chip->Eeprom = data;
    // Programming a blank chip makes later ReadEeprom calls succeed with this data.
    chip->EepromProgrammed = true;
    return d->Record("ProgramEeprom", serial, {}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::UserAreaSize(FtdiHandle handle, quint32& size)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    if (!chip)
        return d->Record("UserAreaSize", serial, {}, {}, FtdiInvalidHandle);
    size = quint32(chip->UserArea.size());
    return d->Record("UserAreaSize", serial, {int(size)}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::ReadUserArea(FtdiHandle handle, quint8* buffer, quint32 size, quint32& read)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    if (!chip)
        return d->Record("ReadUserArea", serial, {int(size)}, {}, FtdiInvalidHandle);
    // Asking for 100 bytes of a 64-byte area copies 64 and sets read to 64, while the record keeps
    // the requested 100.
    const quint32 count = std::min(size, quint32(chip->UserArea.size()));
    std::copy_n(chip->UserArea.constData(), count, reinterpret_cast<char*>(buffer));
    read = count;
    return d->Record("ReadUserArea", serial, {int(size)}, {}, FtdiOk);
}

FtdiStatus FakeFtdiBackend::WriteUserArea(FtdiHandle handle, const quint8* data, quint32 size)
{
    std::lock_guard lock(d->Lock);
    QByteArray serial;
    FakeFtdiChip* chip = d->ChipOf(handle, &serial);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (!chip)
        return d->Record("WriteUserArea", serial, {int(size)}, bytes, FtdiInvalidHandle);
    // An oversized write is refused whole, with its bytes logged but none stored.
    if (size > quint32(chip->UserArea.size()))
        return d->Record("WriteUserArea", serial, {int(size)}, bytes, FtdiInvalidParameter);
    // Replaces as many bytes as it inserts, so the area keeps its size. Writing 3 bytes to an
    // 8-byte area changes bytes 0 to 2 and leaves 3 to 7.
    chip->UserArea.replace(0, int(size), bytes);
    return d->Record("WriteUserArea", serial, {int(size)}, bytes, FtdiOk);
}

FtdiStatus FakeFtdiBackend::ReadChipId(const FtdiDeviceEntry& device, quint32& chipId)
{
    std::lock_guard lock(d->Lock);
    FakeFtdiChip* chip = d->FindChip(device.SerialNumber);
    // Needs no open handle. The type is taken from the entry passed in, not from the scripted
    // chip, and the last test asks whether an ID is set, so an ID of 0 is still answered.
    if (!chip || device.DeviceType != FtdiDevice232R || !chip->ChipId)
        return d->Record("ReadChipId", device.SerialNumber, {}, {}, FtdiOtherError);
    chipId = *chip->ChipId;
    return d->Record("ReadChipId", device.SerialNumber, {}, {}, FtdiOk);
}

QByteArray FakeFtdiBackend::LibraryVersion()
{
    std::lock_guard lock(d->Lock);
    return d->Version;
}
