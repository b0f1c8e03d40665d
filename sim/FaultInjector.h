// Seeded decisions for the line faults: whether a reply is lost and whether
// one of its bits is flipped. The same seed and the same sequence of replies
// give the same faults.
#pragma once

#include "sim/RequestFramer.h"

#include <random>

class FaultInjector {
public:
    FaultInjector(unsigned seed, double dropProbability, double corruptProbability);

    bool dropReply();
    // Flips one bit of `reply` with the corruption probability; true if it did.
    bool corruptReply(RequestBytes& reply);

private:
    bool chance(double probability);

    std::mt19937 random_;
    double drop_;
    double corrupt_;
};
