// The static description of the relay's 105 one-byte parameters, their ten
// groups, and the 19 live values shown beside the groups. Values themselves
// live in each DeviceRecord, indexed by catalogue row.
#pragma once

#include <array>
#include <cstdint>
#include <span>

inline constexpr int kParameterCount = 105;
inline constexpr int kGroupCount = 10;
inline constexpr int kLiveValueCount = 19;

inline constexpr std::uint8_t SignedFlag = 0x01;
inline constexpr std::uint8_t BulkWriteFlag = 0x08;
inline constexpr std::uint8_t DecimalsField = 0x30;

struct ParameterDescriptor {
    std::uint16_t number;
    std::uint8_t flags;
    std::uint8_t minimum; // signed byte when SignedFlag is set
    std::uint8_t maximum; // same signedness; 0 marks a reserved row
    std::uint8_t defaultValue;
    const char* name; // UTF-8
};

struct ParameterGroup {
    const char* title;
    int firstRow;
    int rowCount;
    int firstLiveValue; // -1 when the group has no live values
    int liveValueCount;
};

enum class LiveValueKind : std::uint8_t { StateByte = 0, AnalogPercent = 1 };

struct LiveValueDescriptor {
    LiveValueKind kind;
    std::uint8_t sourceIndex; // into stateBytes or analogValues
    const char* name;
    const char* unit; // "" for StateByte rows
};

// The catalogue rows in row order.
std::span<const ParameterDescriptor, kParameterCount> ParameterCatalogue();
const ParameterDescriptor& catalogueRow(int row);
// A reserved row (maximum 0) holds nothing: it is never read or written.
inline bool isReservedRow(int row) { return catalogueRow(row).maximum == 0; }
// Row of a parameter number 0..104 (callers reject larger numbers first).
extern const std::array<std::uint8_t, kParameterCount> numberToRow;

std::span<const ParameterGroup, kGroupCount> parameterGroups();
std::span<const LiveValueDescriptor, kLiveValueCount> LiveValueTable();

int groupParameterCount(int group); // 0 for group >= 10 or < 0
int groupFirstRow(int group);
int liveValueCount(int group);      // 0 for group >= 10 or < 0
int groupFirstLiveValue(int group); // -1 when none
// Descriptor of a group member, or nullptr when position is past the group.
const ParameterDescriptor* groupMember(int group, int position);
const LiveValueDescriptor* groupLiveValue(int group, int position);

// Group of a catalogue row, or -1 for the rows outside every group.
int rowGroup(int row);

// The value of a row's minimum, maximum or default read with the row's signedness.
int descriptorValue(const ParameterDescriptor& row, std::uint8_t byte);
