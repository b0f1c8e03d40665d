/*
 * Holds the parameter bytes and overlays pinned values on the motor's own each time they are asked
 * for, so the motor model itself never sees a pin.
 */
#include "sim/RelayMemory.h"

#include "model/ParameterCatalogue.h"

RelayMemory::RelayMemory() {
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& descriptor = catalogueRow(row);
        // Rows numbered outside 0 to 104 are passed over, and a number without a row keeps the
        // value 0.
        if (validNumber(descriptor.number))
            parameters_[descriptor.number] = descriptor.defaultValue;
    }
}

void RelayMemory::setParameter(int number, std::uint8_t value) {
    if (validNumber(number))
        parameters_[number] = value;
}

// A separate bit marks the pin, so 0 can be pinned too; a bad index is ignored, and a pin can be
// replaced but not removed.
void RelayMemory::pinStateByte(int index, std::uint8_t value) {
    if (index < 0 || index >= kStateByteCount)
        return;
    pinnedState_[index] = value;
    statePinned_.set(index);
}

void RelayMemory::pinAnalogWord(int index, std::int16_t value) {
    if (index < 0 || index >= kAnalogWordCount)
        return;
    pinnedAnalog_[index] = value;
    analogPinned_.set(index);
}

StateBytes RelayMemory::stateBytes(const RelayDynamics& dynamics) const {
    StateBytes bytes = dynamics.stateBytes();
    for (int i = 0; i < kStateByteCount; ++i)
        if (statePinned_.test(i))
            bytes[i] = pinnedState_[i];
    return bytes;
}

AnalogWords RelayMemory::analogWords(const RelayDynamics& dynamics) const {
    AnalogWords words = dynamics.analogWords();
    for (int i = 0; i < kAnalogWordCount; ++i)
        if (analogPinned_.test(i))
            words[i] = pinnedAnalog_[i];
    return words;
}
