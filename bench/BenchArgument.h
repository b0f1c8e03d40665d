// The value of a "--name N" argument of a benchmark program, at least 1, or
// `fallback` when it is not given.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

inline int benchArgument(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], name))
            return std::max(1, std::atoi(argv[i + 1]));
    return fallback;
}
