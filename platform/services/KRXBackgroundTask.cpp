#include "platform/services/KRXBackgroundTask.h"

#include "platform/services/KRXBackgroundTaskManager.h"

KRXBackgroundTask::KRXBackgroundTask(int type, double interval, double delay, bool async)
    : _type(type), _interval(interval), _delay(delay), _async(async) {}

bool KRXBackgroundTask::perform() { return _performBlock ? _performBlock(this) : false; }

// The manager ends the run itself after stopping a task; a task that stops on its own ends its
// run with performFinishedForTask(), so the manager can schedule the next one.
void KRXBackgroundTask::stop() {}

void KRXBackgroundTask::performFinishedForTask(KRXBackgroundTask* task) {
    if (!task) return;
    KRXBackgroundTaskManager::sharedInstance()->taskFinished(task);
}
