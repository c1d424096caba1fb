#pragma once
// FTChipID: the chip-ID calls of the FTDI device manager. The chip ID is a 32-bit number that
// FT232R chips carry from the factory; the chip-ID devices are the FT232R chips of the FTDI
// device list, in its order, and the ID is read from the chip through the platform's FTDI
// backend. GetNumDevices takes a new device list; the per-index calls answer from it.
//
// Error model: every method returns an FTID status, FTID_SUCCESS (0) on success, and leaves
// its outputs unchanged otherwise. A chip whose ID cannot be read (another chip type, no
// permission to open it) answers FTID_CHIP_ID_UNAVAILABLE.
//
// Thread-safety: the methods use no object state and may be called from any thread (the
// device list inside is locked); the manager and its scan thread call them without an object.
#include "platform/core/Component.h"

#include <QtGlobal>

using FTID_STATUS = quint32;

constexpr FTID_STATUS FTID_SUCCESS = 0;
constexpr FTID_STATUS FTID_DEVICE_NOT_FOUND = 2;
constexpr FTID_STATUS FTID_IO_ERROR = 4;
constexpr FTID_STATUS FTID_CHIP_ID_UNAVAILABLE = 17;
constexpr FTID_STATUS FTID_BUFFER_SIZE_TOO_SMALL = 20;
constexpr FTID_STATUS FTID_PASSED_NULL_POINTER = 21;
constexpr FTID_STATUS FTID_INVALID_LANGUAGE_CODE = 22;
constexpr FTID_STATUS FTID_INVALID_STATUS_CODE = 0xFFFFFFFF;

// Buffers of 8-bit characters, zero-terminated when they are filled.
using TSerialNumber = char[50];
using TDescription = char[256];
using TDllVersion = char[10];
using TErrorMessage = char[100];
using PSerialNumber = char*;
using PDescription = char*;
using PDllVersion = char*;
using PErrorMessage = char*;

class CFTChipID : public TObject {
    WL_CLASS(CFTChipID, TObject)
public:
    // The number of chip-ID devices now (lists the devices anew).
    static FTID_STATUS GetNumDevices(quint32& count);
    // Serial number (at most 49 characters) and description (at most 255) of device index.
    static FTID_STATUS GetDeviceSerialNumber(quint32 index, PSerialNumber buffer);
    static FTID_STATUS GetDeviceDescription(quint32 index, PDescription buffer);
    static FTID_STATUS GetDeviceLocationID(quint32 index, quint32& id);
    static FTID_STATUS GetDeviceChipID(quint32 index, quint32& id);
    // The library version text (at most 9 characters).
    static FTID_STATUS GetDllVersion(PDllVersion buffer);
    // The English text of an FTID status (language "ENGLISH"; another language gives
    // FTID_INVALID_LANGUAGE_CODE, an unknown status FTID_INVALID_STATUS_CODE).
    static FTID_STATUS GetErrorCodeString(const char* language, FTID_STATUS status, PErrorMessage buffer);
};
