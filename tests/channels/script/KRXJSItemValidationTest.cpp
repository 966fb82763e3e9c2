/*
 * Runs the item validators on JSON texts inside a script context and compares the message of the
 * exception they set. Cases go through check(), which parses the text, calls the given validator
 * and turns its outcome into one string. The tests pin down the wording, which failure is reported
 * when there are several, and which gaps are merely logged while the item passes.
 */
#include "channels/script/KRXJSItemValidation.h"

#include "platform/foundation/JSON.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/channels/script/ScriptTestSupport.h"

using namespace vtest;

namespace {

class KRXJSItemValidationTest : public ScriptContextTest {
protected:
    using Validator = bool (*)(const pf::Value&, JSContextRef, const std::string&, JSValueRef*);
    // The exception's message, or "passed".
    std::string check(Validator validator, const std::string& json) {
        // Shared with the block, which holds its own reference and so never writes to a string
        // that is gone.
        auto result = std::make_shared<std::string>();
        // Text that doesn't parse becomes a null value and is flagged on the next line, so a slip
        // in a case isn't mistaken for an answer of the validator.
        pf::Value item = pf::JSONObjectWithData(json).value_or(pf::Value());
        EXPECT_FALSE(item.isNull()) << json;
        // The validator puts its finding in place of %@, and the exception's string adds "Error: "
        // in front. A missing type thus reads "Error: Invalid item: type expected to be a string
        // is missing".
        EXPECT_TRUE(context->evaluateSynchronously([validator, item, result](JSContextRef js) {
            JSValueRef exception = nullptr;
            bool passed = validator(item, js, "Invalid item: %@", &exception);
            // The return value and the exception have to agree: passed with none set, or failed
            // with one set. Anything else gives a text that no case expects.
            if (passed != (exception == nullptr)) {
                *result = "answer and exception disagree";
                return;
            }
            *result = passed ? "passed" : KRXYXStringFromException(js, exception);
        }));
        return *result;
    }
    pf::Ref<KRXJSContext> context = make(3);
};

// A complete asset on its own, to be spliced into the arrays of the items below.
constexpr const char* kAsset = R"({"width": 10, "height": 20, "src": "http://x/a.jpg"})";

// The rest goes in after the closed assets array and before the last brace, so it must be empty or
// start with a comma.
std::string photo(const std::string& rest) { return std::string(R"({"type": "photo", "id": "p1", "assets": [)") + kAsset + "]" + rest + "}"; }

}  // namespace

// KRXJSValidateItem picks the checks by the item's type, and a nested failure is wrapped in the
// path to it: a bad badge reads "photo.badges[0] not valid: " and then the badge's own text.
// Metadata failures carry no "photo." in front.
TEST_F(KRXJSItemValidationTest, ItemsAreCheckedByTheirType) {
    struct Case {
        std::string item;
        std::string answer;
    };
    // A value of the wrong type can be reported as missing: width "w" gives "width expected to be
    // a number is missing". Lists differ in what they allow when empty, since no badges pass but
    // no assets fail. An empty style also fails, with (null) as the alignment it got.
    const Case cases[] = {
        {photo(""), "passed"},
        {photo(R"(, "badges": [])"), "passed"},
        {std::string(R"({"type": "video", "id": "v", "previewImages": [)") + kAsset + "]}", "passed"},
        {R"({"type": "collection", "id": "c", "name": "n"})", "passed"},
        {R"({"id": "x"})", "Error: Invalid item: type expected to be a string is missing"},
        {R"({"type": "song"})", "Error: Invalid item: expected type to be one of photo, collection, video but got a song"},
        {R"({"type": "photo", "id": "p", "assets": [{"width": 1, "height": 2}]})",
         "Error: Invalid item: photo.assets[0] not valid: src expected to be a string is missing"},
        {R"({"type": "photo", "assets": []})", "Error: Invalid item: photo.assets requires at least one asset"},
        {std::string(R"({"type": "photo", "assets": [)") + kAsset + R"(], "metadata": {"liked": true}})",
         "Error: Invalid item: photo.id expected to be a string is missing"},
        {R"({"type": "photo", "id": "p", "assets": [5]})", "Error: Invalid item: expected photo.assets[0] to be an object but got a integer"},
        {R"({"type": "video", "id": "v"})", "Error: Invalid item: video.previewImages expected to be an array is missing"},
        {R"({"type": "video", "id": "v", "previewImages": [{"src": "s", "width": "w", "height": 1}]})",
         "Error: Invalid item: video.previewImages[0] not valid: width expected to be a number is missing"},
        {photo(R"(, "badges": [{"type": "likes", "style": "readComment"}])"),
         "Error: Invalid item: photo.badges[0] not valid: expected type to be commentsBadge but got a likes"},
        {photo(R"(, "badges": [{"type": "commentsBadge"}])"),
         "Error: Invalid item: photo.badges[0] not valid: style for commentsBadge expected to be a string is missing"},
        {photo(R"(, "badges": [{"type": "commentsBadge", "style": "bold"}])"),
         "Error: Invalid item: photo.badges[0] not valid: expected style for commentsBadge to be one of readComment, unreadComment but got a bold"},
        {photo(R"(, "metadata": {"liked": "yes"})"), "Error: Invalid item: metadata not valid: liked expected to be a boolean but got a string"},
        {photo(R"(, "metadata": {"comments": [{"text": "t", "footer": "f", "style": {}}]})"),
         "Error: Invalid item: metadata not valid: comments[0].style is invalid: textAlignment needs to be one of left, right, center, justified but got (null)"},
        {photo(R"(, "metadata": {"caption": {"text": "t", "style": {"textAlignment": "middle"}}})"),
         "Error: Invalid item: metadata not valid: caption.style is invalid: textAlignment needs to be one of left, right, center, justified but got middle"},
        {photo(R"(, "metadata": {"comments": [7]})"), "Error: Invalid item: metadata not valid: expected comments[0] to be an object but got a integer"},
        {R"({"type": "collection", "name": "n"})", "Error: Invalid item: collection.id expected to be a string is missing"},
    };
    // The item is printed on failure to tell which case it was.
    for (const auto& c : cases) EXPECT_EQ(check(KRXJSValidateItem, c.item), c.answer) << c.item;
}

// A failing check doesn't end the validation; a later one overwrites its exception. The order of
// the checks therefore decides the message, and moving one changes what the script is told.
TEST_F(KRXJSItemValidationTest, TheLastFailingCheckIsReported) {
    // Without id and with no assets: the later failure wins.
    EXPECT_EQ(check(KRXJSValidatePhoto, R"({"type": "photo", "assets": []})"),
              "Error: Invalid item: photo.assets requires at least one asset");
    // A passing asset check leaves the earlier failure in place; the loop stops after one element.
    EXPECT_EQ(check(KRXJSValidatePhoto, std::string(R"({"type": "photo", "assets": [)") + kAsset + R"(, {"width": 1}]})"),
              "Error: Invalid item: photo.id expected to be a string is missing");
    // Both assets are bad, but index 0 is named: the loop over the assets ends at the first
    // failure, unlike the run of checks around it.
    EXPECT_EQ(check(KRXJSValidatePhoto, R"({"type": "photo", "assets": [{"width": 1, "height": 1}, {}]})"),
              "Error: Invalid item: photo.assets[0] not valid: src expected to be a string is missing");
    // Neither the type "album" nor the number given as id shows up in the answer; the missing name
    // is the failure that remains.
    EXPECT_EQ(check(KRXJSValidateCollection, R"({"type": "album", "id": 3})"),
              "Error: Invalid item: collection.name expected to be a string is missing");
    // A valid photo fails here for its lack of previewImages, not for its type.
    EXPECT_EQ(check(KRXJSValidateVideo, photo("")), "Error: Invalid item: video.previewImages expected to be an array is missing");
}

// A missing text or footer must not cost the script its item: the item passes and the log takes
// the message. Such lines have no "Error: " in front, as no exception is made.
TEST_F(KRXJSItemValidationTest, MissingTextsAndFootersAreOnlyLogged) {
    // The comment lacks its text and the caption is empty, so this one call has to leave both of
    // the log lines checked next.
    EXPECT_EQ(check(KRXJSValidateItem, photo(R"(, "metadata": {"comments": [{"footer": "f"}], "caption": {}})")), "passed");
    EXPECT_TRUE(logged(4, "Invalid item: metadata not valid: comments[0].text expected to be a string is missing"));
    EXPECT_TRUE(logged(4, "Invalid item: metadata not valid: caption.text expected to be a string is missing"));
    // Called directly, the metadata validator leaves out the "metadata not valid: " step that the
    // item validator adds, as the log line below shows.
    EXPECT_EQ(check(KRXJSValidateMetadata, R"({"comments": [{"text": "t"}]})"), "passed");
    EXPECT_TRUE(logged(4, "Invalid item: comments[0].footer expected to be a string is missing"));
    // The comments value 5 is no list, yet the answer speaks of liked alone.
    EXPECT_EQ(check(KRXJSValidateLiked, R"({"liked": [], "comments": 5})"), "Error: Invalid item: liked expected to be a boolean but got a array");
    // False is a value like any other here and doesn't count as missing.
    EXPECT_EQ(check(KRXJSValidateLiked, R"({"liked": false})"), "passed");
}
