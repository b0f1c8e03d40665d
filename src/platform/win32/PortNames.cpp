#include "platform/PortNames.h"

// On Windows the port names are the system's own: no mapping folder.
std::string comPortName(int comNumber) { return "COM" + std::to_string(comNumber); }

std::string portMappingDirectory() { return {}; }

std::string portMappingLink(int) { return {}; }

// The device namespace form opens COM10 and above as well as COM1..COM9.
std::string resolvePortName(int comNumber) { return "\\\\.\\" + comPortName(comNumber); }
