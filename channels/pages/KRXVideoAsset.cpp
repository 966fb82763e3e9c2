#include "channels/pages/KRXVideoAsset.h"

#include "channels/pages/KRXFeedVideoAssetElement.h"

KRXVideoAsset::KRXVideoAsset(const pf::Ref<KRXFeedVideoAssetElement>&)
{
}

KRXVideoAsset::KRXVideoAsset(const pf::Value& dictionary)
{
    setDictionary(dictionary);
}
