/*
 * Ties one image request to its access object, by address, and to its asset, and describes it in
 * text.
 */
#include "photos/KRXHalvernImageFetchRecord.h"

#include "photos/KRXHalvernAccessObject.h"
#include "photos/KRXHalvernAsset.h"

KRXHalvernImageFetchRecord::KRXHalvernImageFetchRecord(KRXHalvernAccessObject* accessObject,
                                                       pf::Ref<KRXHalvernAsset> imageToken, std::string assetID)
    : _accessObject(accessObject), _accessObjectKey(accessObject), _imageToken(std::move(imageToken)),
      _assetID(std::move(assetID)) {}

// Compares addresses only and never dereferences the key, which may outlive the object it names.
bool KRXHalvernImageFetchRecord::isForAccessObject(const KRXHalvernAccessObject* accessObject) const {
    return _accessObjectKey == accessObject;
}

std::string KRXHalvernImageFetchRecord::description() const {
    return "fetch " + _assetID + " priority " + std::to_string(_priority) + (_active ? " active" : "");
}
