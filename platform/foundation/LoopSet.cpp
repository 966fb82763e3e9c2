/*
 * Keeps weak references to run loops, each loop once, behind a lock. Waking and removing work on a
 * list of strong references taken under that lock and used after it is released, so a loop may
 * call back into the set.
 */
#include "platform/foundation/LoopSet.h"

#include "platform/foundation/RunLoop.h"

namespace pf {

void LoopSet::add(RunLoop* loop) {
    std::lock_guard lock(_mutex);
    // A dead entry does not count as known, since a new loop may have its old address.
    for (auto& known : _loops)
        if (known.unsafePtr() == loop && !known.isNull()) return;
    std::erase_if(_loops, [](auto& weak) { return weak.isNull(); });
    _loops.emplace_back(loop);
}

std::vector<Ref<RunLoop>> LoopSet::live() {
    std::lock_guard lock(_mutex);
    std::vector<Ref<RunLoop>> loops;
    for (auto& weak : _loops)
        if (auto loop = weak.strongRef()) loops.push_back(std::move(loop));
    return loops;
}

void LoopSet::wakeAll() {
    for (auto& loop : live()) loop->wakeUp();
}

void LoopSet::removeFromAll(const Object* item) {
    for (auto& loop : live()) loop->removeEverywhere(item);
}

}  // namespace pf
