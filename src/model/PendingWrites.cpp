/*
 * Keeps the owed writes packed at the front of a fixed array, at most one per parameter number,
 * and uses a rising edit counter to tell whether a sent write is still the latest.
 */
#include "model/PendingWrites.h"

int PendingWrites::find(std::uint8_t number) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].number == number)
            return i;
    return -1;
}

void PendingWrites::add(std::uint8_t number, std::uint8_t value) {
    const int at = find(number);
    if (at >= 0) {
        entries_[at].value = value;
        entries_[at].edit = nextEdit_++;
        return;
    }
    // Only numbers below 105 get in, one entry each, so the array cannot overflow.
    if (number >= kParameterCount)
        return;
    entries_[count_++] = {number, value, nextEdit_++};
}

std::optional<PendingWrites::Write> PendingWrites::front() const {
    if (count_ == 0)
        return std::nullopt;
    return entries_[0];
}

PendingWrites::Finish PendingWrites::finish(const Write& sent) {
    const int at = find(sent.number);
    if (at < 0)
        return Finish::Gone;
    // If edit 7 was sent and the parameter was then changed as edit 8, the entry stays queued.
    if (entries_[at].edit != sent.edit)
        return Finish::Superseded;
    removeAt(at);
    return Finish::Done;
}

void PendingWrites::clear() { count_ = 0; }

void PendingWrites::drop(std::uint8_t number) {
    const int at = find(number);
    if (at >= 0)
        removeAt(at);
}

void PendingWrites::removeAt(int index) {
    for (int k = index; k + 1 < count_; ++k)
        entries_[k] = entries_[k + 1];
    --count_;
}
