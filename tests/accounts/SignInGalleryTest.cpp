// The sign-in steps drawn at 720 and 1080 lines into one picture, test-artifacts/signin-720.png
// and -1080.png, to be looked at: the user name, the password (typed, so shown as bullets) and
// the code step.
#include "platform/graphics/Image.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/accounts/SignInScreenSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using signintest::Ending;

namespace {

class SignInGallery : public signintest::SignInScreenTest, public testing::WithParamInterface<int> {
protected:
    int lines() const override { return GetParam(); }
    void shoot() {
        ui().settle();
        shots.push_back(ui().screenshot());
    }
    std::vector<pf::Ref<pf::Image>> shots;
};

}  // namespace

TEST_P(SignInGallery, TheThreeSteps) {
    nextScript = {Ending::AskCode};
    pushSecureScreen();
    ui().advance(0.02);
    ui().typeText("anna");
    shoot();
    enter("");
    ui().typeText("hunter2");
    shoot();
    enter("");
    ui().runUntilIdle();
    ASSERT_NE(entry(), nullptr);
    ui().typeText("1234");
    shoot();

    ASSERT_EQ(shots.size(), 3u);
    vtest::writeGallerySheet(shots, "signin", lines());
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
}

INSTANTIATE_TEST_SUITE_P(Lines, SignInGallery, testing::Values(720, 1080));
