// Maps the configurator's port names COM1..COM30 to serial devices. A link
// "<config>/ZELT Configurator/ports/COMn" (to /dev/ttyUSB0, a pseudo-terminal,
// ...) takes precedence; otherwise COMn is /dev/ttyS<n-1>. On Windows COMn is
// the system's own port (\\.\COMn) and there is no mapping folder (empty).
#pragma once

#include <string>

std::string comPortName(int comNumber); // "COM%d"
// $XDG_CONFIG_HOME/ZELT Configurator/ports, or ~/.config/ZELT Configurator/ports.
std::string portMappingDirectory();
std::string portMappingLink(int comNumber);
std::string resolvePortName(int comNumber);
