#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

namespace pf {

class CloudStreamAsset;

// Stand-in for the platform cloud photo framework: one photo of the personal stream, its master
// rendition and the derived (smaller) ones.
class CloudAssetCollection final : public Object {
public:
    CloudAssetCollection(std::string identifier, Ref<CloudStreamAsset> masterAsset,
                         std::vector<Ref<CloudStreamAsset>> derivedAssets, bool deleted, std::string fileName = {});

    // collectionWithMasterAsset:fileName:
    static Ref<CloudAssetCollection> collectionWithMasterAssetFileName(Ref<CloudStreamAsset> masterAsset,
                                                                       std::string fileName);
    // From the service's JSON ("id", "deleted", "master", "derived"); null when malformed.
    static Ref<CloudAssetCollection> collectionWithJSON(const Value& json);

    const std::string& identifier() const { return _identifier; }
    const Ref<CloudStreamAsset>& masterAsset() const { return _masterAsset; }
    const std::vector<Ref<CloudStreamAsset>>& derivedAssets() const { return _derivedAssets; }
    bool wasDeleted() const { return _deleted; }
    const std::string& fileName() const { return _fileName; }

    std::string description() const override { return _identifier; }

private:
    ~CloudAssetCollection() override = default;

    const std::string _identifier;
    const Ref<CloudStreamAsset> _masterAsset;
    const std::vector<Ref<CloudStreamAsset>> _derivedAssets;
    const bool _deleted;
    const std::string _fileName;
};

}  // namespace pf
