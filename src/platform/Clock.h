// Wall clock and calendar: seconds since 1970, local time texts, and the
// monotonic milliseconds that traces and deadlines are measured in.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

std::int64_t wallClockSeconds();
// The local calendar time of `seconds` (thread-safe); false when it has none.
bool localCalendarTime(std::int64_t seconds, std::tm& local);
// strftime of the local time of `seconds`; "%H:%M:%S" by default.
std::string formatLocalTime(std::int64_t seconds, const char* format = "%H:%M:%S");
// Seconds since 1970 of a local calendar time (mktime, standard time).
std::int64_t localTimeToSeconds(int year, int month, int day, int hour, int minute, int second);
std::int64_t monotonicMillis();
double monotonicMillisPrecise();
