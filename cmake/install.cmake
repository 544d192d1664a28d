# Install rules: the programs, the launcher and the scene generator in bin/,
# manual pages, menu entry, icons and AppStream data where freedesktop and
# Debian put them. Two components, one Debian package each: "viewer" (the
# package voxel) and "import" (voxel-import, the importer and its page, kept
# apart because it alone pulls in GDAL).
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

# The manual pages in docs/man are installed as they are, so that what
# `man docs/man/PAGE` shows is what is installed; each carries the version
# and the release date itself (the install test holds them to the
# project's). They and the changelog are installed compressed, as Debian
# wants them; gzip -n keeps the bytes the same from build to build.
file(GLOB VOXEL_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.[16])
if(NOT VOXEL_IMPORT)
  list(REMOVE_ITEM VOXEL_MAN_PAGES ${CMAKE_SOURCE_DIR}/docs/man/voxel-import.1)
endif()
set(VOXEL_GZ_FILES "")
foreach(page ${VOXEL_MAN_PAGES} ${CMAKE_SOURCE_DIR}/docs/package/changelog.in)
  get_filename_component(name ${page} NAME)
  if(name MATCHES "\\.in$")
    string(REGEX REPLACE "\\.in$" "" name ${name})
    configure_file(${page} ${VOXEL_GEN_DIR}/${name} @ONLY)
  else()
    configure_file(${page} ${VOXEL_GEN_DIR}/${name} COPYONLY)
  endif()
  add_custom_command(OUTPUT ${VOXEL_GEN_DIR}/${name}.gz
    COMMAND gzip -9nkf ${name}
    DEPENDS ${VOXEL_GEN_DIR}/${name}
    WORKING_DIRECTORY ${VOXEL_GEN_DIR})
  list(APPEND VOXEL_GZ_FILES ${VOXEL_GEN_DIR}/${name}.gz)
  if(name MATCHES "\\.([16])$")
    set(section ${CMAKE_MATCH_1})
    set(component viewer)
    if(name STREQUAL "voxel-import.1")
      set(component import)
    endif()
    install(FILES ${VOXEL_GEN_DIR}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${component})
  endif()
endforeach()
add_custom_target(install_files ALL DEPENDS ${VOXEL_GZ_FILES})
# Each package has its own documentation folder; both come from one source,
# so they share the changelog and the copyright.
install(FILES ${VOXEL_GEN_DIR}/changelog.gz ${VOXEL_GEN_DIR}/copyright DESTINATION ${VOXEL_DOC_DIR}
        COMPONENT viewer)
if(VOXEL_IMPORT)
  install(FILES ${VOXEL_GEN_DIR}/changelog.gz ${VOXEL_GEN_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/voxel-import COMPONENT import)
endif()

# voxel_fixed shares voxel_float's page.
file(CREATE_LINK voxel_float.6.gz ${VOXEL_GEN_DIR}/voxel_fixed.6.gz SYMBOLIC)
install(FILES ${VOXEL_GEN_DIR}/voxel_fixed.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT viewer)

configure_file(${CMAKE_SOURCE_DIR}/docs/package/copyright.in ${VOXEL_GEN_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/desktop/voxel.desktop.in
               ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/desktop/voxel.metainfo.xml.in
               ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.metainfo.xml @ONLY)

install(TARGETS voxel_float voxel_fixed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT viewer)
# The build tree's make_scene takes a name that fits a shared bin/.
install(PROGRAMS $<TARGET_FILE:make_scene> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME voxel-make-scene COMPONENT viewer)
# Renamed, it is a plain file to install(), which strips targets only.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/voxel-make-scene\")
endif()" COMPONENT viewer)
install(PROGRAMS ${CMAKE_BINARY_DIR}/voxel-view DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT viewer)

install(FILES ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT viewer)
install(FILES ${VOXEL_GEN_DIR}/${VOXEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT viewer)
foreach(size ${VOXEL_ICON_SIZES})
  install(FILES ${VOXEL_ICON_DIR}/voxel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VOXEL_APP_ID}.png COMPONENT viewer)
endforeach()
