#pragma once

// Helpers shared by the fuzz targets (a header: every fuzz/*.cpp is a program of its own).

#include <cstdio>
#include <cstdlib>

// A property of the code under test that failed: print it and abort, so libFuzzer keeps the
// input as a crash.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)
