#pragma once

#include <string>

class KRXDataCollection;

// Texts the cloud photo screens share.
struct KRXHalvernUtils {
    // The line under a stream's title; empty until the streams carry their details.
    static std::string detailedTextForStream(const KRXDataCollection*) { return ""; }
};
