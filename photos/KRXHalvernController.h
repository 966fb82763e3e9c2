#pragma once

#include "ui/controllers/GXDataQueryController.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXImageProxy;
class GXProvider;
class KRXDataCollection;
class KRXDataItem;
class KRXProxyViewController;
namespace pf {
class Error;
class Notification;
}  // namespace pf

// The cloud photo channel's root screen: the signed-in account's collections as the cloud photo
// data client reports them, in three sections: the personal stream (and collections of a kind
// it does not know), the recent-updates stream, and the shared albums with pending invitations
// first. Its mode decides what choosing a collection does: 0 opens its batch browser, 1 makes it
// the screen saver's collection, 2 opens a photo grid whose chosen photo becomes the
// conference-room display's background. Made only through the activation screen, once an
// account is signed in and a feature is on. Main thread.
class KRXHalvernController : public GXDataQueryController, public GXSecureResource {
public:
    static constexpr const char* kRootControllerLabel = "KRXParvelPhotosMainControllerLabel";
    static constexpr int32_t kModeBrowse = 0;
    static constexpr int32_t kModeScreenSaverChoice = 1;
    static constexpr int32_t kModeSinglePhotoChoice = 2;
    static constexpr int32_t kSectionCount = 5;

    static pf::Ref<KRXHalvernController> rootControllerWithMode(int64_t mode);
    KRXHalvernController(int32_t mode, const std::string& title);

    int32_t mode() const { return _mode; }
    // In the single-photo mode, where the chosen photo's image proxy goes: the chooser that
    // opened this screen. Without one the photo goes to the conference-room settings screen.
    using SinglePhotoBlock = std::function<void(pf::IRef<GXImageProxy> imageProxy)>;
    void setSinglePhotoSelectionBlock(SinglePhotoBlock block) { _singlePhotoSelectionBlock = std::move(block); }
    // Five entries, each an array of collections or null.
    const pf::Value& sectionsData() const { return _sectionsData; }
    const std::optional<std::string>& collectionIDToReload() const { return _collectionIDToReload; }
    KRXDataQuery* reloadCollectionQuery() const { return _reloadCollectionQuery.get(); }

    // GXSecureResource: the cloud account's sign-in.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

    // The base's hooks.
    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    bool isQueryResultValid(KRXDataQuery& query) override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath& path) override;
    void playQueryComplete(KRXDataQuery& query) override;
    pf::Ref<pf::Error> errorForNoContent() override;
    bool dataClientUpdated(pf::Notification* notification) override;
    bool typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator& accumulator,
                                                 const std::optional<std::string>& phrase) override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    void wasPushed() override;
    void wasBuried() override;
    void wasExhumed() override;

    // The list's.
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return kSectionCount; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<float> listHeightForSectionHeader(GXListView&, int32_t section) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    pf::Value _parseSectionsDataFromDataQuery(KRXDataQuery& query) const;
    // Null for no rows.
    std::optional<std::vector<pf::Ref<KRXDataCollection>>> _sectionItemsForSectionIndex(int32_t section) const;
    pf::Ref<KRXDataCollection> _itemAtIndexPath(const pf::IndexPath& path) const;
    pf::Ref<GXController> _photoBrowserControllerForCollectionInitialSelection(const pf::Ref<KRXDataCollection>& collection,
                                                                             const pf::Ref<KRXDataItem>& initialSelection);
    void _runInvitationAlertForCollection(const KRXDataCollection& collection, bool* accepted, bool* declined);
    void _showMembershipQueryErrorDialog(const pf::Error* error);
    void _setScreenSaverPhotoCollection(const pf::Ref<KRXDataCollection>& collection);
    void _setSelectedSinglePhoto(const pf::Ref<KRXDataItem>& photo);
    bool _handleContextMenuSelection(GXControl& menuItem);
    void _reloadCollectionForCollectionID(const std::string& collectionID);
    void _handleMembershipQueryResults(pf::Notification* notification);
    void _handleShowInAlbum(pf::Notification* notification);

protected:
    ~KRXHalvernController() override;

private:
    // Whether the parental controls hide invitations; they fail closed.
    static bool invitationsRestricted();
    void _runInvitation(KRXProxyViewController& proxy, pf::Ref<KRXDataCollection> collection);
    void _cancelReload();

    pf::Ref<KRXDataQuery> _membershipQuery;
    const int32_t _mode;
    SinglePhotoBlock _singlePhotoSelectionBlock;
    pf::Value _sectionsData;
    std::optional<std::string> _collectionIDToReload;
    pf::Ref<KRXDataQuery> _reloadCollectionQuery;
};
