#pragma once

#include "channels/screens/KRXFeedControlFactory.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Screens of channel pages at 720 lines and at 1080 (the parameter), with the theme's pictures,
// over a registry of the test's own rows.
class FeedScreenSizesTest : public FeedScreenTest, public testing::WithParamInterface<int> {
public:
    static std::string sizeName(const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); }

protected:
    virtual std::vector<KRXFeedControlTypeRow> rows() const = 0;
    virtual void startCase() {}

    void SetUp() override {
        if (GetParam() == 1080) useSize(1920, 1080);
        linkThemePictures();
        FeedScreenTest::SetUp();
        ui();
        registry = std::make_unique<KRXFeedControlFactory::ScopedRegistryForTesting>(rows());
        startCase();
    }
    void TearDown() override {
        registry.reset();
        FeedScreenTest::TearDown();
    }
    double W() const { return GetParam() == 1080 ? 1920 : 1280; }

    std::unique_ptr<KRXFeedControlFactory::ScopedRegistryForTesting> registry;
};
