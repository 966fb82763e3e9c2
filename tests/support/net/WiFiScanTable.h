#pragma once

#include "platform/network/WiFiService.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vtest {

// The four networks every Wi-Fi backend's scan test finds, in this order: "Home" (RSN, PSK,
// strength 0.5, channel 6), "Office" (RSN, 802.1X), "Cafe" (open) and "Old" (WEP).
inline void expectTheScanTable(const std::vector<pf::WiFiNetwork>& found) {
    ASSERT_EQ(found.size(), 4u);
    struct Row {
        const char* ssid;
        std::optional<std::vector<int>> rsn;
        bool wep;
    } rows[] = {{"Home", std::vector<int>{pf::kWiFiAKMPSK}, false},
                {"Office", std::vector<int>{pf::kWiFiAKM8021X}, false},
                {"Cafe", std::nullopt, false},
                {"Old", std::nullopt, true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(found[i].ssid, rows[i].ssid);
        EXPECT_EQ(found[i].rsnSelectors, rows[i].rsn) << rows[i].ssid;
        EXPECT_EQ(found[i].wpaSelectors, std::nullopt) << rows[i].ssid;
        EXPECT_EQ(found[i].isWEP, rows[i].wep) << rows[i].ssid;
        EXPECT_FALSE(found[i].isDirected);
    }
    EXPECT_DOUBLE_EQ(found[0].scaledRSSI, 0.5);
    EXPECT_EQ(found[0].bssid, "02:00:00:00:00:0a");
    EXPECT_EQ(found[0].channel, 6);
}

}  // namespace vtest
