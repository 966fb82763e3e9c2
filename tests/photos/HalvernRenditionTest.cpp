#include "photos/KRXHalvernAccessObject.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

namespace {

pf::Ref<pf::CloudStreamAsset> rendition(uint32_t width, uint32_t height, int mediaType = 1) {
    auto asset = pf::make<pf::CloudStreamAsset>();
    asset->setPixelSize(width, height);
    asset->setMediaAssetType(mediaType);
    asset->setType("public.jpeg");
    return asset;
}

struct RenditionCase {
    const char* name;
    bool fullHD;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    int chosen;  // index into sizes, -1 for none
    const char* skippedLine;  // the level-5 line, or null
};

class HalvernRenditionTest : public testing::TestWithParam<RenditionCase> {
protected:
    vtest::TestRoot root;
};

TEST_P(HalvernRenditionTest, ChoosesTheSmallestAboveTheTargetWithinTheLimits) {
    const RenditionCase& c = GetParam();
    vtest::writeDeviceFile(c.fullHD);
    LogCapture log({"HALVERN"});
    std::vector<pf::Ref<pf::CloudStreamAsset>> assets;
    for (auto [w, h] : c.sizes) assets.push_back(rendition(w, h));

    pf::Ref<pf::CloudStreamAsset> chosen = KRXHalvernAccessObject::_filterAppositePhotoAssetFromAssets(assets);

    if (c.chosen < 0) EXPECT_FALSE(chosen);
    else EXPECT_EQ(chosen.get(), assets[size_t(c.chosen)].get());
    if (c.skippedLine) EXPECT_TRUE(log.contains(5, "HALVERN", c.skippedLine)) << c.name;
    else EXPECT_TRUE(log.linesOf("HALVERN").empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HalvernRenditionTest,
    testing::Values(
        RenditionCase{"fullHD", true, {{4000, 3000}, {2048, 1536}, {1024, 768}}, 1, nullptr},
        RenditionCase{"hd", false, {{4000, 3000}, {2048, 1536}, {1024, 768}}, 1, nullptr},
        RenditionCase{"onlySmall", true, {{1024, 768}}, 0, nullptr},
        RenditionCase{"equalAreasFirstWins", true, {{3000, 2000}, {2000, 3000}}, 0, nullptr},
        RenditionCase{"tooBig", true, {{5000, 3000}}, -1, "Skipping asset with size:60000000 type:public.jpeg"},
        RenditionCase{"exactlyTheLimit", true, {{4096, 3200}}, 0, nullptr},
        RenditionCase{"oneRowOver", true, {{4097, 3200}, {1024, 768}}, 1,
                      "Skipping asset with size:52441600 type:public.jpeg"},
        // 65536 x 65536 is 2^32 pixels: a 32-bit area would wrap to 0 and pass.
        RenditionCase{"wrappingArea", true, {{65536, 65536}}, -1,
                      "Skipping asset with size:17179869184 type:public.jpeg"},
        RenditionCase{"longestReadableSide", true, {{8192, 1000}}, 0, nullptr},
        RenditionCase{"sideBeyondTheDecoder", true, {{8193, 1000}}, -1,
                      "Skipping asset with size:32772000 type:public.jpeg"}),
    [](const testing::TestParamInfo<RenditionCase>& info) { return std::string(info.param.name); });

TEST(HalvernVideoRendition, PrefersTheHighestKindAndKeepsTheEarlierOfEqualOnes) {
    vtest::TestRoot root;
    std::vector<pf::Ref<pf::CloudStreamAsset>> assets = {rendition(640, 480, 6), rendition(1280, 720, 4),
                                                         rendition(1920, 1080, 4), rendition(4000, 3000, 1)};
    EXPECT_EQ(KRXHalvernAccessObject::_filterAppositeVideoAssetFromAssets(assets).get(), assets[1].get());
    assets.push_back(rendition(1920, 1080, 7));
    EXPECT_EQ(KRXHalvernAccessObject::_filterAppositeVideoAssetFromAssets(assets).get(), assets[4].get());
    EXPECT_FALSE(KRXHalvernAccessObject::_filterAppositeVideoAssetFromAssets({rendition(10, 10, 1)}));
    // Stills never choose a video, however well it fits.
    vtest::writeDeviceFile(true);
    EXPECT_FALSE(KRXHalvernAccessObject::_filterAppositePhotoAssetFromAssets({rendition(2200, 1200, 7)}));
}

}  // namespace
