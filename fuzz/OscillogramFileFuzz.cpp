// Feeds arbitrary bytes to the oscillogram loader through a real file and
// checks what a load may do: a rejected file changes nothing, an accepted one
// gives traces whose own file loads back to the same traces, and reading from
// memory agrees with reading the file.
#include "FuzzSupport.h"
#include "scope/OscillogramFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Traces no valid file can leave behind: units "none" cannot come back from
// a field with padding removed and samples in disabled traces.
ScopeTraces sentinel() {
    ScopeTraces traces;
    for (ScopeTrace& trace : traces) {
        trace.enabled = true;
        trace.push(123);
        trace.enabled = false;
        trace.units = "none";
    }
    return traces;
}

void checkAccepted(const ScopeTraces& traces, const OscillogramFileCounts& counts, std::size_t size) {
    const auto encoded = encodeOscillogram(traces);
    check(encoded.size() <= size);
    for (int k = 0; k < kScopeTraceCount; ++k)
        check(traces[k].buffer.size() == (traces[k].enabled ? counts[k] : 0));
    ScopeTraces again;
    check(decodeOscillogram(encoded, again) == OscillogramFileStatus::Ok);
    check(encodeOscillogram(again) == encoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = writeInputFile(data, size);

    ScopeTraces traces = sentinel();
    const auto before = encodeOscillogram(traces);
    OscillogramFileCounts counts{};
    const OscillogramFileResult result = loadOscillogramFile(path, traces, &counts);
    const bool hasSignature = size >= 4 && std::memcmp(data, kOscillogramSignature.data(), 4) == 0;
    check(hasSignature || result.status == OscillogramFileStatus::NotOscillogramFile);

    ScopeTraces fromMemory = sentinel();
    check(decodeOscillogram(std::span(data, size), fromMemory) == result.status);
    if (!result.ok()) {
        check(encodeOscillogram(traces) == before && encodeOscillogram(fromMemory) == before);
        return 0;
    }
    check(encodeOscillogram(fromMemory) == encodeOscillogram(traces));
    checkAccepted(traces, counts, size);
    return 0;
}
