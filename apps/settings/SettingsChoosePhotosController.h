#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GXController;
class GXImageProxy;
class GXMediaMenuView;
class GXMerchant;
class KRXDataClient;
class KRXDataQuery;
class KRXDataServer;
class KRXMerchant;
namespace pf {
class Notification;
}

// The shared part of the screens on which the user picks a photo source: the sections (arrays
// of source dictionaries; a section led by the computers entry lists the shared computers
// instead), the previews shown while a row has the focus, fetched from data clients when they
// must be, and the dispatch of a selection to one hook per kind of source. The subclasses build
// the rows, fill the hooks and decide what is stored. Main thread.
class SettingsChoosePhotosController : public GXViewController,
                                       public GXListViewDataSource,
                                       public GXListViewDelegate {
public:
    using PreviewHandler = std::function<void(pf::Ref<GXControl> preview)>;
    // The platform's not-found index.
    static constexpr int64_t kNotFound = 2147483647;

    SettingsChoosePhotosController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }

    void wasPushed() override;
    void wasPopped() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    const std::vector<pf::Value>& sections() const { return _sections; }
    void setSections(std::vector<pf::Value> sections) { _sections = std::move(sections); }
    const std::map<std::string, std::vector<pf::IRef<GXImageProxy>>>& lmrsCollectionPreviewResults() const {
        return _lmrsCollectionPreviewResults;
    }
    const std::map<std::string, pf::Ref<KRXDataQuery>>& lmrsCollectionPreviewQueries() const {
        return _lmrsCollectionPreviewQueries;
    }
    pf::Object* ntLMRSConnection() const { return _ntLMRSConnection.get(); }
    // Removes the earlier wait from the notification centre first.
    void setNTLMRSConnection(pf::Ref<pf::Object> token);

    // Services for the subclasses.
    static bool _isComputersSection(const pf::Value& section);
    std::vector<pf::Ref<KRXDataServer>>& servers();
    std::optional<std::string> _titleForServerAtIndex(int64_t index);
    int64_t _indexOfServerWithID(const pf::Value& serverID);
    static std::string _titleForDictionary(const pf::Value& dictionary, const GXMerchant* merchant);
    static pf::Value _filterAdhocScreensaverDictionary(const pf::Value& dictionaries);
    static pf::Value _filterAlbumArtScreensaverDictionary(const pf::Value& dictionaries);
    bool _isHalvernSelected();
    pf::Ref<GXControl> _halvernPreview();
    void _getPreviewForLMRSCollectionID(const std::string& collectionID, PreviewHandler completion);
    void _cancelLMRSQueries();

    // What the two choosers share of their sources and choices.
    // The source dictionary of a row; null in the computers section.
    pf::Value _sourceAtIndexPath(const pf::IndexPath& path) const { return _dictionaryAt(path.section(), path.row()); }
    // A row's title: the computer's name, the built-in photos' name, else the source's title
    // with the source's own merchant.
    std::string _titleForRowAtIndexPath(const pf::IndexPath& path);
    // The source dictionaries in sections: each computers entry alone, the others grouped as
    // they come.
    static std::vector<pf::Value> _sectionsForDictionaries(const pf::Value& dictionaries);
    // The built-in photo set a locally read store collection stands for: 1 animals, 2 flowers;
    // none for any other identifier.
    static std::optional<int64_t> _defaultPhotosTypeForLocalStoreCollection(const std::string& collectionID);
    // The store's collection fetched from its data server, as a photo collection; null without
    // the store's client.
    static pf::Ref<pf::Object> _remoteStoreCollection(const pf::Value& collectionID, const std::string& name);
    // `screen` behind the passcode screen; null when none can be made (parental controls fail
    // closed).
    static pf::Ref<GXController> _guardedByPasscode(pf::Ref<GXController> screen);
    // The cloud photo service's root in `mode`, or the network alert in its place, behind the
    // passcode when parental controls ask; null (with the refusal sound played) when it may not
    // or cannot open. `photoBlock` receives the photo chosen in mode 2.
    static pf::Ref<GXController> _cloudPhotoRootScreen(int32_t mode,
                                                       std::function<void(pf::IRef<GXImageProxy>)> photoBlock);

    // Hooks; each does nothing here.
    virtual std::vector<pf::Value> _configureSections() { return {}; }
    virtual void _configureView() {}
    virtual void _handleAdhocPhotosSelection() {}
    virtual void _handleZeltoDefaultPhotosSelection() {}
    virtual void _handleLMRSMerchantSelectionWithCollectionID(const pf::Value& collectionID, const std::string& name) {}
    virtual void _handleComputersPhotosSelectionForServer(const pf::Ref<KRXDataServer>& server) {}
    virtual void _handleHalvernSelection() {}
    virtual void _handleFeedMerchantSelectionForMerchant(const pf::Ref<KRXMerchant>& merchant) {}

protected:
    ~SettingsChoosePhotosController() override;

private:
    pf::Value _dictionaryAt(int32_t section, int32_t row) const;
    void _setPreview(pf::Ref<GXControl> preview);
    void _fetchLMRSCollection(const pf::Ref<KRXDataClient>& client, const std::string& collectionID,
                              PreviewHandler completion);
    void _dataServersChanged(pf::Notification* notification);

    pf::Ref<GXMediaMenuView> _menuView;
    std::vector<pf::Value> _sections;
    std::optional<std::vector<pf::Ref<KRXDataServer>>> _servers;
    pf::Ref<GXControl> _halvernPreviewControl;
    pf::Ref<KRXDataQuery> _halvernPreviewQuery;
    std::map<std::string, std::vector<pf::IRef<GXImageProxy>>> _lmrsCollectionPreviewResults;
    std::map<std::string, pf::Ref<KRXDataQuery>> _lmrsCollectionPreviewQueries;
    pf::Ref<pf::Object> _ntLMRSConnection;
    bool _listWired = false;
};
