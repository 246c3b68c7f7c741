# cmake --install: the programs in bin/, the assets in share/games/xalvor/assets (where the
# game looks, relative to its own folder; not share/xalvor, which a per-user install under
# ~/.local would share with the player's own data folder), the icon in the hicolor theme and
# the desktop entry.
include(GNUInstallDirs)

install(TARGETS xalvor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET xalvor-network)
  install(TARGETS xalvor-network RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${XALVOR_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/games/xalvor/assets)
install(DIRECTORY ${XALVOR_ICONS_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/dist/xalvor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
