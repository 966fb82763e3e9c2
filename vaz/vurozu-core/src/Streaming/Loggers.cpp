#include "vaz/vurozu-core/src/Streaming/Loggers.h"

namespace duzuraz::ase {

std::vector<LoggerSwitch>& getLoggers() {
    static std::vector<LoggerSwitch> loggers;
    return loggers;
}

}  // namespace duzuraz::ase
