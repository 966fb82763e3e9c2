#pragma once

#include "platform/base/Object.h"

#include <mutex>
#include <vector>

namespace pf {

class RunLoop;

// The loops a timer, source or observer was added to, held weakly: whom to wake when it is
// signalled or moved, and whom to leave when it is invalidated.
class LoopSet {
public:
    void add(RunLoop* loop);
    void wakeAll();
    void removeFromAll(const Object* item);

private:
    std::vector<Ref<RunLoop>> live();

    std::mutex _mutex;
    std::vector<Weak<RunLoop>> _loops;
};

}  // namespace pf
