# Cross-compiling the same console program for 64-bit Windows, for machines
# whose kernel runs no 32-bit programs: there the Windows suites run against
# this build under Wine's 64-bit loader.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
