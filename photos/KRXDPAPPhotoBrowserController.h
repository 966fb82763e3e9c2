/*
 * Serves two views from one controller, a grid and a full-screen photo view, and answers both by
 * index as their data source and delegate. The factories take a data client with either a
 * collection type or a collection, while the init method takes all three. Query completion enters
 * through a static function and a context pointer. Player, data client and screen saver changes
 * enter through handlers that take a notification. Those callbacks and the view callbacks meet in
 * the shared fields at the end of the class, such as _resultData and the two pending queries.
 */
#pragma once

#include "photos/KRXPhotoFullScreenView.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXGridView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// These types appear below only by pointer or smart pointer, so a declaration is enough here. A
// source file that uses their members has to include their headers.
class GXDateSkeletonFormatter;
class GXPhotoControlFactory;
class GXPhotoMediaAsset;
class GXPhotoMediaCollection;
class GXStreamingPhotoAsset;
class KRXDataClient;
class KRXDataCollection;
class KRXDataQuery;
class KRXPhotoBrowserView;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// A computer's shared photo library: one album (or all its photos) as a grid with a full-screen
// mode, or the library's events or faces as a grid of collections. Select opens a photo full
// screen or a collection in a browser of its own; Play starts a slideshow (or presents a video).
// With a selection block set it is a chooser. An empty answer removes the screen, a lost
// connection goes back to the root, and a changed library is asked again (at once while shown,
// else on return). Main thread.
class KRXDPAPPhotoBrowserController : public GXViewController,
                                      public GXGridViewDataSource,
                                      public GXGridViewDelegate,
                                      public KRXPhotoFullScreenViewDataSource,
                                      public KRXPhotoFullScreenViewDelegate {
public:
    using CollectionBlock = std::function<void(const pf::Ref<GXPhotoMediaCollection>&)>;
    using PhotoBlock = std::function<void(const pf::Ref<GXPhotoMediaAsset>&)>;

    // Takes no arguments, so the data client and the collection or its type have to arrive
    // afterwards, through the init method or one of the factories.
    KRXDPAPPhotoBrowserController();
    static pf::Ref<KRXDPAPPhotoBrowserController> controllerForCollectionTypeDataClient(std::string collectionType,
                                                                                      pf::Ref<KRXDataClient> dataClient);
    static pf::Ref<KRXDPAPPhotoBrowserController> controllerForCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                                  pf::Ref<KRXDataClient> dataClient);
    void initWithCollectionTypeCollectionDataClient(std::string collectionType, pf::Ref<KRXDataCollection> collection,
                                                    pf::Ref<KRXDataClient> dataClient);

    // Returns a reference to the stored block, not a copy, so a later set call changes what the
    // caller sees. Test the block before calling it: an empty std::function throws
    // std::bad_function_call.
    const CollectionBlock& screenSaverSetCollectionBlock() const { return _screenSaverSetCollectionBlock; }
    void setScreenSaverSetCollectionBlock(CollectionBlock block);
    const PhotoBlock& singlePhotoSelectionBlock() const { return _singlePhotoSelectionBlock; }
    void setSinglePhotoSelectionBlock(PhotoBlock block);
    const pf::Ref<KRXDataQuery>& pendingDataQuery() const { return _pendingDataQuery; }
    void setPendingDataQuery(pf::Ref<KRXDataQuery> query);
    const pf::Ref<KRXDataQuery>& pendingCollectionMetaDataQuery() const { return _pendingCollectionMetaDataQuery; }
    void setPendingCollectionMetaDataQuery(pf::Ref<KRXDataQuery> query);

    // Both view getters hand out plain pointers that own nothing. A caller that keeps one past the
    // current call needs its own pf::Ref, and gets null while the field is unset.
    KRXPhotoBrowserView* photoBrowserView() const { return _photoBrowserView.get(); }
    KRXPhotoFullScreenView* photoFullScreenView() const { return _photoFullScreenView.get(); }
    const pf::Ref<KRXDataCollection>& collection() const { return _collection; }
    // A reference to the live vector: replacing or resizing the results invalidates iterators and
    // element references taken from it. The elements are typed as pf::Object, so readers must cast
    // them.
    const std::vector<pf::Ref<pf::Object>>& resultData() const { return _resultData; }

    // GXController.
    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;

    // GXGridViewDataSource and GXGridViewDelegate.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override;
    // There are two ways to carry no control here, nullopt and an optional holding a null Ref, and
    // they are different values to the caller.
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t) override;
    bool gridDidFocusItemAtIndex(GXGridView&, int32_t index) override;
    bool gridDidSelectItemAtIndex(GXGridView&, int32_t index) override;
    bool gridDidPlayItemAtIndex(GXGridView&, int32_t index) override;

    // KRXPhotoFullScreenViewDataSource and KRXPhotoFullScreenViewDelegate.
    int32_t numberOfItemsInFullScreenView(KRXPhotoFullScreenView&) override;
    // Returns a narrower type than the pf::Object stored in _resultData, so an entry taken from
    // there needs a checked cast first.
    pf::Ref<KRXDataObject> fullScreenViewObjectAtIndex(KRXPhotoFullScreenView&, int32_t index) override;
    void fullScreenViewDidSelectItemAtIndex(KRXPhotoFullScreenView&, int32_t index) override;
    void fullScreenViewDidDisplayItemAtIndex(KRXPhotoFullScreenView&, int32_t index) override;

protected:
    // Protected, so the object cannot live on the stack or be deleted from outside; it is held
    // through pf::Ref. It is also defined out of line because destroying the unique_ptr to
    // GXDateSkeletonFormatter needs the full type, which this header only declares.
    ~KRXDPAPPhotoBrowserController() override;

private:
    enum class Kind { Collection, Events, Faces };
    // No field of this class stores a Kind, so the answer is worked out on each call.
    Kind _kind() const;
    void _executeDataQuery();
    // A static member has no this, so the object to act on must come in through context. A void
    // pointer holds no reference and does not keep that object alive by itself.
    static void _dataQueryCompleteFn(KRXDataQuery* query, void* context);
    void _dataQueryComplete(KRXDataQuery* query);
    void _dropPendingQueries();
    void _reload();
    void _setSubtitleForObjectAtIndex(int32_t index);
    void _updateButtons();
    bool _isScreenSaver() const;
    void _showSpinner();
    void _playItemAtIndex(int32_t index);
    // Returns a new vector, so the list a slideshow starts with stays as it was even if
    // _resultData changes afterwards.
    std::vector<pf::Ref<GXStreamingPhotoAsset>> _photos() const;
    void _initiateSlideshowPlaybackAtIndexInPhotos(int64_t index, const std::vector<pf::Ref<GXStreamingPhotoAsset>>& photos);
    void _playerLastPlayedAsset(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    bool _handleSlideshowSelection(GXControl&);
    bool _handleUseForScreensaverSelection(GXControl&);
    void _screensaverPhotosDidChange(pf::Notification*);
    void _switchToPhotoBrowserView();
    void _dataClientDataUpdated(pf::Notification* notification);
    void _dataClientStatusChanged(pf::Notification* notification);

    pf::Ref<pf::Timer> _spinnerTimer;
    bool _dataRequiresUpdate = false;
    // Wider than the int32_t counts and indexes of the view callbacks: a value above 2147483647
    // would not fit when passed on to them.
    int64_t _collectionItemCount = 0;
    bool _photoBrowserViewReloadPending = false;
    CollectionBlock _screenSaverSetCollectionBlock;
    PhotoBlock _singlePhotoSelectionBlock;
    pf::Ref<KRXPhotoBrowserView> _photoBrowserView;
    pf::Ref<KRXPhotoFullScreenView> _photoFullScreenView;
    pf::Ref<GXPhotoControlFactory> _controlFactory;
    pf::Ref<KRXDataClient> _dataClient;
    std::string _collectionType;
    pf::Ref<KRXDataCollection> _collection;
    std::unique_ptr<GXDateSkeletonFormatter> _dateFormatter;
    // Separate fields, so a data query and a collection metadata query can be outstanding at the
    // same time. Members are destroyed in reverse order, so both query references are released
    // before _dataClient.
    pf::Ref<KRXDataQuery> _pendingDataQuery;
    pf::Ref<KRXDataQuery> _pendingCollectionMetaDataQuery;
    std::vector<pf::Ref<pf::Object>> _resultData;
    bool _active = false;
};
