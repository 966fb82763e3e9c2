#pragma once

#include "merchants/KRXMerchant.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "ui/widgets/GXStoreMerchantInterface.h"

#include <functional>
#include <memory>
#include <mutex>

class KRXScriptContextInterface;

// Posted (object: the merchant) once a bootstrap installation's resources are in place and its
// script was started.
inline constexpr const char* LMRSMerchantDidInstallResourcesNotification = "LMRSMerchantDidInstallResourcesNotification";

// The merchant of the media store ("lmrs"): always enabled, its texts and values come from the
// resource archives it installs, its script runs in a context of its own, and it claims the
// store's hosts.
class KRXMerchant_LMRS final : public KRXMerchant, public GXStoreMerchantInterface {
public:
    using KRXMerchant::KRXMerchant;

    std::optional<std::string> identifier() const override;
    GXAccountType* accountType() const override;
    bool enabled() const override { return true; }

    // The store merchant installs its bootstrap resources with each bag it takes.
    bool updateWithVendorBag(const pf::Ref<KRXVendorBag>& bag) override;
    void decorateRequestProperties(QVMutableURLRequestProperties& properties) override;
    // The store's headers, with the showHD parameter following the HD setting; the store identity
    // only for hosts the signed store bag names.
    using GXMerchant::generateRequestForURLHeadersMethodBodyTimeout;
    pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                 const std::optional<std::string>& method,
                                                                 const std::optional<pf::Bytes>& body,
                                                                 double timeout) override;
    // The store's answers may take a minute.
    double requestTimeoutInterval() const override { return 60.0; }
    // The store front's headers (only the neutral ones for a host the signed store bag does not
    // name), the given headers laid over them, and for a store host the active account's "X-Dsid".
    static pf::HTTPHeaderFields storeHeaderFieldsForURL(const pf::URL& target, const pf::Value& headers);
    // https URLs whose whole host matches one of the store bag's host patterns.
    bool hasAffinityToURL(const std::string& url) override;
    // One description per ".appliance" file the program ships.
    pf::Value appDefinitions() override;

    // While resources install, every name answers itself; else the installed resources' value,
    // or the name.
    pf::Value feedResourceNamed(const std::string& name) override;

    std::shared_ptr<KRXScriptContextInterface> javaScriptContext() const;
    bool installingResources() const;

    // Runs the bag's script (https URL, inline text, or both); `completion` (succeeded, evaluated)
    // runs once, after every form has run.
    void _installJavascriptWithConfigurationCompletionHandler(std::function<void(bool, bool)> completion);
    void _installBootstrapResources();

    // The URL with its showHD parameter set for the HD setting.
    static std::string urlStringWithHDPreference(const std::string& url, bool preferHD);

private:
    ~KRXMerchant_LMRS() override;

    mutable std::mutex _monitor;
    std::shared_ptr<KRXScriptContextInterface> _javaScriptContext;
    bool _installingResources = false;
    uint64_t _installation = 0;  // which installation is the latest
};
