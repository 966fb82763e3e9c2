// The channel audio asset, from audio elements of page markup: the media type by stream kind,
// the identifier, the media URL the channel's request gives, and the live start date.

#include "channels/pages/KRXAudioAsset.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A channel whose requests carry a token, as a channel's script may add one.
class TokenMerchant final : public KRXFeedMerchant {
public:
    // The suffix is added before the base class builds the request, so a media URL ending in
    // "tone.m4a" leaves here ending in "tone.m4a?token=7". An asset that shows the suffix must
    // therefore have gone through this method and not copied the text of its element.
    pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                 const std::optional<std::string>& method,
                                                                 const std::optional<pf::Bytes>& body,
                                                                 double timeout) override {
        pf::URLRequest request =
            KRXFeedMerchant::generateRequestForURLHeadersMethodBodyTimeout(url + "?token=7", headers, method, body, timeout);
        // The request is handed on as the base class made it; only the URL text differs from a
        // plain channel's.
        return request;
    }
};

// Each test gets a fresh fixture, and with it its own merchant and an empty list of documents.
class KRXAudioAssetTest : public testing::Test {
protected:
    // Turns markup into an asset by the route of parser, element factory and asset initializer.
    // The document goes into the fixture's list before its root is read, so the node passed to the
    // factory stays alive after this helper returns.
    pf::Ref<KRXAudioAsset> asset(const std::string& xml) {
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        EXPECT_TRUE(documents.back()) << xml;
        // The cast yields null when the factory makes some other kind of element for the tag, and
        // the check below then prints the markup at fault.
        auto element = pf::dynamicCast<KRXFeedAudioAssetElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(), merchant, nullptr));
        EXPECT_TRUE(element) << xml;
        return KRXAudioAsset::initWithFeedElement(element);
    }

    // Shared by the elements of one test, which lets a test compare an asset's channel with it by
    // pointer.
    pf::Ref<TokenMerchant> merchant = pf::make<TokenMerchant>();
    // Owns the parsed documents until the test ends.
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

TEST_F(KRXAudioAssetTest, TheStreamKindGivesTheMediaTypeAndTheLiveStartDate) {
    struct Case {
        const char* name;
        std::string xml;
        pf::Ref<GXMediaType> type;
        // Whether a date is expected at all; the next field says whether playback is expected to
        // begin at it. The last row has the first without the second.
        bool startDate;
        bool fromStart;
    };
    // Only the rows with indefiniteDuration="true" expect a radio station: the live streaming tag
    // alone still gives a song. The last row also leaves out the media URL, so the type must not
    // depend on having one.
    const std::vector<Case> cases = {
        {"file", "<httpFileAudioAsset id=\"f\"><mediaURL>http://127.0.0.1/a.m4a</mediaURL></httpFileAudioAsset>",
         GXMediaType::song(), false, false},
        {"stream without indefinite duration",
         "<httpLiveStreamingAudioAsset id=\"s\"><mediaURL>http://127.0.0.1/s.m3u8</mediaURL></httpLiveStreamingAudioAsset>",
         GXMediaType::song(), false, false},
        {"live stream",
         "<httpLiveStreamingAudioAsset id=\"r\" indefiniteDuration=\"true\"><mediaURL>http://127.0.0.1/r.m3u8</mediaURL>"
         "<startDate beginPlaybackAtStartDate=\"true\">2026-12-31T20:00:00Z</startDate></httpLiveStreamingAudioAsset>",
         GXMediaType::internetRadioStation(), true, true},
        {"live stream not from its start",
         "<httpLiveStreamingAudioAsset id=\"q\" indefiniteDuration=\"true\">"
         "<startDate>2026-12-31T20:00:00Z</startDate></httpLiveStreamingAudioAsset>",
         GXMediaType::internetRadioStation(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Ref<KRXAudioAsset> made = asset(c.xml);
        // Leaves the test at once on null, since the lines below dereference the asset.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->mediaType(), c.type);
        EXPECT_FALSE(made->hasVideoContent());
        EXPECT_EQ(made->startDate().has_value(), c.startDate);
        EXPECT_EQ(made->startFromStartDate(), c.fromStart);
        // The last two answers are the same for files and live streams, so they stand outside the
        // table.
        EXPECT_TRUE(made->isScrubbable());
        EXPECT_EQ(made->shouldShowTrackPopup(), std::optional<bool>(true));
    }
}

TEST_F(KRXAudioAssetTest, IdentifierTextsAndMediaURLComeFromTheElementAndTheChannelsRequest) {
    pf::Ref<KRXAudioAsset> full = asset(
        "<httpFileAudioAsset id=\"tone\"><mediaURL>http://127.0.0.1/tone.m4a</mediaURL><title>Tone</title>"
        "<artist>Band</artist><collection>Demo</collection>"
        "<optimizeDownloadForHighLatency>true</optimizeDownloadForHighLatency></httpFileAudioAsset>");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->assetID(), std::optional<std::string>("tone"));
    EXPECT_EQ(full->title(), std::optional<std::string>("Tone"));
    EXPECT_EQ(full->dictionary()["artist"], pf::Value("Band"));
    EXPECT_EQ(full->dictionary()["collection"], pf::Value("Demo"));
    EXPECT_EQ(full->mediaURL(), std::optional<std::string>("http://127.0.0.1/tone.m4a?token=7"));
    // The element's text "true" has to arrive as a boolean value, not as a string.
    EXPECT_EQ(full->playbackMetadata()[GXMediaAssetMetadataOptimizeDownloadForHighLatency], pf::Value(true));
    EXPECT_EQ(full->channelMerchant().get(), merchant.get());

    // No URL, no media URL; no identifier, a new one each time.
    const std::string bare = "<httpFileAudioAsset><title>Nothing</title></httpFileAudioAsset>";
    // Both assets come from identical markup, so a difference between their identifiers can only
    // come from generation.
    pf::Ref<KRXAudioAsset> first = asset(bare), second = asset(bare);
    EXPECT_FALSE(first->mediaURL());
    // A missing identifier becomes an empty string of length 0 here, which fails the comparison
    // instead of reading an empty optional.
    EXPECT_EQ(first->assetID().value_or("").size(), 36u);
    EXPECT_NE(first->assetID(), second->assetID());
    // A missing element gives an explicit false, not an absent entry.
    EXPECT_EQ(first->playbackMetadata()[GXMediaAssetMetadataOptimizeDownloadForHighLatency], pf::Value(false));
}

TEST_F(KRXAudioAssetTest, TheInstalledMakerAnswersForAudioElements) {
    // The maker is static state of the class, so it has to be installed before the factory call is
    // tried and cleared again at the end of the test.
    KRXAudioAsset::installMaker();
    documents.push_back(KRXXMLDocument::initWithDataError("<httpFileAudioAsset id=\"x\"/>", nullptr));
    auto element = pf::dynamicCast<KRXFeedAudioAssetElement>(
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(), merchant, nullptr));
    ASSERT_TRUE(element);
    EXPECT_TRUE(KRXAudioAsset::assetWithFeedElement(element));
    // A null element gives a null asset even while a maker is installed.
    EXPECT_FALSE(KRXAudioAsset::assetWithFeedElement(nullptr));
    KRXAudioAsset::setMaker(nullptr);
}

}  // namespace
