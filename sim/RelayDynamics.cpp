/*
 * Moves a motor model through stopped, starting and running phases, one tick per step().
 * advanceTo() runs every tick it is behind, so the state does not depend on how often it is
 * called; a step changes the phase if its time is up, then the load, the currents and the seconds
 * count. stateBytes() and analogWords() only translate the result into the relay's layout. Adding,
 * removing or reordering a random draw changes what follows for a given seed.
 */
#include "sim/RelayDynamics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFullScale = 32767.0;
constexpr double kInrushPeak = 0.95;      // share of full scale at the first start tick
constexpr double kOvercurrentShare = 0.9; // above this a phase reports the overcurrent alarm
constexpr int kStartTicks = 15;
constexpr double kPhaseLossPerTick = 1.0 / 3000.0; // about once in five minutes of running
constexpr int kPhaseLossTicks = 20;
constexpr int kTicksPerSecond = 1000 / kDynamicsTickMs;

std::int16_t shareToWord(double share) {
    return static_cast<std::int16_t>(std::clamp(std::lround(share * kFullScale), 0L, 32767L));
}
} // namespace

RelayDynamics::RelayDynamics(unsigned seed) : random_(seed) {
    for (double& factor : imbalance_)
        factor = 0.96 + 0.08 * unit();
    seconds_ = 3600u * (200u + draw(20000)) + draw(3600);
    ticksLeft_ = 20 + static_cast<int>(draw(40));
}

std::uint32_t RelayDynamics::draw(std::uint32_t bound) { return static_cast<std::uint32_t>(random_() % bound); }

// mt19937 output is fixed by the standard, so this sequence is the same everywhere.
double RelayDynamics::unit() { return static_cast<double>(random_()) / 4294967296.0; }

void RelayDynamics::advanceTo(std::uint64_t tick) {
    while (tick_ < tick)
        step();
}

double RelayDynamics::loadFraction() const {
    switch (phase_) {
    case Phase::Stopped:
        return 0;
    case Phase::Starting: {
        const double progress = static_cast<double>(phaseTicks_) / kStartTicks;
        // Falls in a straight line from the inrush peak to the load: with load 0.5 the first tick
        // gives 0.95 and the last, at progress 14/15, gives 0.53.
        return load_ + (kInrushPeak - load_) * (1.0 - progress);
    }
    case Phase::Running:
        return load_;
    }
    return 0;
}

void RelayDynamics::step() {
    ++tick_;
    // These five draws are made on every tick, in any phase, before the phase may change and draw
    // more.
    std::array<double, 3> noise{};
    for (double& n : noise)
        n = (unit() - 0.5) * 0.02;
    const double drift = (unit() - 0.5) * 0.01;
    const double event = unit();
    // ticksLeft_ is lowered at the end of a step, so a start set to 15 fills exactly 15 ticks, the
    // current one included.
    if (ticksLeft_ <= 0)
        enterNextPhase();

    if (phase_ == Phase::Running) {
        load_ = std::clamp(load_ + drift, 0.3, 0.7);
        if (lostPhase_ < 0 && event < kPhaseLossPerTick) {
            lostPhase_ = static_cast<int>(draw(3));
            lostTicksLeft_ = kPhaseLossTicks;
        }
    }
    const double share = loadFraction();
    for (int i = 0; i < 3; ++i)
        currents_[i] = (i == lostPhase_ || share == 0) ? 0 : shareToWord(share * imbalance_[i] * (1.0 + noise[i]));
    // Lowered after the currents are set, so a lost phase reads zero for 20 ticks unless the motor
    // stops first.
    if (lostPhase_ >= 0 && --lostTicksLeft_ <= 0)
        lostPhase_ = -1;

    // The tenths are kept over a stop, so short runs still add up to whole seconds.
    if (running() && ++subSecondTicks_ == kTicksPerSecond) {
        subSecondTicks_ = 0;
        ++seconds_;
    }
    ++phaseTicks_;
    --ticksLeft_;
}

void RelayDynamics::enterNextPhase() {
    phaseTicks_ = 0;
    switch (phase_) {
    case Phase::Stopped:
        phase_ = Phase::Starting;
        reverse_ = unit() < 0.3;
        load_ = 0.35 + 0.3 * unit();
        ticksLeft_ = kStartTicks;
        break;
    case Phase::Starting:
        phase_ = Phase::Running;
        ticksLeft_ = 200 + static_cast<int>(draw(400));
        break;
    case Phase::Running:
        phase_ = Phase::Stopped;
        lostPhase_ = -1;
        ticksLeft_ = 30 + static_cast<int>(draw(50));
        break;
    }
}

StateBytes RelayDynamics::stateBytes() const {
    using namespace relay_layout;
    StateBytes bytes{};
    const std::uint8_t run = running() ? (reverse_ ? kRunReverse : kRunForward) : 0;
    bytes[kRunStatus] = run;
    bytes[kFormedCommands] = run;
    bytes[kMainCommands] = run;
    bytes[kDiscreteInputs] = run;                      // start buttons on inputs 0 and 1
    bytes[kDiscreteOutputs] = running() ? 0x01 : 0x00; // contactor on output 0
    for (int i = 0; i < 3; ++i) {
        std::uint8_t status = 0;
        // The running load stays at or below 0.7, so even with imbalance and noise only the inrush
        // can pass this limit.
        if (currents_[i] > kOvercurrentShare * kFullScale)
            status |= kOvercurrentAlarm;
        if (i == lostPhase_)
            status |= kNoCurrentAlarm;
        bytes[kPhaseStatusA + i] = status;
    }
    return bytes;
}

AnalogWords RelayDynamics::analogWords() const {
    using namespace relay_layout;
    AnalogWords words{};
    for (int i = 0; i < 3; ++i)
        words[kPhaseCurrentA + i] = currents_[i];
    const int average = (currents_[0] + currents_[1] + currents_[2]) / 3;
    words[kAverageCurrent] = static_cast<std::int16_t>(average);
    words[kOutputSignal] = static_cast<std::int16_t>(average);
    // 100 percent gives 32767 and -50 gives -16383, the fraction being cut off.
    for (int i = 0; i < 4; ++i)
        words[kFixedSetpoint0 + i] = static_cast<std::int16_t>(setpoints_[i] * 32767 / 100);
    words[kSetpointSignal] = words[kFixedSetpoint0];
    words[kFeedbackSignal] = static_cast<std::int16_t>(average);
    const std::uint32_t hours = seconds_ / 3600u;
    words[kHoursLow] = static_cast<std::int16_t>(hours & 0xFFFFu);
    words[kHoursLow + 1] = static_cast<std::int16_t>(hours >> 16);
    // 720000 seconds, for example, are split into 10 and 64640; the low word reads as -896 when
    // taken as signed.
    words[kSecondsLow] = static_cast<std::int16_t>(seconds_ & 0xFFFFu);
    words[kSecondsLow + 1] = static_cast<std::int16_t>(seconds_ >> 16);
    return words;
}
