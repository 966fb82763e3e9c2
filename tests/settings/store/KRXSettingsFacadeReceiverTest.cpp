// The wireless display's settings, from the facade's or the device's write to what the receiver
// service does with a sender, with the shell's agent as its user interface.
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/receiver/OlventSender.h"
#include "receiver/HNOlventPINControl.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/PFDeviceKRXAdditions.h"
#include "tests/platform/receiver/OlventTestSupport.h"
#include "tests/receiver/OlventScreenFixture.h"
#include "ui/controllers/GXDialog.h"

#include <gtest/gtest.h>

namespace {

using olventtest::RecordingSender;
using olventtest::runUntil;

class ReceiverSettings : public olventagenttest::OlventScreenTest {
protected:
    KRXSettingsFacade& facade() {
        if (!_facade) _facade = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
        return *_facade;
    }

    // Another sender, saying hello as `hello` says.
    void connect(RecordingSender& sender, const pf::OlventSender::Hello& hello) {
        sender.sender = pf::OlventSender::senderForService(*service, sender.handlers());
        sender.sender->hello(hello);
    }
    static pf::OlventSender::Hello hello(const std::string& name, bool canVerify,
                                         std::optional<std::string> key = std::nullopt) {
        pf::OlventSender::Hello hello;
        hello.name = name;
        hello.canVerify = canVerify;
        hello.pairingKey = std::move(key);
        return hello;
    }

    // A new service over the same box, the old one and every copy of its state gone; the agent
    // registers with it as the shell's does at start.
    void restartService() {
        sender = nullptr;
        service->invalidate();
        service = pf::make<pf::OlventReceiverService>();
        OlventReceiverUIXPCServer_UseServiceForTesting(service);
        OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate>(agent));
        ASSERT_TRUE(runUntil([&] { return service->status()["delegate"].boolValue(); }));
    }

    bool settled(const char* setting, bool value) {
        return runUntil([&] { return service->status()["settings"][setting].boolValue() == value; });
    }

private:
    pf::Ref<KRXSettingsFacade> _facade;
};

}  // namespace

TEST_F(ReceiverSettings, VerifyingNewDevicesAsksANewSenderForTheCodeOnceAndTurnsAwayOneThatCannotShowIt) {
    facade().setOlventVerifyDevicesIsEnabled(true);
    ASSERT_TRUE(settled("verifyDevices", true));

    RecordingSender old;
    connect(old, hello("Old Phone", false));
    ASSERT_TRUE(old.waitFor("refused unverified"));
    EXPECT_TRUE(runUntil([&] {
        ui().runUntilIdle();
        return GXDialog::isDialogPostedWithIdentifier("OlventIncompatibleSenderDialogIdentifier");
    })) << "the user is told why the sender was turned away";
    GXDialog::dismissDialogWithIdentifier("OlventIncompatibleSenderDialogIdentifier");

    RecordingSender laptop;
    connect(laptop, hello("Laptop", true));
    ASSERT_TRUE(laptop.waitFor("pin"));
    HNOlventPINControl* shown = nullptr;
    ASSERT_TRUE(runUntil([&] {
        ui().runUntilIdle();
        return (shown = findOnScreen<HNOlventPINControl>()) != nullptr;
    }));
    EXPECT_EQ(shown->deviceName(), std::optional<std::string>("Laptop"));
    laptop.sender->sendPIN(shown->pin());
    ASSERT_TRUE(laptop.waitFor("welcome"));
    ASSERT_TRUE(laptop.pairingKey);
    EXPECT_TRUE(runUntil([&] {
        ui().runUntilIdle();
        return !GXDialog::isDialogPostedWithIdentifier("OlventOnScreenCodeDialogIdentifier");
    })) << "the code goes once the sender is in";

    // Known after a restart: no code.
    restartService();
    RecordingSender back;
    connect(back, hello("Laptop", true, laptop.pairingKey));
    ASSERT_TRUE(back.waitFor("welcome"));
    EXPECT_FALSE(back.has("pin"));

    // Switched off, a sender that cannot verify itself is let in again.
    facade().setOlventVerifyDevicesIsEnabled(false);
    ASSERT_TRUE(settled("verifyDevices", false));
    RecordingSender plain;
    connect(plain, hello("Old Phone", false));
    EXPECT_TRUE(plain.waitFor("welcome"));
}

TEST_F(ReceiverSettings, TheReceiverGoesByTheNameTheUserGaveTheBoxAndFollowsItsChange) {
    for (const char* name : {"Den", "Meeting Room 4"}) {
        PFDeviceKRXAdditions::currentDevice().setHWDeviceName(name);
        ASSERT_TRUE(runUntil([&] { return service->status()["name"].stringValue() == name; })) << name;
        RecordingSender phone;
        connect(phone, hello("Phone", false));
        ASSERT_TRUE(phone.waitFor("welcome"));
        EXPECT_TRUE(phone.has(std::string("named ") + name));
    }
    // Kept across a restart of the receiver.
    restartService();
    EXPECT_EQ(service->status()["name"].stringValue(), "Meeting Room 4");
}

TEST_F(ReceiverSettings, ConferenceRoomDisplayIsToldToEverySenderLetIn) {
    RecordingSender before;
    connect(before, hello("Phone", false));
    ASSERT_TRUE(before.waitFor("welcome"));
    EXPECT_FALSE(before.has("conference room"));

    facade().setOlventCRDModeType(1);
    ASSERT_TRUE(settled("conferenceRoomMode", true));
    RecordingSender visitor;
    connect(visitor, hello("Visitor", false));
    ASSERT_TRUE(visitor.waitFor("welcome"));
    EXPECT_TRUE(visitor.has("conference room"));
    restartService();
    EXPECT_TRUE(service->status()["settings"]["conferenceRoomMode"].boolValue());

    // Any other type is no conference room.
    facade().setOlventCRDModeType(2);
    ASSERT_TRUE(settled("conferenceRoomMode", false));
    RecordingSender after;
    connect(after, hello("Phone", false));
    ASSERT_TRUE(after.waitFor("welcome"));
    EXPECT_FALSE(after.has("conference room"));
}
