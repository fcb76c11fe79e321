#pragma once

// VLX_EXPORTED_AS("NAME$") gives an internal routine its exported name.
// On Windows the export definition file maps exported names to internal ones, since a
// name ending in "$" is not a C++ identifier; elsewhere the symbol itself takes the name.
#if defined(_WIN32)
#define VLX_EXPORTED_AS(name)
#elif defined(__GNUC__)
#define VLX_EXPORTED_AS(name) __asm__(name) __attribute__((visibility("default")))
#else
#error "no way to export names ending in $ on this platform"
#endif

#if defined(_MSC_VER)
#define VLX_NOINLINE __declspec(noinline)
#else
#define VLX_NOINLINE __attribute__((noinline))
#endif
