#include "ui/core/foundation/TimerGXAdditions.h"

#include "platform/foundation/Timer.h"

void invalidateWithObject(pf::Timer* timer, pf::Ref<pf::Object> object) {
    pf::Ref<pf::Object> keptAlive = std::move(object);
    if (timer) timer->invalidate();
}
