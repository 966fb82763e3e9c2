/*
 * Stages an update payload file by file, then puts the staged tree in place as the new system and
 * records its version. Prepare hands the staging path and the asset's attributes to apply in a
 * handle, so apply doesn't need the asset itself. Progress and cancelling both go through the
 * caller's callback, on the calling thread. A test hook kept in the globals below is consulted
 * near the start of either step; hookMutex guards the chosen behaviours, while the condition's own
 * mutex guards the release flag.
 */
#include "platform/softwareupdate/QXUUpdate.h"

#include "platform/assets/ASAsset.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/softwareupdate/QXUConstants.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex hookMutex;
QXUTestBehaviour prepareBehaviour = QXUTestBehaviour::Run;
QXUTestBehaviour applyBehaviour = QXUTestBehaviour::Run;
bool released = false;
// Allocated once and never freed, so a thread still waiting at exit doesn't find it destroyed.
pf::ClockCondition* releaseCondition() {
    static pf::ClockCondition* condition = new pf::ClockCondition;
    return condition;
}

pf::Ref<pf::Error> qxuError(int64_t code, const std::string& reason) {
    return pf::Error::withDescription(QXUErrorDomain, code, reason);
}

pf::Value status(const char* action, double percent) {
    return pf::Value::dictionary({{kQXUStatusKeyActionText, action}, {kQXUStatusKeyPercentComplete, percent}});
}

QXUTestBehaviour behaviourFor(QXUStep step) {
    std::lock_guard lock(hookMutex);
    return step == QXUStep::Prepare ? prepareBehaviour : applyBehaviour;
}

// Runs the test hook's behaviour for the step: true when the step goes on as usual.
bool runTestBehaviour(QXUStep step, const char* action, const QXUProgressCallback& callback, void* context,
                      pf::Ref<pf::Error>* error) {
    QXUTestBehaviour behaviour = behaviourFor(step);
    if (behaviour == QXUTestBehaviour::Run) return true;
    if (behaviour == QXUTestBehaviour::Fail) {
        pf::setError(error, qxuError(kQXUErrorInjected, "step failed by the test hook"));
        return false;
    }
    pf::ClockCondition& condition = *releaseCondition();
    // One call a clock second, counted from the start, however long each call takes.
    double next = pf::Clock::currentUptime();
    for (;;) {
        // Starting at uptime 10.0 the deadlines are 11, 12, 13; a call that takes 0.4 s shortens
        // the wait after it to 0.6 s.
        next += 1;
        // The callback runs without the condition's lock, so it may itself release the step. When
        // holding regardless, its answer is dropped.
        if (callback(status(action, 0), context) == kQXUCallbackCancel && behaviour == QXUTestBehaviour::HoldUntilCancelled) {
            pf::setError(error, qxuError(kQXUErrorCancelled, "cancelled"));
            return false;
        }
        std::unique_lock lock(condition.mutex());
        if (condition.waitUntil(lock, next, [] { return released; })) return true;
    }
}

// Whether the payload path (relative, "a/b") is one the update must leave as it is.
bool isDoNotPatch(const std::string& relative, const pf::Value& doNotPatch) {
    // Entry "/a/b" covers "a/b" and "a/b/c" but not "a/bc", because the prefix compared ends in a
    // slash. An entry without a leading slash matches nothing.
    std::string absolute = "/" + relative;
    for (const pf::Value& entry : doNotPatch.arrayValue()) {
        const std::string& path = entry.stringValue();
        // An empty entry has no last character to look at, and with a slash added it would cover
        // every file.
        if (path.empty()) continue;
        if (absolute == path) return true;
        std::string folder = path.back() == '/' ? path : path + "/";
        if ((absolute + "/") == folder || absolute.rfind(folder, 0) == 0) return true;
    }
    return false;
}

bool copyFile(const std::string& from, const std::string& to, pf::Ref<pf::Error>* error) {
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        pf::setError(error, pf::Error::posix(errno, from));
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        pf::setError(error, pf::Error::posix(errno, to));
        ::close(in);
        return false;
    }
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    // Must come before the closes, which can change errno.
    if (!ok) pf::setError(error, pf::Error::posix(errno ? errno : EIO, to));
    ::close(in);
    // close can report a write error held back until then; it counts only if no earlier error was
    // set.
    if (::close(out) != 0 && ok) {
        pf::setError(error, pf::Error::posix(errno, to));
        ok = false;
    }
    return ok;
}

// The regular files below `root`, relative to it; links and special files are not taken.
void listFiles(const std::string& root, const std::string& relative, std::vector<std::string>& files) {
    std::string folder = relative.empty() ? root : root + "/" + relative;
    for (const std::string& name : pf::contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        std::string child = relative.empty() ? name : relative + "/" + name;
        auto attributes = pf::attributesOfItem(root + "/" + child);
        if (!attributes) continue;
        if (attributes->isDirectory) listFiles(root, child, files);
        else if (attributes->isRegularFile) files.push_back(child);
    }
}

}  // namespace

std::string QXUStagingPath() { return pf::boxPath("/var/softwareupdate/staging"); }
std::string QXUSystemPath() { return pf::boxPath("/var/softwareupdate/system"); }

// Zero is a valid size; a negative or non-integer one fails. installationSize may be null, for
// callers that only want the check, and is left alone on failure.
bool QXUAssetCalculateInstallationSize(const pf::Value& attributes, uint64_t* installationSize, pf::Ref<pf::Error>* error) {
    const pf::Value& size = attributes[ASAttributeInstallationSize];
    if (!size.isInteger() || size.intValue() < 0) {
        pf::setError(error, qxuError(kQXUErrorNoInstallationSize, "update has no installation size"));
        return false;
    }
    if (installationSize) *installationSize = uint64_t(size.intValue());
    return true;
}

bool QXUPrepareUpdateWithAsset(const pf::Ref<ASAsset>& asset, const pf::Value& options, pf::Ref<QXUUpdateHandle>* handle,
                               pf::Ref<pf::Error>* error, const QXUProgressCallback& callback, void* context) {
    auto payload = asset ? asset->localURL() : std::nullopt;
    if (!payload) {
        pf::setError(error, qxuError(kQXUErrorNoPayload, "update payload not found"));
        return false;
    }
    // The hook comes before staging is touched, so a step failed or cancelled here leaves an
    // earlier preparation in place.
    if (!runTestBehaviour(QXUStep::Prepare, "Preparing", callback, context, error)) return false;
    std::string staging = QXUStagingPath();
    // Leftovers of an earlier preparation would otherwise be moved into the system along with the
    // new files.
    if (pf::fileExists(staging) && !pf::removeItem(staging, error)) return false;
    if (!pf::createDirectory(staging, true, error)) return false;
    std::vector<std::string> files;
    listFiles(*payload, "", files);
    const pf::Value& doNotPatch = options[kQXUOptionsKeyDoNotPatch];
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        // With 4 files the calls send 0, 25, 50 and 75. Skipped files count too, and with no files
        // the loop and its division don't run.
        if (callback(status("Preparing", 100.0 * double(i) / double(files.size())), context) == kQXUCallbackCancel) {
            (void)pf::removeItem(staging);
            pf::setError(error, qxuError(kQXUErrorCancelled, "cancelled"));
            return false;
        }
        if (isDoNotPatch(file, doNotPatch)) continue;
        std::string target = staging + "/" + file;
        // copyFile makes no folders, so the parent comes first. On failure the half-filled staging
        // goes, and that removal is given no error pointer, so the first error survives.
        if (!pf::createDirectory(target.substr(0, target.rfind('/')), true, error) ||
            !copyFile(*payload + "/" + file, target, error)) {
            (void)pf::removeItem(staging);
            return false;
        }
    }
    callback(status("Prepared", 100), context);
    if (handle) *handle = pf::make<QXUUpdateHandle>(asset->attributes(), staging);
    return true;
}

bool QXUApplyUpdate(const pf::Ref<QXUUpdateHandle>& handle, const pf::Value& options, pf::Ref<pf::Error>* error,
                    const QXUProgressCallback& callback, void* context) {
    // A second apply of the same handle also ends here, since the first moved the staging folder
    // away, unless a new preparation has filled it.
    if (!handle || handle->isClosed() || !pf::fileExists(handle->stagingPath())) {
        pf::setError(error, qxuError(kQXUErrorNoPayload, "nothing prepared"));
        return false;
    }
    if (!runTestBehaviour(QXUStep::Apply, "Applying", callback, context, error)) return false;
    // The last point where cancelling works; from here on the old system is replaced.
    if (callback(status("Applying", 0), context) == kQXUCallbackCancel) {
        pf::setError(error, qxuError(kQXUErrorCancelled, "cancelled"));
        return false;
    }
    std::string system = QXUSystemPath();
    if (pf::fileExists(system) && !pf::removeItem(system, error)) return false;
    if (!pf::createDirectory(system.substr(0, system.rfind('/')), true, error) ||
        !pf::moveItem(handle->stagingPath(), system, error))
        return false;
    // The new system's version, read by the next process to start; this one keeps what it
    // started with, pinned before the file changes.
    (void)KRXDevice::systemVersion();
    // The file is read first so that its other keys survive; only the two version keys change.
    // Anything but a dictionary is replaced by an empty one.
    std::string devicePath = pf::boxPath(KRXDevice::kKRXDevicePath);
    pf::Value device = pf::propertyListWithContentsOfFile(devicePath);
    if (!device.isDictionary()) device = pf::Value::dictionary();
    device.setObjectForKey(handle->attributes()["OSVersion"].stringValue(), KRXDevice::kKRXDeviceSystemVersionKey);
    device.setObjectForKey(handle->attributes()["Build"].stringValue(), KRXDevice::kKRXDeviceSystemBuildVersionKey);
    if (!pf::createDirectory(devicePath.substr(0, devicePath.rfind('/')), true, error) ||
        // The device file holds the store demo access sequence: the box's user reads it alone.
        !pf::writePropertyListToFile(device, devicePath, pf::PropertyListFormat::XML, error, 0600)) {
        return false;
    }
    callback(status("Applied", 100), context);
    return true;
}

// Only marks the handle, so that a later apply refuses it; the staged files stay on disk. Null is
// ignored.
void QXUCloseUpdateHandle(const pf::Ref<QXUUpdateHandle>& handle) {
    if (handle) handle->close();
}

void QXUSetTestBehaviour(QXUStep step, QXUTestBehaviour behaviour) {
    {
        std::lock_guard lock(hookMutex);
        (step == QXUStep::Prepare ? prepareBehaviour : applyBehaviour) = behaviour;
    }
    // Clears an earlier release, or a new hold would end at its first wait. The two locks are
    // taken one after the other, not nested.
    std::lock_guard lock(releaseCondition()->mutex());
    released = false;
}

void QXUReleaseHeldStepsForTesting() {
    {
        // Set under the condition's mutex so that a waiter can't check the flag, miss the change
        // and then sleep through the notification.
        std::lock_guard lock(releaseCondition()->mutex());
        released = true;
    }
    releaseCondition()->notifyAll();
}
