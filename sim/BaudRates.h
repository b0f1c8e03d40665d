// The line speeds the simulator can be set to, as termios speeds.
#pragma once

#include <optional>
#include <termios.h>

std::optional<speed_t> termiosSpeed(int baud);
