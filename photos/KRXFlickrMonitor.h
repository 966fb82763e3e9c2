#pragma once

#include "photos/KRXInternetPhotosMonitor.h"
#include "platform/services/KRXBackgroundTask.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

class KRXFlickrURLFactory;
class GXAsyncTaskContext;

// The pseudo-collections of a photo-sharing user, and of searches.
inline constexpr const char* KRXFlickrPublicPhotosCollectionID = "KRXFlickrPublicPhotosCollectionID";
inline constexpr const char* KRXFlickrFavoritesCollectionID = "KRXFlickrFavoritesCollectionID";
inline constexpr const char* KRXFlickrSearchResultsCollectionID = "KRXFlickrSearchResultsCollectionID";

// The photo-sharing service's client: turns the monitor's load requests into REST calls on
// background tasks (two at a time) and hands the results, as change records, to the update
// delegate; verifies user names, runs searches, keeps the saved search terms in a property-list
// file and refreshes monitored accounts and collections every five hours. The screens, the
// screen saver and the channel's script object reach it through the shared instance; as a
// settings saver it offers the saved-searches file. A failed call changes nothing: what was
// known stays.
class KRXFlickrMonitor : public KRXInternetPhotosMonitor, public KRXSettingsSaver {
public:
    static constexpr double kRefreshInterval = 18000;
    // Loads repeated within this many seconds answer from memory.
    static constexpr double kRecentlyCheckedInterval = 300;

    KRXFlickrMonitor();

    // Not owned; none until the program installs one.
    static KRXFlickrMonitor* sharedInstance() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFlickrMonitor* monitor) { sharedSlot().store(monitor, std::memory_order_release); }
    // The installed instance, kept alive (the program's; tests use setShared with their own).
    static pf::Ref<KRXFlickrMonitor> singleton();
    static void setSingleton(pf::Ref<KRXFlickrMonitor> monitor);

    void loadAccountWithName(const std::string& name) override;
    void cancelLoadAccountWithName(const std::string&) override {}
    void removeAccountWithName(const std::string& name) override;
    void addAccount(KRXInternetPhotosAccount* account);
    void loadMediaForAccount(KRXInternetPhotosAccount* account) override;
    void cancelLoadMediaForAccount(KRXInternetPhotosAccount* account) override;
    void loadSubAccountsForAccount(KRXInternetPhotosAccount* account) override;
    void cancelLoadSubAccountsForAccount(KRXInternetPhotosAccount* account) override;
    void loadAccountIconForAccount(KRXInternetPhotosAccount* account) override;
    void cancelLoadAccountIconForAccount(KRXInternetPhotosAccount* account) override;
    // False for anything but a photo-sharing collection.
    bool loadAssetsForCollection(pf::Object* collection) override;
    void cancelLoadAssetsForCollection(pf::Object* collection) override;
    void loadThumbnailImageForAsset(pf::Object* asset) override;
    void loadCoverArtImageForAsset(pf::Object* asset) override;
    void loadFullSizeImageForAsset(pf::Object* asset) override;
    void cancelLoadThumbnailImageForAsset(pf::Object* asset) override;
    void cancelLoadCoverArtImageForAsset(pf::Object* asset) override;
    void cancelLoadFullSizeImageForAsset(pf::Object* asset) override;
    void searchWithSearchTerm(const std::optional<std::string>& term);

    // Saved search terms, in the order they were saved; the file is read on every call.
    void saveSearchTerm(const std::optional<std::string>& term);
    void removeSavedSearchTerm(const std::optional<std::string>& term);
    virtual std::vector<std::string> savedSearchTerms() const;
    static std::string savedSearchesPath();
    void addPathsToSaveTo(std::set<std::string>& paths) override;

    pf::Ref<GXAsyncTaskContext> taskContext() const override;
    pf::Ref<KRXBackgroundTask> backgroundTask() const override;

    // The task identifiers of the requests.
    static std::string identifierForObject(const pf::Object* object, const char* kind);

protected:
    ~KRXFlickrMonitor() override;

private:
    void verifyAccount(const std::string& name);
    void loadAccountCollections(const pf::Ref<KRXInternetPhotosAccount>& account);
    void loadContacts(const pf::Ref<KRXInternetPhotosAccount>& account);
    void loadIcon(const pf::Ref<KRXInternetPhotosAccount>& account);
    void loadCollectionPhotos(const pf::Ref<KRXInternetPhotosCollection>& collection);
    void loadImage(const pf::Ref<pf::Object>& asset, const char* sizeKey);
    void search(const std::string& term);
    void postOnMainThread(const char* name, pf::Value userInfo);
    bool writeSavedSearchTerms(const std::vector<std::string>& terms) const;

    pf::Ref<KRXBackgroundTask> _backgroundTask;
    pf::Ref<KRXFlickrURLFactory> _urlFactory;

    static std::atomic<KRXFlickrMonitor*>& sharedSlot() {
        static std::atomic<KRXFlickrMonitor*> slot{nullptr};
        return slot;
    }
};
