#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/LoopSet.h"

#include <functional>
#include <mutex>

namespace pf {

// A source of work that other threads signal; the loop calls perform() on its own thread at its
// next pass in a mode the source was added in. Several signals before that pass make one call.
class RunLoopSource final : public Object {
public:
    explicit RunLoopSource(std::function<void()> perform);

    // Marks the source and wakes the loops it is in.
    void signal();
    bool isSignalled() const;
    // Removes the source from every loop; a signal after this does nothing.
    void invalidate();
    bool isValid() const;

private:
    ~RunLoopSource() override;
    friend class RunLoop;
    [[nodiscard]] bool takeSignal();

    const std::function<void()> _perform;
    mutable std::mutex _mutex;
    bool _signalled = false;
    bool _valid = true;
    LoopSet _loops;
};

}  // namespace pf
