/*
 * Answers chip-ID queries from a private snapshot of the FT232R devices. GetNumDevices takes the
 * snapshot and has to run first, since until then every index is reported as not found. The
 * per-index calls copy one entry out under the lock and work on that copy, and the chip ID itself
 * is read from the device at each request.
 */
#include "programmers/FTChipID.h"

#include "platform/os/FtdiBackend.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex DevicesLock;
std::vector<FtdiDeviceEntry> Devices;

// Returns a copy, so another thread may replace the list meanwhile and no driver call runs under
// the lock.
bool DeviceAt(quint32 index, FtdiDeviceEntry& device)
{
    std::lock_guard lock(DevicesLock);
    if (index >= Devices.size())
        return false;
    device = Devices[index];
    return true;
}

void CopyText(char* buffer, int size, const QByteArray& text)
{
    const int count = std::min(int(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), size_t(count));
    buffer[count] = '\0';
}

} // namespace

FTID_STATUS CFTChipID::GetNumDevices(quint32& count)
{
    std::vector<FtdiDeviceEntry> devices;
    if (CurrentFtdiBackend()->ListDevices(devices) != FtdiOk)
        return FTID_IO_ERROR;
    // Indexes count FT232R chips only: from an FT232R, an FT2232H and another FT232R, index 1 is
    // the third device, so they can differ from positions in the full device list.
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [](const FtdiDeviceEntry& device) { return device.DeviceType != FtdiDevice232R; }),
                  devices.end());
    // Locked only after the slow listing is done; a failed listing has returned above and leaves
    // the previous snapshot in use.
    std::lock_guard lock(DevicesLock);
    Devices = std::move(devices);
    count = quint32(Devices.size());
    return FTID_SUCCESS;
}

FTID_STATUS CFTChipID::GetDeviceSerialNumber(quint32 index, PSerialNumber buffer)
{
    if (!buffer)
        return FTID_PASSED_NULL_POINTER;
    FtdiDeviceEntry device;
    if (!DeviceAt(index, device))
        return FTID_DEVICE_NOT_FOUND;
    // The buffer arrives as a bare pointer, so the size comes from the array type; the caller must
    // provide at least that many bytes.
    CopyText(buffer, sizeof(TSerialNumber), device.SerialNumber);
    return FTID_SUCCESS;
}

FTID_STATUS CFTChipID::GetDeviceDescription(quint32 index, PDescription buffer)
{
    if (!buffer)
        return FTID_PASSED_NULL_POINTER;
    FtdiDeviceEntry device;
    if (!DeviceAt(index, device))
        return FTID_DEVICE_NOT_FOUND;
    CopyText(buffer, sizeof(TDescription), device.Description);
    return FTID_SUCCESS;
}

FTID_STATUS CFTChipID::GetDeviceLocationID(quint32 index, quint32& id)
{
    FtdiDeviceEntry device;
    if (!DeviceAt(index, device))
        return FTID_DEVICE_NOT_FOUND;
    id = device.LocID;
    return FTID_SUCCESS;
}

FTID_STATUS CFTChipID::GetDeviceChipID(quint32 index, quint32& id)
{
    FtdiDeviceEntry device;
    if (!DeviceAt(index, device))
        return FTID_DEVICE_NOT_FOUND;
    quint32 chipId = 0;
    // Every backend failure becomes the same status, and the local keeps id untouched.
    if (CurrentFtdiBackend()->ReadChipId(device, chipId) != FtdiOk)
        return FTID_CHIP_ID_UNAVAILABLE;
    id = chipId;
    return FTID_SUCCESS;
}

FTID_STATUS CFTChipID::GetDllVersion(PDllVersion buffer)
{
    if (!buffer)
        return FTID_PASSED_NULL_POINTER;
    CopyText(buffer, sizeof(TDllVersion), CurrentFtdiBackend()->LibraryVersion());
    return FTID_SUCCESS;
}

FTID_STATUS CFTChipID::GetErrorCodeString(const char* language, FTID_STATUS status, PErrorMessage buffer)
{
    if (!buffer || !language)
        return FTID_PASSED_NULL_POINTER;
    // The comparison ignores case, so "english" passes too.
    if (qstricmp(language, "ENGLISH") != 0)
        return FTID_INVALID_LANGUAGE_CODE;
    const char* text = nullptr;
    switch (status) {
    case FTID_SUCCESS:
        text = "Success";
        break;
    case FTID_DEVICE_NOT_FOUND:
        text = "Device not found";
        break;
    case FTID_IO_ERROR:
        text = "I/O error";
        break;
    case FTID_CHIP_ID_UNAVAILABLE:
        text = "Chip ID not available";
        break;
    case FTID_BUFFER_SIZE_TOO_SMALL:
        text = "Buffer size too small";
        break;
    case FTID_PASSED_NULL_POINTER:
        text = "Passed null pointer";
        break;
    case FTID_INVALID_LANGUAGE_CODE:
        text = "Invalid language code";
        break;
    // Catches FTID_INVALID_STATUS_CODE itself as well, and leaves the buffer unwritten.
    default:
        return FTID_INVALID_STATUS_CODE;
    }
    CopyText(buffer, sizeof(TErrorMessage), QByteArray(text));
    return FTID_SUCCESS;
}
