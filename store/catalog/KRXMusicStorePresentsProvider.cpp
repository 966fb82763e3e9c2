/*
 * Reads a property list from the address the store bag gives for a key, picks one collection out
 * of it and serves that collection's items as posters. reloadStoreData starts the read on a
 * worker, presentsOfDocument does the picking there, and _presentsRead takes the answer on the
 * main thread, where the held items and title change. A generation number ties each answer to its
 * request. The control factory wraps each item in a small media asset so that the main menu's
 * factory can draw it.
 */
#include "store/catalog/KRXMusicStorePresentsProvider.h"

#include "media/images/GXURLImageProxy.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/store/QVURLBag.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXVideoStorePage.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/lists/GXMainMenuControlFactory.h"

namespace {

// An empty string counts as no value, so an item with an empty title is left out just like one
// with no title.
std::optional<std::string> stringOf(const pf::Value& value) {
    if (value.isString() && !value.stringValue().empty()) return value.stringValue();
    return std::nullopt;
}

// A number and its decimal text compare equal after this: id 42 and id "42" both give "42". Any
// other kind gives an empty string, which hashForDataAtIndex turns into no hash.
std::string identifierOf(const pf::Value& item) {
    const pf::Value& id = item["id"];
    if (id.isString()) return id.stringValue();
    if (id.isInteger()) return std::to_string(id.intValue());
    return {};
}

// A store item as the main menu's poster factory takes it: its title, artist and first web
// artwork.
class KRXMusicStorePresentAsset final : public GXBaseMediaAsset {
public:
    KRXMusicStorePresentAsset(const pf::Value& item, pf::Ref<GXMediaType> type)
        : GXBaseMediaAsset(nullptr), _identifier(identifierOf(item)), _type(std::move(type)),
          _title(stringOf(item["title"])), _artist(stringOf(item["artist-name"])) {
        // Only the first proxy is wanted; with no cover art the loop never runs and _artwork stays
        // null.
        for (const auto& proxy : KRXMusicStoreCatalogAgent::coverArtForItem(item)) {
            _artwork = proxy;
            break;
        }
    }

    std::optional<std::string> assetID() const override { return _identifier; }
    pf::Ref<GXMediaType> mediaType() const override { return _type; }
    std::optional<std::string> title() const override { return _title; }
    std::optional<std::string> artist() const override { return _artist; }
    std::optional<std::string> mediaURL() const override { return std::nullopt; }
    std::optional<std::string> previewURL() const override { return std::nullopt; }
    int32_t duration() const override { return 0; }
    bool hasVideoContent() const override { return false; }
    bool hasBeenPlayed() const override { return false; }
    pf::IRef<GXImageProxy> imageProxy() const override { return pf::IRef<GXImageProxy>(_artwork); }

private:
    ~KRXMusicStorePresentAsset() override = default;
    const std::string _identifier;
    const pf::Ref<GXMediaType> _type;
    const std::optional<std::string> _title;
    const std::optional<std::string> _artist;
    pf::Ref<GXURLImageProxy> _artwork;
};

// Posters of the main menu's factory that carry their store item, which the store's selection
// and play handlers read from the control.
class KRXMusicStorePresentsControlFactory final : public pf::Object, public GXControlFactory {
public:
    explicit KRXMusicStorePresentsControlFactory(pf::Ref<GXMediaType> type) : _type(std::move(type)) {}
    // The asset exists only to feed the poster factory, which is handed a media asset here and not
    // a dictionary.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* current, GXControl* requester) override {
        if (!datum.isDictionary()) return nullptr;
        auto asset = pf::make<KRXMusicStorePresentAsset>(datum, _type);
        pf::Ref<GXControl> control =
            _posters->controlForData(pf::Value(pf::Ref<pf::Object>(asset)), current, requester);
        // Done after the poster is built, so that the control's object ends up as the store
        // dictionary whatever the poster factory set there.
        if (control) control->setObject(datum);
        return control;
    }

private:
    ~KRXMusicStorePresentsControlFactory() override = default;
    const pf::Ref<GXMediaType> _type;
    const pf::Ref<GXMainMenuControlFactory> _posters = GXMainMenuControlFactory::factory();
};

}  // namespace

KRXMusicStorePresentsProvider::KRXMusicStorePresentsProvider(pf::Ref<GXMediaType> mediaType, std::string urlKey,
                                                             std::string identifier, bool fallBack)
    : _mediaType(std::move(mediaType)), _urlKey(std::move(urlKey)), _identifier(std::move(identifier)),
      _fallBack(fallBack) {
    // Made once and kept, so every controlFactory call returns the same factory.
    _factory = pf::IRef<GXControlFactory>(pf::make<KRXMusicStorePresentsControlFactory>(_mediaType));
}

pf::Ref<KRXMusicStorePresentsProvider> KRXMusicStorePresentsProvider::initWithMediaTypeURLKeyForIDFallBack(
    pf::Ref<GXMediaType> mediaType, std::string urlKey, std::string identifier, bool fallBack) {
    return pf::make<KRXMusicStorePresentsProvider>(std::move(mediaType), std::move(urlKey), std::move(identifier),
                                                   fallBack);
}

KRXMusicStorePresentsProvider::~KRXMusicStorePresentsProvider() = default;

KRXMusicStorePresentsProvider::Presents KRXMusicStorePresentsProvider::presentsOfDocument(const pf::Value& document,
                                                                                        const std::string& identifier,
                                                                                        bool fallBack) {
    Presents presents;
    const pf::Value& collections = document["collections"];
    if (!collections.isArray()) return presents;
    // Stays null until a collection is taken, which is how the loop knows whether a fallback is
    // already held.
    pf::Value chosen;
    for (const auto& collection : collections.arrayValue()) {
        if (!collection.isDictionary()) continue;
        if (identifierOf(collection) == identifier) {
            chosen = collection;
            break;
        }
        // The search goes on after a fallback is taken, since a later exact match must win. With
        // ids a and b, asking for b first holds a and then replaces it; asking for c ends with a,
        // or with nothing when fallBack is false.
        if (fallBack && chosen.isNull()) chosen = collection;
    }
    if (!chosen.isDictionary()) return presents;
    // Only titled items can show as posters.
    for (const auto& item : chosen["items"].arrayValue())
        if (item.isDictionary() && stringOf(item["title"])) presents.items.push_back(item);
    presents.title = stringOf(chosen["title"]).value_or("");
    return presents;
}

void KRXMusicStorePresentsProvider::reloadStoreData() {
    // Raised on the main thread before the work starts, so every earlier read still under way is
    // out of date from here on.
    const uint64_t generation = ++_generation;
    // A weak reference lets the provider go away during a slow read; the answer is then dropped.
    pf::Weak<KRXMusicStorePresentsProvider> weak(this);
    // Copied so that the worker never has to reach into the provider.
    const std::string key = _urlKey, identifier = _identifier;
    const bool fallBack = _fallBack;
    GXAsyncTask::taskWithBlock([weak, generation, key, identifier, fallBack] {
        // The presents are the same for everybody: no account goes with the request.
        bool loaded = false;
        Presents presents;
        const pf::Value named = QVURLBag::URLBagForContext()->valueForKeyError(key);
        // A key the bag does not name as a string gives an empty URL, and the read then ends as
        // not loaded.
        pf::URL url = named.isString() ? pf::URL::URLWithString(named.stringValue()) : pf::URL();
        if (url && url.isHTTPFamilyURL()) {
            if (std::optional<pf::Bytes> page = KRXVideoStorePage::loadPage(url)) {
                pf::Value document = pf::propertyListWithData(*page);
                // Any dictionary counts as loaded, even one without the wanted collection. That
                // answer empties the provider, while a failed read leaves its items alone.
                loaded = document.isDictionary();
                if (loaded) presents = presentsOfDocument(document, identifier, fallBack);
            }
        }
        pf::RunLoop::performOnMainThread([weak, generation, loaded, presents = std::move(presents)]() mutable {
            if (auto self = weak.strongRef()) self->_presentsRead(generation, loaded, std::move(presents));
        });
    })->run();
}

void KRXMusicStorePresentsProvider::_presentsRead(uint64_t generation, bool loaded, Presents presents) {
    // A read overtaken by a newer one says nothing: the newer one answers.
    if (generation != _generation) return;
    // Counted before the test of loaded, so a failed read counts too.
    ++_completedReloads;
    if (!loaded) return;
    // Compared before the moves below, which overwrite the old values. The notification waits
    // until both are stored, so observers that read back at once get the new data.
    const bool changed = presents.items != _items || presents.title != _title;
    _items = std::move(presents.items);
    _title = std::move(presents.title);
    if (changed)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

pf::Value KRXMusicStorePresentsProvider::dataAtIndex(int32_t index) const {
    // The sign is tested before the cast, because a negative index would turn into a huge size_t.
    return index >= 0 && size_t(index) < _items.size() ? _items[size_t(index)] : pf::Value();
}

std::optional<std::string> KRXMusicStorePresentsProvider::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= _items.size()) return std::nullopt;
    std::string id = identifierOf(_items[size_t(index)]);
    return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

pf::IRef<GXControlFactory> KRXMusicStorePresentsProvider::controlFactory() const { return _factory; }
