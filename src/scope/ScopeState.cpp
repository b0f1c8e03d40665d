#include "scope/ScopeState.h"

#include "platform/Clock.h"

#include <ctime>

// Local midnight of 1979-11-30. mktime decides whether summer time applies:
// forcing standard time would put the labels at 01:00:00 in a zone whose
// summer time includes that date.
std::int64_t defaultTraceStartTime() {
    std::tm local{};
    local.tm_year = 1979 - 1900;
    local.tm_mon = 11 - 1;
    local.tm_mday = 30;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

ScopeTraces defaultScopeTraces() {
    ScopeTraces traces;
    for (std::size_t k = 0; k < traces.size(); ++k)
        traces[k].colour = kDefaultTraceColours[k];
    return traces;
}

void startRecording(ScopeState& scope, std::int64_t nowSeconds) {
    for (ScopeTrace& trace : scope.traces) {
        trace.startTime = nowSeconds;
        trace.buffer.clear();
    }
    scope.tickPhase = 0;
    scope.elapsedTicks = 0;
    scope.firstShownSample = 0;
    scope.recording = true;
}

void startRecording(ScopeState& scope) { startRecording(scope, wallClockSeconds()); }

void stopRecording(ScopeState& scope) { scope.recording = false; }
