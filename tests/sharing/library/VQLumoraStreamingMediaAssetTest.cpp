#include "sharing/library/VQLumoraStreamingMediaAsset.h"

#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "mediacore/library/LMLibraryServices.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "tests/support/TestRoot.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// The media core's rating tables as the photo database and rating tables item will fill them:
// "system|label|rank|", systems by name, unknown ones the default system 1.
class RatingTables final : public LMLibraryServices {
public:
    RatingTables() { LMSetLibraryServices(this); }
    ~RatingTables() override { LMSetLibraryServices(nullptr); }
    void contentRatingParse(const char* text, int32_t* systemID, int32_t* kind, int32_t* rank, pf::Value* label) override {
        std::vector<std::string> parts;
        std::stringstream stream(text ? text : "");
        for (std::string part; std::getline(stream, part, '|');) parts.push_back(part);
        parts.resize(3);
        static const std::map<std::string, int32_t> systems = {{"mpaa", 3}, {"us-tv", 4}};
        auto found = systems.find(parts[0]);
        *systemID = found == systems.end() ? 1 : found->second;
        *kind = 1;
        *rank = parts[2].empty() ? 0 : std::stoi(parts[2]);
        *label = parts[1];
        lastText = text ? text : "";
    }
    std::string lastText;
};

class FakeAuthenticator final : public pf::Object, public GXAuthenticatorInterface {
public:
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override { return nullptr; }

private:
    ~FakeAuthenticator() override = default;
};

// The store account type's manager: hands out one authenticator, remembering the account asked for.
class StoreManager final : public GXAuthenticationManagerInterface {
public:
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount* account) override {
        ++asked;
        askedWithAccount = account != nullptr;
        return authenticator;
    }
    static GXAuthenticationManagerInterface* lookup(GXAccountType* type) {
        return type == GXAccountType::lumora().get() ? &shared() : nullptr;
    }
    static StoreManager& shared() {
        static auto* manager = new StoreManager;
        return *manager;
    }
    pf::Ref<FakeAuthenticator> authenticator = pf::make<FakeAuthenticator>();
    int asked = 0;
    bool askedWithAccount = false;
};

class VQLumoraStreamingMediaAssetTest : public testing::Test {
protected:
    VQLumoraStreamingMediaAssetTest() {
        VQLumoraStreamingMediaAsset::install();
        GXAuthenticationManagerInterface::setManagerLookup(StoreManager::lookup);
    }
    ~VQLumoraStreamingMediaAssetTest() override {
        GXStreamingMediaAsset::setImplementationClass(nullptr);
        GXAuthenticationManagerInterface::setManagerLookup(nullptr);
    }
    pf::Ref<GXStreamingMediaAsset> asset(pf::Value properties, uint32_t clientType = 2) {
        auto client = pf::make<KRXDataClient>("library", clientType);
        clients.push_back(client);
        auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
        for (const auto& [key, value] : properties.dictionaryValue()) item->setValueWithoutTransactionForProperty(value, key);
        return GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
    }

    vtest::TestRoot root;
    RatingTables ratings;
    std::vector<pf::Ref<KRXDataClient>> clients;
};

}  // namespace

TEST_F(VQLumoraStreamingMediaAssetTest, TheInstalledClassMakesEveryStreamingAsset) {
    auto made = asset(pf::Value::dictionary());
    EXPECT_TRUE(dynamic_cast<VQLumoraStreamingMediaAsset*>(made.get()));
    GXStreamingMediaAsset::setImplementationClass(nullptr);
    made = asset(pf::Value::dictionary());
    EXPECT_FALSE(dynamic_cast<VQLumoraStreamingMediaAsset*>(made.get()));
    EXPECT_FALSE(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(nullptr));
}

TEST_F(VQLumoraStreamingMediaAssetTest, RatingsComeFromTheContentRatingString) {
    const std::string explicitLabel = GXLocalizedString("RatingExplicit");
    struct Case {
        pf::Value rating;  // the content-rating string, none when null
        int64_t contentRating;
        int32_t systemID, rank;
        pf::Value label;
        bool isExplicit;
    };
    const Case cases[] = {
        {"xx-unknown|R|400|", 0, 1, 400, "R", false},
        {"mpaa|PG-13|300|", 0, 3, 300, "PG-13", false},
        {"", 0, 1, 0, pf::Value(), false},
        {pf::Value(), 1, 0, 0, explicitLabel, true},
        {pf::Value(), 0, 0, 0, pf::Value(), false},
        {"us-tv|" + explicitLabel + "|500|", 0, 4, 500, explicitLabel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating.stringValue("none"));
        pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyContentRating, c.contentRating}});
        if (!c.rating.isNull()) properties.setObjectForKey(c.rating, kKRXDataPropertyExtendedContentRating);
        auto item = asset(properties);
        EXPECT_EQ(item->parentalControlRatingSystemID(), c.systemID);
        EXPECT_EQ(item->parentalControlRatingRank(), c.rank);
        EXPECT_EQ(item->rating(), c.label);
        EXPECT_EQ(item->isExplicit(), c.isExplicit);
    }
}

TEST_F(VQLumoraStreamingMediaAssetTest, TheMediaCoreSeesAtMost255UnitsOfARatingString) {
    std::string longLabel(300, 'x');
    (void)asset(pf::Value::dictionary({{kKRXDataPropertyExtendedContentRating, "mpaa|" + longLabel + "|100|"}}))->rating();
    EXPECT_EQ(ratings.lastText.size(), 255u);
    EXPECT_EQ(ratings.lastText.substr(0, 6), "mpaa|x");
}

TEST_F(VQLumoraStreamingMediaAssetTest, ServiceAndTrickPlayComeFromTheItemAndItsClient) {
    struct Case {
        uint32_t clientType;
        bool isPR;
        std::optional<std::string> serviceID;
    };
    const auto base = asset(pf::Value::dictionary(), 2);
    const std::optional<std::string> baseService = base->GXStreamingMediaAsset::serviceID();
    const Case cases[] = {
        {8, true, "com.zelto.vimmera.provider.radio"},
        {64, true, "com.zelto.vimmera.provider.quenby"},
        {2, true, "com.zelto.videos.movies.rental.alpha"},
        {2, false, baseService},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientType);
        auto item = asset(pf::Value::dictionary({{kKRXDataPropertyIsPR, c.isPR}}), c.clientType);
        EXPECT_EQ(item->serviceID(), c.serviceID);
    }
    auto withTrickPlay =
        asset(pf::Value::dictionary({{kKRXDataPropertyTrickPlayURL, "https://127.0.0.1/trick.m3u8"}}));
    EXPECT_EQ(withTrickPlay->trickPlayURL(), std::optional<std::string>("https://127.0.0.1/trick.m3u8"));
    EXPECT_EQ(base->trickPlayURL(), std::nullopt);
}

TEST_F(VQLumoraStreamingMediaAssetTest, StoreItemsAskForTheStoreAccountBeforePlaying) {
    StoreManager& manager = StoreManager::shared();
    manager.asked = 0;
    auto glenvar = asset(pf::Value::dictionary({{kKRXDataPropertyGlenvar2Media, true}, {kKRXDataPropertyTovrinMedia, true}}));
    EXPECT_FALSE(glenvar->secureResourceAuthenticator());
    auto tovrin = asset(pf::Value::dictionary({{kKRXDataPropertyTovrinMedia, true}}));
    EXPECT_EQ(tovrin->secureResourceAuthenticator().object().get(), manager.authenticator.get());
    EXPECT_FALSE(manager.askedWithAccount);
    auto rental = asset(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMovieRental)}}), 32);
    EXPECT_EQ(rental->secureResourceAuthenticator().object().get(), manager.authenticator.get());
    EXPECT_EQ(manager.asked, 2);
    auto plain = asset(pf::Value::dictionary());
    EXPECT_FALSE(plain->secureResourceAuthenticator());
    EXPECT_EQ(manager.asked, 2);
}
