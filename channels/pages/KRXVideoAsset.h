#pragma once

#include "media/model/GXXMLMediaAsset.h"
#include "platform/base/Value.h"

class KRXFeedVideoAssetElement;

// The asset of a video a channel offers, from a page's video element or a script's dictionary.
class KRXVideoAsset : public GXXMLMediaAsset {
public:
    explicit KRXVideoAsset(const pf::Ref<KRXFeedVideoAssetElement>& element);
    explicit KRXVideoAsset(const pf::Value& dictionary);
};
