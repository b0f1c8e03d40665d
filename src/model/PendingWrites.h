// The parameter writes a device still owes: every edit in the order made, one
// entry per parameter holding its latest value. The write transaction sends
// the front entry; its outcome drops it, unless the parameter was edited again
// after the send, in which case the newer edit goes out next. So no edit is
// lost and each parameter ends at its last value.
#pragma once

#include "model/ParameterCatalogue.h"

#include <array>
#include <cstdint>
#include <optional>

class PendingWrites {
public:
    struct Write {
        std::uint8_t number = 0;
        std::uint8_t value = 0;
        std::uint32_t edit = 0; // tells this edit from a later one of the same parameter
    };

    // Appends an edit of `number`, or gives an earlier pending edit of it the
    // new value (keeping its place).
    void add(std::uint8_t number, std::uint8_t value);
    std::optional<Write> front() const;
    enum class Finish {
        Done,       // the entry of `sent` is gone: the outcome is the edit's
        Superseded, // a later edit of the parameter is still owed
        Gone,       // the entry was dropped meanwhile: the outcome is nobody's
    };
    Finish finish(const Write& sent);
    // Forget the entry of `number`, or all entries, whatever their edits.
    void drop(std::uint8_t number);
    void clear();
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }

private:
    int find(std::uint8_t number) const;
    void removeAt(int index);

    std::array<Write, kParameterCount> entries_{};
    int count_ = 0;
    std::uint32_t nextEdit_ = 1;
};
