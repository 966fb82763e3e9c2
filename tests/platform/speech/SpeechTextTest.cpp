#include "platform/speech/EspeakSpeechEngine.h"
#include "platform/speech/SpeechLanguage.h"
#include "platform/speech/SpeechText.h"
#include "platform/services/Internationalization.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeechText, CommandTextBecomesMarkupWithoutTheCallersMarkupOrCommands) {
    struct Case {
        std::string text;
        std::string markup;
    } cases[] = {
        {"a, \x1B\\pause=450\\ b", "<speak>a, <break time=\"450ms\"/> b</speak>"},
        {"<b>&", "<speak>&lt;b&gt;&amp;</speak>"},
        {"\"it's\"", "<speak>&quot;it&apos;s&quot;</speak>"},
        {"\x1B\\rate=900\\ x", "<speak> x</speak>"},
        {"a\x1B\\pause=99999\\b", "<speak>a<break time=\"10000ms\"/>b</speak>"},
        {"\x01", "<speak></speak>"},
        // Six digits, no closing backslash, a bare ESC: none of them is a pause.
        {"a\x1B\\pause=123456\\b", "<speak>ab</speak>"},
        {"a\x1B\\pause=12 b", "<speak>apause=12 b</speak>"},
        {"a\x1B" "b", "<speak>ab</speak>"},
        {"tab\tline\nreturn\r\x7F", "<speak>tab\tline\nreturn\x7F</speak>"},
        {"\xC3\xA9t\xE9", "<speak>\xC3\xA9t\xEF\xBF\xBD</speak>"},
        {"<break time=\"9s\"/>", "<speak>&lt;break time=&quot;9s&quot;/&gt;</speak>"},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::SpeechText::fromCommandText(c.text).markup(), c.markup) << c.text;
}

TEST(SpeechText, SpokenTextAndPausesAreReadApart) {
    auto text = pf::SpeechText::fromCommandText("one, \x1B\\pause=450\\ two \x1B\\pause=2000\\ three");
    EXPECT_EQ(text.spokenText(), "one,  two  three");
    EXPECT_EQ(text.pauses(), (std::vector<int>{450, 2000}));
    EXPECT_EQ(text.totalPauseMilliseconds(), 2450);
    EXPECT_TRUE(pf::SpeechText::fromCommandText("plain").pauses().empty());
}

TEST(SpeechParameters, RatePitchAndVolumeMapToTheEnginesScale) {
    // The reader's five rates (indices 5, 1, 2, 3, 4) and its pitches.
    struct Case {
        float rate;
        int wordsPerMinute;
    } rates[] = {{0.9265f, 162}, {1.1795f, 206}, {1.559f, 273}, {2.1915f, 384}, {2.6975f, 450},
                 {1.0f, 175}, {0.1f, 80}, {-3.0f, 80}};
    for (const Case& c : rates) EXPECT_EQ(pf::EspeakSpeechEngine::wordsPerMinuteForRate(c.rate), c.wordsPerMinute) << c.rate;
    EXPECT_EQ(pf::EspeakSpeechEngine::pitchParameterForPitch(0.6f), 30);
    EXPECT_EQ(pf::EspeakSpeechEngine::pitchParameterForPitch(1.0f), 50);
    EXPECT_EQ(pf::EspeakSpeechEngine::pitchParameterForPitch(1.5f), 75);
    EXPECT_EQ(pf::EspeakSpeechEngine::pitchParameterForPitch(5.0f), 100);
    EXPECT_EQ(pf::EspeakSpeechEngine::volumeParameterForVolume(0.8f), 80);
    EXPECT_EQ(pf::EspeakSpeechEngine::volumeParameterForVolume(1.0f), 100);
    EXPECT_EQ(pf::EspeakSpeechEngine::volumeParameterForVolume(9.0f), 200);
}

TEST(SpeechLanguage, OnlyWellFormedCodesPass) {
    for (const char* code : {"en", "eng", "en-US", "es-419", "zh-Hans-CN", "sr-Latn-RS-x1"})
        EXPECT_TRUE(pf::isWellFormedSpeechLanguageCode(code)) << code;
    for (const char* code : {"", "e", "engl", "../en", "en/US", "en_US", "en-", "en-U", "en-abcdefghi",
                             "a-b-c-d-e", "en-US-aa-bb-cc", "en US", "en\x1B"})
        EXPECT_FALSE(pf::isWellFormedSpeechLanguageCode(code)) << code;
}

TEST(SpeechLanguage, UserSettingsGiveTheLikelyRegion) {
    vtest::TestRoot root;
    EXPECT_EQ(pf::speechLanguageOfUserSettings(), std::optional<std::string>("en-US"));  // nothing set: "en"
    struct Case {
        const char* language;
        const char* speech;
    } cases[] = {{"fr", "fr-FR"}, {"de", "de-DE"}, {"ja", "ja-JP"}, {"pt-BR", "pt-BR"}, {"es-MX", "es-MX"}, {"en", "en-US"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(pf::setSystemLanguage(c.language));
        EXPECT_EQ(pf::speechLanguageOfUserSettings(), std::optional<std::string>(c.speech)) << c.language;
    }
    // A language ICU knows no region for.
    ASSERT_TRUE(pf::setSystemLanguage("xx"));
    EXPECT_EQ(pf::speechLanguageOfUserSettings(), std::nullopt);
}

}  // namespace
