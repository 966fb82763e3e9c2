#pragma once

// What the item-detail screens' tests share: the fixture at both screen sizes, pages built as
// pages build them, and controls of a fixed fitting size.

#include "channels/pages/KRXFeedRootElement.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/support/TestImages.h"
#include "ui/core/controls/GXControl.h"

#include <fstream>
#include <memory>
#include <string>

namespace detailtest {

struct ScreenSize {
    int width, height;
};

inline std::string PrintToString(const testing::TestParamInfo<ScreenSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Any control that fits in a fixed size whatever it is offered.
template <typename Base>
class Sized final : public Base {
public:
    explicit Sized(pf::Size size) : fitting(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return fitting; }
    pf::Size fitting;

private:
    ~Sized() override = default;
};

// The screens of item-detail pages on the headless harness at the parameter's size, with the
// factory's real registry built at that size.
class DetailScreenTest : public FeedScreenTest, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        useSize(GetParam().width, GetParam().height);
        linkThemePictures();
        FeedScreenTest::SetUp();
        registry = std::make_unique<KRXFeedControlFactory::ScopedRegistryForTesting>();
    }
    void TearDown() override {
        registry.reset();
        FeedScreenTest::TearDown();
    }
    bool at1080() const { return GetParam().height == 1080; }

    pf::Ref<KRXFeedRootElement> page(const std::string& xml) {
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        EXPECT_TRUE(documents.back()) << xml;
        if (!documents.back()) return nullptr;
        return pf::dynamicCast<KRXFeedRootElement>(KRXFeedElementFactory::elementWithXMLElementMerchantParent(
            *documents.back()->rootElement(), merchant, nullptr));
    }

    // A picture in the program's own folder, which pages may name by a file URL.
    std::string bundlePicture(const std::string& name) {
        const std::string folder = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(folder);
        const pf::Bytes png = vtest::markedPNG(12, 8);
        std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                    std::streamsize(png.size()));
        return "file://" + folder + "/" + name;
    }

    std::unique_ptr<KRXFeedControlFactory::ScopedRegistryForTesting> registry;
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

inline const ScreenSize kBothSizes[] = {{1920, 1080}, {1280, 720}};

}  // namespace detailtest
