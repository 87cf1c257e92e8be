# The browser build with Emscripten, as emcmake would configure it, wherever emcc is installed.
#   cmake --preset web   (or: cmake -S . -B build/web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake)
find_program(ISOVIEW_EMCC emcc)
if(NOT ISOVIEW_EMCC)
  message(FATAL_ERROR "No emcc on PATH: Debian's emscripten package has it")
endif()
# emcc is a link into its installation (Debian's /usr/share/emscripten), which has the toolchain.
get_filename_component(isoview_emcc ${ISOVIEW_EMCC} REALPATH)
get_filename_component(isoview_emscripten ${isoview_emcc} DIRECTORY)
include(${isoview_emscripten}/cmake/Modules/Platform/Emscripten.cmake)
