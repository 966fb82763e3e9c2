/*
 * Checks static helpers that build radio errors, pick an artwork URL from a list of variants and
 * show a dialog described by a dictionary. The error and artwork tests are tables: a loop puts
 * each row's name in a scoped trace, so a failed check tells which row broke. A new error or size
 * rule is covered by adding a row, not a test.
 */
#include "radio/service/KRXRadioUtilites.h"

#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXServicesErrorDomain.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    const char* name;
    // A plain function pointer takes a static method as it stands but cannot carry an argument, so
    // the errors that need a station name go through the small wrappers below.
    pf::Ref<pf::Error> (*make)();
    int64_t code;
    const char* titleKey;
    const char* textKey;
};

pf::Ref<pf::Error> playbackError() { return KRXRadioUtilites::playbackErrorForStationWithName("Jazz"); }
pf::Ref<pf::Error> goneError() { return KRXRadioUtilites::errorForNonexistentStationWithName("Jazz"); }

TEST(KRXRadioUtilites, ErrorsCarryTheirCodeTitleAndTextOnly) {
    vtest::TestRoot root;
    const ErrorCase cases[] = {
        {"unavailable", KRXRadioUtilites::serviceUnavailableError, 600, "RadioServiceUnavailableAlertTitle",
         "RadioServiceUnavailableAlertBody"},
        {"playback", playbackError, 601, "RadioServiceUnavailableAlertTitle", "RadioStationUnavailableAlertBody"},
        {"gone", goneError, 602, "RadioServiceUnavailableAlertTitle", "RadioStationGoneAlertBody"},
        {"add", KRXRadioUtilites::addStationError, 603, "RadioAddStationFailedAlertTitle", "RadioAddStationFailedAlertBody"},
        {"freeloader", KRXRadioUtilites::freeloaderError, 604, "RadioFreeloaderAlertTitle", "RadioFreeloaderAlertBody"},
        {"opt-in", KRXRadioUtilites::notOptedInError, 605, "RadioLumoraRadioTitle", "RadioOptInDialogMessage"},
        {"artist", KRXRadioUtilites::artistBasedStationCreationError, 605, "RadioFailedToCreateStationTitle",
         "RadioFailedToCreateStationArtistMessage"},
        {"song", KRXRadioUtilites::songBasedStationCreationError, 605, "RadioFailedToCreateStationTitle",
         "RadioFailedToCreateStationSongMessage"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Ref<pf::Error> error = c.make();
        // Stops the test here on a null error, since the checks that follow dereference it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), KRXServicesErrorDomain);
        // Three rows share code 605, so for them only the title and text keys tell the errors
        // apart.
        EXPECT_EQ(error->code(), c.code);
        // Exactly two entries: a further key in the user info would fail here even with the right
        // title and text.
        EXPECT_EQ(error->userInfo().count(), 2u);
        // The string tables have no radio texts yet: the keys stand for them.
        EXPECT_EQ(error->userInfo()[pf::PFLocalizedDescriptionKey].stringValue(), c.titleKey);
        EXPECT_EQ(error->userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue(), c.textKey);
    }
}

TEST(KRXRadioUtilites, ArtworkIsTheLargestVariantThatFitsSixHundred) {
    auto variant = [](int width, int height, const char* url) {
        return pf::Value::dictionary({{"width", width}, {"height", height}, {"URL", url}});
    };
    struct {
        const char* name;
        pf::Value variants;
        // An empty string means that no variant was chosen. 601 by 100 fails on width alone and
        // 100 by 700 on height alone, so each side is held to 600 by itself, while 600 by 600
        // still fits.
        const char* expected;
    } cases[] = {
        {"fitting", pf::Value::array({variant(300, 300, "https://a.test/3"), variant(600, 600, "https://a.test/6"),
                                      variant(1200, 1200, "https://a.test/12")}),
         "https://a.test/6"},
        {"all too large", pf::Value::array({variant(601, 100, "https://a.test/w"), variant(100, 700, "https://a.test/t")}),
         ""},
        // Both sides must grow: a wider but flatter one does not replace the kept one.
        {"both sides", pf::Value::array({variant(400, 400, "https://a.test/4"), variant(500, 300, "https://a.test/5")}),
         "https://a.test/4"},
        {"none", pf::Value::array(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KRXRadioUtilites::artworkURLFromVariants(c.variants).absoluteString(), c.expected);
    }
}

TEST(KRXRadioUtilites, ADialogWithoutPresenterAnswersNothingAtOnce) {
    int calls = 0;
    // Starts as a non-null string, so the null check at the end can pass only if the handler ran
    // and stored a null.
    pf::Value answer = "unset";
    KRXRadioUtilites::displayDialogWithDictionaryCompletionHandler(
        pf::Value::dictionary({{"message", "m"}}), [&](const pf::Value& action) {
            ++calls;
            answer = action;
        });
    // No run loop turn comes before this check, so the handler must have run before the call
    // returned.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(answer.isNull());
}

}  // namespace
