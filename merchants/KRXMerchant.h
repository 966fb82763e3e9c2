#pragma once

#include "merchants/KRXDictionaryFeedResource.h"
#include "merchants/KRXFeedResource.h"
#include "platform/markupkit/LKAppDataStore.h"
#include "merchants/GXMerchant.h"

#include <functional>
#include <mutex>

class GXController;
class KRXFeedImageLoader;
class KRXPreferenceFeedResource;
class QVMutableURLRequestProperties;
class UQPaymentQueue;
class UQPaymentQueueClient;

// A merchant of the box's applications: a folder of its own, resources that its pages and
// scripts look up by name (its bag's, saved ones, installed ones, the system's), and the root
// screen its channel opens with (subclasses supply it).
// Its "preferences.plist" has one writer, its preference store: the markup kit's script storages go
// through it too (as one dictionary of storages beside the resources), so neither overwrites the other.
class KRXMerchant : public GXMerchant, public KRXReadWriteFeedResource, public LKAppDataStore {
public:
    KRXMerchant();
    explicit KRXMerchant(pf::Ref<GXMerchantInfo> info);

    // First hit of: the bag's feed resources, the saved resources, the installed resources, the
    // system's values in the merchant's namespace. Null when none has the name.
    pf::Value feedResourceNamed(const std::string& name) override;
    // Saved in the merchant's "preferences.plist" (once per burst of changes, by its store).
    void setFeedResourceNamed(const pf::Value& value, const std::string& name) override;
    // Clears the saved resources; the script storages stay.
    void clearFeedResources() override;

    pf::Value appDataNamed(const std::string& identifier) override;
    bool setAppDataNamed(const pf::Value::Dictionary& values, const std::string& identifier) override;

    std::string localizedStringForKey(const std::string& key) override;
    pf::Value evaluatePlist(const pf::Value& plist) override;
    // Marks the page and each of its leaf items (found down nested "items" lists; a page without
    // one is its own leaf), so that an item handed on alone still names its channel. True only
    // when every mark was made.
    bool assignToDictionary(pf::Value& dictionary) const override;

    // A new bag drops the purchase client and queue, which the next use builds from it.
    bool updateWithVendorBag(const pf::Ref<KRXVendorBag>& bag) override;

    // The in-app purchase client of the merchant's application, from its bag's "app-dictionary";
    // null without one.
    pf::Ref<UQPaymentQueueClient> paymentQueueClient();
    pf::Ref<UQPaymentQueue> paymentQueue();
    void removePaymentQueue();

    // The asynchronous forms of the request decoration, for callers that may not wait (the main
    // thread): the completion runs once, on the main queue. Here they run the synchronous form.
    using GeneratedRequestCompletion = std::function<void(pf::URLRequest request)>;
    virtual void generateRequestForURLHeadersMethodBodyCompletion(const std::string& url, const pf::Value& headers,
                                                                  const std::optional<std::string>& method,
                                                                  const std::optional<pf::Bytes>& body,
                                                                  GeneratedRequestCompletion completion);
    virtual void decorateRequestPropertiesCompletion(const pf::Ref<QVMutableURLRequestProperties>& properties,
                                                     std::function<void()> completion);

    virtual pf::Ref<GXController> rootController();
    virtual pf::Ref<GXController> controllerForScreensaverPhotosSelection();

    // "<application support>/Merchants/<folder>"; made on first use; "" without an identifier.
    std::string containerDirectoryPath();
    // The values of one visit of the channel (its root screen empties them when pushed).
    const pf::Ref<KRXDictionaryFeedResource>& sessionResource() const { return _sessionResource; }
    // The saved resources, on "preferences.plist" in the merchant's folder; made on first use
    // (shared with every other merchant object of the same folder), null without an identifier.
    pf::Ref<KRXPreferenceFeedResource> preferenceResource();
    // Writes the saved resources' pending changes at once and waits for them; NO when that failed.
    bool synchronizeFeedResources();

    // The loader of the channel's pictures (photo and video elements, script data items), made
    // with the merchant and carrying its identifier into the images' keys. The channel screens
    // install its maker (KRXFeedImageLoader::installMaker()); a merchant made before has none.
    const pf::IRef<KRXFeedImageLoader>& imageLoader() const { return _imageLoader; }
    using ImageLoaderMaker = pf::IRef<KRXFeedImageLoader> (*)(const std::optional<std::string>& merchantIdentifier);
    static void setImageLoaderMaker(ImageLoaderMaker maker);

protected:
    ~KRXMerchant() override;

private:
    std::string preferencesPath();

    std::mutex _preferencesLock;  // the store's creation
    pf::Ref<KRXPreferenceFeedResource> _preferences;
    // Makes each change of the script storages' dictionary (read, change, write back) whole.
    std::mutex _storagesLock;
    const pf::Ref<KRXDictionaryFeedResource> _sessionResource = pf::make<KRXDictionaryFeedResource>();
    std::mutex _queueLock;
    pf::Ref<UQPaymentQueueClient> _paymentQueueClient;
    pf::Ref<UQPaymentQueue> _paymentQueue;
    pf::IRef<KRXFeedImageLoader> makeImageLoader() const;
    pf::IRef<KRXFeedImageLoader> _imageLoader;  // made after the base, so the identifier is known
};
