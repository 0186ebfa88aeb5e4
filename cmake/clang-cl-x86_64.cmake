# Builds for 64-bit Windows with clang-cl and lld-link, the stand-ins here
# for MSVC's compiler and linker, to check that the library's header,
# import library and CMake package work with an MSVC-style toolchain.
# MSVC's C runtime and Windows' import libraries are not to be had on this
# machine: the compiler checks build a static library instead of linking a
# program, no library is linked by default, and a program linked here
# brings its own entry point.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VELKOR_LLVM_SUFFIX -14)
set(CMAKE_C_COMPILER clang-cl${VELKOR_LLVM_SUFFIX})
set(CMAKE_CXX_COMPILER clang-cl${VELKOR_LLVM_SUFFIX})
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_LINKER lld-link${VELKOR_LLVM_SUFFIX})
set(CMAKE_AR llvm-lib${VELKOR_LLVM_SUFFIX})
set(CMAKE_RC_COMPILER llvm-rc${VELKOR_LLVM_SUFFIX})
set(CMAKE_MT llvm-mt${VELKOR_LLVM_SUFFIX})

set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
