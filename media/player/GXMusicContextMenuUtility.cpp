#include "media/player/GXMusicContextMenuUtility.h"

#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex& factoryLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

GXMusicContextMenuUtility::Factory& registeredFactory() {
    static auto* factory = new GXMusicContextMenuUtility::Factory;
    return *factory;
}

std::atomic<bool> additionalAlbumOfferSelected{false};

}  // namespace

pf::Ref<GXMusicContextMenuUtility> GXMusicContextMenuUtility::utility() {
    Factory factory;
    {
        std::lock_guard lock(factoryLock());
        factory = registeredFactory();
    }
    if (factory)
        if (pf::Ref<GXMusicContextMenuUtility> made = factory()) return made;
    return pf::make<GXMusicContextMenuUtility>();
}

void GXMusicContextMenuUtility::registerUtilityFactory(Factory factory) {
    std::lock_guard lock(factoryLock());
    registeredFactory() = std::move(factory);
}

bool GXMusicContextMenuUtility::hasSelectedAdditionalAlbumOfferItem() { return additionalAlbumOfferSelected.load(); }

void GXMusicContextMenuUtility::setHasSelectedAdditionalAlbumOfferItem(bool selected) {
    additionalAlbumOfferSelected.store(selected);
}

pf::IRef<GXProvider> GXMusicContextMenuUtility::contextMenuProviderForObject(const pf::Value&, Selection) {
    return nullptr;
}
pf::IRef<GXProvider> GXMusicContextMenuUtility::contextMenuProviderForNowPlayingObject(const pf::Value&, Selection) {
    return nullptr;
}
void GXMusicContextMenuUtility::handleSelectionForObjectSenderContext(const pf::Value&, const pf::Ref<pf::Object>&,
                                                                      const pf::Value&) {}
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::merrowMenuItem(Selection) { return nullptr; }
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::upNextMenuItem(Selection) { return nullptr; }
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::playNowMenuItem(Selection) { return nullptr; }
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::playNextMenuItem(Selection) { return nullptr; }
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::addToQueueMenuItem(Selection) { return nullptr; }
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::purgeMenuItem(Selection) { return nullptr; }
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::browseArtistMenuItem(Selection) { return nullptr; }
pf::Ref<GXMenuItem> GXMusicContextMenuUtility::browseAlbumMenuItem(Selection) { return nullptr; }
