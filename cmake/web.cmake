# The browser build's libraries: static archives that tools/web-deps.sh built with emscripten from
# Debian's source packages. Each stands in for the target the native build finds on the system.
set(BLOCKGAME_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Prefix of the libraries built for the browser (tools/web-deps.sh)")
if(NOT EXISTS ${BLOCKGAME_WEB_DEPS}/.built)
  message(FATAL_ERROR "No web libraries in ${BLOCKGAME_WEB_DEPS}: run tools/web-deps.sh first")
endif()
set(web_lib ${BLOCKGAME_WEB_DEPS}/lib)

add_library(Threads::Threads INTERFACE IMPORTED) # none: the file writer writes inline
add_library(CURL::libcurl INTERFACE IMPORTED)    # fetch instead
target_link_options(CURL::libcurl INTERFACE -sFETCH=1)
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE ${BLOCKGAME_WEB_DEPS}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${web_lib}/libsqlite3.a)
set(RAPIDJSON_INCLUDE_DIR ${BLOCKGAME_WEB_DEPS}/include)

# By full path: -lSDL2_mixer would silently become emscripten's port, which downloads.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# -I, not -isystem: emscripten's own SDL 1 headers sit on its system path ahead of any -isystem.
target_compile_options(PkgConfig::SDL2 INTERFACE -I${BLOCKGAME_WEB_DEPS}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${web_lib}/libSDL2_ttf.a ${web_lib}/libfreetype.a
                      ${web_lib}/libSDL2_image.a ${web_lib}/libSDL2_mixer.a ${web_lib}/libSDL2.a)
# SDL 2.26 calls two JS helpers this emscripten leaves out unless asked (by file: the shell
# would eat their '$').
target_link_options(PkgConfig::SDL2 INTERFACE -sMAX_WEBGL_VERSION=2
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json)

# Where the game's resources come from: a native build's res/ (the packer is a host tool).
set(BLOCKGAME_WEB_RES "${CMAKE_SOURCE_DIR}/build/release/res" CACHE PATH
    "The res/ folder a native build produced, packed for the browser")

# emscripten's JS optimiser needs Debian's node modules, whatever the caller's environment.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# emscripten's packer of preloaded files (a host tool).
set(packager ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager)
if(NOT EXISTS ${packager})
  set(packager /usr/share/emscripten/tools/file_packager)
endif()
