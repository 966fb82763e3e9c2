#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class DispatchQueue;
class Error;
}

// One downloadable asset: the attributes its catalogue entry gave, and what of it lies under
// boxPath("/var/assets/<type>/<payload digest>/"): "Info.plist" (the attributes), "payload"
// while downloaded but not unpacked, "AssetData" once unpacked. Progress reports and the
// completions of the asynchronous operations run on the framework's serial queue.
class ASAsset final : public pf::Object {
public:
    using ProgressHandler = std::function<void(const pf::Value& state, const pf::Ref<pf::Error>& error)>;
    using Completion = std::function<void(const pf::Ref<pf::Error>& error)>;

    // The framework's queue, on which every report and completion runs.
    static pf::Ref<pf::DispatchQueue> frameworkQueue();
    // The folder of an asset type's local assets; "" for a type that is no safe file name.
    static std::string assetsFolderForType(const std::string& assetType);

    // Attributes of a checked catalogue entry (or of a local asset's "Info.plist").
    ASAsset(std::string assetType, pf::Value attributes);

    const std::string& assetType() const { return _assetType; }
    const pf::Value& attributes() const { return _attributes; }
    int64_t state() const;
    // The unpacked payload's folder, once the asset is installed.
    std::optional<std::string> localURL() const;
    // This asset's folder; "" when its digest cannot name one.
    const std::string& folder() const { return _folder; }

    // Before the download the space wanted is the download and unpacked sizes, after it the
    // unpacked size; short of it, false with kASErrorInsufficientSpace.
    bool requiredDiskSpaceIsAvailableForDownloadOptions(const pf::Value& options, uint64_t* requiredBytes,
                                                        pf::Ref<pf::Error>* error);

    void setProgressHandler(ProgressHandler handler);
    // Reports waiting, queued, downloading (fraction, estimate) and, with the pause option, paused;
    // otherwise goes straight on to verifying, unarchiving and completed.
    void beginDownloadWithOptions(const pf::Value& options);
    // Continues a paused download with its verification and unpacking; `completion` tells
    // whether it could resume, the progress handler the rest.
    void resumeDownload(Completion completion);

    // Purging an asset without local data fails with kASErrorNoLocalData.
    bool purgeAndReturnError(pf::Ref<pf::Error>* error);
    // Stops a download in flight (its progress handler gets kASErrorCancelled) and drops what
    // it left; an installed asset stays.
    bool cancelDownloadAndReturnError(pf::Ref<pf::Error>* error);
    void purge(Completion completion);
    void cancelDownload(Completion completion);

    // Test hook: hands the progress handler a report as if the framework made it.
    void reportProgressForTesting(pf::Value state, pf::Ref<pf::Error> error);

    std::string description() const override;

private:
    struct Download;
    class DownloadClient;

    ~ASAsset() override;

    void report(pf::Value state, pf::Ref<pf::Error> error);
    void reportOperation(const char* operation, std::optional<double> fraction = std::nullopt,
                         std::optional<double> estimate = std::nullopt);
    void fail(const char* operation, int64_t code, const std::string& reason);
    void startTransfer(std::shared_ptr<Download> download);
    void transferDidFinish(std::shared_ptr<Download> download, pf::Ref<pf::Error> error);
    void verifyAndUnarchive();
    void watchForStall(std::shared_ptr<Download> download);
    void removeLocalData();

    const std::string _assetType;
    pf::Value _attributes;
    std::string _folder;

    mutable std::mutex _mutex;
    int64_t _state = 0;
    bool _paused = false;
    ProgressHandler _handler;
    std::shared_ptr<Download> _download;
};
