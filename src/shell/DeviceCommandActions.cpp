#include "shell/DeviceCommands.h"

#include "shell/OscillogramFileCommands.h"
#include "shell/ParameterTransferCommands.h"

// The commands register their actions here as they are built, e.g.
//   commands.setAction(CommandId::ReadDeviceParameters, runReadDeviceParameters);
// Commands without an action stay inert.
void installDeviceCommandActions(DeviceCommands& commands) {
    installParameterTransferCommands(commands);
    installOscillogramFileCommands(commands);
}
