#pragma once

// A computer's shared photo library for the photo screens' tests and tools: the data client of
// type 4 over an in-memory library whose items are photos and videos and whose playlists are the
// library's collections (albums, the all-photos collection, events and faces).

#include "media/images/GXImageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace phototest {

// Where an item's picture is read from: a path on the box's disk.
inline constexpr const char* kSharedPhotoFileKey = "SharedPhotoFile";

// Answers items queries (a collection's photos, by its kKRXDataPropertyID, videos only with
// kKRXDataPropertyPhotoIncludeVideos, one photo by kKRXDataPropertyPhotoRecordID, the range)
// and collections queries (by kKRXDataPropertyCollectionType or kKRXDataPropertyID) from the
// library as it stands, on the submitting thread, after `answerDelay` seconds of the main run
// loop when set. Every other query fails.
class SharedPhotoLibraryClient final : public KRXDataClient {
public:
    static constexpr uint32_t kClientType = 4;

    explicit SharedPhotoLibraryClient(pf::Ref<KRXDataLibrary> library, std::string name = "Ada's photos")
        : KRXDataClient(std::move(name), kClientType), library(std::move(library)) {}

    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    // The picture is read from the item's file (a collection's from its first photo's) and sent at
    // the size asked (cut to it when cropped, else fitted inside it), as a computer's library
    // does, to the image manager the request names, under the image's name.
    pf::Ref<pf::Object> imageRequestWithAssetImageIDSizeCropContext(const pf::Ref<pf::Object>& asset,
                                                                    const std::string& imageID, pf::Size size,
                                                                    bool crop, const pf::Ref<pf::Object>& context) override {
        auto* object = dynamic_cast<KRXDataObject*>(asset.get());
        if (object && !dynamic_cast<KRXDataItem*>(object))
            object = object->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataItem>().get();
        auto manager = pf::dynamicCast<GXImageManager>(context);
        const std::string path = object ? object->valueForProperty(kSharedPhotoFileKey).stringValue() : "";
        if (!manager || path.empty()) return nullptr;
        ++imageRequests;
        // It answers later, as the picture comes over the network.
        KRXPerformBlockOnMainThread([manager, path, imageID, size, crop] {
            if (auto image = KRXImage::imageWithPath(path)) manager->receivedRemoteImageForID(sized(*image, size, crop), imageID);
        });
        return pf::make<KRXDataItem>(nullptr);
    }
    void cancelImageRequest(const pf::Ref<pf::Object>&) override {}

    // The library changed (a data-update notice of type 4), or went away (status 0).
    void changed() { postDataUpdate({}); }
    void goAway() { setStatus(kKRXDataClientStatusNotConnected); }

    // The library's collections and photos as this client answers them (made anew each time).
    pf::Ref<KRXDataCollection> collection(int64_t id) {
        for (const auto& made : collections(contentsNow()))
            if (made->valueForProperty(kKRXDataPropertyID).intValue() == id) return made;
        return nullptr;
    }

    pf::Ref<KRXDataLibrary> library;
    double answerDelay = 0;
    int imageRequests = 0;
    std::vector<pf::Ref<KRXDataQuery>> asked;

protected:
    ~SharedPhotoLibraryClient() override = default;

    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        asked.push_back(query);
        pf::Value results = status() == kKRXDataClientStatusConnected ? resultsFor(*query) : pf::Value();
        const int32_t outcome = results.isNull() ? kKRXDataQueryStatusFailed : kKRXDataQueryStatusFinished;
        if (!results.isNull()) query->setResults(std::move(results));
        if (answerDelay <= 0) {
            completeQuery(query.get(), outcome, queue, handler);
            return;
        }
        pf::Ref<SharedPhotoLibraryClient> self(this);
        pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(answerDelay, false, [self, query, outcome, queue, handler](pf::Timer*) {
            self->completeQuery(query.get(), outcome, queue, handler);
        });
    }

private:
    static pf::Ref<KRXImage> sized(KRXImage& image, pf::Size size, bool crop) {
        const pf::Rect all = image.pixelBounds();
        if (size.width <= 0 || size.height <= 0 || all.size.width <= 0 || all.size.height <= 0) return pf::Ref<KRXImage>(&image);
        if (crop) return image.croppedImageForSize(size);
        const double scale = std::min({1.0, size.width / all.size.width, size.height / all.size.height});
        return image.mapImageWithSourceRectToSize(all, {std::round(all.size.width * scale), std::round(all.size.height * scale)});
    }

    KRXDataLibrary::Contents contentsNow() const { return library->contents(); }

    pf::Ref<KRXDataItem> itemFor(const pf::Value& properties) {
        auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(this));
        for (const auto& [key, value] : properties.dictionaryValue()) item->setValueWithoutTransactionForProperty(value, key);
        item->setValueWithoutTransactionForProperty(properties[kKRXDataPropertyID], kKRXDataPropertyPhotoRecordID);
        if (properties[kKRXDataPropertyArtworkIdentifier].isNull())
            item->setValueWithoutTransactionForProperty(
                pf::Value("shared-photo-" + std::to_string(properties[kKRXDataPropertyID].intValue())),
                kKRXDataPropertyArtworkIdentifier);
        return item;
    }

    std::vector<pf::Ref<KRXDataCollection>> collections(const KRXDataLibrary::Contents& contents) {
        std::map<int64_t, const pf::Value*> byID;
        for (const auto& properties : contents.items) byID[properties[kKRXDataPropertyID].intValue()] = &properties;
        std::vector<pf::Ref<KRXDataCollection>> made;
        for (const auto& playlist : contents.playlists) {
            auto collection = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(this));
            for (const auto& [key, value] : playlist.properties.dictionaryValue())
                collection->setValueWithoutTransactionForProperty(value, key);
            collection->setValueWithoutTransactionForProperty(pf::Value(int64_t(playlist.itemIDs.size())),
                                                             kKRXDataPropertyCollectionCount);
            if (!playlist.itemIDs.empty() && byID.count(playlist.itemIDs.front())) {
                collection->setValueWithoutTransactionForProperty(pf::Value(playlist.itemIDs.front()),
                                                                 kKRXDataPropertyCollectionPrimaryItemID);
                collection->setValueWithoutTransactionForProperty(
                    pf::Value(pf::Ref<pf::Object>(itemFor(*byID[playlist.itemIDs.front()]))),
                    kKRXDataPropertyCollectionPrimaryItem);
            }
            made.push_back(collection);
        }
        return made;
    }

    pf::Value resultsFor(const KRXDataQuery& query) {
        const KRXDataLibrary::Contents contents = contentsNow();
        pf::Value::Array results;
        if (query.queryType() == kKRXDataQueryTypeCollections) {
            const pf::Value type = query.filterValueForProperty(kKRXDataPropertyCollectionType);
            const pf::Value id = query.filterValueForProperty(kKRXDataPropertyID);
            for (const auto& made : collections(contents)) {
                if (!type.isNull() && made->valueForProperty(kKRXDataPropertyCollectionType) != type) continue;
                if (!id.isNull() && made->valueForProperty(kKRXDataPropertyID).intValue() != id.intValue()) continue;
                results.emplace_back(pf::Ref<pf::Object>(made));
            }
            return pf::Value(std::move(results));
        }
        if (query.queryType() != kKRXDataQueryTypeItems) return {};
        const int64_t collectionID = query.filterValueForProperty(kKRXDataPropertyID).intValue();
        const pf::Value only = query.filterValueForProperty(kKRXDataPropertyPhotoRecordID);
        const bool videos = query.filterValueForProperty(kKRXDataPropertyPhotoIncludeVideos).intValue() == 1;
        std::map<int64_t, const pf::Value*> byID;
        for (const auto& properties : contents.items) byID[properties[kKRXDataPropertyID].intValue()] = &properties;
        for (const auto& playlist : contents.playlists) {
            if (playlist.properties[kKRXDataPropertyID].intValue() != collectionID) continue;
            for (int64_t itemID : playlist.itemIDs) {
                const pf::Value& properties = *byID.at(itemID);
                if (!videos && properties[kKRXDataPropertyMediaType].objectValue().get() == kKRXDataTypeMovie.get()) continue;
                if (!only.isNull() && itemID != only.intValue()) continue;
                results.emplace_back(pf::Ref<pf::Object>(itemFor(properties)));
            }
        }
        const KRXDataQueryRange range = query.range();
        if (range.length > 0) {
            const size_t from = std::min<size_t>(range.location, results.size());
            const size_t to = std::min<size_t>(from + range.length, results.size());
            results = pf::Value::Array(results.begin() + long(from), results.begin() + long(to));
        }
        return pf::Value(std::move(results));
    }
};

// A library of photos (and videos) in files: its albums, events and faces as the test adds them.
struct SharedPhotoLibrary {
    SharedPhotoLibrary() : library(pf::make<KRXDataLibrary>()), client(pf::make<SharedPhotoLibraryClient>(library)) {
        client->connect();
    }
    // A photo (or video) read from `file`, taken at `date` (seconds since the reference date), with
    // the faces named.
    int64_t addPhoto(const std::string& name, const std::string& file, double date = 0, bool video = false,
                     std::vector<std::string> faces = {}) {
        pf::Value::Array faceValues;
        for (auto& face : faces) faceValues.emplace_back(std::move(face));
        return library->addItem(pf::Value::dictionary(
            {{kKRXDataPropertyName, name},
             {kKRXDataPropertyMediaType, pf::Value(pf::Ref<pf::Object>(video ? kKRXDataTypeMovie : kKRXDataTypePhoto))},
             {kKRXDataPropertyDateCreated, pf::Value(pf::Date(date))},
             {kKRXDataPropertyFaces, pf::Value(std::move(faceValues))},
             {kKRXDataPropertyDuration, video ? pf::Value(12.0) : pf::Value()},
             {kSharedPhotoFileKey, file}}));
    }
    // A collection of the type (kKRXDataPropertyCollectionTypePhoto…) holding the items.
    int64_t addCollection(const std::string& name, const std::string& type, std::vector<int64_t> itemIDs) {
        return library->addPlaylist(
            pf::Value::dictionary({{kKRXDataPropertyName, name}, {kKRXDataPropertyCollectionType, type}}),
            std::move(itemIDs));
    }

    pf::Ref<KRXDataLibrary> library;
    pf::Ref<SharedPhotoLibraryClient> client;
};

}  // namespace phototest
