/*
 * Lists a type's assets from its catalogue or its local folder and filters them by an optional
 * predicate. startQuery runs the blocking search on the shared pool and uses a generation number
 * to drop results that are no longer wanted. The setters take no lock, so call them before
 * startQuery.
 */
#include "platform/assets/ASAssetQuery.h"

#include "platform/assets/ASAsset.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

// Items that are not strings are skipped, and the comparison is exact, case included.
bool ASAssetPredicate::evaluate(const pf::Value& attributes) const {
    for (const pf::Value& item : attributes[attribute].arrayValue())
        if (item.isString() && item.stringValue() == value) return true;
    return false;
}

// Unfinished downloads are listed too, since their Info.plist is written before the payload. An
// unreadable type folder gives an empty list.
std::vector<pf::Ref<ASAsset>> ASAssetQuery::localAssetsOfType(const std::string& assetType) {
    std::vector<pf::Ref<ASAsset>> assets;
    std::string folder = ASAsset::assetsFolderForType(assetType);
    if (folder.empty()) return assets;
    for (const std::string& name : pf::contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        pf::Value attributes = pf::propertyListWithContentsOfFile(folder + "/" + name + "/Info.plist");
        if (!attributes.isDictionary()) continue;
        auto asset = pf::make<ASAsset>(assetType, attributes);
        // A folder named otherwise than its entry's digest is not one of ours.
        if (asset->folder() != folder + "/" + name) continue;
        assets.push_back(asset);
    }
    return assets;
}

// An empty result can mean no match or a failed fetch; only the error tells them apart.
std::vector<pf::Ref<ASAsset>> ASAssetQuery::run(pf::Ref<pf::Error>* error) const {
    std::vector<pf::Ref<ASAsset>> found;
    if (_localOnly) {
        found = localAssetsOfType(_assetType);
    } else {
        auto entries = as::fetchCatalogue(_assetType, error);
        if (!entries) return {};
        for (const pf::Value& entry : *entries) found.push_back(pf::make<ASAsset>(_assetType, entry));
    }
    std::vector<pf::Ref<ASAsset>> matching;
    for (auto& asset : found)
        if (!_predicate || _predicate->evaluate(asset->attributes())) matching.push_back(asset);
    return matching;
}

void ASAssetQuery::startQuery(Completion completion) {
    uint64_t generation;
    {
        std::lock_guard lock(_mutex);
        generation = ++_generation;
    }
    pf::Ref<ASAssetQuery> self(this);
    // The catalogue load blocks, so it runs on the shared pool rather than the framework's queue.
    pf::DispatchQueue::global()->async([self, generation, completion = std::move(completion)] {
        pf::Ref<pf::Error> error;
        auto assets = self->run(&error);
        {
            std::lock_guard lock(self->_mutex);
            // With two starts in a row, the first search holds 1 while _generation is 2, so its
            // result is dropped. The completion is called after the lock is released and may
            // therefore start or stop the query.
            if (self->_generation != generation) return;  // stopped or started again
        }
        completion(error ? std::vector<pf::Ref<ASAsset>>{} : std::move(assets), error);
    });
}

// A running search is not interrupted; its result is discarded when it ends.
void ASAssetQuery::stopQuery() {
    std::lock_guard lock(_mutex);
    ++_generation;
}
