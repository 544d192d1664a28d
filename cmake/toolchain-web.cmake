# The browser build: Debian's emscripten toolchain, with Debian's node
# modules found by emcc's JavaScript steps even where another node comes
# first on the PATH (without them the link fails on "acorn").
#   cmake --preset web    (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-web.cmake)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(ENV{NODE_PATH} /usr/share/nodejs)
foreach(step C_COMPILER CXX_COMPILER C_LINKER CXX_LINKER)
  set(CMAKE_${step}_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endforeach()
