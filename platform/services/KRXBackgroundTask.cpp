#include "platform/services/KRXBackgroundTask.h"

#include "platform/services/KRXBackgroundTaskManager.h"

KRXBackgroundTask::KRXBackgroundTask(int type, double interval, double delay, bool async)
    : _type(type), _interval(interval), _delay(delay), _async(async) {}

bool KRXBackgroundTask::perform() { return _performBlock ? _performBlock(this) : false; }

void KRXBackgroundTask::stop() { _inProgress = false; }

void KRXBackgroundTask::performFinishedForTask(KRXBackgroundTask* task) {
    if (!task) return;
    KRXBackgroundTaskManager::sharedInstance()->taskFinished(task);
}
