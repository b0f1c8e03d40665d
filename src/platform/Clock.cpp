/*
 * Wraps the C library's calendar calls and the steady clock. Wall-clock seconds can jump when the
 * system time is set; the monotonic readings cannot, but their zero point is arbitrary, so only
 * differences between them mean anything.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

std::int64_t wallClockSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

bool localCalendarTime(std::int64_t seconds, std::tm& local) {
    const std::time_t t = static_cast<std::time_t>(seconds);
#ifdef _WIN32
    // Takes its arguments in the opposite order to localtime_r and returns 0 on success.
    return localtime_s(&local, &t) == 0;
#else
    return localtime_r(&t, &local) != nullptr;
#endif
}

std::string formatLocalTime(std::int64_t seconds, const char* format) {
    std::tm local{};
    if (!localCalendarTime(seconds, local))
        return {};
    char text[128];
    // strftime returns 0 when the result does not fit the buffer, which gives an empty text.
    std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::int64_t localTimeToSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    // tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = 0;
    return static_cast<std::int64_t>(std::mktime(&local));
}

std::int64_t monotonicMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double monotonicMillisPrecise() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
