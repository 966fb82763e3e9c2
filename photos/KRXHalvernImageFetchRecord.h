#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class KRXHalvernAccessObject;
class KRXHalvernAsset;
class KRXImage;

// One request of the image fetch queue. Touched only by the fetch queue, under its lock.
class KRXHalvernImageFetchRecord final : public pf::Object {
public:
    using CompletionHandler = std::function<void(pf::Ref<KRXImage> image)>;

    KRXHalvernImageFetchRecord(KRXHalvernAccessObject* accessObject, pf::Ref<KRXHalvernAsset> imageToken,
                               std::string assetID);

    pf::Ref<KRXHalvernAccessObject> accessObject() const { return _accessObject.strongRef(); }
    bool isForAccessObject(const KRXHalvernAccessObject* accessObject) const;
    const pf::Ref<KRXHalvernAsset>& imageToken() const { return _imageToken; }
    const std::string& assetID() const { return _assetID; }

    int64_t priority() const { return _priority; }
    void setPriority(int64_t priority) { _priority = priority; }
    const CompletionHandler& completionHandler() const { return _completionHandler; }
    void setCompletionHandler(CompletionHandler handler) { _completionHandler = std::move(handler); }
    bool isActive() const { return _active; }
    void setActive(bool active) {
        _active = active;
        if (active) ++_activation;
    }
    // Counts the hand-overs, so that a time-out knows it belongs to the current one.
    uint64_t activation() const { return _activation; }

    std::string description() const override;

private:
    ~KRXHalvernImageFetchRecord() override = default;

    pf::Weak<KRXHalvernAccessObject> _accessObject;
    // Kept to match records after the access object has gone.
    const KRXHalvernAccessObject* _accessObjectKey;
    const pf::Ref<KRXHalvernAsset> _imageToken;
    const std::string _assetID;
    int64_t _priority = 0;
    CompletionHandler _completionHandler;
    bool _active = false;
    uint64_t _activation = 0;
};
