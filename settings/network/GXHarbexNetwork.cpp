#include "settings/network/GXHarbexNetwork.h"

#include "platform/services/KRXLog.h"
#include "settings/network/GXHarbexManager.h"

#include <algorithm>

namespace {

std::string selectorList(const std::vector<int>& selectors) {
    std::string text;
    for (int selector : selectors) text += (text.empty() ? "" : ", ") + std::to_string(selector);
    return "[" + text + "]";
}

int largest(const std::vector<int>& selectors) {
    // Only the known suites compete: a newer one listed beside them (SAE) must not hide them.
    int found = 0;
    for (int selector : selectors)
        if (selector == pf::kWiFiAKM8021X || selector == pf::kWiFiAKMPSK || selector == 4) found = std::max(found, selector);
    return found;
}

}  // namespace

GXHarbexNetwork::GXHarbexNetwork(std::optional<pf::WiFiNetwork> record) : _record(std::move(record)) {}

pf::Ref<GXHarbexNetwork> GXHarbexNetwork::networkWithWiFiNetwork(pf::WiFiNetwork record) {
    return pf::make<GXHarbexNetwork>(std::move(record));
}

bool GXHarbexNetwork::asyncNetworkWithNameError(const std::string& name, pf::Ref<pf::Error>*) {
    GXHarbexManager::collectWirelessNetworksWithSSID(name);
    return true;
}

std::optional<std::string> GXHarbexNetwork::name() const {
    if (!_record) return std::nullopt;
    return _record->ssid;
}

int GXHarbexNetwork::securityType() const {
    if (!_record) return kGXHarbexSecurityOpen;
    if (_record->wpaSelectors) {
        _KRXForceLog(5, "GXLog", "NET: WPA element %@", selectorList(*_record->wpaSelectors));
        int selector = largest(*_record->wpaSelectors);
        if (selector == pf::kWiFiAKMPSK) return kGXHarbexSecurityWPAPersonal;
        if (selector == pf::kWiFiAKM8021X) {
            _KRXForceLog(5, "GXLog", "NET: WPA enterprise not supported");
            return kGXHarbexSecurityWPAEnterprise;
        }
    }
    if (_record->rsnSelectors) {
        _KRXForceLog(5, "GXLog", "NET: RSN element %@", selectorList(*_record->rsnSelectors));
        int selector = largest(*_record->rsnSelectors);
        if (selector == 4 || selector == pf::kWiFiAKMPSK) return kGXHarbexSecurityWPA2Personal;
        if (selector == pf::kWiFiAKM8021X) {
            _KRXForceLog(5, "GXLog", "NET: WPA2 enterprise not supported");
            return kGXHarbexSecurityWPA2Enterprise;
        }
        // WPA3 personal asks for a password as WPA2 personal does.
        if (std::find(_record->rsnSelectors->begin(), _record->rsnSelectors->end(), pf::kWiFiAKMSAE) !=
            _record->rsnSelectors->end())
            return kGXHarbexSecurityWPA2Personal;
    }
    return _record->isWEP ? kGXHarbexSecurityWEP : kGXHarbexSecurityOpen;
}

bool GXHarbexNetwork::asyncAssociateUsingPasswordError(const std::optional<std::string>& password,
                                                        pf::Ref<pf::Error>* error) {
    std::string shown = name().value_or("");
    _KRXForceLog(5, "GXLog", "NET: changing to network %@", shown);
    if (password) {
        if (!_record) {
            _KRXLog(3, kKRXSystemLog, "NET: failed to set password for network %@.", shown);
            return false;
        }
        _record->password = *password;
    }
    return GXHarbexManager::associateWithNetworkPasswordError(this, std::nullopt, error);
}

std::string GXHarbexNetwork::description() const {
    return "<GXHarbexNetwork " + name().value_or("(none)") + (_directed ? " directed>" : ">");
}
