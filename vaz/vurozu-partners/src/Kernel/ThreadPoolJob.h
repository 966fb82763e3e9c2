#pragma once

#include "vaz/vurozu-core/src/Base/Noncopyable.h"

#include <string>

namespace duzuraz::DURAdiroz {

// Work for a ThreadPool, which owns the job from its post until it has run or was refused.
class ThreadPoolJob : private Noncopyable {
public:
    virtual ~ThreadPoolJob() = default;
    virtual void execute() = 0;
    // Names the job in log messages; may be empty.
    virtual std::string description() = 0;
};

}  // namespace duzuraz::DURAdiroz
