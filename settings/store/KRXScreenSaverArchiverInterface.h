#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

class KRXDataQuery;

// The kinds of photo source a screen-saver archive describes.
inline constexpr const char* KRXScreenSaverArchiverTypeHalvern = "KRXScreenSaverArchiverTypeHalvern";
inline constexpr const char* KRXScreenSaverArchiverTypeLumoraMatch = "KRXScreenSaverArchiverTypeLumoraMatch";
inline constexpr const char* KRXScreenSaverArchiverTypeAlbumArtLanshare = "KRXScreenSaverArchiverTypeAlbumArtLanshare";
inline constexpr const char* KRXScreenSaverArchiverTypeFlickr = "KRXScreenSaverArchiverTypeFlickr";
// A channel's photo collection, named by the channel (server id) and the collection id.
inline constexpr const char* KRXScreenSaverArchiverTypeFeed = "KRXScreenSaverArchiverTypeFeed";
// The archive's entry holding the collection's own archive.
inline constexpr const char* KRXScreenSaverArchiverCollectionArchive = "KRXScreenSaverArchiverCollectionArchive";

// What the settings, the merchants and the markup applications ask of the screen saver's archiver
// (KRXScreenSaverArchiver): a photo source turned into the dictionary kept in the preferences, and
// the kind an archive describes. KRXScreenSaverArchiver::installShared() puts the real one in place; until then
// nothing can be archived.
class KRXScreenSaverArchiverInterface {
public:
    virtual ~KRXScreenSaverArchiverInterface() = default;

    // The archive of a collection with the extra entries merged in, or null when it cannot be
    // archived.
    virtual pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value& customKeys) = 0;
    // One of the type strings above, or "" for an archive of another kind.
    virtual std::string screenSaverTypeFromArchive(const pf::Value& archive) = 0;
    // A new query for the items of the data collection with that identifier, owned by the caller.
    virtual pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value& collectionIdentifier) = 0;
    // The server (or merchant) and the collection an archive names; none when it names none.
    virtual std::optional<std::string> screenSaverServerIDFromArchive(const pf::Value& archive) { return std::nullopt; }
    virtual std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) { return std::nullopt; }
    // The name of the collection an archive names (a photo-sharing search's term); none without one.
    virtual std::optional<std::string> screenSaverCollectionNameFromArchive(const pf::Value& archive) { return std::nullopt; }
    // The application's own entries ("ID", "Info") an archive keeps; null when it keeps none.
    virtual pf::Value screenSaverCollectionInfoFromArchive(const pf::Value& archive) { return {}; }
    // Photos a template application names by URL, as a collection to archive; null without one.
    virtual pf::Ref<pf::Object> collectionForScreenSaverNameCollectionInfoImageURLs(const std::string& name,
                                                                                 const pf::Value& collectionInfo,
                                                                                 const std::vector<pf::URL>& imageURLs) {
        return nullptr;
    }

    // Not owned.
    static KRXScreenSaverArchiverInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXScreenSaverArchiverInterface* archiver) { sharedSlot().store(archiver, std::memory_order_release); }

private:
    static std::atomic<KRXScreenSaverArchiverInterface*>& sharedSlot() {
        static std::atomic<KRXScreenSaverArchiverInterface*> slot{nullptr};
        return slot;
    }
};
