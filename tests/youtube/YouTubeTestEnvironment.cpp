#include "platform/foundation/Bundle.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

namespace {

// The channel's texts come from the string tables the repository ships.
class YouTubeTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { pf::Bundle::setMainBundlePath(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings"); }
    void TearDown() override { pf::Bundle::setMainBundlePath(""); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new YouTubeTestEnvironment);

}  // namespace
