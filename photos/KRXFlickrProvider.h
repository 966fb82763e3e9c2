#pragma once

#include "photos/KRXInternetPhotosMonitor.h"
#include "platform/base/Date.h"
#include "ui/core/controls/GXProvider.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KRXFlickrMonitor;
class KRXInternetPhotosAccount;
class KRXInternetPhotosCollection;
namespace pf {
class Notification;
}

// The base of the photo-sharing providers, and itself the provider of the saved users. The first
// provider made is the monitor's update delegate: it applies every load result to the shared
// model objects and tells the other providers, through listener notifications, what changed.
// Each provider reposts what concerns it as GXProviderDataSetChangedNotification, at most one a
// second. Results arrive on worker threads; rows are read on the main thread, so the lists are
// replaced whole under the objects' own locks.
class KRXFlickrProvider : public pf::Object, public GXProvider, public KRXInternetPhotosUpdateDelegate {
public:
    static constexpr const char* kAccountCountKey = "com.zelto.vimmera.account.count.flickr";
    static constexpr double kNotificationInterval = 1;

    static pf::Ref<KRXFlickrProvider> providerOfPersistentAccounts();

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override { return _controlFactory; }
    std::string uniqueID() const override { return _uniqueID; }
    std::optional<std::string> accessibilityLabel() const { return std::nullopt; }
    // Whether the account manager stores a photo-sharing user of the account's name.
    bool accountIsPersistent(KRXInternetPhotosAccount* account) const;

    void handleDataUpdateUpdateData(pf::Object* object, const pf::Value& updateData) override;
    // Posts the data-set notice now, or a second later when one went out less than a second ago.
    void processChangeForObject(pf::Object* object);

    explicit KRXFlickrProvider(bool persistentAccounts = false);

protected:
    ~KRXFlickrProvider() override;

    virtual std::vector<pf::Value> rows() const;
    virtual std::optional<std::string> rowIdentity(const pf::Value& row) const;
    virtual bool reactsToObject(pf::Object* object) const;
    // Whether the photo is the key photo of one of the collections.
    static bool isKeyPhotoOfCollections(pf::Object* object, const std::vector<pf::Ref<KRXInternetPhotosCollection>>& collections);
    static KRXFlickrMonitor* monitor();
    // Observes the listener notification `name` addressed to this provider.
    void observeListenerNotification(const char* name);
    void observeMonitor(const char* name, void (KRXFlickrProvider::*handler)(pf::Notification*));
    void postDataSetChanged();

private:
    bool applyCollections(KRXInternetPhotosAccount* account, const pf::Value& update);
    bool applyContacts(KRXInternetPhotosAccount* account, const pf::Value& update);
    bool applyIcon(KRXInternetPhotosAccount* account, const pf::Value& update);
    bool applyPhotos(KRXInternetPhotosCollection* collection, const pf::Value& update);
    bool applyImage(pf::Object* photo, const pf::Value& update);
    void newAccount(pf::Notification* notification);
    void accountRemoved(pf::Notification* notification);

    const std::string _uniqueID;
    pf::IRef<GXControlFactory> _controlFactory;
    const bool _persistent;
    mutable std::mutex _lock;
    std::vector<pf::Ref<KRXInternetPhotosAccount>> _persistentAccounts;
    std::optional<double> _lastNotification;  // monotonic seconds
    bool _updatePending = false;
    std::vector<pf::Ref<pf::Object>> _observers;
};
