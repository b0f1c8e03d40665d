# Debian packages through CPack, one per install component:
#   zelt-configurator  the GUI (needs Qt, the DejaVu fonts, Qt's translations)
#   zelt-tools         zeltctl and zelt-sim (no Qt)
# Library dependencies come from the binaries (dpkg-shlibdeps). `cpack` in the
# build folder (or scripts/package) writes the .deb files there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZELT Configurator developers")
set(CPACK_PACKAGE_CONTACT "ZELT Configurator developers <maintainers@users.noreply.c-seed-a95dbb93.example>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_ZELT_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools)
if(ZELT_BUILD_GUI)
  list(PREPEND CPACK_COMPONENTS_ALL configurator)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CONFIGURATOR_PACKAGE_NAME ${ZELT_CONFIGURATOR_PACKAGE})
set(CPACK_DEBIAN_CONFIGURATOR_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, qt6-translations-l10n")
set(CPACK_DEBIAN_CONFIGURATOR_PACKAGE_SUGGESTS ${ZELT_TOOLS_PACKAGE})
set(CPACK_DEBIAN_CONFIGURATOR_DESCRIPTION
    "configurator for ZELT motor-protection relays
Connects to up to eight ZELT motor-protection and control relays, each on a
serial line of its own speaking Modbus RTU. For every device it polls the
state and the analog values, tracks link loss, reads and writes the 105
parameters, shows them in ten groups with their live values, decodes the
device state, records up to four signals in an oscilloscope, and saves and
loads parameter sets (.prm) and oscillograms (.osc).
.
The user interface is in Russian.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${ZELT_TOOLS_PACKAGE})
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "command-line tools for ZELT motor-protection relays
zeltctl polls a ZELT relay, reads and writes its parameters, records
oscillograms, and shows and compares parameter (.prm) and oscillogram (.osc)
files, for scripted commissioning and for looking at a line that misbehaves.
.
zelt-sim is a simulated relay answering Modbus RTU on a pseudo-terminal or a
serial line, with injectable faults, for tests, demonstrations and training.")

include(CPack)
