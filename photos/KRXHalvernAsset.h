#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/foundation/KeyedArchiver.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class CloudStreamAsset;
}

// One asset of the cloud photo service: the personal stream's cached row and, for both
// services, the token by which a fetch finds its image. Every property may be read and set from
// any thread. Records are archivable: the stream asset goes in its checked stored form, its file
// named only inside the stream framework's folder.
class KRXHalvernAsset : public pf::Object, public pf::KeyedCoding {
public:
    // The personal stream's states; shared-album tokens stay new.
    static constexpr int32_t kStateNew = 0;
    static constexpr int32_t kStateRequested = 1;
    static constexpr int32_t kStateLoaded = 2;
    static constexpr int32_t kStateWriteFailed = 3;

    KRXHalvernAsset() = default;

    pf::Ref<pf::CloudStreamAsset> asset() const;
    void setAsset(pf::Ref<pf::CloudStreamAsset> asset);
    int32_t state() const { return _state.load(); }
    void setState(int32_t state) { _state.store(state); }
    std::string assetID() const;
    void setAssetID(std::string assetID);
    std::optional<pf::Date> dateContentCreated() const;
    void setDateContentCreated(std::optional<pf::Date> date);

    // Equal to a record of this class (or a subclass of it) with the same identifier.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

    std::string classNameForArchiver() const override { return className(); }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // Lets `registry` rebuild the three record classes. A record without identifier, with a state
    // outside 0 to 3 or with a stream asset that fails the stored form's checks is not made.
    static void registerArchiveClasses(pf::KeyedArchiveClassRegistry& registry);

protected:
    ~KRXHalvernAsset() override = default;
    virtual bool isSameKind(const pf::Object& other) const;
    virtual std::string descriptionPrefix() const { return ""; }
    virtual std::string className() const { return "KRXHalvernAsset"; }

private:
    mutable std::mutex _mutex;
    pf::Ref<pf::CloudStreamAsset> _asset;
    std::string _assetID;
    std::optional<pf::Date> _dateContentCreated;
    std::atomic<int32_t> _state{kStateNew};
};

class KRXHalvernMyZFAsset final : public KRXHalvernAsset {
protected:
    bool isSameKind(const pf::Object& other) const override;
    std::string descriptionPrefix() const override { return "MyZFAsset-"; }
    std::string className() const override { return "KRXHalvernMyZFAsset"; }
};

class KRXHalvernSharedZFAsset final : public KRXHalvernAsset {
protected:
    bool isSameKind(const pf::Object& other) const override;
    std::string descriptionPrefix() const override { return "SharedZFAsset-"; }
    std::string className() const override { return "KRXHalvernSharedZFAsset"; }
};
