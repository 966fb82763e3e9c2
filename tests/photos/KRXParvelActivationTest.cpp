// The way into the cloud photo screens: which screen a mode gets, turning the service on, and the
// screen-saver question, over a data client whose queries the test answers.
#include "photos/KRXParvelActivatePhotosController.h"

#include "photos/KRXHalvernController.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXParvelActivateMyZFController.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/CloudRootScreens.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/photos/HeldQueriesClient.h"
#include "tests/photos/ShippedStrings.h"
#include "media/images/GXImageProxy.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

namespace {

using phototest::HeldQueriesClient;
using Activation = KRXParvelActivatePhotosController;
constexpr int64_t kStream = KRXHalvernDataClient::kFeaturePersonalStream;
constexpr int64_t kAlbums = KRXHalvernDataClient::kFeatureSharedAlbums;

class KRXParvelActivationTest : public ShippedStringsTest {
protected:
    void SetUp() override {
        loadShippedStrings();
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        client = pf::make<HeldQueriesClient>("cloud photos", kKRXDataClientTypeCloudPhotos);
        client->connect();
        KRXDataServer::defaultServer()->registerDataClient(client);
        setFeatures(false, false);
        settings()->setScreenSaverPhotoCollection(phototest::cloudCollectionAsSaver(client, "before"));
    }
    void TearDown() override {
        KRXDataServer::defaultServer()->unregisterDataClient(client);
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        client->forgetQueries();
        accounts.setCurrentAccount(nullptr);
        ShippedStringsTest::TearDown();
    }
    static pf::Ref<KRXSettingsFacade> settings() { return KRXSettingsFacade::sharedInstance(); }
    void setFeatures(bool stream, bool albums) {
        settings()->setParvelPhotosFeatureEnabled(kStream, stream);
        settings()->setParvelPhotosFeatureEnabled(kAlbums, albums);
    }
    void signIn() { vtest::signInCloudAccount(accounts, "123", "http://127.0.0.1:9/"); }
    std::string saverID() { return settings()->screenSaverCollectionArchive().objectForKey("id").stringValue(); }
    GXController* top() { return ui().stack().peekController(); }
    // Answers the question: Yes (0) or No (1).
    void answerQuestion(int option) {
        onceModal([this, option] {
            EXPECT_NE(std::string::npos, ui().dump().find(localizedStoreString("FotorillAsScreenSaverContent")));
            if (option) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemoteSelectButton);
        });
    }
    pf::Ref<KRXDataQuery> streamQuery() {
        auto asked = client->queriesOfType(kKRXDataQueryTypeCollections);
        for (const auto& query : asked)
            if (query->filterValueForProperty(kKRXDataPropertyFotorillCollectionType) ==
                pf::Value(kKRXDataPropertyFotorillLegacyCollectionType))
                return query;
        return nullptr;
    }

    phototest::IDArchiver archiver;
    vtest::CloudAccountManager accounts;
    pf::Ref<HeldQueriesClient> client;
};

TEST_F(KRXParvelActivationTest, TheRootScreenOnlyWithAnAccountAndAFeatureOn) {
    struct Row {
        bool account, stream, albums, root;
    } rows[] = {{false, false, false, false}, {false, true, true, false}, {true, false, false, false},
                {true, true, false, true},    {true, false, true, true},  {true, true, true, true}};
    for (const Row& row : rows) {
        accounts.setCurrentAccount(nullptr);
        if (row.account) signIn();
        setFeatures(row.stream, row.albums);
        for (int64_t mode : {0, 1, 2}) {
            pf::Ref<GXController> made = Activation::appRootControllerWithMode(mode);
            if (row.root) {
                auto* root = dynamic_cast<KRXHalvernController*>(made.get());
                ASSERT_TRUE(root) << mode;
                EXPECT_EQ(mode, root->mode());
                EXPECT_TRUE(root->isLabelled(KRXHalvernController::kRootControllerLabel));
            } else {
                auto* activation = dynamic_cast<Activation*>(made.get());
                ASSERT_TRUE(activation) << mode;
                EXPECT_EQ(mode, activation->mode());
                EXPECT_EQ(row.account, activation->halvernAccountOnInit());
                EXPECT_EQ(row.account, bool(activation->menuView()));
            }
        }
    }
}

TEST_F(KRXParvelActivationTest, ChoosersTurnTheServiceOnWithoutTheQuestion) {
    signIn();
    setFeatures(true, false);  // both are turned on, even one already on
    settings()->setParvelPhotosFeatureEnabled(kStream, false);
    for (int32_t mode : {1, 2}) {
        auto activation = pf::make<Activation>(mode);
        ui().pushController(activation);
        ui().settle();
        ASSERT_TRUE(activation->menuView());
        EXPECT_TRUE(activation->listDidSelectItemAtIndexPath(*activation->menuView()->list(), pf::IndexPath::make(0, 0).get()));
        ui().settle();
        EXPECT_TRUE(settings()->isParvelPhotosFeatureEnabled(kStream));
        EXPECT_TRUE(settings()->isParvelPhotosFeatureEnabled(kAlbums));
        auto* root = dynamic_cast<KRXHalvernController*>(top());
        ASSERT_TRUE(root) << mode;
        EXPECT_EQ(mode, root->mode());
        EXPECT_FALSE(streamQuery());
        ui().stack().removeController(pf::Ref<GXController>(root));
        ui().settle();
        setFeatures(false, false);
    }
}

TEST_F(KRXParvelActivationTest, APhotoChosenAfterTheSignInReachesTheChoosersBlock) {
    // Opened before any account: the activation screen stands in for the root screen.
    std::vector<pf::IRef<GXImageProxy>> chosen;
    pf::Ref<GXController> made = Activation::appRootControllerWithModePhotoBlock(
        KRXHalvernController::kModeSinglePhotoChoice, [&](pf::IRef<GXImageProxy> proxy) { chosen.push_back(proxy); });
    ASSERT_TRUE(dynamic_cast<Activation*>(made.get()));
    // The sign-in the stack asks for ends with an account; the pushed screen then gives way.
    signIn();
    ui().pushController(made);
    ui().settle();
    auto* root = dynamic_cast<KRXHalvernController*>(top());
    ASSERT_TRUE(root);
    auto photo = pf::make<KRXDataItem>(client);
    root->_setSelectedSinglePhoto(photo);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(chosen[0]);
    ui().stack().removeController(pf::Ref<GXController>(root));
    ui().settle();
}

TEST_F(KRXParvelActivationTest, BrowsingAsksWhetherThePersonalStreamIsTheScreenSaver) {
    struct Row {
        const char* name;
        int option;        // 0 Yes, 1 No
        bool streamFound;  // what the personal stream query returns
        bool menuWhileAsking;
        std::string saver;
    } rows[] = {
        {"yes", 0, true, false, "me"},
        {"yes, no stream", 0, false, false, "WQUScreenSaverDefaultNaturePhotoCollection"},
        {"no", 1, true, false, "before"},
        {"menu while looking", 0, true, true, "before"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->forgetQueries();
        settings()->setScreenSaverPhotoCollection(phototest::cloudCollectionAsSaver(client, "before"));
        setFeatures(false, false);
        accounts.setCurrentAccount(nullptr);
        // Made before the sign-in, as the channel makes it; the sign-in comes with the push.
        auto activation = pf::make<Activation>(0);
        EXPECT_FALSE(activation->halvernAccountOnInit());
        signIn();
        answerQuestion(row.option);
        ui().pushController(activation);
        ui().settle();
        EXPECT_TRUE(settings()->isParvelPhotosFeatureEnabled(kStream));
        EXPECT_TRUE(settings()->isParvelPhotosFeatureEnabled(kAlbums));
        if (row.option == 0) {
            auto query = streamQuery();
            ASSERT_TRUE(query);
            EXPECT_EQ(activation.get(), top());
            if (row.menuWhileAsking) {
                ui().press(kGXRemoteMenuButton);
                ui().settle();
            } else {
                pf::Value::Array found;
                if (row.streamFound)
                    found.push_back(phototest::object(phototest::cloudCollection(client, "me", kKRXDataPropertyFotorillLegacyCollectionType)));
                client->answer(query, found);
                ui().settle();
            }
        }
        EXPECT_TRUE(dynamic_cast<KRXHalvernController*>(top()));
        EXPECT_EQ(row.saver, saverID());
        auto shown = ui().stack().controllers();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            ui().stack().removeController(*it);
            ui().settle();
        }
    }
}

TEST_F(KRXParvelActivationTest, WithoutAnAccountAfterThePushTheScreenLeavesAndTurnsNothingOn) {
    ui().pushController(pf::make<GXViewController>());
    ui().settle();
    ui().pushController(pf::make<Activation>(0));
    ui().settle();
    EXPECT_EQ(1u, ui().stack().count());
    EXPECT_FALSE(settings()->isParvelPhotosFeatureEnabled(kStream));
    EXPECT_FALSE(settings()->isParvelPhotosFeatureEnabled(kAlbums));
}

TEST_F(KRXParvelActivationTest, ThePersonalStreamAloneIsTurnedOnOnceAndAsksTheQuestion) {
    signIn();
    settings()->setParvelPhotosFeatureEnabled(kStream, true);
    ui().pushController(pf::make<GXViewController>());
    ui().settle();
    auto already = pf::make<KRXParvelActivateMyZFController>();
    ui().pushController(already);
    ui().settle();
    EXPECT_EQ(1u, ui().stack().count());
    EXPECT_FALSE(streamQuery());

    settings()->setParvelPhotosFeatureEnabled(kStream, false);
    auto turnOn = pf::make<KRXParvelActivateMyZFController>();
    answerQuestion(1);
    ui().pushController(turnOn);
    ui().settle();
    EXPECT_TRUE(settings()->isParvelPhotosFeatureEnabled(kStream));
    EXPECT_FALSE(settings()->isParvelPhotosFeatureEnabled(kAlbums));
    EXPECT_EQ(1u, ui().stack().count());
    EXPECT_EQ("before", saverID());
}

}  // namespace
