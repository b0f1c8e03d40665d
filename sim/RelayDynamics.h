// The simulated motor behind the relay: start, run and stop cycles in both
// directions, three phase currents with inrush, imbalance and noise, the run
// and phase status bits, and the motor-hours counters. Advances in fixed
// 100 ms ticks from a seeded generator, so the state after k ticks depends on
// the seed alone.
#pragma once

#include <array>
#include <cstdint>
#include <random>

inline constexpr int kStateByteCount = 32;
inline constexpr int kAnalogWordCount = 32;
inline constexpr int kDynamicsTickMs = 100;

using StateBytes = std::array<std::uint8_t, kStateByteCount>;
using AnalogWords = std::array<std::int16_t, kAnalogWordCount>;

// Indexes of the words and bytes the model drives.
namespace relay_layout {
inline constexpr int kPhaseCurrentA = 3; // analog words 3, 4, 5: phases A, B, C; 32767 = full scale
inline constexpr int kAverageCurrent = 6;
inline constexpr int kOutputSignal = 7;
inline constexpr int kFixedSetpoint0 = 8; // 8..11, from parameters 0x24..0x27
inline constexpr int kSetpointSignal = 13;
inline constexpr int kFeedbackSignal = 14;
inline constexpr int kHoursLow = 18;   // hours = word 19 * 65536 + word 18
inline constexpr int kSecondsLow = 20; // running seconds = word 21 * 65536 + word 20
inline constexpr int kDiscreteInputs = 2;
inline constexpr int kDiscreteOutputs = 3;
inline constexpr int kPhaseStatusA = 9; // bytes 9, 10, 11: phases A, B, C
inline constexpr int kFormedCommands = 14;
inline constexpr int kRunStatus = 15; // 0x01 forward, 0x02 reverse
inline constexpr int kMainCommands = 16;
inline constexpr std::uint8_t kRunForward = 0x01;
inline constexpr std::uint8_t kRunReverse = 0x02;
inline constexpr std::uint8_t kOvercurrentAlarm = 0x02;
inline constexpr std::uint8_t kNoCurrentAlarm = 0x10;
} // namespace relay_layout

class RelayDynamics {
public:
    explicit RelayDynamics(unsigned seed);

    // Runs ticks until `tick` ticks have passed since construction.
    void advanceTo(std::uint64_t tick);
    std::uint64_t tick() const { return tick_; }
    std::uint32_t runningSeconds() const { return seconds_; }
    bool running() const { return phase_ == Phase::Starting || phase_ == Phase::Running; }

    // Parameters 0x24..0x27 (signed percent) feed the fixed setpoint words.
    void setSetpoints(const std::array<std::int8_t, 4>& percent) { setpoints_ = percent; }

    StateBytes stateBytes() const;
    AnalogWords analogWords() const;

private:
    enum class Phase { Stopped, Starting, Running };

    void step();
    void enterNextPhase();
    double loadFraction() const;
    std::uint32_t draw(std::uint32_t bound); // uniform 0..bound-1
    double unit();                           // uniform [0, 1)

    std::mt19937 random_;
    std::uint64_t tick_ = 0;
    Phase phase_ = Phase::Stopped;
    int ticksLeft_ = 0;
    int phaseTicks_ = 0;
    bool reverse_ = false;
    double load_ = 0.5;
    std::array<double, 3> imbalance_{};
    std::array<std::int16_t, 3> currents_{};
    int lostPhase_ = -1; // phase whose current has dropped out, -1 = none
    int lostTicksLeft_ = 0;
    std::uint32_t seconds_ = 0;
    int subSecondTicks_ = 0;
    std::array<std::int8_t, 4> setpoints_{};
};
