#include "apps/settings/SettingsOlventCRDModeController.h"

#include "apps/settings/SettingsChooseSinglePhotoController.h"
#include "apps/settings/SettingsOlventCRDModePreviewView.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "receiver/KRXOlventCRDModeBackgroundFile.h"
#include "receiver/KRXOlventCRDModeMessageControl.h"
#include "receiver/KRXOlventCRDModeShroudController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace settingstest;

pf::Ref<KRXImage> picture(uint32_t colour) {
    std::vector<uint32_t> pixels(32 * 18, 0xFF000000u | colour);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(32, 18, pixels.data()), false);
}

// A chosen photo's proxy: its full-screen id, and the picture once "loaded".
class PhotoProxy final : public pf::Object, public GXImageProxy {
public:
    explicit PhotoProxy(std::optional<std::string> identifier, pf::Ref<KRXImage> cached = nullptr)
        : identifier(std::move(identifier)), cached(std::move(cached)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        return size == GXImageSizeLarge ? identifier : std::nullopt;
    }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override { return size == GXImageSizeLarge ? cached : nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

    std::optional<std::string> identifier;
    pf::Ref<KRXImage> cached;

private:
    ~PhotoProxy() override = default;
};

pf::IRef<GXImageProxy> proxyOf(const pf::Ref<PhotoProxy>& proxy) { return pf::IRef<GXImageProxy>(proxy, proxy.get()); }

class SettingsOlventCRDModeTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        SettingsScreenTest::SetUp();
        // The photo is copied out of the general-purpose image cache. That cache is made once per
        // process under the root of the test that first asks for it, so it is started afresh
        // under this test's root and dropped again as the test ends.
        useImageManager();
        std::filesystem::create_directories(cachePath());
        ui().captureLog({kKRXSystemLog}, 5);
        screen = pf::make<SettingsOlventCRDModeController>();
        open(screen);
    }
    void TearDown() override {
        screen = nullptr;
        SettingsScreenTest::TearDown();
    }
    static KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }
    GXListView& list() { return *screen->menuView()->list(); }
    GXMenuItem* row(int32_t section, int32_t index) {
        auto item = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, index));
        held = item ? *item : nullptr;
        return dynamic_cast<GXMenuItem*>(held.get());
    }
    void select(int32_t section, int32_t index) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, index));
        ui().runUntilIdle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    std::string focusText(int32_t section, int32_t index) {
        screen->listDidFocusItemAtIndexPath(list(), pf::IndexPath::make(section, index).get());
        return screen->preview()->instructions()->text();
    }
    // What the image cache names a picture's file with, so a test can stand in its way.
    static std::string cachedExtension() {
        auto images = GXImageManager::generalPurposeManager();
        images->writeImage(picture(0x202020), "probe", false);
        std::string path = images->cachedPathForImageID("probe").value_or("");
        return path.substr(path.rfind('.') + 1);
    }
    std::optional<std::string> background() { return facade().olventCRDModeBackgroundItem(); }

    pf::Ref<SettingsOlventCRDModeController> screen;
    pf::Ref<GXControl> held;
};

TEST_F(SettingsOlventCRDModeTest, TheRowsAndTheirMarks) {
    ASSERT_EQ(screen->numberOfSectionsInList(list()), 2);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(), 0), 3);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(), 1), 2);
    EXPECT_TRUE(top()->isLabelled("CRDModeController"));
    auto header = screen->listSectionHeaderForSection(list(), 1);
    ASSERT_TRUE(header && *header);
    EXPECT_EQ(static_cast<GXHorizontalDividerControl*>(header->get())->label(), text("OlventCRDModeCustomBackgroundDividerLabel"));
    EXPECT_FALSE(screen->listSectionHeaderForSection(list(), 0));

    EXPECT_EQ(row(0, 2)->text(), text("OlventCRDModeCustomMessageItem"));
    EXPECT_TRUE(row(0, 2)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool noneMarked, photoMarked;
    } cases[] = {
        {"no background", std::nullopt, true, false},
        {"a background", KRXOlventCRDModeBackgroundFile::pathForExtension("png"), false, true},
        {"a path that is not the background", std::string("/etc/hosts"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        facade().setOlventCRDModeBackgroundItem(c.stored);
        EXPECT_EQ(row(1, 0)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark), c.noneMarked);
        EXPECT_EQ(row(1, 1)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark), c.photoMarked);
        EXPECT_TRUE(row(1, 1)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    }
}

TEST_F(SettingsOlventCRDModeTest, TheFirstRowTurnsTheModeOnAndOffForTheReceiverToo) {
    auto receiver = KRXPreferences::preferencesForDomain("com.zelto.olvent");
    for (int64_t expected : {1, 0, 1}) {
        SCOPED_TRACE(expected);
        select(0, 0);
        EXPECT_EQ(facade().olventCRDModeType(), expected);
        EXPECT_TRUE(receiver->synchronize());
        EXPECT_EQ(receiver->boolForKeyDefaultValue("conferenceRoomMode", false), expected == 1);
        EXPECT_EQ(row(0, 0)->rightJustifiedText(), GXLocalizedString(expected == 1 ? "On" : "Off"));
    }
}

TEST_F(SettingsOlventCRDModeTest, TheFirstRowExplainsTheModeByTheScreenSaverTime) {
    struct Case {
        int64_t type, timeout;
        const char* key;
    } cases[] = {
        {1, -1, "OlventCRDModeEnabledNoSaverInstructionalText"},
        {1, 5, "OlventCRDModeEnabledWithSaverInstructionalText"},
        {0, -1, "OlventCRDModeDisabledNoSaverInstructionalText"},
        {2, 15, "OlventCRDModeDisabledWithSaverInstructionalText"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        facade().setOlventCRDModeType(c.type);
        facade().setScreenSaverTimeout(c.timeout);
        EXPECT_EQ(focusText(0, 0), text(c.key));
    }
    EXPECT_EQ(focusText(0, 1), "");
    EXPECT_EQ(focusText(1, 0), text("OlventCRDModeBackgroundNoneInstructionalText"));
    EXPECT_EQ(screen->preview()->accessibilityLabel(), text("OlventCRDModeBackgroundNoneInstructionalText"));
    EXPECT_EQ(screen->preview()->messageControl()->style(), KRXOlventCRDModeMessageControl::kStyleSmall);
}

TEST_F(SettingsOlventCRDModeTest, PreviewShowsTheCardAndPhotoOpensTheChooser) {
    select(0, 1);
    EXPECT_TRUE(dynamic_cast<KRXOlventCRDModeShroudController*>(top()));
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), screen.get());
    select(1, 1);
    auto* chooser = dynamic_cast<SettingsChooseSinglePhotoController*>(top());
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->selectionBlock());
}

TEST_F(SettingsOlventCRDModeTest, TheCustomMessageIsTypedClearedOrLeftAsItWas) {
    auto dialog = [this] {
        GXTextEntryDialog* found = nullptr;
        for (GXControl* control : ui().focusChain())
            if (auto* entry = dynamic_cast<GXTextEntryDialog*>(control)) found = entry;
        return found;
    };
    struct Case {
        const char* what;
        std::optional<std::string> typed;  // none: Menu
        std::optional<std::string> expected;
    } cases[] = {
        {"typed", std::string("Ask Sam for the remote"), std::string("Ask Sam for the remote")},
        {"left with Menu", std::nullopt, std::string("Ask Sam for the remote")},
        {"emptied", std::string(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onceModalWhen([&] { return dialog() != nullptr; }, [&] {
            GXTextEntryDialog* entry = dialog();
            ASSERT_TRUE(entry);
            if (!c.typed) {
                ui().press(kGXRemoteMenuButton);
                return;
            }
            entry->setInitialTextEntryText(*c.typed);
            entry->setFocusToGlyphNamed("Done");
            ui().press(kGXRemoteSelectButton);
        });
        select(0, 2);
        EXPECT_EQ(facade().olventCRDModeCustomMessage(), c.expected);
    }
}

TEST_F(SettingsOlventCRDModeTest, NoBackgroundClearsTheSettingAndLeavesTheFile) {
    const std::string file = KRXOlventCRDModeBackgroundFile::pathForExtension("png");
    ASSERT_TRUE(pf::writeFileAtomically(file, std::string("picture")));
    facade().setOlventCRDModeBackgroundItem(file);
    select(1, 0);
    EXPECT_FALSE(background());
    EXPECT_TRUE(pf::fileExists(file));
    EXPECT_TRUE(row(1, 0)->hasAccessoryOfType(kGXMenuItemAccessoryCheckMark));
}

TEST_F(SettingsOlventCRDModeTest, AChosenPhotoBecomesTheBackgroundAndReplacesTheOldOne) {
    // The old background under another extension than the new one's.
    const std::string old = KRXOlventCRDModeBackgroundFile::pathForExtension(cachedExtension() == "jpg" ? "png" : "jpg");
    ASSERT_TRUE(pf::writeFileAtomically(old, std::string("old picture")));
    facade().setOlventCRDModeBackgroundItem(old);
    // The photo arrives later, under its id; another id's picture changes nothing.
    auto chooser = pf::make<SettingsChooseSinglePhotoController>();
    open(chooser);
    auto proxy = pf::make<PhotoProxy>(std::string("photo-1"));
    screen->selectedBackgroundImageProxy(proxyOf(proxy));
    ui().settle();
    EXPECT_TRUE(top()->isLabelled("photoloading"));
    EXPECT_EQ(screen->pendingImageID(), std::optional<std::string>("photo-1"));
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                               pf::Value::dictionary({{GXImageIDKey, "photo-2"}, {GXImageKey, pf::Value(picture(0x00FF00))}}));
    ui().settle();
    EXPECT_TRUE(top()->isLabelled("photoloading"));
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                               pf::Value::dictionary({{GXImageIDKey, "photo-1"}, {GXImageKey, pf::Value(picture(0x0000FF))}}));
    ui().settle();

    const std::string expected = KRXOlventCRDModeBackgroundFile::pathForExtension(cachedExtension());
    EXPECT_EQ(background(), std::optional<std::string>(expected));
    EXPECT_TRUE(pf::fileExists(expected));
    EXPECT_FALSE(pf::fileExists(old)) << "the old file goes once the new one is in place";
    EXPECT_EQ(top(), screen.get()) << "spinner and chooser gone";
    EXPECT_TRUE(ui().stack().controllersLabeled("photoloading").empty());
    EXPECT_FALSE(screen->pendingImageID());
    EXPECT_TRUE(KRXImage::imageWithPath(expected)) << "a whole picture";

    // A photo already in the cache is taken at once.
    auto cached = pf::make<PhotoProxy>(std::string("photo-3"), picture(0xFF0000));
    screen->selectedBackgroundImageProxy(proxyOf(cached));
    ui().settle();
    EXPECT_EQ(background(), std::optional<std::string>(expected));
    EXPECT_EQ(top(), screen.get());
}

TEST_F(SettingsOlventCRDModeTest, APhotoThatCannotBeHadBringsTheAlert) {
    struct Case {
        const char* what;
        std::optional<std::string> identifier;
    } cases[] = {{"announced as not available", std::string("photo-9")}, {"without an id to wait for", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        facade().setOlventCRDModeBackgroundItem(std::nullopt);
        auto chooser = pf::make<SettingsChooseSinglePhotoController>();
        open(chooser);
        screen->selectedBackgroundImageProxy(proxyOf(pf::make<PhotoProxy>(c.identifier)));
        ui().settle();
        if (c.identifier) {
            // Another photo's failure is not this one's.
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXImageNotAvailable,
                                                                                pf::make<GXImageIDObject>("photo-8").get());
            ui().settle();
            EXPECT_TRUE(top()->isLabelled("photoloading"));
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXImageNotAvailable,
                                                                                pf::make<GXImageIDObject>(*c.identifier).get());
        }
        ui().settle();
        auto* alert = dynamic_cast<GXAlertController*>(top());
        ASSERT_TRUE(alert);
        EXPECT_NE(alert->accessibilityLabel().find(text("OlventCRDModeFailedPhotoLoadText")), std::string::npos);
        EXPECT_TRUE(ui().stack().controllersLabeled("photoloading").empty());
        EXPECT_TRUE(ui().stack().controllersOfClass(typeid(SettingsChooseSinglePhotoController)).empty());
        EXPECT_FALSE(background());
        ui().stack().removeController(pf::Ref<GXController>(alert));
        ui().settle();
        EXPECT_EQ(top(), screen.get());
    }
}

// The copy goes to a temporary file renamed over the background: when it cannot be put in place
// the old background and its setting stay, and the screen stays where it is.
TEST_F(SettingsOlventCRDModeTest, AFailingCopyKeepsTheOldBackground) {
    const std::string extension = cachedExtension();
    const std::string old = KRXOlventCRDModeBackgroundFile::pathForExtension(extension == "jpg" ? "png" : "jpg");
    ASSERT_TRUE(pf::writeFileAtomically(old, std::string("old picture")));
    facade().setOlventCRDModeBackgroundItem(old);
    // Something in the new file's place that no rename replaces.
    std::filesystem::create_directories(KRXOlventCRDModeBackgroundFile::pathForExtension(extension) + "/held");
    auto chooser = pf::make<SettingsChooseSinglePhotoController>();
    open(chooser);
    screen->selectedBackgroundImageProxy(proxyOf(pf::make<PhotoProxy>(std::string("photo-1"), picture(0x0000FF))));
    ui().settle();
    EXPECT_EQ(background(), std::optional<std::string>(old));
    EXPECT_TRUE(pf::fileExists(old));
    EXPECT_TRUE(logged("Failed to copy CRD background image"));
    EXPECT_EQ(top(), chooser.get()) << "the chooser stays for another photo";
    EXPECT_TRUE(ui().stack().controllersLabeled("photoloading").empty());
}

}  // namespace
