/*
 * Draws the network set-up screens with fixed data and writes their screenshots to gallery sheets.
 * The tests check no values themselves; the pictures are the outcome. Each test runs once for 720
 * and once for 1080, collects its images in shots and ends by writing them under a sheet name and
 * that number.
 */
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/network/KRXDottedQuadEntryController.h"
#include "settings/network/KRXHXNetworkMenuController.h"
#include "settings/network/KRXHXPasswordEntryController.h"
#include "settings/network/KRXHXWEPPasswordMenuController.h"
#include "settings/network/KRXSetupTextController.h"

#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/support/ui/GallerySheet.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

namespace {

// The set-up's screens as they are drawn, on one sheet per screen size, for a person to look at.
class NetworkSetupGallery : public settingstest::SettingsScreenTest, public testing::WithParamInterface<int> {
protected:
    NetworkSetupGallery() {
        // Done in the constructor, which gtest runs before SetUp. The 720 run keeps the size the
        // base class starts with.
        if (GetParam() == 1080) screenSize = {1920, 1080};
    }
    void shoot(pf::Ref<GXController> screen) {
        open(screen);
        shots.push_back(ui().screenshot());
    }
    std::vector<pf::Ref<pf::Image>> shots;
};

TEST_P(NetworkSetupGallery, FourScreens) {
    pf::WiFiNetwork record;
    record.ssid = "Home";
    record.isWEP = true;
    auto network = GXHarbexNetwork::networkWithWiFiNetwork(record);
    shoot(KRXHXPasswordEntryController::initForNetwork(network, false, nullptr));
    shoot(KRXHXWEPPasswordMenuController::initForNetwork(network, nullptr));
    auto status = KRXSetupTextController::initWithTitle("Setting Up", "Joining \"Home\"", "Press Menu to cancel");
    status->setShowSpinner(true);
    shoot(status);
    auto entry = KRXDottedQuadEntryController::initWithTitle(GXLocalizedString("NetworkSetupIPConfigTitle"),
                                                             GXLocalizedString("NetworkSetupIPPromptText"),
                                                             std::string("IP Address"), nullptr);
    // Filled in so that the sheet shows the screen with an address in it.
    entry->setDottedQuad("192.168.1.20");
    shoot(entry);
    vtest::writeGallerySheet(shots, "netsetup", GetParam());
}

TEST_P(NetworkSetupGallery, TheChooserAndItsFailure) {
    GXHarbexManager::resetForTesting();
    {
        // The fakes live only inside this block; the shared monitor and manager are reset after
        // it, once the fakes are gone.
        vtest::FakeNetworkServices net;
        std::vector<pf::WiFiNetwork> found;
        for (const char* name : {"Home", "Café Corner", "Office Guest", "b-net"}) {
            pf::WiFiNetwork record;
            record.ssid = name;
            found.push_back(record);
        }
        net.wifi.setAccessPoints(found);
        // Makes joining this one network fail, so that the second picture shows the chooser after
        // a failure.
        net.wifi.setAssociationResult("b-net", -3924);
        auto chooser = KRXHXNetworkMenuController::initWithNotifying(nullptr, false);
        shoot(chooser);
        // The networks were handed over with "b-net" last, yet it is row 0: rows follow the
        // chooser's own order and not that of the scan.
        chooser->itemSelected(0);  // "b-net", first in order, refuses the password
        ui().settle();
        shots.push_back(ui().screenshot());
        vtest::writeGallerySheet(shots, "netchooser", GetParam());
        // The screens belong to ui(), which outlives this block, so they are removed while the
        // fake services still exist.
        ui().stack()._removeAllControllersForTesting();
    }
    GXNetworkMonitor::sharedInstance()->resetForTesting();
    GXHarbexManager::resetForTesting();
}

INSTANTIATE_TEST_SUITE_P(Lines, NetworkSetupGallery, testing::Values(720, 1080));

}  // namespace
