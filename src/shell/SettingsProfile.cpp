/*
 * Reads and writes integers in the user's settings under "section/key", with one QSettings object
 * kept for the profile's lifetime.
 */
#include "shell/SettingsProfile.h"

namespace {

QString settingsKey(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}

} // namespace

SettingsProfile::SettingsProfile()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kOrganisation),
                QString::fromLatin1(kApplication)) {}

int SettingsProfile::getInt(const std::string& section, const std::string& key, int defaultValue) const {
    const QVariant stored = settings_.value(settingsKey(section, key));
    bool ok = false;
    const int value = stored.toInt(&ok);
    // A missing key gives an invalid value and text such as "abc" fails to convert; both give the
    // default, while stored text "12" gives 12.
    return stored.isValid() && ok ? value : defaultValue;
}

void SettingsProfile::writeInt(const std::string& section, const std::string& key, int value) {
    settings_.setValue(settingsKey(section, key), value);
    settings_.sync();
}
