// The store's presents as the Music top shelf shows them, read from the store stand-in over
// loopback HTTPS (its bag names the document; the document and its covers are the stand-in's).
#include "store/catalog/KRXMusicStorePresentsProvider.h"

#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaTypeLookup.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/lists/GXControlFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MusicStorePresents : public vtest::UIHarnessTest {
protected:
    MusicStorePresents() : verifier(store.caPath()) {
        QVURLBag::setVerifier(&verifier);
        // A bag an earlier test held names another stand-in.
        QVURLBag::URLBagForContext()->invalidate();
        GXMediaTypeLookup::install();
        changes = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXProviderDataSetChangedNotification, provider.get(), nullptr, [this](pf::Notification*) { ++changed; });
    }
    ~MusicStorePresents() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(changes.get());
        QVAccountStore::defaultStore()->resetForTesting();
        QVURLBag::URLBagForContext()->invalidate();
        QVURLBag::setVerifier(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(store.isRunning()) << "the fake store did not start"; }

    // One reload, until its answer is in.
    void reload() {
        const int32_t before = provider->completedReloads();
        provider->reloadStoreData();
        ASSERT_TRUE(spinMainUntil([&] { return provider->completedReloads() > before; }));
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < provider->dataCount(); ++i) out.push_back(provider->dataAtIndex(i)["title"].stringValue());
        return out;
    }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    pf::Ref<KRXMusicStorePresentsProvider> provider = KRXMusicStorePresentsProvider::initWithMediaTypeURLKeyForIDFallBack(
        GXMediaType::song(), KRXMusicStorePresentsProvider::storeMainMenuPresentsURLKey(), "top-music", true);
    pf::Ref<pf::Object> changes;
    int changed = 0;
};

TEST_F(MusicStorePresents, TheStandInsTopMusicComesAsPostersOfItsSongsWithoutTheAccount) {
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 1001));
    reload();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Harbour Lights", "Paper Kites", "Slow Orbit"}));
    EXPECT_EQ(provider->title(), "Top Songs");
    EXPECT_EQ(provider->hashForDataAtIndex(0), "7001");
    EXPECT_EQ(changed, 1);
    auto requests = store.requestsTo("/music/presents.plist");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("X-Dsid"), "") << "the presents are everybody's";

    // A poster per song, holding its store item for the store's handlers.
    ui();
    pf::IRef<GXControlFactory> factory = provider->controlFactory();
    ASSERT_TRUE(factory);
    auto poster = pf::dynamicCast<GXPosterControl>(factory->controlForData(provider->dataAtIndex(1), nullptr, nullptr));
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->object()["id"].stringValue(), "7002");
    auto* cover = dynamic_cast<GXURLImageProxy*>(poster->imageProxy().get());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->url().absoluteString(), store.url("/music/presents/7002.png"));
    EXPECT_EQ(factory->controlForData(pf::Value("not an item"), nullptr, nullptr), nullptr);

    // The same items again say nothing; a bag that names no document keeps them.
    reload();
    EXPECT_EQ(changed, 1);
    store.setScript(pf::Value::dictionary({{"bagRemove", pf::Value::array({"music-main-menu-presents"})}}));
    QVURLBag::URLBagForContext()->invalidate();
    reload();
    EXPECT_EQ(titles().size(), 3u);
    EXPECT_EQ(changed, 1);
}

TEST_F(MusicStorePresents, TheCollectionIsTheOneOfItsIdentifierOrTheFirstWhenItMayFallBack) {
    auto item = [](const char* id, const char* title) {
        pf::Value entry = pf::Value::dictionary({{"id", id}});
        if (title) entry.setObjectForKey(title, "title");
        return entry;
    };
    const pf::Value document = pf::Value::dictionary(
        {{"collections",
          pf::Value::array({pf::Value("not a collection"),
                            pf::Value::dictionary({{"id", "new-music"},
                                                   {"title", "New"},
                                                   {"items", pf::Value::array({item("1", "One")})}}),
                            pf::Value::dictionary({{"id", "top-music"},
                                                   {"title", "Top"},
                                                   {"items", pf::Value::array({item("2", "Two"), item("3", nullptr),
                                                                               pf::Value(4)})}})})}});
    struct Case {
        const char* identifier;
        bool fallBack;
        std::vector<std::string> ids;
        const char* title;
    };
    const Case cases[] = {
        {"top-music", false, {"2"}, "Top"},   // untitled items and non-items are left out
        {"top-music", true, {"2"}, "Top"},
        {"charts", true, {"1"}, "New"},       // the first collection
        {"charts", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + (c.fallBack ? " falling back" : ""));
        auto presents = KRXMusicStorePresentsProvider::presentsOfDocument(document, c.identifier, c.fallBack);
        std::vector<std::string> ids;
        for (const auto& entry : presents.items) ids.push_back(entry["id"].stringValue());
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(presents.title, c.title);
    }
    EXPECT_TRUE(KRXMusicStorePresentsProvider::presentsOfDocument(pf::Value("x"), "top-music", true).items.empty());
}

}  // namespace
