# What `cmake --install` puts in place, in two components that become the two
# Debian packages: "configurator" (the GUI with its menu entry, icon,
# AppStream metadata, manual page and the udev example) and "tools" (zeltctl
# and zelt-sim with their manual pages and zeltctl's bash completion).
include(GNUInstallDirs)

set(ZELT_APP_ID ru.zelt.configurator)
set(ZELT_CONFIGURATOR_PACKAGE zelt-configurator)
set(ZELT_TOOLS_PACKAGE zelt-tools)
set(dist ${PROJECT_SOURCE_DIR}/dist)
set(dist_out ${PROJECT_BINARY_DIR}/dist)

# Manual pages and changelogs are installed compressed (gzip -n leaves out the
# time, so the packages do not change from build to build).
set(compressed_files "")
function(zelt_gzip input output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9n -c ${input} > ${output}
                     DEPENDS ${input} VERBATIM)
  set(compressed_files ${compressed_files} ${output} PARENT_SCOPE)
endfunction()

function(zelt_manual page component)
  configure_file(${dist}/man/${page} ${dist_out}/man/${page} @ONLY)
  zelt_gzip(${dist_out}/man/${page} ${dist_out}/man/${page}.gz)
  set(compressed_files ${compressed_files} PARENT_SCOPE)
  install(FILES ${dist_out}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

# The copyright file and the changelog each package's documentation holds.
function(zelt_package_docs package component)
  set(ZELT_PACKAGE ${package})
  configure_file(${dist}/changelog.in ${dist_out}/${package}/changelog @ONLY)
  zelt_gzip(${dist_out}/${package}/changelog ${dist_out}/${package}/changelog.gz)
  set(compressed_files ${compressed_files} PARENT_SCOPE)
  install(FILES ${dist}/copyright ${dist_out}/${package}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endfunction()

install(TARGETS zeltctl zelt-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
zelt_manual(zeltctl.1 tools)
zelt_manual(zelt-sim.1 tools)
zelt_package_docs(${ZELT_TOOLS_PACKAGE} tools)
install(FILES ${dist}/completion/zeltctl DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        COMPONENT tools)

if(ZELT_BUILD_GUI)
  install(TARGETS zelt-configurator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT configurator)
  zelt_manual(zelt-configurator.1 configurator)
  zelt_package_docs(${ZELT_CONFIGURATOR_PACKAGE} configurator)
  install(FILES ${dist}/${ZELT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
          COMPONENT configurator)
  configure_file(${dist}/${ZELT_APP_ID}.metainfo.xml ${dist_out}/${ZELT_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${dist_out}/${ZELT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo
          COMPONENT configurator)
  set(icons ${PROJECT_SOURCE_DIR}/src/res/icons)
  install(FILES ${icons}/zelt-configurator.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
          COMPONENT configurator)
  file(GLOB icon_size_dirs RELATIVE ${icons}/hicolor CONFIGURE_DEPENDS ${icons}/hicolor/*x*)
  foreach(size IN LISTS icon_size_dirs)
    install(FILES ${icons}/hicolor/${size}/zelt-configurator.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}/apps COMPONENT configurator)
  endforeach()
  install(FILES ${dist}/udev/60-zelt-serial-adapter.rules
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZELT_CONFIGURATOR_PACKAGE}/examples COMPONENT configurator)
endif()

add_custom_target(zelt_compressed_docs ALL DEPENDS ${compressed_files})
