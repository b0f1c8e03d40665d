// Lowers this process's descriptor limit for a scope: with a limit of n, a
// ppoll of more than n descriptors fails with EINVAL, the cheapest way to
// make the waits of the serial workers fail.
#pragma once

#include <sys/resource.h>

class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        applied_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { restore(); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    bool applied() const { return applied_; }
    void restore() {
        if (applied_)
            setrlimit(RLIMIT_NOFILE, &saved_);
        applied_ = false;
    }

private:
    rlimit saved_{};
    bool applied_ = false;
};
