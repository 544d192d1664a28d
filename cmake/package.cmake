# The Debian packages: CPack's DEB generator over the install rules, one
# package per install component (voxel: the viewer; voxel-import: the
# importer, with GDAL), with the runtime libraries found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL viewer)
if(VOXEL_IMPORT)
  list(APPEND CPACK_COMPONENTS_ALL import)
endif()
set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME voxel)
set(CPACK_DEBIAN_IMPORT_PACKAGE_NAME voxel-import)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VOXEL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian wants every directory 0755, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOXEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VOXEL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens libGL.so.1 (and through it Mesa's GLX and drivers) at run time,
# where dpkg-shlibdeps cannot see it. The launcher asks the X display with
# xdpyinfo whether it answers before it starts the viewer.
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "libgl1, x11-utils")
# The importer's scenes are for the viewer, which it does not need to run.
set(CPACK_DEBIAN_IMPORT_PACKAGE_RECOMMENDS "voxel")
set(CPACK_DEBIAN_IMPORT_PACKAGE_SECTION science)
# A cross build is packaged for its target's architecture, from the
# compiler's triplet. dpkg-shlibdeps needs nothing more: it matches each
# binary's ELF class and machine with libraries of the same kind in the
# target's multiarch folders, and so with their arm64 packages.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE VOXEL_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(VOXEL_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VOXEL_DEB_ARCH})
  endif()
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Each package's description, its summary the first line (no project-wide
# summary is set: CPack would put it before both). CPack indents the text as
# the control file wants; an empty line becomes the " ." that parts
# paragraphs.
set(CPACK_DEBIAN_VIEWER_DESCRIPTION "terrain viewer drawing a landscape column by column
An interactive terrain viewer for the desktop. A landscape is a height map
and a colour map; the viewer draws it in software with the floating-horizon
column algorithm and OpenGL draws office buildings and lattice towers over
it, hidden by the hills in front of them. The camera flies by itself and
the keyboard steers.

The package holds two programs from one source, voxel_float (floating
point, maps of any size) and voxel_fixed (fixed point, 512 x 512 maps), the
launcher voxel-view with its menu entry, and the demo-scene generator
voxel-make-scene.

The elevation importer is in the package voxel-import.")
set(CPACK_DEBIAN_IMPORT_DESCRIPTION "elevation importer making scenes for the voxel terrain viewer
voxel-import turns elevation data that GDAL reads (GeoTIFF, SRTM .hgt, ESRI
ASCII grid and the rest) into a scene folder for the viewers of the package
voxel: height and colour maps in their true proportions, edges that meet
where the viewer repeats the map, and level ground under the buildings.")
include(CPack)
