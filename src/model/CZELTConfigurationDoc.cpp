/*
 * Fills the device records from the profile and publishes the document through one atomic pointer,
 * by which callbacks on other threads reach a record from a tag. The constructor remembers the
 * document that was active before it, and the destructor puts that one back once the ports are
 * closed.
 */
#include "model/CZELTConfigurationDoc.h"

#include <atomic>

namespace {
std::atomic<CZELTConfigurationDoc*> activeDocument{nullptr};

void storeIfWithin(const Profile& profile, const std::string& key, int high, std::uint8_t& field) {
    // A value outside 0..high leaves the field as it was: with high 4, a 5 is ignored.
    const int value = profile.getInt(kProfileSection, key, 0);
    if (value >= 0 && value <= high)
        field = static_cast<std::uint8_t>(value);
}
} // namespace

std::string comPortKey(int device) { return "Device" + std::to_string(device) + "_COMPort"; }
std::string addressKey(int device) { return "Device" + std::to_string(device) + "_Address"; }
std::string speedKey(int device) { return "Device" + std::to_string(device) + "_COMSpeed"; }

CZELTConfigurationDoc::CZELTConfigurationDoc(const Profile& profile) {
    for (int i = 0; i < kDeviceCount; ++i) {
        DeviceRecord& record = devices[i];
        record.setIndex(static_cast<std::uint8_t>(i));
        storeIfWithin(profile, comPortKey(i), 8, record.comPortChoice);
        storeIfWithin(profile, addressKey(i), 8, record.addressChoice);
        storeIfWithin(profile, speedKey(i), 4, record.speedChoice);
    }
    currentDevice = 0;
    // Published last, when the records are already filled.
    previous_ = activeDocument.exchange(this);
}

CZELTConfigurationDoc::~CZELTConfigurationDoc() {
    // Stop every scheduler before the callbacks lose their way to the records.
    for (DeviceRecord& record : devices)
        record.closePort();
    CZELTConfigurationDoc* self = this;
    // Restores the earlier document only while this one is still the active one; otherwise the
    // pointer stays.
    activeDocument.compare_exchange_strong(self, previous_);
}

CZELTConfigurationDoc* CZELTConfigurationDoc::active() { return activeDocument.load(); }

DeviceRecord* CZELTConfigurationDoc::recordForTag(std::uint32_t tag) {
    CZELTConfigurationDoc* document = activeDocument.load();
    const int device = tagDevice(tag);
    // Checked before indexing, because the tag may name a device beyond the array.
    if (!document || device >= kDeviceCount)
        return nullptr;
    return &document->devices[device];
}
