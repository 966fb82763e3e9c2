#pragma once

#include "media/model/GXMerchantInterface.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URLRequest.h"

#include <mutex>
#include <optional>
#include <string>

class GXControl;
class GXMerchantInfo;
class KRXVendorBag;
class QVMutableURLRequestProperties;
namespace pf {
class Error;
}

// A content provider: the media store or a channel, described by its vendor bag. The coordinator
// makes one per identifier and keeps it until exit; two merchants are equal only when they are
// the same object.
class GXMerchant : public pf::Object, public GXMerchantInterface {
public:
    // A merchant without information (no identifier).
    GXMerchant();
    explicit GXMerchant(pf::Ref<GXMerchantInfo> info);

    // Null when the bag gives no information.
    static pf::Ref<GXMerchant> initWithVendorBag(pf::Ref<KRXVendorBag> bag);
    // A merchant whose bag holds only the identifier; null without one.
    static pf::Ref<GXMerchant> initWithIdentifier(const std::optional<std::string>& identifier);
    // The bag of the dictionary {"merchant": identifier}.
    static pf::Ref<KRXVendorBag> vendorBagForIdentifier(const std::string& identifier);

    // The merchant assigned to an object: a URL document's, a control's (as merchantForControl
    // finds it), a mediator's control's; `defaultMerchant` when none.
    static pf::Ref<GXMerchant> merchantForObject(const pf::Object& object, pf::Ref<GXMerchant> defaultMerchant = nullptr);
    // The merchant named by the control's "GXMerchantID", its own or the nearest one its superviews
    // carry; `defaultMerchant` when none is named or the coordinator knows no such merchant.
    static pf::Ref<GXMerchant> merchantForControl(const GXControl& control, pf::Ref<GXMerchant> defaultMerchant = nullptr);
    // The merchant a page dictionary names under "GXMerchantID"; null when it names none known.
    static pf::Ref<GXMerchant> merchantForObject(const pf::Value& dictionary);
    // The first enabled merchant, not hidden by parental controls, that claims the URL.
    static pf::Ref<GXMerchant> merchantWithClosestAffinityToURL(const std::string& url);
    // The merchants the shell names: the media store, the Duzuraz channel, "pindle".
    static pf::Ref<GXMerchant> lmrs();
    static pf::Ref<GXMerchant> carrow();
    static pf::Ref<GXMerchant> pindle();

    // Takes a new bag of the same merchant; false (and no change) for another merchant's.
    virtual bool updateWithVendorBag(const pf::Ref<KRXVendorBag>& bag);

    pf::Ref<GXMerchantInfo> info() const;
    void setInfo(pf::Ref<GXMerchantInfo> info);

    std::optional<std::string> identifier() const override;
    // Left empty on the box: a merchant needs no account unless its kind names one.
    GXAccountType* accountType() const override { return nullptr; }
    pf::Value infoMetadataValue(const std::string& key) const override;
    bool isLumoraFeedMerchant() const override;
    virtual bool enabled() const;
    void setEnabled(bool enabled);

    // Stores the identifier under "GXMerchantID"; false when the merchant has none. Subclasses may
    // mark more of the dictionary (the items of a page).
    virtual bool assignToDictionary(pf::Value& dictionary) const;
    void assignToControl(GXControl& control) const;

    // The appliance descriptions the merchant adds to the main menu.
    virtual pf::Value appDefinitions();
    // Store requests carry the box's neutral headers under their own, and never a cached answer.
    virtual void decorateRequestProperties(QVMutableURLRequestProperties& properties);
    // The merchant's request for the URL, waiting as long as the merchant's requests wait.
    pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                 const std::optional<std::string>& method,
                                                                 const std::optional<pf::Bytes>& body = std::nullopt);
    // The same with a time-out of the caller's. Subclasses change requests here; an override
    // brings the form above back into its scope with a using-declaration.
    virtual pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                         const std::optional<std::string>& method,
                                                                         const std::optional<pf::Bytes>& body,
                                                                         double timeout);
    // How long the merchant's requests wait for an answer, in seconds: 20 unless the merchant says.
    virtual double requestTimeoutInterval() const { return 20.0; }

    std::string localizedStringForKey(const std::string& key) override;
    virtual pf::Ref<pf::Error> merchantErrorForError(const pf::Error& error);
    virtual pf::Value evaluatePlist(const pf::Value& plist) { return plist; }
    virtual bool hasAffinityToURL(const std::string& url) { return false; }

    std::string description() const override;

protected:
    ~GXMerchant() override;

private:
    mutable std::mutex _lock;
    pf::Ref<GXMerchantInfo> _info;
};
