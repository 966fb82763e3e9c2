// The code screen drawn at 720 and 1080 lines, test-artifacts/oauth-code-720.png and -1080.png,
// to be looked at: the connecting prompt and the code.
#include "tests/accounts/KRXOAuth2TestSupport.h"
#include "tests/support/ui/GallerySheet.h"

#include <gtest/gtest.h>

namespace {

class KRXOAuth2Gallery : public oauthtest::OAuthScreenTest, public testing::WithParamInterface<int> {
protected:
    int lines() const override { return GetParam(); }
};

}  // namespace

TEST_P(KRXOAuth2Gallery, PromptAndCode) {
    service.setScript(pf::Value::dictionary({{"device", pf::Value::dictionary({{"hold", true}})}}));
    pushOAuthScreen();
    ui().advance(2.01);
    ui().settle();
    std::vector<pf::Ref<pf::Image>> shots{ui().screenshot()};
    service.release();
    ASSERT_TRUE(spinUntil([&] { return codeShown(); }));
    ui().settle();
    shots.push_back(ui().screenshot());
    vtest::writeGallerySheet(shots, "oauth-code", lines());
    EXPECT_NE(shots[0]->pngData(), shots[1]->pngData());
}

INSTANTIATE_TEST_SUITE_P(Lines, KRXOAuth2Gallery, testing::Values(720, 1080));
