# Cross-compiling the 32-bit Windows console program with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
# SSE2, as every x86 processor since 2003 has and Windows requires since
# Windows 8: the program then runs the same vector paths as its x86-64
# build, which is what the Windows tests run where 32-bit programs do not.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
