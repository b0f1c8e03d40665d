// The per-user profile: integers by section and key. The GUI stores it with
// QSettings; tests and the command-line tools use MemoryProfile.
#pragma once

#include <map>
#include <mutex>
#include <string>

class Profile {
public:
    virtual ~Profile() = default;
    virtual int getInt(const std::string& section, const std::string& key, int defaultValue) const = 0;
    virtual void writeInt(const std::string& section, const std::string& key, int value) = 0;
};

class MemoryProfile : public Profile {
public:
    int getInt(const std::string& section, const std::string& key, int defaultValue) const override;
    void writeInt(const std::string& section, const std::string& key, int value) override;
    bool contains(const std::string& section, const std::string& key) const;

private:
    mutable std::mutex lock_;
    std::map<std::string, int> values_;
};

inline constexpr const char* kProfileSection = "ZELT Configurator";
