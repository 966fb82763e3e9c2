#pragma once

#include "channels/pages/KRXFeedResource.h"
#include "platform/markupkit/LKAppDataStore.h"
#include "shell/merchants/GXMerchant.h"

#include <functional>
#include <mutex>

class GXController;
class KRXFeedImageLoader;
class QVMutableURLRequestProperties;
class UQPaymentQueue;
class UQPaymentQueueClient;

// A merchant of the box's applications: a folder of its own, resources that its pages and
// scripts look up by name (its bag's, saved ones, installed ones, the system's), and the root
// screen its channel opens with (subclasses supply it).
// Its "preferences.plist" has one writer, the merchant: the markup kit's script storages go through
// it too (as one dictionary of storages beside the resources), so neither overwrites the other.
class KRXMerchant : public GXMerchant, public KRXReadWriteFeedResource, public LKAppDataStore {
public:
    KRXMerchant();
    explicit KRXMerchant(pf::Ref<GXMerchantInfo> info);

    // First hit of: the bag's feed resources, the saved resources, the installed resources, the
    // system's values in the merchant's namespace. Null when none has the name.
    pf::Value feedResourceNamed(const std::string& name) override;
    // Saved in the merchant's "preferences.plist".
    void setFeedResourceNamed(const pf::Value& value, const std::string& name) override;
    // Clears the saved resources; the script storages stay.
    void clearFeedResources() override;

    pf::Value appDataNamed(const std::string& identifier) override;
    bool setAppDataNamed(const pf::Value::Dictionary& values, const std::string& identifier) override;

    std::string localizedStringForKey(const std::string& key) override;
    pf::Value evaluatePlist(const pf::Value& plist) override;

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
    // Resources that live as long as the merchant.
    pf::Value sessionResourceNamed(const std::string& name) const;
    void setSessionResourceNamed(pf::Value value, const std::string& name);
    void clearSessionResources();

    // The loader of the channel's pictures (photo and video elements, script data items), made
    // with the merchant and carrying its identifier into the images' keys.
    const pf::Ref<KRXFeedImageLoader>& imageLoader() const { return _imageLoader; }

protected:
    ~KRXMerchant() override;

    pf::Value savedResourceNamed(const std::string& name);

private:
    std::string preferencesPath();
    // Reads the saved preferences, lets `change` edit them and writes them back; _resourceLock held.
    bool updateSavedPreferences(const std::function<void(pf::Value&)>& change);

    std::mutex _resourceLock;
    pf::Value _sessionResource = pf::Value::dictionary();
    std::mutex _queueLock;
    pf::Ref<UQPaymentQueueClient> _paymentQueueClient;
    pf::Ref<UQPaymentQueue> _paymentQueue;
    pf::Ref<KRXFeedImageLoader> makeImageLoader() const;
    pf::Ref<KRXFeedImageLoader> _imageLoader;  // made after the base, so the identifier is known
};
