#pragma once

#include "ui/controllers/GXDataQueryController.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GXPhotoBrowserController;
class GXPhotoMediaAsset;
class GXPhotoMediaCollection;
class KRXDataCollection;
class KRXImage;

// The list of one computer's photos: rows for its events, all its photos and its faces, then its
// albums, previewing the focused row, opening a photo browser on the chosen one and playing a
// slideshow on play. Mode 0 browses, mode 1 chooses the screen saver's photos, mode 2 a single
// photo. Callers make PhotoQueryController, which adds what a photo application needs. Main
// thread.
class PhotoController : public GXDataQueryController {
public:
    enum Mode : int32_t { browse = 0, chooseScreenSaver = 1, chooseSinglePhoto = 2 };
    using CollectionBlock = std::function<void(const pf::Ref<GXPhotoMediaCollection>&)>;
    using PhotoBlock = std::function<void(const pf::Ref<GXPhotoMediaAsset>&)>;

    PhotoController(int32_t mode, pf::Value dataServerID);

    int32_t mode() const { return _mode; }
    const CollectionBlock& screenSaverSelectionBlock() const { return _screenSaverSelectionBlock; }
    void setScreenSaverSelectionBlock(CollectionBlock block) { _screenSaverSelectionBlock = std::move(block); }
    const PhotoBlock& photoSelectionBlock() const { return _photoSelectionBlock; }
    void setPhotoSelectionBlock(PhotoBlock block) { _photoSelectionBlock = std::move(block); }

    // The data's collections of a type, in query order (events and faces only with photos).
    const std::vector<pf::Ref<KRXDataCollection>>& collectionsForType(const std::string& type);
    // Rows of each section's kind: 0 without data; 1 for all photos; else how many collections.
    int32_t _numberOfItemsInSection(int32_t section);

    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataClientUpdated(pf::Notification* notification) override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    pf::Ref<GXControl> errorControlForQuery(KRXDataQuery& query) override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~PhotoController() override;

    // The screen's library is a photo application's (its server's type): every client of type 4
    // counts as one for KRXDataClientIsDPAPClient, the shared library's photo client too.
    bool _isPhotoApplicationClient() const;

    // The collection a row stands for alone: the single all-photos collection, or an album.
    pf::Ref<KRXDataCollection> _collectionForRow(const pf::IndexPath& path);
    // Hands the collection, wrapped for the photo player, to the screen-saver block.
    void _selectedScreenSaverCollection(const pf::Ref<KRXDataCollection>& collection);
    // The screen-saver block a pushed browser gets: this screen's, else the settings'.
    CollectionBlock _screenSaverBlock() const;
    void _addButtonsToBrowser(GXPhotoBrowserController& browser, const pf::Ref<GXPhotoMediaCollection>& collection);
    static pf::Ref<KRXImage> _iconWithName(const std::string& name);
    // Pops back here and shows the spinner at once, as a data update does.
    void _returnHereWithSpinner();

private:
    void _collectionsByType();
    std::vector<pf::Ref<GXPhotoMediaCollection>> _GXMediaCollectionsForType(const std::string& type);

    const int32_t _mode;
    std::optional<std::map<std::string, std::vector<pf::Ref<KRXDataCollection>>>> _collectionsByTypeCache;
    CollectionBlock _screenSaverSelectionBlock;
    PhotoBlock _photoSelectionBlock;
};
