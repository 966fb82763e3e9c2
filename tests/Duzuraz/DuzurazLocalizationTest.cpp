#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazLocalization.h"
#include "platform/base/Strings.h"

#include <gtest/gtest.h>

namespace {

struct Localization : ::testing::Test {
    ~Localization() override {
        DuzurazLocalization::setPseudoLocalization(false);
        DuzurazLocalization::setPreferredLanguages({"en"});
    }
};

TEST_F(Localization, PreferredLanguagesAddTheirBaseAndEnglish) {
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"en-GB", "de"}, {"en-GB", "en", "de"}},
        {{"de-AT", "de"}, {"de-AT", "de", "en"}},
        {{}, {"en"}},
    };
    for (const auto& [given, stored] : cases) {
        DuzurazLocalization::setPreferredLanguages(given);
        EXPECT_EQ(DuzurazLocalization::preferredLanguages(), stored);
    }
    EXPECT_EQ(DuzurazLocalization::fallbackLaungauegFor("en-IE"), "en-GB");
    EXPECT_EQ(DuzurazLocalization::fallbackLaungauegFor("en-GB"), "en");
    EXPECT_EQ(DuzurazLocalization::fallbackLaungauegFor("en"), std::nullopt);
}

TEST_F(Localization, TheProviderFollowsTheFallbacks) {
    DuzurazLocalization::setPreferredLanguages({"en-IE"});
    ASSERT_TRUE(DuzurazLocalization::providerForTable("Duzuraz"));
    EXPECT_EQ(DuzurazLocalization::providerForTable("Duzuraz")->localeIdentifier(), "en-GB");
    EXPECT_EQ(DuzurazError::duzurazErrorWithCodeUnderlyingError(145, nullptr)->localizedDescription(),
              "Already playing another film. (145)");
    DuzurazLocalization::setPreferredLanguages({"ja"});
    EXPECT_EQ(DuzurazLocalization::providerForTable("Duzuraz")->localeIdentifier(), "en");
    DuzurazLocalization::setPreferredLanguages({"fr-CA"});
    EXPECT_EQ(DuzurazLocalization::providerForTable("Duzuraz")->localeIdentifier(), "fr-CA");
    EXPECT_EQ(DuzurazLocalization::providerForTable("Duzuraz")->localizedString("NoSuchKey"), "NoSuchKey");
}

TEST_F(Localization, EveryTableHasEveryMessageAndAnEmptyFatalText) {
    const char* languages[] = {"en", "en-GB", "en-AU", "de", "fr", "fr-CA", "es", "pt", "nl", "da", "fi", "nb", "sv"};
    const char* keys[] = {"DuzurazErrorMessageIncorrectCredentials",
                          "DuzurazErrorMessageLoginProcessingInProgress",
                          "DuzurazErrorMessageSubtitlesDownloadProblem",
                          "DuzurazErrorMessageOtherContentPlaying",
                          "DuzurazErrorMessagePlaybackProblem",
                          "DuzurazErrorMessageSubtitlesAlreadySelected",
                          "DuzurazErrorMessagePleaseReLogin",
                          "DuzurazErrorMessageContentNotPlaying",
                          "DuzurazErrorMessageUnsupportedSWVersion",
                          "DuzurazErrorMessageServiceUnavailable",
                          "DuzurazErrorMessageLoginUserLoggedIn",
                          "DuzurazErrorMessagePlaybackCommandProcessingInProgress"};
    for (const char* language : languages) {
        DuzurazLocalization::setPreferredLanguages({language});
        pf::IRef<DuzurazLocalizedStringProvider> provider = DuzurazLocalization::providerForTable("Duzuraz");
        ASSERT_TRUE(provider) << language;
        EXPECT_EQ(provider->localeIdentifier(), language);
        for (const char* key : keys) EXPECT_NE(provider->localizedString(key), key) << language << " " << key;
        EXPECT_EQ(provider->localizedString("DuzurazErrorMessageFatalError"), "") << language;
        for (const char* key : {"DuzurazErrorMessagePlaybackProblem", "DuzurazErrorMessagePleaseReLogin",
                                "DuzurazErrorMessageServiceUnavailable"})
            EXPECT_NE(provider->localizedString(key).find("/support"), std::string::npos) << language << " " << key;
        EXPECT_NE(provider->localizedString("DuzurazErrorMessageUnsupportedSWVersion").find("Vimmera"),
                  std::string::npos);
    }
}

TEST_F(Localization, PseudoLocalizationWrapsTheKeyToTheTextsLength) {
    EXPECT_EQ(DuzurazLocalization::pseudoLocalizeStringWithValue(std::string("k"), std::string("text")), "text");
    DuzurazLocalization::setPseudoLocalization(true);
    const std::optional<std::string> wrapped =
        DuzurazLocalization::pseudoLocalizeStringWithValue(std::string("k"), std::string("text"));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(pf::utf16Length(*wrapped), 15u);
    EXPECT_NE(wrapped->find("[k]"), std::string::npos);
    EXPECT_EQ(
        pf::utf16Length(*DuzurazLocalization::pseudoLocalizeStringWithValue(std::string("long key"), std::string("x"))),
        10u + 6u);
    EXPECT_EQ(DuzurazLocalization::pseudoLocalizeStringWithValue(std::nullopt, std::string("x")), std::nullopt);
}

}  // namespace
