# The libraries of the web build: those platform/web/deps.sh built from Debian's sources into
# RAILHOP_WEB_DEPS, and the header-only ones from the machine's own packages. They get the names the
# native build's find_package and pkg-config give them, so the layers' CMake files stay as they are.
if(NOT RAILHOP_WEB_DEPS)
  message(FATAL_ERROR "RAILHOP_WEB_DEPS names the folder of the web libraries (scripts/web.sh sets it)")
endif()
set(web_prefix ${RAILHOP_WEB_DEPS}/prefix)
list(PREPEND CMAKE_PREFIX_PATH ${web_prefix})
list(PREPEND CMAKE_FIND_ROOT_PATH ${web_prefix})

# Header-only libraries come from the host's include folder one by one, never the whole of it (its C
# library headers are not the browser's).
set(web_host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${web_host_include})
foreach(dir glm nlohmann fmt stb rapidjson)
  if(NOT EXISTS ${web_host_include}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_host_include}/${dir} SYMBOLIC)
  endif()
endforeach()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)

# The static builds name their targets with -static; the layers use the plain names.
foreach(lib SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer)
  if(NOT TARGET ${lib})
    add_library(${lib} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${lib} INTERFACE ${lib}-static)
  endif()
endforeach()
# freetype's compressed fonts need zlib, which its exported target does not carry.
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE ${web_prefix}/lib/libz.a)

# Components register from static initialisers, so their archives are linked whole (wasm-ld knows how).
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

function(web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE ${ARGN})
endfunction()

web_interface(glm::glm ${web_host_include})
target_compile_definitions(glm::glm INTERFACE GLM_FORCE_PURE)
web_interface(nlohmann_json::nlohmann_json ${web_host_include})
web_interface(fmt::fmt ${web_host_include})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
web_interface(PkgConfig::STB ${web_host_include}/stb)
web_interface(PkgConfig::WINDOW_STB ${web_host_include}/stb)
web_interface(SQLite::SQLite3 ${web_prefix}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${web_prefix}/lib/libsqlite3.a)
web_interface(PkgConfig::BULLET ${web_prefix}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${web_prefix}/lib/libBulletDynamics.a
  ${web_prefix}/lib/libBulletCollision.a ${web_prefix}/lib/libLinearMath.a)
# The browser's WebGL2 is the GL; emscripten brings its headers.
web_interface(PkgConfig::EPOXY)
# Uploads go through the browser's fetch instead of sockets.
web_interface(PkgConfig::HTTPLIB)
target_link_options(PkgConfig::HTTPLIB INTERFACE -sFETCH=1)
# Hashes (HMAC-SHA256, MD5) come from nettle.
web_interface(OpenSSL::Crypto ${web_prefix}/include)
target_link_libraries(OpenSSL::Crypto INTERFACE ${web_prefix}/lib/libnettle.a)

# Every object of the game and its libraries shares one memory with the worker threads.
add_compile_options(-pthread)
add_link_options(-pthread)
# The engine catches an error raised inside a game hook, so C++ exceptions are on (emscripten's default
# aborts at the first throw).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
