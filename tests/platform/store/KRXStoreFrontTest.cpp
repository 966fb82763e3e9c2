#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <set>

namespace {

class KRXStoreFrontTest : public FakeStoreTest {
protected:
    KRXStoreFrontTest() {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                if (n->name().rfind("KRXStoreFront", 0) == 0 || n->name() == QVDeviceStoreFrontChangedNotification ||
                    n->name() == KRXVendorBagsDidChangeNotification)
                    posted.insert(n->name());
            });
    }
    ~KRXStoreFrontTest() override {
        // A store front's change hands its announcements to the main thread before it says the
        // change is over: they are heard here, not by the next test's observers.
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        KRXStoreFront::sharedInstance()->resetForTesting();
    }
    bool connect() {
        bool done = false, ok = false;
        KRXStoreFront::sharedInstance()->connect([&](bool success, pf::Ref<pf::Error>) {
            ok = success;
            done = true;
        });
        return spinMainUntil([&] { return done; }) && ok;
    }
    std::set<std::string> posted;
    pf::Ref<pf::Object> _token;
};

TEST_F(KRXStoreFrontTest, ConnectingLoadsTheStoreFrontItsMenusAndVendorBags) {
    store.setScript(pf::Value::dictionary(
        {{"menus", pf::Value::dictionary({{"movie", pf::Value::dictionary({{"items", pf::Value::array({"top"})}})}})},
         {"vendorBags", pf::Value::array({pf::Value::dictionary({{"vendor-gk-8", "<plist/>"}})})}}));
    auto storeFront = KRXStoreFront::sharedInstance();
    ASSERT_TRUE(connect());
    EXPECT_EQ(storeFront->identifier(), "143441-1,29");
    EXPECT_EQ(storeFront->countryCode(), "US");
    EXPECT_EQ(storeFront->availableLocales().size(), 2u);
    EXPECT_EQ(storeFront->menuDefinitionForMediaType("movie")["items"][0].stringValue(), "top");
    EXPECT_TRUE(storeFront->menuDefinitionForMediaType("tv-show").isNull());
    EXPECT_TRUE(storeFront->vendorBags()[0].containsKey("vendor-gk-8"));
    EXPECT_EQ(QVDevice::currentDevice()->storeFrontIdentifier(), "143441-1,29");
    spinMainUntil([&] { return posted.size() >= 5; });
    EXPECT_EQ(posted, (std::set<std::string>{KRXStoreFrontDidChangeNotification, KRXStoreFrontMenusDidChangeNotification,
                                             KRXStoreFrontProcessingDidCompleteNotification,
                                             QVDeviceStoreFrontChangedNotification, KRXVendorBagsDidChangeNotification}));

    // Only an offered store front is switched to.
    EXPECT_FALSE(KRXStoreFront::switchToStoreFrontWithLocale(pf::make<KRXStoreFrontLocale>("999", "XX", "xx", "Nowhere")));
    auto germany = storeFront->availableLocales()[1];
    ASSERT_TRUE(KRXStoreFront::switchToStoreFrontWithLocale(germany));
    EXPECT_TRUE(storeFront->isChangingStoreFront());
    ASSERT_TRUE(spinMainUntil([&] { return !storeFront->isChangingStoreFront(); }));
    EXPECT_EQ(storeFront->identifier(), "143443-4,29");
    EXPECT_EQ(storeFront->language(), "de");
    auto asked = store.requestsTo("/storeFront?");
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().path.find("id=143443-4%2C29"), std::string::npos) << asked.back().path;
}

TEST_F(KRXStoreFrontTest, AStoreFrontKeptFromAnEarlierRunIsTheOneConnectingLoadsWhileTheStoreOffersIt) {
    auto storeFront = KRXStoreFront::sharedInstance();
    storeFront->restoreStoreFrontIdentifier("143443-4,29");
    // Known at once, before the store answers: the main menu's order is kept per store front.
    EXPECT_EQ(storeFront->identifier(), "143443-4,29");
    EXPECT_EQ(QVDevice::currentDevice()->storeFrontIdentifier(), "143443-4,29");
    ASSERT_TRUE(connect());
    EXPECT_EQ(storeFront->identifier(), "143443-4,29");
    EXPECT_EQ(storeFront->countryCode(), "DE");
    auto asked = store.requestsTo("/storeFront?");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].path.find("id=143443-4%2C29"), std::string::npos) << asked[0].path;

    // Only while no store front is known.
    storeFront->restoreStoreFrontIdentifier("143441-1,29");
    EXPECT_EQ(storeFront->identifier(), "143443-4,29");

    // One the store no longer offers gives way to the store's default.
    storeFront->resetForTesting();
    storeFront->restoreStoreFrontIdentifier("999-1,29");
    ASSERT_TRUE(connect());
    EXPECT_EQ(storeFront->identifier(), "143441-1,29");
    EXPECT_EQ(storeFront->countryCode(), "US");
}

TEST_F(KRXStoreFrontTest, WithoutAStoreThereIsNoStoreFront) {
    QVStoreConfiguration::setBagURL({});
    QVURLBag::resetAllForTesting();
    EXPECT_FALSE(connect());
    EXPECT_EQ(KRXStoreFront::sharedInstance()->identifier(), "");
    EXPECT_TRUE(KRXStoreFront::sharedInstance()->availableLocales().empty());
}

TEST_F(KRXStoreFrontTest, ABindingToTheLocaleHearsOfItOnTheMainThread) {
    auto storeFront = KRXStoreFront::sharedInstance();
    auto adaptor = pf::make<KRXBindingAdaptor>();
    std::vector<std::string> heard;
    bool onMain = true;
    adaptor->establishBinding("locale", *storeFront, "locale", pf::Value(), [&] {
        onMain = onMain && KRXIsMainThread();
        auto locale = adaptor->valueForBinding("locale").objectValueAs<KRXStoreFrontLocale>();
        heard.push_back(locale ? locale->uniqueIdentifier() : "none");
    });
    // The store's answer arrives on its own thread.
    ASSERT_TRUE(connect());
    ASSERT_TRUE(spinMainUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"143441-1,29"});
    EXPECT_TRUE(onMain);
    // The same locale again changes nothing; none is announced as none.
    storeFront->setLocale(pf::make<KRXStoreFrontLocale>("143441-1,29", "US", "en", "United States"));
    storeFront->setLocale(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"143441-1,29", "none"}));
    adaptor->releaseBindingAdaptor();
}

}  // namespace
