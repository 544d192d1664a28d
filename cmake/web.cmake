# The browser build's dependencies and flags (the web preset). The five
# libraries come from scripts/web-deps, compiled with emcc from Debian's
# source packages into a cache under the build tree; here they become the
# same imported targets the desktop build finds through pkg-config and
# CMake's modules, so the layers' own lists stay one.
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-deps ${CMAKE_BINARY_DIR}/deps
                OUTPUT_VARIABLE VOXEL_WEB_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE web_deps_result)
if(NOT web_deps_result EQUAL 0 OR NOT EXISTS ${VOXEL_WEB_PREFIX}/lib)
  message(FATAL_ERROR "The browser's libraries did not build (scripts/web-deps; run scripts/install-deps web first)")
endif()
message(STATUS "Browser libraries: ${VOXEL_WEB_PREFIX}")

function(voxel_web_library target lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${VOXEL_WEB_PREFIX}/lib/${lib}
    INTERFACE_INCLUDE_DIRECTORIES "${VOXEL_WEB_PREFIX}/include;${ARGN}")
endfunction()
voxel_web_library(PkgConfig::SDL2 libSDL2.a ${VOXEL_WEB_PREFIX}/include/SDL2)
voxel_web_library(PkgConfig::LUA liblua5.4.a)
voxel_web_library(TIFF::TIFF libtiff.a)
voxel_web_library(GIF::GIF libgif.a)
voxel_web_library(hwy::hwy libhwy.a)
# WASM alone gives no dispatch table; every attainable target adds EMU128.
set_target_properties(hwy::hwy PROPERTIES INTERFACE_COMPILE_DEFINITIONS HWY_COMPILE_ALL_ATTAINABLE)
# GL is the browser's own (emscripten's WebGL library, chosen at link time).
foreach(gl GL GLU EGL)
  add_library(OpenGL::${gl} INTERFACE IMPORTED GLOBAL)
endforeach()

# WebAssembly SIMD for Highway's WASM target, truncation that does not trap
# (the fast path converts in lanes) and bulk memory moves (the strip's move
# into the frame). -O3 in the preset: at -O2 the fast path came out slower
# than the plain renderer, the strip's move left as a byte loop.
add_compile_options(-msimd128 -mnontrapping-fptoint -mbulk-memory)
add_link_options(-msimd128 -mnontrapping-fptoint -mbulk-memory -sALLOW_MEMORY_GROWTH=1)

# The demo scene is the desktop's, made by the native generator at build
# time: a host compile of its one source (with the project's float flags),
# since the browser build's compiler makes no program that runs here.
find_program(VOXEL_HOST_CXX NAMES c++ g++ PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VOXEL_HOST_CXX)
  message(FATAL_ERROR "The browser build needs a native C++ compiler for make_scene (scripts/install-deps web)")
endif()
set(VOXEL_HOST_MAKE_SCENE ${CMAKE_BINARY_DIR}/host/make_scene)
file(GLOB_RECURSE make_scene_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/scene/*
     ${CMAKE_SOURCE_DIR}/src/overlay/placements.h)
add_custom_command(OUTPUT ${VOXEL_HOST_MAKE_SCENE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${VOXEL_HOST_CXX} -std=c++17 -O2 -ffp-contract=off -fno-fast-math
          "-DVOXEL_VERSION=\"${PROJECT_VERSION}\""
          -I${CMAKE_SOURCE_DIR}/tools -I${CMAKE_SOURCE_DIR}/src
          ${CMAKE_SOURCE_DIR}/tools/scene/make_scene.cpp -o ${VOXEL_HOST_MAKE_SCENE}
  DEPENDS ${make_scene_inputs}
  COMMENT "Compiling the native make_scene for the browser's demo scene" VERBATIM)
set(VOXEL_WEB_SCENE ${CMAKE_BINARY_DIR}/scene)
add_custom_command(OUTPUT ${VOXEL_WEB_SCENE}/voxel.dat
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VOXEL_WEB_SCENE}
  COMMAND ${VOXEL_HOST_MAKE_SCENE} ${VOXEL_WEB_SCENE}
  DEPENDS ${VOXEL_HOST_MAKE_SCENE}
  COMMENT "Making the demo scene for the browser")
add_custom_target(web_scene ALL DEPENDS ${VOXEL_WEB_SCENE}/voxel.dat)

# The static site: the page's own files (web/), and beside them each
# program's .js, .wasm and .data.
set(VOXEL_WEB_SITE ${CMAKE_BINARY_DIR}/site)

# The browser's own sources are the *_web.cpp files, chosen in place of
# their desktop twins by voxel_choose_platform_sources (CMakeLists.txt).
# The programs' link options: WebGL2 only (WebGL1 has no R32F textures,
# texelFetch or gl_VertexID), the page's file system for the scene, the web
# alone as environment.
set(VOXEL_WEB_LINK_OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sEXPORTED_RUNTIME_METHODS=FS -sENVIRONMENT=web)
set(VOXEL_WEB_PROGRAMS ON)
