# Install rules: the programs, the launcher and the scene generator in bin/,
# manual pages, menu entry, icons and AppStream data where freedesktop and
# Debian put them.
include(GNUInstallDirs)

# What names the program to the desktop. The homepage is also where the
# README's screenshot is published; change both here when they move.
set(VOXEL_APP_ID "org.example.voxel" CACHE STRING "Desktop and AppStream id of the viewer")
set(VOXEL_HOMEPAGE "https://voxel.example.org" CACHE STRING "Home page of the project")
set(VOXEL_SCREENSHOT_URL "${VOXEL_HOMEPAGE}/screenshot.png" CACHE STRING
    "Where docs/screenshot.png is published")
set(VOXEL_DEVELOPER "the voxel maintainers")
set(VOXEL_MAINTAINER "voxel maintainers <maintainers@users.noreply.c-seed-9cb0efd8.example>"
    CACHE STRING "Maintainer of the Debian package")
# The date of this version's release, in the two spellings the files use.
set(VOXEL_RELEASE_DATE "2026-12-25")
set(VOXEL_RELEASE_DATE_RFC "Fri, 25 Dec 2026 00:00:00 +0000")

set(VOXEL_GEN_DIR ${CMAKE_BINARY_DIR}/install-files)
set(VOXEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

# Manual pages and the changelog carry the version and are installed
# compressed, as Debian wants them; gzip -n keeps the bytes the same from
# build to build.
file(GLOB VOXEL_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.[16])
if(NOT VOXEL_IMPORT)
  list(REMOVE_ITEM VOXEL_MAN_PAGES ${CMAKE_SOURCE_DIR}/docs/man/voxel-import.1)
endif()
set(VOXEL_GZ_FILES "")
foreach(page ${VOXEL_MAN_PAGES} ${CMAKE_SOURCE_DIR}/docs/package/changelog.in)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  configure_file(${page} ${VOXEL_GEN_DIR}/${name} @ONLY)
  add_custom_command(OUTPUT ${VOXEL_GEN_DIR}/${name}.gz
    COMMAND gzip -9nkf ${name}
    DEPENDS ${VOXEL_GEN_DIR}/${name}
    WORKING_DIRECTORY ${VOXEL_GEN_DIR})
  list(APPEND VOXEL_GZ_FILES ${VOXEL_GEN_DIR}/${name}.gz)
  if(name MATCHES "\\.([16])$")
    install(FILES ${VOXEL_GEN_DIR}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
  endif()
endforeach()
add_custom_target(install_files ALL DEPENDS ${VOXEL_GZ_FILES})
install(FILES ${VOXEL_GEN_DIR}/changelog.gz ${VOXEL_GEN_DIR}/copyright DESTINATION ${VOXEL_DOC_DIR})

# voxel_fixed shares voxel_float's page.
file(CREATE_LINK voxel_float.6.gz ${VOXEL_GEN_DIR}/voxel_fixed.6.gz SYMBOLIC)
install(FILES ${VOXEL_GEN_DIR}/voxel_fixed.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

configure_file(${CMAKE_SOURCE_DIR}/docs/package/copyright.in ${VOXEL_GEN_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/desktop/voxel.desktop.in
               ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/desktop/voxel.metainfo.xml.in
               ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.metainfo.xml @ONLY)

install(TARGETS voxel_float voxel_fixed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The build tree's make_scene takes a name that fits a shared bin/.
install(PROGRAMS $<TARGET_FILE:make_scene> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME voxel-make-scene)
# Renamed, it is a plain file to install(), which strips targets only.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/voxel-make-scene\")
endif()")
install(PROGRAMS ${CMAKE_BINARY_DIR}/voxel-view DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${VOXEL_ICON_SIZES})
  install(FILES ${VOXEL_ICON_DIR}/voxel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VOXEL_APP_ID}.png)
endforeach()
