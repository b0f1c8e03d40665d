/*
 * Keeps the integers in one map under a joined section and key, with each access made under the
 * lock.
 */
#include "platform/Profile.h"

namespace {
// The line break keeps pairs apart: "a" with "bc" and "ab" with "c" would otherwise share a key.
// Sections must not contain one themselves.
std::string joinKey(const std::string& section, const std::string& key) { return section + '\n' + key; }
} // namespace

int MemoryProfile::getInt(const std::string& section, const std::string& key, int defaultValue) const {
    std::lock_guard guard(lock_);
    auto found = values_.find(joinKey(section, key));
    return found == values_.end() ? defaultValue : found->second;
}

void MemoryProfile::writeInt(const std::string& section, const std::string& key, int value) {
    std::lock_guard guard(lock_);
    values_[joinKey(section, key)] = value;
}

bool MemoryProfile::contains(const std::string& section, const std::string& key) const {
    std::lock_guard guard(lock_);
    return values_.count(joinKey(section, key)) != 0;
}
