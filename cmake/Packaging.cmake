# Installing a program on the Linux desktop. Docks match the launcher entry's address
# application://<bundle identifier>.desktop to the desktop file of that name, whose Icon names the
# program's icon in the hicolor theme; so each program (the release, demo and test builds have
# identifiers of their own) installs its own desktop file and icons under its identifier.
include(GNUInstallDirs)

set(BRELM_ICON_SIZES 16 24 32 48 64 128 256)
set(BRELM_ICON_FOLDER "${PROJECT_BINARY_DIR}/packaging/icons")

# brelm_install_program(<program> [COMPONENT <name>]): installs a program made by brelm_program()
# with its desktop file and icons. A program given a COMPONENT is installed only on request
# (cmake --install <build> --component <name>), never by a plain install.
function(brelm_install_program program)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  set(component)
  if(ARG_COMPONENT)
    set(component COMPONENT ${ARG_COMPONENT} EXCLUDE_FROM_ALL)
  endif()
  get_target_property(identifier ${program} BRELM_BUNDLE_IDENTIFIER)

  # First, while the prefix holds only what was there before: whether it becomes the program's
  # bundle, which updates itself. Last, the bundle's marker lists what the install put there.
  set(bundle_marker_step "
    set(PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(FOLDER \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(IDENTIFIER \"${identifier}\")
    set(INSTALLED_FILES \"\${CMAKE_INSTALL_MANIFEST_FILES}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/write_bundle_marker.cmake\")")
  install(CODE "set(INSTALL_STEP first) ${bundle_marker_step}" ${component})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${component})
  # Written when installing: Exec names the executable by its full path in the prefix of that
  # install (cmake --install --prefix chooses it then), since a folder such as /opt/brelm puts
  # nothing on PATH.
  install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
    brelm_install_desktop_entry(
      TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/brelm.desktop.in\"
      IDENTIFIER \"${identifier}\"
      BINDIR \"${CMAKE_INSTALL_BINDIR}\"
      EXECUTABLE \"$<TARGET_FILE_NAME:${program}>\"
      DATADIR \"${CMAKE_INSTALL_DATADIR}\")"
    ${component})
  foreach(size IN LISTS BRELM_ICON_SIZES)
    install(FILES "${BRELM_ICON_FOLDER}/${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "${identifier}.png" ${component})
  endforeach()
  install(CODE "set(INSTALL_STEP last) ${bundle_marker_step}" ${component})
endfunction()
