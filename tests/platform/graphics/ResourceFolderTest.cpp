/*
 * Writes one-pixel pictures of distinct colours into a scratch folder, so the pixel that comes
 * back tells which file a lookup chose. The first test switches one folder between display heights
 * and then asks for names that lead outside it; the second compares the built pictures of both
 * heights.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/ResourceFolder.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The colour is a 32-bit value with alpha in its top byte, so 0xffff0000 is opaque red.
void writePicture(const std::string& path, uint32_t colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto data = pf::Image::imageWithPixels(1, 1, &colour)->pngData();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
}

}  // namespace

TEST(ResourceFolder, PrefersTheDisplayHeightVariantAndStaysInsideTheFolder) {
    vtest::TestRoot root;
    std::string folder = root.pathFor("Resources");
    writePicture(folder + "/NewUI/Arrow@1080.png", 0xffff0000);
    writePicture(folder + "/NewUI/Arrow.png", 0xff00ff00);
    writePicture(folder + "/NewUI/Only720@720.png", 0xff0000ff);
    writePicture(root.pathFor("Secret.png"), 0xffffffff);

    auto resources = pf::make<pf::ResourceFolder>(folder, 1080);
    EXPECT_EQ(resources->imageNamed("Arrow", "png", "NewUI")->pixelAt(0, 0), 0xffff0000u);
    resources->setDisplayHeight(720);
    EXPECT_EQ(resources->imageNamed("Arrow", "png", "NewUI")->pixelAt(0, 0), 0xff00ff00u);
    EXPECT_EQ(resources->imageNamed("Only720", "png", "NewUI")->pixelAt(0, 0), 0xff0000ffu);
    resources->setDisplayHeight(1080);
    // A variant of another height is no substitute: with only the 720 file there, a 1080 display
    // finds nothing.
    EXPECT_FALSE(resources->pathForResource("Only720", "png", "NewUI"));
    EXPECT_FALSE(resources->pathForResource("Missing", "png", "NewUI"));
    for (auto [name, directory] : {std::pair{"../Secret", ""}, {"Secret", ".."}, {"Secret", "NewUI/../.."},
                                   {"/etc/passwd", ""}, {"Arrow", "/tmp"}})
        EXPECT_FALSE(resources->pathForResource(name, "png", directory)) << name << " in " << directory;
}

TEST(ResourceFolder, TheGeneratedPlaceholdersAreThereForBothHeights) {
    auto resources = pf::ResourceFolder::mainResources(1080);
    auto large = resources->imageNamed("Arrow_ON", "png", "NewUI");
    resources->setDisplayHeight(720);
    auto small = resources->imageNamed("Arrow_ON", "png", "NewUI");
    ASSERT_TRUE(large && small) << "the build draws them (the placeholders target)";
    // 1080 / 720 is 1.5; the tolerance of one pixel absorbs rounding, as when 21 becomes 31 or 32.
    EXPECT_NEAR(large->width(), small->width() * 1.5, 1);
}
