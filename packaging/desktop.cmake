# The desktop application's files: the help page beside the built program,
# and what `cmake --install` puts in place (program, help page, desktop
# entry, icon, MIME type for .tvx files, font aliases).
include(GNUInstallDirs)

target_compile_definitions(velmora_gui PRIVATE VELMORA_VERSION="${PROJECT_VERSION}")

# The built program finds the help page in <program folder>/HELP, the
# installed one in <prefix>/share/velmora/HELP.
file(GLOB VELMORA_HELP_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/HELP/*)
set(VELMORA_HELP_STAMP ${CMAKE_CURRENT_BINARY_DIR}/help.stamp)
add_custom_command(OUTPUT ${VELMORA_HELP_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/HELP
          $<TARGET_FILE_DIR:velmora>/HELP
  COMMAND ${CMAKE_COMMAND} -E touch ${VELMORA_HELP_STAMP}
  DEPENDS ${VELMORA_HELP_FILES}
  COMMENT "Copying the help page beside the program")
add_custom_target(velmora_help ALL DEPENDS ${VELMORA_HELP_STAMP})
add_dependencies(velmora velmora_help)

install(TARGETS velmora velmora-inspect RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS velmora-window RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velmora)
install(DIRECTORY HELP/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/HELP)
install(FILES packaging/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/velmora-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME velmora.xml)
install(FILES packaging/65-velmora-ms-fonts.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fontconfig/conf.avail)

# fontconfig reads only its own configuration folder; a system install puts
# the aliases there, a private prefix leaves it alone unless asked.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  set(velmora_confd_default "/etc/fonts/conf.d")
else()
  set(velmora_confd_default "")
endif()
set(VELMORA_FONTCONFIG_CONFD "${velmora_confd_default}" CACHE PATH
    "fontconfig conf.d folder for the font aliases (empty: do not install there)")
if(VELMORA_FONTCONFIG_CONFD)
  install(FILES packaging/65-velmora-ms-fonts.conf DESTINATION ${VELMORA_FONTCONFIG_CONFD})
endif()

# Let the desktop know the new MIME type and entry (skipped when staging).
install(CODE "
  if(NOT DEFINED ENV{DESTDIR} OR \"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(velmora_update_mime update-mime-database)
    find_program(velmora_update_desktop update-desktop-database)
    find_program(velmora_update_icons gtk-update-icon-cache)
    if(velmora_update_mime)
      execute_process(COMMAND \${velmora_update_mime} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
    endif()
    if(velmora_update_desktop)
      execute_process(COMMAND \${velmora_update_desktop} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    endif()
    if(velmora_update_icons)
      execute_process(COMMAND \${velmora_update_icons} -q -t \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor\")
    endif()
  endif()
")
