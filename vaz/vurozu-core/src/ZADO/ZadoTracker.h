#pragma once

#include <memory>

namespace duzuraz::zado {

// Keeps track of the control-protocol transactions in progress. Its tracking comes with the
// control protocol; what stands is the process-wide instance that the library's stop ends.
class ZadoTracker {
public:
    static std::shared_ptr<ZadoTracker> instance();
    // Destroys the process-wide tracker, if there is one; a later instance() makes a new one.
    static void shutdown();
    static bool exists();
};

}  // namespace duzuraz::zado
