#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>

class ASAsset;

namespace pf {
class Error;
}

// Loads the installer manifest ("brain") of an update asset: one property list at the entry's
// "_BrainURL", fetched over https and counted only when its size and SHA-256 match the signed
// entry. It is kept as boxPath("/var/softwareupdate/brain/manifest.plist") and never run. The
// handler sees reports like an asset's (downloading, verifying, unarchiving, completed) on the
// asset framework's queue.
class QXUUpdateBrainAssetLoader final : public pf::Object {
public:
    using ProgressHandler = std::function<void(const pf::Value& state, const pf::Ref<pf::Error>& error)>;

    explicit QXUUpdateBrainAssetLoader(pf::Ref<ASAsset> updateAsset);

    // The brain's size from the entry, or kQXUErrorNoBrain.
    uint64_t requiredDiskSpace(pf::Ref<pf::Error>* error) const;
    void loadUpdateBrainWithOptions(const pf::Value& options, ProgressHandler handler);

    static std::string manifestPath();

private:
    void finish(const ProgressHandler& handler, std::string body, int status, pf::Ref<pf::Error> error);

    pf::Ref<ASAsset> _asset;
};
