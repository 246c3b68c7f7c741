# cmake --install: the programs in bin/, the assets in share/xalvor/assets (where the game
# looks, relative to its own folder), the icon in the hicolor theme and the desktop entry.
include(GNUInstallDirs)

install(TARGETS xalvor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET xalvor-network)
  install(TARGETS xalvor-network RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${XALVOR_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/xalvor/assets)
install(DIRECTORY ${XALVOR_ICONS_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/dist/xalvor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
