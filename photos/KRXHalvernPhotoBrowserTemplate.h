#pragma once

#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataQuery.h"
#include "ui/controllers/GXViewController.h"

#include <optional>
#include <string>
#include <vector>

class GXControl;
class GXMediaPlayer;
class GXProvider;
class KRXDataClient;
class KRXDataCollection;
class KRXDataItem;
namespace pf {
class Notification;
class Timer;
}

// One batch of the batch browser: photos sent together, with the text and date that head them.
// Its "photos" and "selectedIndex" are observable, so the batch's view follows both.
class KRXHalvernPhotoBatch final : public pf::Object, public pf::KeyValueObserving {
public:
    std::string ID;
    std::string batchDescription;
    pf::Value modifiedDate;  // the batch's creation value: a date, or a text for the personal stream
    std::vector<pf::Ref<KRXDataItem>> photos;
    int32_t selectedIndex = 0;

    std::string description() const override { return batchDescription; }
    void setPhotos(std::vector<pf::Ref<KRXDataItem>> list) {
        changeValueForKey("photos", [&] { photos = std::move(list); });
    }
    void setSelectedIndex(int32_t index) {
        changeValueForKey("selectedIndex", [&] { selectedIndex = index; });
    }
    pf::Value valueForKey(const std::string& key) const override {
        if (key == "selectedIndex") return pf::Value(int64_t(selectedIndex));
        if (key == "photos") {
            pf::Value::Array list;
            for (const auto& photo : photos) list.emplace_back(pf::Ref<pf::Object>(photo));
            return pf::Value(std::move(list));
        }
        return {};
    }
    void setValueForKey(const pf::Value& value, const std::string& key) override {
        if (key == "selectedIndex" && value.isNumber()) setSelectedIndex(int32_t(value.intValue()));
    }
};

// What every cloud photo collection screen shares: it owns the collection and its photos, keeps
// them current with the data client, opens the full-screen browser and answers everything that
// browser asks (captions, comments, likes, contributor lines, context menus), starts slideshows
// and videos, and marks collections and comments as seen. Subclasses order the photos, follow the
// focus and draw the screen through the hooks below. Main thread.
class KRXHalvernPhotoBrowserTemplate : public GXViewController {
public:
    using Results = std::vector<pf::Ref<KRXDataItem>>;
    static constexpr const char* kResultSubsetLabel = "ResultSubsetFullScreenBrowser";
    static constexpr double kSpinnerDelay = 1.5;

    KRXHalvernPhotoBrowserTemplate() = default;
    // A new screen of the subclass, set up for the collection.
    template <class Controller = KRXHalvernPhotoBrowserTemplate>
    static pf::Ref<Controller> controllerForCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                 pf::Ref<KRXDataClient> dataClient) {
        auto controller = pf::make<Controller>();
        controller->initForCollectionDataClient(std::move(collection), std::move(dataClient));
        return controller;
    }
    // Stores both, marks the collection for a fresh fetch and follows the client's data and status.
    virtual void initForCollectionDataClient(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient);

    const pf::Ref<KRXDataCollection>& collection() const { return _collection; }
    void setCollection(pf::Ref<KRXDataCollection> collection) { _collection = std::move(collection); }
    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    const pf::Ref<KRXDataItem>& initialSelection() const { return _initialSelection; }
    void setInitialSelection(pf::Ref<KRXDataItem> item) { _initialSelection = std::move(item); }
    const Results& resultData() const { return _resultData; }
    // Keeps the photos in the subclass's order and redraws.
    void setResultData(const Results& results);
    const pf::Ref<KRXFullScreenPhotoBrowserController>& fullScreenController() const { return _fullScreenController; }
    bool viewReloadPending() const { return _viewReloadPending; }
    pf::Timer* spinnerTimer() const;
    // Invalidates the timer it replaces.
    void setSpinnerTimer(pf::Timer* timer);
    bool dataRequiresUpdate() const { return _dataRequiresUpdate; }
    void setDataRequiresUpdate(bool value) { _dataRequiresUpdate = value; }
    const pf::Ref<KRXDataQuery>& pendingCollectionMetaDataQuery() const { return _pendingCollectionMetaDataQuery; }
    // A data-update notice: whether it (or an earlier one) asks for a fresh fetch.
    void noteDataUpdate(pf::Notification* notification);

    // Hooks of the concrete screens.
    virtual Results _sortedResultForResult(const Results& results) { return results; }
    virtual void _focusPhotoAtIndex(int32_t) {}
    virtual bool _dataRequiresUpdateWithNotification(pf::Notification*) { return true; }
    virtual void _reloadView() {}
    // Only screens that open the full-screen browser on a selection need more than the default.
    virtual int32_t _fullScreenControllerType() { return 0; }

    // Services for the concrete screens.
    void _handleItemSelection(pf::Notification* notification);
    void _handleItemPlay(pf::Notification* notification);
    bool _handleSlideshowSelection(GXControl& control);
    bool _handleContextMenuSelection(GXControl& item);
    std::vector<pf::IRef<GXProvider>> _standardProvidersForPhotoContextMenuPhotoAtIndex(int32_t index);
    void _pushFullScreenControllerWithTypeResultSubsetInitialIndex(int32_t type, const Results* subset,
                                                                    uint32_t initialIndex);
    void _updateItemInResultDataWithItem(const pf::Ref<KRXDataItem>& item);
    void _updateFullScreenPhotoMetadataWithProperties(const std::optional<std::vector<std::string>>& properties);
    void _initiateSlideshowPlaybackAtIndexInPhotosWithOptions(int32_t index, const Results& photos,
                                                              const pf::Value& options);
    // A comment as shown: "id", "text" and "footer", or null for a malformed, empty or (when
    // filtering) non-regular comment.
    static pf::Value _commentDataWithCommentFilterLikeAndCaption(const pf::Value& comment, bool filter);
    void _executeDataQuery();
    void _dataQueryComplete();
    void _showSpinner(pf::Timer* timer);

    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;

protected:
    ~KRXHalvernPhotoBrowserTemplate() override;

private:
    void _dataClientDataUpdated(pf::Notification* notification);
    void _dataClientStatusChanged(pf::Notification* notification);
    void _playerLastPlayedAsset(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _installBlocks(KRXFullScreenPhotoBrowserController& browser);
    void _markCommentsAsViewed(const pf::Ref<KRXDataItem>& photo);
    void _cancelPendingQuery();
    int32_t _indexInResultData(const KRXDataItem* item) const;

    pf::Ref<KRXDataCollection> _collection;
    pf::Ref<KRXDataClient> _dataClient;
    pf::Ref<KRXDataItem> _initialSelection;
    Results _resultData;
    pf::Ref<KRXFullScreenPhotoBrowserController> _fullScreenController;
    bool _viewReloadPending = false;
    pf::Weak<pf::Timer> _spinnerTimer;
    bool _dataRequiresUpdate = true;
    pf::Ref<KRXDataQuery> _pendingCollectionMetaDataQuery;
};
