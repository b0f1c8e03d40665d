/*
 * Decides reply faults from one seeded generator, so each draw shifts the later ones.
 */
#include "sim/FaultInjector.h"

namespace {
// Keeps the fault sequence apart from the motor's, which uses the seed as is.
constexpr unsigned kFaultStream = 0x9E3779B9u;
} // namespace

FaultInjector::FaultInjector(unsigned seed, double dropProbability, double corruptProbability)
    : random_(seed ^ kFaultStream), drop_(dropProbability), corrupt_(corruptProbability) {}

bool FaultInjector::chance(double probability) {
    // A probability of zero takes no draw, so a disabled fault leaves the other's sequence
    // unchanged.
    if (probability <= 0)
        return false;
    return static_cast<double>(random_()) / 4294967296.0 < probability;
}

bool FaultInjector::dropReply() { return chance(drop_); }

bool FaultInjector::corruptReply(RequestBytes& reply) {
    if (reply.empty() || !chance(corrupt_))
        return false;
    // Bit 19, for example, is bit 3 of byte 2.
    const auto bit = static_cast<std::size_t>(random_() % (reply.size() * 8));
    reply[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    return true;
}
