/*
 * Drives the address set-up flow of the wired interface against a fake configuration store and
 * checks the screens shown, the setup saved and the result reported. A test opens the flow, picks
 * row 0 (automatic) or row 1 (manual), then ends the entry screens one after another through
 * enter(), which works on whatever screen is on top. Saves land in net.store and are read back
 * with wired(); results collect in the recorder. The interface state has to be in the store before
 * a flow is opened, because the entry screens start from its values.
 */
#include "settings/network/KRXTCPIPConfigController.h"

#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/network/KRXIPv4AddressEntryControl.h"
#include "settings/network/KRXIPv4AddressSelectionControl.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using settingstest::SettingsScreenTest;

// Keeps the reports in order, so comparing the entire list catches a second report as well as a
// wrong one.
class ResultRecorder final : public pf::Object, public KRXTCPIPConfigDelegate {
public:
    void configurationComplete(bool success, int64_t interface) override { results.emplace_back(success, interface); }
    std::vector<std::pair<bool, int64_t>> results;
};

// The flow on the wired interface of the fake configuration store, which starts on DHCP.
class KRXTCPIPConfigControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        GXHarbexManager::resetForTesting();
        SettingsScreenTest::SetUp();
        ui().captureLog({kKRXSystemLog}, 5);
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, {"eth0", true, "192.0.2.20", "255.255.0.0", "192.0.2.1",
                                                                 {"192.0.2.99"}, "aa:00:00:00:00:01", ""});
        ui().settle();
    }
    // gtest calls TearDown before the fixture's members are destroyed, so the shared monitor and
    // manager are reset while net still exists.
    void TearDown() override {
        SettingsScreenTest::TearDown();
        GXNetworkMonitor::sharedInstance()->resetForTesting();
        GXHarbexManager::resetForTesting();
    }
    // The flow gets the recorder through a weak reference only; the fixture's own reference keeps
    // it alive for the length of the test.
    pf::Ref<KRXTCPIPConfigController> openFlow(bool forDNS) {
        auto flow = KRXTCPIPConfigController::initWithWireless(false, forDNS, pf::IWeak<KRXTCPIPConfigDelegate>(recorder));
        open(flow);
        return flow;
    }
    // Ends the entry screen on top with the address typed in (none: as it stands).
    KRXDottedQuadEntryController* enter(const std::optional<std::string>& address) {
        auto* entry = dynamic_cast<KRXDottedQuadEntryController*>(top());
        EXPECT_NE(entry, nullptr);
        // An ASSERT can't be used in a function that returns a value, so a wrong top screen is
        // recorded as a failure and the null is handed back without being used.
        if (!entry) return nullptr;
        if (address) entry->editor()->setString(*address);
        // Ending the edit is what passes the address on to the flow. The settle() after it lets
        // the next screen arrive, so the next top() or enter() finds that one.
        entry->textDidEndEditing(*entry->editor());
        ui().settle();
        return entry;
    }
    // Manual: a new address, mask and router as they stand, then that DNS server.
    pf::Ref<KRXTCPIPConfigController> walkManualTo(const std::string& dns) {
        // One enter() for each of the four screens, in the order the flow pushes them. A call too
        // many or too few would put the DNS address into the wrong field.
        auto flow = openFlow(false);
        flow->itemSelected(1);
        ui().settle();
        enter(std::string("10.0.0.5"));
        enter(std::nullopt);
        enter(std::nullopt);
        enter(dns);
        return flow;
    }
    std::optional<pf::NetworkSetup> wired() { return net.store.setup(pf::kNetworkInterfaceWired); }

    vtest::FakeNetworkServices net;
    pf::Ref<ResultRecorder> recorder = pf::make<ResultRecorder>();
};

TEST_F(KRXTCPIPConfigControllerTest, AManualAddressWalksFourScreensAndSavesOnce) {
    auto flow = openFlow(false);
    EXPECT_EQ(flow->selectedItem(), 0) << "the interface is on DHCP";
    flow->itemSelected(1);
    ui().settle();
    EXPECT_EQ(top(), flow->ipController());
    EXPECT_EQ(flow->ipController()->editor()->stringValue(), "192.0.2.20");
    enter(std::string("10.0.0.5"));
    EXPECT_EQ(top(), flow->maskController());
    EXPECT_EQ(flow->maskController()->editor()->stringValue(), "255.255.0.0");
    enter(std::nullopt);
    EXPECT_EQ(top(), flow->routerController());
    enter(std::string("10.0.0.1"));
    EXPECT_EQ(top(), flow->dnsController());
    EXPECT_EQ(flow->dnsController()->editor()->stringValue(), "192.0.2.99");
    // The first three screens only collect values; the save and the report wait for the end of the
    // DNS screen.
    EXPECT_TRUE(recorder->results.empty());
    enter(std::string("10.0.0.53"));

    EXPECT_EQ(recorder->results, (std::vector<std::pair<bool, int64_t>>{{true, 0}}));
    auto saved = wired();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->manual);
    EXPECT_EQ(saved->address, "10.0.0.5");
    EXPECT_EQ(saved->mask, "255.255.0.0");
    EXPECT_EQ(saved->router, "10.0.0.1");
    EXPECT_EQ(saved->dnsServers, std::vector<std::string>{"10.0.0.53"});
    EXPECT_EQ(top(), flow->dnsController()) << "the flow pops nothing itself";

    // Manual again starts on a new address screen at the address entered; the later screens
    // stand as last shown.
    pf::Ref<KRXDottedQuadEntryController> firstAddress(flow->ipController());
    ui().stack().popToController(pf::Ref<GXController>(flow));
    ui().settle();
    flow->itemSelected(1);
    ui().settle();
    // The reference held in firstAddress matters here: if the old screen had been freed, the new
    // one could be allocated at the same place and the two pointers would compare equal.
    EXPECT_NE(flow->ipController(), firstAddress.get());
    EXPECT_EQ(top(), flow->ipController());
    EXPECT_EQ(flow->ipController()->editor()->stringValue(), "10.0.0.5");
    // What is typed and left with Menu is gone the next time.
    flow->ipController()->editor()->setString("10.9.9.9");
    ui().stack().popToController(pf::Ref<GXController>(flow));
    ui().settle();
    flow->itemSelected(1);
    ui().settle();
    EXPECT_EQ(flow->ipController()->editor()->stringValue(), "10.0.0.5");
    enter(std::nullopt);
    EXPECT_EQ(top(), flow->maskController());
    EXPECT_EQ(flow->maskController()->editor()->stringValue(), "255.255.0.0");
}

TEST_F(KRXTCPIPConfigControllerTest, AScreenPushedAgainShowsItsFirstDigitSelected) {
    auto flow = openFlow(false);
    flow->itemSelected(1);
    ui().settle();
    enter(std::nullopt);
    // Read once and used to the end of the test, which relies on the flow showing the same mask
    // screen again after it was popped.
    KRXIPv4AddressSelectionControl* picker = flow->maskController()->editor()->addressPicker();
    // The selection, the digits drawn highlighted, and where the highlight and the arrows stand.
    auto shown = [&] {
        // One character for each of the twelve digits, '1' where highlighted, so a highlight left
        // behind on an old digit shows up as a second '1'.
        std::string digits;
        for (int i = 0; i < KRXIPv4AddressSelectionControl::kDigitCount; ++i) digits += picker->digitHighlighted(i) ? '1' : '0';
        return std::make_tuple(picker->selection(), digits, picker->selectionWidget()->frame(), picker->arrowsLayer()->frame());
    };
    const auto atFirst = shown();
    EXPECT_EQ(std::get<1>(atFirst), "100000000000");
    // Five steps right from digit 0 select digit 5, the sixth character of the string.
    for (int i = 0; i < 5; ++i) ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(picker->selection(), 5);
    EXPECT_EQ(std::get<1>(shown()), "000001000000");
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    // Menu went back to the address screen; ending that one pushes the mask screen a second time.
    enter(std::nullopt);
    ASSERT_EQ(top(), flow->maskController());
    EXPECT_EQ(shown(), atFirst) << "the selection and what shows it are back on the first digit";
}

TEST_F(KRXTCPIPConfigControllerTest, WithoutAServerDNSStaysAutomatic) {
    auto flow = walkManualTo("0.0.0.0");
    EXPECT_EQ(flow->routerController()->editor()->stringValue(), "192.0.2.1");
    auto saved = wired();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->manual);
    EXPECT_TRUE(saved->dnsServers.empty()) << "an empty DNS entry saves no server";
    EXPECT_EQ(recorder->results, (std::vector<std::pair<bool, int64_t>>{{true, 0}}));
}

// With forDNS set, row 1 leads straight to the DNS screen and the address screen is never made.
// Either row saves only the servers and leaves the interface on DHCP.
TEST_F(KRXTCPIPConfigControllerTest, TheDNSOnlyFlowKeepsTheAddressSettings) {
    auto manual = openFlow(true);
    EXPECT_EQ(manual->title(), GXLocalizedString("NetworkSetupDNSTitle"));
    manual->itemSelected(1);
    ui().settle();
    EXPECT_EQ(top(), manual->dnsController()) << "only the DNS screen";
    EXPECT_EQ(manual->ipController(), nullptr);
    enter(std::string("10.0.0.53"));
    auto saved = wired();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->manual) << "DHCP stays DHCP";
    EXPECT_EQ(saved->dnsServers, std::vector<std::string>{"10.0.0.53"});

    auto automatic = openFlow(true);
    // Row 0 has nothing to ask, so it saves and reports at once. This is the second entry in the
    // recorder, after the one from the manual flow.
    automatic->itemSelected(0);
    ui().settle();
    EXPECT_EQ(top(), automatic.get()) << "no entry screen";
    saved = wired();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->manual);
    EXPECT_TRUE(saved->dnsServers.empty()) << "DNS is automatic again";
    EXPECT_EQ(recorder->results, (std::vector<std::pair<bool, int64_t>>{{true, 0}, {true, 0}}));
}

TEST_F(KRXTCPIPConfigControllerTest, AFailedSaveIsLoggedAndReported) {
    // Has to be set before the walk, since the save happens when the last screen ends. The
    // delegate still hears exactly once, with false.
    net.store.setSaveFailure(1001);
    walkManualTo("10.0.0.53");
    EXPECT_EQ(recorder->results, (std::vector<std::pair<bool, int64_t>>{{false, 0}}));
    EXPECT_TRUE(logged("NET: Failed to save network configuration: "));
}

TEST_F(KRXTCPIPConfigControllerTest, TheAutomaticRowCanBeRefused) {
    auto flow = openFlow(false);
    flow->setShouldDisableAuto(true);
    EXPECT_TRUE(pf::dynamicCast<GXMenuItem>(flow->itemForRow(0))->isDimmed());
    EXPECT_FALSE(pf::dynamicCast<GXMenuItem>(flow->itemForRow(1))->isDimmed());
    // The row is selected directly although it is dimmed, so the flow itself has to refuse it:
    // sound 17 is played, nothing is reported and no screen is pushed.
    flow->itemSelected(0);
    ui().settle();
    EXPECT_EQ(ui().soundsPlayed().back(), 17);
    EXPECT_TRUE(recorder->results.empty());
    EXPECT_EQ(top(), flow.get());
}

}  // namespace
