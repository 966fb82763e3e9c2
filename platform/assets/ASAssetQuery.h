#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ASAsset;

namespace pf {
class Error;
}

// The one predicate form the framework evaluates: "(value in attribute)", true when the asset's
// array attribute holds the string.
struct ASAssetPredicate {
    std::string value;
    std::string attribute;
    bool evaluate(const pf::Value& attributes) const;
};

// Finds the assets of a type: those of its signed catalogue, or with local information only,
// those under the type's folder. The completion runs once on a framework thread, unless the
// query was stopped first.
class ASAssetQuery final : public pf::Object {
public:
    using Completion = std::function<void(std::vector<pf::Ref<ASAsset>> assets, pf::Ref<pf::Error> error)>;

    explicit ASAssetQuery(std::string assetType) : _assetType(std::move(assetType)) {}

    void setPredicate(ASAssetPredicate predicate) { _predicate = std::move(predicate); }
    void setQueriesLocalAssetInformationOnly(bool localOnly) { _localOnly = localOnly; }
    void startQuery(Completion completion);
    void stopQuery();

    // The local assets of the type, at once; for the framework's own use and tests.
    static std::vector<pf::Ref<ASAsset>> localAssetsOfType(const std::string& assetType);

private:
    std::vector<pf::Ref<ASAsset>> run(pf::Ref<pf::Error>* error) const;

    const std::string _assetType;
    std::optional<ASAssetPredicate> _predicate;
    bool _localOnly = false;
    std::mutex _mutex;
    uint64_t _generation = 0;
};
