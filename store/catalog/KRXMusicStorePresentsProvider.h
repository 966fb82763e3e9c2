#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXProvider.h"

#include <cstdint>
#include <string>
#include <vector>

class GXMediaType;

// A "presents" collection of the store as posters: the document the store bag names under a URL
// key holds a list of collections ("collections", each with "id", "title" and "items"); the
// provider keeps the items of the collection with its identifier, or of the first collection when
// none has it and it may fall back. The document is read without an account, on a worker, at
// each reloadStoreData; an answer that brings other items than those held posts
// GXProviderDataSetChangedNotification (object: the provider), a failed read keeps them. Only the
// newest read's answer counts. Main thread.
class KRXMusicStorePresentsProvider final : public pf::Object, public GXTitleProvider {
public:
    // The bag key of the main menu's presents document.
    static constexpr const char* kMainMenuPresentsURLKey = "music-main-menu-presents";
    static std::string storeMainMenuPresentsURLKey() { return kMainMenuPresentsURLKey; }

    KRXMusicStorePresentsProvider(pf::Ref<GXMediaType> mediaType, std::string urlKey, std::string identifier,
                                  bool fallBack);
    static pf::Ref<KRXMusicStorePresentsProvider> initWithMediaTypeURLKeyForIDFallBack(pf::Ref<GXMediaType> mediaType,
                                                                                      std::string urlKey,
                                                                                      std::string identifier,
                                                                                      bool fallBack);

    void reloadStoreData();
    // Reads started and answered since the provider was made (whatever they found).
    int32_t completedReloads() const { return _completedReloads; }

    // The collection's items and title a document gives; none when it has no such collection.
    struct Presents {
        std::vector<pf::Value> items;
        std::string title;
    };
    static Presents presentsOfDocument(const pf::Value& document, const std::string& identifier, bool fallBack);

    const pf::Ref<GXMediaType>& mediaType() const { return _mediaType; }

    // GXTitleProvider. The data are the store's item dictionaries.
    int32_t dataCount() const override { return int32_t(_items.size()); }
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    // Posters made by the main menu's factory, each holding its item for the store's handlers.
    pf::IRef<GXControlFactory> controlFactory() const override;
    std::optional<std::string> identifier() const override { return _identifier; }
    std::string title() const override { return _title; }

private:
    ~KRXMusicStorePresentsProvider() override;
    void _presentsRead(uint64_t generation, bool loaded, Presents presents);

    const pf::Ref<GXMediaType> _mediaType;
    const std::string _urlKey;
    const std::string _identifier;
    const bool _fallBack;
    std::vector<pf::Value> _items;
    std::string _title;
    uint64_t _generation = 0;
    int32_t _completedReloads = 0;
    pf::IRef<GXControlFactory> _factory;
};
