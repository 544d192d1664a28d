# The Debian package: CPack's DEB generator over the install rules, with the
# runtime libraries found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VOXEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terrain viewer drawing a landscape column by column")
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
# where dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# CPack puts the summary first and indents this text as the control file
# wants; an empty line becomes the " ." that parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "An interactive terrain viewer for the desktop. A landscape is a height map
and a colour map; the viewer draws it in software with the floating-horizon
column algorithm and OpenGL draws office buildings and lattice towers over
it, hidden by the hills in front of them. The camera flies by itself and
the keyboard steers.

The package holds two programs from one source, voxel_float (floating
point, maps of any size) and voxel_fixed (fixed point, 512 x 512 maps), the
launcher voxel-view with its menu entry, and the demo-scene generator
voxel-make-scene.")
include(CPack)
