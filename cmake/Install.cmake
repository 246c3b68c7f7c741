# cmake --install: the programs in bin/, the assets in share/games/xalvor/assets (where the
# game looks, relative to its own folder; not share/xalvor, which a per-user install under
# ~/.local would share with the player's own data folder), the icon in the hicolor theme,
# the desktop entry and the service's systemd unit.
include(GNUInstallDirs)

install(TARGETS xalvor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET xalvor-network)
  install(TARGETS xalvor-network RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${XALVOR_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/games/xalvor/assets)
install(DIRECTORY ${XALVOR_ICONS_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/dist/xalvor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The service's systemd unit, where systemd looks under the prefix (/usr/local/lib/systemd/system
# by default, /usr/lib/systemd/system for a distribution's package), naming the program installed
# beside it: made at install time, so that `cmake --install --prefix DIR` names DIR's program.
if(TARGET xalvor-network)
  install(CODE "
    set(XALVOR_NETWORK_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/xalvor-network\")
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/xalvor-network.service\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/dist/xalvor-network.service.in\" \"\${unit}\" @ONLY)
  ")
endif()
