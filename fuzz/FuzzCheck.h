#pragma once

#include <cstdlib>

// Ends the run as a crash that libFuzzer reports, with the input that broke `condition`.
inline void Check(bool condition) {
    if (!condition)
        std::abort();
}
