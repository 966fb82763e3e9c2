/*
 * Hands each job a completion that starts the next waiting one, so _running stays true until the
 * queue is empty.
 */
#include "podcasts/kvstore/KRXOneAtATime.h"

void KRXOneAtATime::run(Job job) {
    {
        std::lock_guard guard(_lock);
        if (_running) {
            _waiting.push_back(std::move(job));
            return;
        }
        _running = true;
    }
    start(std::move(job));
}

void KRXOneAtATime::start(Job job) {
    // The completion keeps the queue alive while a job is pending.
    pf::Ref<KRXOneAtATime> self(this);
    job([self] {
        Job next;
        {
            std::lock_guard guard(self->_lock);
            if (self->_waiting.empty()) {
                self->_running = false;
                return;
            }
            next = std::move(self->_waiting.front());
            self->_waiting.pop_front();
        }
        self->start(std::move(next));
    });
}
