// The samples of a device's traces as CSV text, UTF-8: a header naming each
// enabled trace with its source and units, then one row per sample of the
// longest enabled trace: its local date and time (ISO 8601 with tenths and the
// zone offset), taken from that trace's start time and the scan rate, and each
// enabled trace's value in its own units (empty beyond a shorter trace's end).
// The command line and the main window write it with this one function.
#pragma once

#include "scope/ScopeState.h"

#include <cstdint>
#include <string>

// ISO 8601 local time with `fraction` (e.g. ".5") after the seconds and the
// zone offset as +hh:mm; the bare number when the calendar cannot hold it.
std::string isoLocalTime(std::int64_t seconds, const std::string& fraction = {});

// `divisor`: ticks of 100 ms between two samples (1 for 10 Hz .. 50 for 1/5 Hz).
std::string oscillogramCsv(const ScopeTraces& traces, int divisor);
