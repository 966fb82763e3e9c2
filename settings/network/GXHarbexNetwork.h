#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/network/WiFiService.h"

#include <optional>
#include <string>

// Security types of a wireless network.
inline constexpr int kGXHarbexSecurityOpen = 0;
inline constexpr int kGXHarbexSecurityWEP = 1;
inline constexpr int kGXHarbexSecurityWPAPersonal = 2;
inline constexpr int kGXHarbexSecurityWPAEnterprise = 3;
inline constexpr int kGXHarbexSecurityWPA2Personal = 4;
inline constexpr int kGXHarbexSecurityWPA2Enterprise = 5;

// One wireless network as the Wi-Fi service describes it. Main thread.
class GXHarbexNetwork final : public pf::Object {
public:
    explicit GXHarbexNetwork(std::optional<pf::WiFiNetwork> record);
    static pf::Ref<GXHarbexNetwork> networkWithWiFiNetwork(pf::WiFiNetwork record);
    // Scans for the name; the answer arrives as GXHarbexNetworkScanResultsAvailable. Always true.
    static bool asyncNetworkWithNameError(const std::string& name, pf::Ref<pf::Error>* error);

    std::optional<std::string> name() const;
    int securityType() const;
    bool isDirected() const { return _directed; }
    void setDirected(bool directed) { _directed = directed; }
    // The record the service gave, with what was merged or set into it since.
    const std::optional<pf::WiFiNetwork>& wiFiNetworkRef() const { return _record; }
    std::optional<pf::WiFiNetwork>& mutableWiFiNetworkRef() { return _record; }

    // Keeps the password with the record for the join (never logged); false when there is no
    // record to keep it in.
    bool asyncAssociateUsingPasswordError(const std::optional<std::string>& password, pf::Ref<pf::Error>* error);

    std::string description() const override;

private:
    ~GXHarbexNetwork() override = default;
    std::optional<pf::WiFiNetwork> _record;
    bool _directed = false;
};
