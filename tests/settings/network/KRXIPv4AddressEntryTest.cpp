#include "settings/network/KRXDottedQuadEntryController.h"
#include "settings/network/KRXIPv4AddressEntryControl.h"
#include "settings/network/KRXIPv4AddressSelectionControl.h"

#include "platform/graphics/Image.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settingstest::SettingsScreenTest;

class EntryRecorder final : public pf::Object, public KRXDottedQuadEntryDelegate {
public:
    void entryComplete(KRXDottedQuadEntryController& entry) override { entered.push_back(entry.dottedQuad()); }
    std::vector<std::string> entered;
};

class EditRecorder final : public pf::Object, public KRXIPv4AddressEntryDelegate {
public:
    void textDidChange(KRXIPv4AddressEntryControl&) override { ++changes; }
    void textDidEndEditing(KRXIPv4AddressEntryControl&) override { ++ends; }
    int changes = 0;
    int ends = 0;
};

class KRXIPv4AddressEntryTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        // A known octet picture: 90 x 60 pixels.
        std::vector<uint32_t> pixels(90 * 60, 0xff808080);
        ASSERT_TRUE(pf::Image::imageWithPixels(90, 60, pixels.data())
                        ->writePNGToFile(root().path() + "/Applications/Vimmera.app/NewUI/IPv4OctetBackground@720.png"));
    }
    static std::string octet(KRXIPv4AddressSelectionControl& picker, int index) {
        std::string digits;
        for (int place = 0; place < 3; ++place) digits += std::to_string(picker.digitValue(index * 3 + place));
        return digits;
    }
    static void select(KRXIPv4AddressSelectionControl& picker, int index) {
        while (picker.selection() != index) picker.moveSelectionRight();
    }
    bool send(KRXIPv4AddressEntryControl& control, int32_t action, const std::string& characters = {}) {
        pf::Value info = characters.empty() ? pf::Value() : pf::Value::dictionary({{kGXKeyEventCharactersKey, characters}});
        auto event = pf::make<GXEvent>(action, 1, 0.0, 0, info);
        return control.gxEventAction(*event);
    }
    int32_t lastSound() { return ui().soundsPlayed().empty() ? -1 : ui().soundsPlayed().back(); }
};

TEST_F(KRXIPv4AddressEntryTest, DigitEditingKeepsEveryOctetAtMost255) {
    struct Case {
        const char* octet;
        enum { kUp, kDown, kTyped } change;
        int place;
        int typed;
        const char* result;
        bool answer;
    };
    const Case cases[] = {
        {"255", Case::kUp, 1, 0, "205", true},   {"199", Case::kUp, 0, 0, "255", true},
        {"067", Case::kDown, 0, 0, "255", true}, {"249", Case::kUp, 1, 0, "255", true},
        {"209", Case::kDown, 1, 0, "255", true}, {"253", Case::kTyped, 2, 7, "250", false},
        {"199", Case::kTyped, 0, 3, "099", false}, {"100", Case::kTyped, 0, 2, "200", true},
        {"009", Case::kDown, 2, 0, "008", true}, {"000", Case::kDown, 2, 0, "009", true},
    };
    auto picker = pf::make<KRXIPv4AddressSelectionControl>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.octet) + " -> " + c.result);
        picker->setIPAddress(std::string("1.2.") + c.octet + ".4");
        select(*picker, 6 + c.place);
        bool answer = c.change == Case::kUp     ? picker->incrementSelection()
                      : c.change == Case::kDown ? picker->decrementSelection()
                                                : picker->setValueAtSelection(c.typed);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(octet(*picker, 2), c.result);
        EXPECT_EQ(picker->selection(), 6 + c.place) << "editing never moves the selection";
        EXPECT_EQ(octet(*picker, 1), "002");
    }
    select(*picker, KRXIPv4AddressSelectionControl::kDoneSelection);
    EXPECT_FALSE(picker->incrementSelection());
    EXPECT_FALSE(picker->setValueAtSelection(1));
}

TEST_F(KRXIPv4AddressEntryTest, AddressesReadAndWriteAsDottedQuads) {
    auto picker = pf::make<KRXIPv4AddressSelectionControl>();
    picker->setIPAddress("10.1");
    EXPECT_EQ(octet(*picker, 0) + "." + octet(*picker, 1) + "." + octet(*picker, 2) + "." + octet(*picker, 3),
              "010.001.000.000");
    EXPECT_EQ(picker->ipAddress(), "10.1.0.0");
    picker->setIPAddress("300.1.1.1.9");
    EXPECT_EQ(octet(*picker, 0), "300") << "shown as given, no clamping";
    EXPECT_EQ(picker->ipAddress(), "300.1.1.1");
    picker->setIPAddress("1.10.0.255");
    EXPECT_EQ(octet(*picker, 0) + octet(*picker, 1) + octet(*picker, 2) + octet(*picker, 3), "001010000255");
    EXPECT_EQ(picker->ipAddress(), "1.10.0.255");
    picker->reset();
    EXPECT_EQ(picker->ipAddress(), "0.0.0.0");
}

TEST_F(KRXIPv4AddressEntryTest, TheRemoteDrivesThePickerWithItsSounds) {
    auto control = pf::make<KRXIPv4AddressEntryControl>();
    auto edits = pf::make<EditRecorder>();
    control->setDelegate(pf::IWeak<KRXIPv4AddressEntryDelegate>(edits));
    auto& picker = *control->addressPicker();
    control->setString("192.168.1.253");

    EXPECT_TRUE(send(*control, kGXRemoteLeftButton));
    EXPECT_TRUE(picker.doneButtonSelected()) << "Left on digit 0 goes to Done";
    EXPECT_EQ(lastSound(), 12);
    EXPECT_TRUE(send(*control, kGXRemoteUpButton));
    EXPECT_EQ(lastSound(), 16) << "Up on Done changes nothing";
    EXPECT_EQ(control->stringValue(), "192.168.1.253");
    EXPECT_TRUE(send(*control, kGXRemoteRightButton));
    EXPECT_EQ(picker.selection(), 0) << "Right on Done goes to digit 0";
    EXPECT_TRUE(send(*control, kGXRemoteSelectButton));
    EXPECT_EQ(lastSound(), 11) << "Select on a digit";

    EXPECT_TRUE(send(*control, kGXKeyEvent, "1"));
    EXPECT_EQ(picker.selection(), 1) << "a typed digit moves right";
    EXPECT_EQ(lastSound(), 12);
    EXPECT_TRUE(send(*control, kGXKeyEvent, "\xEF\x9C\xBE"));
    EXPECT_EQ(picker.selection(), 0) << "the delete key moves left";
    select(picker, 11);
    EXPECT_TRUE(send(*control, kGXKeyEvent, "7"));
    EXPECT_EQ(lastSound(), 17);
    EXPECT_EQ(picker.selection(), 11) << "a refused digit stays";
    EXPECT_EQ(control->stringValue(), "192.168.1.250");
    EXPECT_TRUE(send(*control, kGXKeyEvent, "x")) << "other characters are consumed without effect";
    EXPECT_EQ(control->stringValue(), "192.168.1.250");
    EXPECT_FALSE(send(*control, kGXRemoteMenuButton)) << "Menu is left to the screen";
    EXPECT_TRUE(send(*control, kGXRemoteTouchDown));
    EXPECT_EQ(control->stringValue(), "192.168.1.255") << "below 0 wraps to the largest the octet allows";
    EXPECT_EQ(edits->changes, 2);

    select(picker, KRXIPv4AddressSelectionControl::kDoneSelection);
    EXPECT_EQ(edits->ends, 0);
    EXPECT_TRUE(send(*control, kGXRemotePlayPauseSelectButton));
    EXPECT_EQ(lastSound(), 14);
    EXPECT_EQ(edits->ends, 1);
    control->reset();
    EXPECT_EQ(edits->changes, 3) << "a reset is a change";
}

TEST_F(KRXIPv4AddressEntryTest, ThePickerScalesToItsOctetPicture) {
    auto picker = pf::make<KRXIPv4AddressSelectionControl>();
    pf::Rect preferred = picker->preferredFrameForScreenSize({1280, 720});
    EXPECT_DOUBLE_EQ(preferred.size.height, 60);
    picker->setFrame({0, 0, 10, 60});
    const double d = picker->dotLayer(0)->frame().size.width;
    ASSERT_GT(d, 0);
    EXPECT_DOUBLE_EQ(picker->octetBackgroundLayer(3)->frame().origin.x, 270 + 9 * d);
    EXPECT_DOUBLE_EQ(picker->doneLayer()->frame().origin.x, 375 + 9 * d);
    EXPECT_DOUBLE_EQ(picker->frame().size.width, preferred.size.width);
    EXPECT_DOUBLE_EQ(picker->frame().size.width, picker->doneLayer()->frame().origin.x + picker->doneLayer()->frame().size.width);
    const pf::Rect widget = picker->selectionWidget()->frame();
    EXPECT_DOUBLE_EQ(widget.size.width, 46.5);
    EXPECT_DOUBLE_EQ(widget.size.height, 87);
    EXPECT_DOUBLE_EQ(widget.origin.x + widget.size.width / 2, 15) << "centred on the first cell";

    auto control = pf::make<KRXIPv4AddressEntryControl>();
    control->setLabel(std::string("IP Address"));
    pf::Size size = control->preferredSizeFromScreenSize({1280, 720});
    const double pickerWidth = control->addressPicker()->preferredFrameForScreenSize({1280, 720}).size.width;
    EXPECT_FLOAT_EQ(control->labelPadding(), float(0.06 * pickerWidth));
    EXPECT_NEAR(size.width, control->labelLayer()->renderedSize().width + control->labelPadding() + pickerWidth, 1e-3);
}

TEST_F(KRXIPv4AddressEntryTest, TheDottedQuadScreenHandsOnTheAddress) {
    auto recorder = pf::make<EntryRecorder>();
    auto entry = KRXDottedQuadEntryController::initWithTitle("IP Address", "Enter the address.", std::nullopt,
                                                             pf::IWeak<KRXDottedQuadEntryDelegate>(recorder));
    entry->setDottedQuad("10.0.1.2");
    open(entry);
    EXPECT_DOUBLE_EQ(entry->header()->frame().origin.y, 590.4);
    EXPECT_DOUBLE_EQ(entry->prompt()->frame().origin.y, 543.6);
    EXPECT_DOUBLE_EQ(entry->editor()->frame().origin.y, 367.2);
    EXPECT_NEAR(entry->editor()->frame().origin.x + entry->editor()->frame().size.width / 2, 640, 1e-3);
    EXPECT_EQ(entry->editor()->stringValue(), "10.0.1.2");

    entry->textDidEndEditing(*entry->editor());
    entry->editor()->reset();
    entry->textDidEndEditing(*entry->editor());
    EXPECT_EQ(recorder->entered, (std::vector<std::string>{"10.0.1.2", ""})) << "0.0.0.0 is no address";

    auto alone = KRXDottedQuadEntryController::initWithTitle("DNS", "Enter the server.", std::nullopt, nullptr);
    alone->setDottedQuad("1.2.3.4");
    alone->editor()->setString("5.6.7.8");
    alone->textDidEndEditing(*alone->editor());
    EXPECT_EQ(alone->dottedQuad(), "1.2.3.4") << "without a delegate the end of editing is ignored";
}

}  // namespace
