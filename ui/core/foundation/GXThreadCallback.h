#pragma once

#include "platform/base/Object.h"

#include <mutex>
#include <vector>

namespace pf {
class Notification;
class RunLoop;
class RunLoopSource;
}  // namespace pf

// The receiving end of thread-targeted notifications on one thread; it lives in the thread's
// dictionary, so as long as the thread.
class GXThreadCallback final : public pf::Object {
public:
    // Adds its source to the current thread's run loop in the default mode.
    GXThreadCallback();

    // From any thread: queue and signal.
    void enqueue(pf::Ref<pf::Notification> notification);

private:
    ~GXThreadCallback() override;
    void perform();

    pf::Weak<pf::RunLoop> _loop;
    pf::Ref<pf::RunLoopSource> _source;
    std::vector<pf::Ref<pf::Notification>> _notifications;
    std::mutex _lock;
};
