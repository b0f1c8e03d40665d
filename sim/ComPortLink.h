// The COMn entry of the port mapping that points the configurator at the
// simulator's line: created on start, removed on exit if it still points
// there. A stale link (its target gone) is replaced; a link whose target
// exists (another simulator's line, or a real one) and any other file in its
// place are left alone and refused.
#pragma once

#include <string>

class ComPortLink {
public:
    ComPortLink() = default;
    ~ComPortLink(); // removes
    ComPortLink(const ComPortLink&) = delete;
    ComPortLink& operator=(const ComPortLink&) = delete;

    bool create(int comNumber, const std::string& target, std::string& error);
    // Removes the link if it still points to our target.
    void remove();
    const std::string& linkPath() const { return link_; }

private:
    std::string link_;
    std::string target_;
};
