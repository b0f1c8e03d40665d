// The per-user profile kept with QSettings in the platform's native format,
// user scope, organisation "ZELT Configurator", application
// "ZELTConfiguration"; a section is a settings group. On Linux the file is
// ~/.config/ZELT Configurator/ZELTConfiguration.conf (XDG_CONFIG_HOME honoured).
#pragma once

#include "platform/Profile.h"

#include <QSettings>

class SettingsProfile : public Profile {
public:
    static constexpr const char* kOrganisation = "ZELT Configurator";
    static constexpr const char* kApplication = "ZELTConfiguration";

    SettingsProfile();

    // The default when the key is absent or holds no integer.
    int getInt(const std::string& section, const std::string& key, int defaultValue) const override;
    // Written through to the file at once.
    void writeInt(const std::string& section, const std::string& key, int value) override;

    QString fileName() const { return settings_.fileName(); }

private:
    mutable QSettings settings_;
};
