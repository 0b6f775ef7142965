# What every target of the Windows build shares: the Windows 10 declarations the pseudo-console
# needs, wide-character Windows calls, a static runtime, and the JSON header without the rest of
# the build machine's /usr/include (whose glibc headers would shadow the target's).
add_compile_definitions(NTDDI_VERSION=0x0A000006 _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE
                        WIN32_LEAN_AND_MEAN NOMINMAX)
# The main thread's stack reserve is the platform's usual 1 MiB (the mingw linker would give 2).
# Subsystem 6.0, not the linker's 5.02: under 5.02 the system counts its padded border into the
# frame's metrics, and a frameless window's borders and maximised page would be off by it.
add_link_options(-static -Wl,--stack,1048576 -Wl,--major-subsystem-version,6
                 -Wl,--minor-subsystem-version,0)

set(json_include ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${json_include})
file(CREATE_LINK /usr/include/nlohmann ${json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${json_include})
