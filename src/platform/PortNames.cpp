/*
 * Builds the port names and the paths of their mapping links, and picks the device path for a COM
 * number.
 */
#include "platform/PortNames.h"

#include <cstdlib>
#include <sys/stat.h>

std::string comPortName(int comNumber) { return "COM" + std::to_string(comNumber); }

std::string portMappingDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty variable counts as unset, here and for HOME.
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/ZELT Configurator/ports";
}

std::string portMappingLink(int comNumber) { return portMappingDirectory() + "/" + comPortName(comNumber); }

std::string resolvePortName(int comNumber) {
    const std::string link = portMappingLink(comNumber);
    struct stat info {};
    // lstat looks at the link itself, so a link whose target is unplugged is still returned
    // instead of falling back to /dev/ttyS.
    if (lstat(link.c_str(), &info) == 0)
        return link;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}
