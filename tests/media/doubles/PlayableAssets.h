/*
 * Gives tests media items, a provider and a merchant with small, predictable answers.
 * PlayableAsset reads its traits from public fields and serves as the base for more specific
 * items; DataBackedAsset adds the link to a data item. EmptyProvider and TestMerchant have no
 * state, so their answers stay the same however they are used.
 */
#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaProvider.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "platform/services/KRXDataItem.h"

#include <optional>
#include <string>

// An item of a type, with the few traits presentation looks at.
class PlayableAsset : public GXBaseMediaAsset {
public:
    // Only the type is required. Without an id assetID() is nullopt, and the provider goes
    // straight to the base class, null by default.
    explicit PlayableAsset(pf::Ref<GXMediaType> t, std::optional<std::string> id = std::nullopt,
                           pf::IRef<GXMediaProvider> source = nullptr)
        : GXBaseMediaAsset(std::move(source)), type(std::move(t)), identifier(std::move(id)) {}

    pf::Ref<GXMediaType> mediaType() const override { return type; }
    std::optional<std::string> assetID() const override { return identifier; }
    bool isHD() const override { return hd; }
    bool hasVideoContent() const override { return video; }
    pf::IRef<GXMerchantInterface> merchant() const override { return channel; }
    pf::Value playbackMetadata() const override {
        // The key is present only when the flag is set; otherwise the result is an empty value,
        // not a dictionary holding false.
        return olvent ? pf::Value::dictionary({{GXMediaAssetMetadataIsOlvent, true}}) : pf::Value();
    }

    pf::Ref<GXMediaType> type;
    std::optional<std::string> identifier;
    bool hd = false, video = false, olvent = false;
    pf::IRef<GXMerchantInterface> channel;
};

// An item that wraps a data-server item.
class DataBackedAsset final : public PlayableAsset, public GXKRXMediaItem {
public:
    // No id is passed on, so assetID() stays nullopt even when the wrapped item has an identity of
    // its own.
    DataBackedAsset(pf::Ref<GXMediaType> t, pf::Ref<KRXDataItem> i) : PlayableAsset(std::move(t)), item(std::move(i)) {}
    pf::Ref<KRXDataItem> mediaItemRef() const override { return item; }
    pf::Ref<KRXDataItem> item;
};

// A library with nothing in it.
class EmptyProvider final : public pf::Object, public GXMediaProvider {
public:
    pf::Value providerID() const override { return "empty"; }
    pf::Value providerName() const override { return "Empty"; }
    pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(const std::string&, const pf::Value&,
                                                                            const pf::Value&,
                                                                            pf::Ref<pf::Error>*) override {
        // An empty result counts as success: the error argument is left untouched, here and in the
        // variant below.
        return pf::Value::array();
    }
    pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
        const std::string&, const pf::Value&, const pf::Value&, bool, pf::Ref<pf::Error>*) override {
        return pf::Value::array();
    }
    // Zero for each type, in agreement with the empty query results.
    int32_t countOfObjectsWithMediaType(const GXMediaType*) override { return 0; }
    int32_t status() const override { return 0; }
    pf::Value mediaTypes() const override { return pf::Value::array(); }
    bool autoload() const override { return false; }
    void reset() override {}
    void flush() override {}
    bool isPasswordProtected() const override { return false; }
    // Ignored, so isPasswordProtected() still answers false after a call with true.
    void setIsPasswordProtected(bool) override {}
};

// A channel with an identifier and nothing else.
class TestMerchant final : public pf::Object, public GXMerchantInterface {
public:
    // All instances share this identifier, so two of them cannot be told apart by it.
    std::optional<std::string> identifier() const override { return "com.example.channel"; }
    GXAccountType* accountType() const override { return nullptr; }
};
