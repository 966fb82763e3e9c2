/*
 * Builds data collections and other data objects on a data client with chosen properties, and
 * reduces a screen-saver collection to a small dictionary of a type and an ID. dataObject does the
 * building; cloudCollection hands it the usual album properties, and cloudCollectionAsSaver wraps
 * such an album in the streaming class that IDArchiver tries first. The archiver's two readers
 * take the type and the ID back out of that dictionary.
 */
#pragma once

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "media/model/GXStreamingPhotoCollection.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace phototest {

// Archives a screen-saver collection as its identifier: a cloud collection by its data
// collection's ID, a built-in set by its collection ID.
class IDArchiver final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value&) override {
        // The streaming case falls through when it holds no data collection, so such an object can
        // still be archived by its collection ID below if it is a photo collection too.
        if (auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(collection))
            if (streaming->krxCollection())
                return pf::Value::dictionary(
                    {{"type", "KRXScreenSaverArchiverTypeHalvern"}, {"id", streaming->krxCollection()->valueForProperty(kKRXDataPropertyID)}});
        if (auto* photos = dynamic_cast<GXPhotoMediaCollection*>(collection))
            return pf::Value::dictionary({{"type", "builtIn"}, {"id", photos->collectionID().value_or("")}});
        // An object of another class, or null, matches neither cast and gives a default value.
        return {};
    }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override { return archive.objectForKey("type").stringValue(); }
    std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) override {
        // Only a string counts as an ID. The empty string archived for a set without a collection
        // ID still comes back as a string, not as nullopt.
        const pf::Value& id = archive.objectForKey("id");
        return id.isString() ? std::optional<std::string>(id.stringValue()) : std::nullopt;
    }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
};

using Properties = std::vector<std::pair<const char*, pf::Value>>;

template <typename T> pf::Ref<T> dataObject(const pf::Ref<KRXDataClient>& client, const Properties& properties) {
    auto made = pf::make<T>(client);
    // Null values are skipped, so their property stays unset.
    for (const auto& [property, value] : properties)
        if (!value.isNull()) made->setValueWithoutTransactionForProperty(value, property);
    return made;
}

// A collection of the kind with an ID, a name and a count of photos.
inline pf::Ref<KRXDataCollection> cloudCollection(const pf::Ref<KRXDataClient>& client, const std::string& id, const char* type,
                                                  int64_t count = 3, Properties more = {}) {
    Properties properties{{kKRXDataPropertyID, pf::Value(id)},
                          {kKRXDataPropertyName, pf::Value("Album " + id)},
                          {kKRXDataPropertyCollectionCount, pf::Value(count)},
                          {kKRXDataPropertyCollectionItemCount, pf::Value(count)}};
    if (type) properties.emplace_back(kKRXDataPropertyFotorillCollectionType, pf::Value(type));
    // The extra properties go last, so a key already in the list is set again with the caller's
    // value.
    for (auto& entry : more) properties.push_back(std::move(entry));
    return dataObject<KRXDataCollection>(client, properties);
}

inline pf::Value object(const pf::Ref<KRXDataObject>& item) { return pf::Value(pf::Ref<pf::Object>(item)); }

}  // namespace phototest

namespace phototest {

// A cloud collection as the screen saver's collection.
inline pf::Ref<pf::Object> cloudCollectionAsSaver(const pf::Ref<KRXDataClient>& client, const std::string& id) {
    return GXStreamingPhotoCollection::collectionWithKRXMediaCollection(cloudCollection(client, id, kKRXDataPropertyFotorillSharedCollectionType));
}

}  // namespace phototest
