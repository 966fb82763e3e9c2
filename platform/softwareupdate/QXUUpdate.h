#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class ASAsset;

namespace pf {
class Error;
}

// The software-update framework over the unpacked payload of an update asset. Preparation copies
// the payload, less the do-not-patch paths, into boxPath("/var/softwareupdate/staging/"); apply
// moves it into boxPath("/var/softwareupdate/system/") and records the new system's version in
// the device file, which the running system reads only at its next start. Nothing outside the box
// root is touched. Both block, calling `callback` as they go; an answer of kQXUCallbackCancel
// stops them with kQXUErrorCancelled. Credentials given in the options are only held in memory.

using QXUProgressCallback = std::function<int(const pf::Value& status, void* context)>;

// What preparation made, for apply and close.
class QXUUpdateHandle final : public pf::Object {
public:
    QXUUpdateHandle(pf::Value attributes, std::string stagingPath)
        : _attributes(std::move(attributes)), _stagingPath(std::move(stagingPath)) {}
    const pf::Value& attributes() const { return _attributes; }
    const std::string& stagingPath() const { return _stagingPath; }
    bool isClosed() const { return _closed; }
    void close() { _closed = true; }

private:
    pf::Value _attributes;
    std::string _stagingPath;
    bool _closed = false;
};

std::string QXUStagingPath();
std::string QXUSystemPath();

bool QXUAssetCalculateInstallationSize(const pf::Value& attributes, uint64_t* installationSize, pf::Ref<pf::Error>* error);
bool QXUPrepareUpdateWithAsset(const pf::Ref<ASAsset>& asset, const pf::Value& options,
                               pf::Ref<QXUUpdateHandle>* handle, pf::Ref<pf::Error>* error,
                               const QXUProgressCallback& callback, void* context);
bool QXUApplyUpdate(const pf::Ref<QXUUpdateHandle>& handle, const pf::Value& options, pf::Ref<pf::Error>* error,
                    const QXUProgressCallback& callback, void* context);
void QXUCloseUpdateHandle(const pf::Ref<QXUUpdateHandle>& handle);

// Test hook for preparation or apply: hold the step (calling back once per clock second) until
// the callback answers cancel, or regardless of it until released; or fail it at once.
enum class QXUStep { Prepare, Apply };
enum class QXUTestBehaviour { Run, HoldUntilCancelled, HoldRegardless, Fail };
void QXUSetTestBehaviour(QXUStep step, QXUTestBehaviour behaviour);
// Lets a step held regardless go on (and every later one run).
void QXUReleaseHeldStepsForTesting();
