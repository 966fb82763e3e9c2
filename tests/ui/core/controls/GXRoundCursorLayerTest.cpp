/*
 * Checks that the round cursor layer fetches its left, right and centre images by name from the
 * shared image loader, and that an overlay panel accepts whatever size it is offered.
 */
#include "ui/lists/GXRoundCursorLayer.h"

#include "platform/graphics/Image.h"
#include "ui/controls/GXOverlayPanelControl.h"
#include "ui/core/theme/GXImageLoaderInterface.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Hands out a distinct one-pixel image per name and remembers what was asked for.
class FakeImageLoader final : public GXImageLoaderInterface {
public:
    // The loader registers itself and unregisters on destruction, so it must be alive whenever the
    // layer asks for images.
    FakeImageLoader() { setShared(this); }
    ~FakeImageLoader() override { setShared(nullptr); }
    pf::Ref<pf::Image> imageFromPrimaryBundle(const std::string& name, const std::string& type) override {
        // The colour is opaque and grows with the names stored so far: 0xFF000001 first, then
        // 0xFF000002.
        uint32_t pixel = 0xFF000000u | uint32_t(asked.size() + 1);
        auto image = pf::Image::imageWithPixels(1, 1, &pixel);
        asked[name + "." + type] = image;
        return image;
    }
    std::map<std::string, pf::Ref<pf::Image>> asked;
};

}  // namespace

TEST(GXRoundCursorLayer, TakesItsThreePartsFromTheResources) {
    FakeImageLoader loader;
    auto layer = pf::make<GXRoundCursorLayer>();
    layer->applyMapForCornerRadius(12);
    EXPECT_EQ(layer->leftEdge(), loader.asked["FamilyCursor_LEFT.png"].get());
    EXPECT_EQ(layer->rightEdge(), loader.asked["FamilyCursor_RIGHT.png"].get());
    EXPECT_EQ(layer->centerImage(), loader.asked["FamilyCursor_CENTER.png"].get());
    // Looking up an unrequested name in `asked` inserts a null reference, so two nulls could
    // compare equal above.
    EXPECT_NE(layer->leftEdge(), nullptr);
}

TEST(GXOverlayPanelControl, TakesTheProposedSize) {
    auto panel = pf::make<GXOverlayPanelControl>();
    panel->setBounds({0, 0, 10, 10});
    EXPECT_EQ(panel->sizeThatFits({300, 200}), pf::Size(300, 200));
}
