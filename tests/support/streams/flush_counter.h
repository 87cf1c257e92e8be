// A string stream buffer that counts flushes, to check that every line end flushes.
#pragma once

#include <sstream>

struct FlushCounter : std::stringbuf {
    int syncs = 0;
    int sync() override {
        ++syncs;
        return std::stringbuf::sync();
    }
};
