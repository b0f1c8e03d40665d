// The document: the eight device records and the device selected in the tree.
// Transaction callbacks find their record through the active document (the
// device number is in the transaction's tag), so one document is active at a
// time: the most recently constructed one still alive.
#pragma once

#include "model/DeviceRecord.h"
#include "platform/Profile.h"

#include <array>

inline constexpr int kDeviceCount = 8;

class CZELTConfigurationDoc {
public:
    // Reads the three line choices of every device from the profile.
    explicit CZELTConfigurationDoc(const Profile& profile);
    ~CZELTConfigurationDoc();
    CZELTConfigurationDoc(const CZELTConfigurationDoc&) = delete;
    CZELTConfigurationDoc& operator=(const CZELTConfigurationDoc&) = delete;

    static CZELTConfigurationDoc* active();
    // The record a transaction tag names, or nullptr.
    static DeviceRecord* recordForTag(std::uint32_t tag);

    DeviceRecord& current() { return devices[currentDevice]; }

    std::array<DeviceRecord, kDeviceCount> devices;
    int currentDevice = 0; // 0..7, set by the tree's selection

private:
    CZELTConfigurationDoc* previous_ = nullptr;
};

// Profile keys of a device's line choices.
std::string comPortKey(int device);
std::string addressKey(int device);
std::string speedKey(int device);
