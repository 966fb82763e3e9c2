#include "merchants/KRXFeedEvaluator.h"

#include "merchants/KRXDictionaryFeedResource.h"
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"
#include "platform/foundation/PropertyList.h"
#include "merchants/KRXURLDocument.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/LogCapture.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

// Registers itself as the shared utility while it lives and clears the slot when destroyed, so two
// must not overlap. Setting set to false makes the evaluator look for a fallback zone instead of
// using timeZone().
class FixedTimeZoneUtility final : public KRXTimeZoneUtilityInterface {
public:
    FixedTimeZoneUtility() { setShared(this); }
    ~FixedTimeZoneUtility() override { setShared(nullptr); }
    bool isTimeZoneSet() override { return set; }
    std::string timeZone() override { return "UTC"; }
    bool userAllowedAutomaticTimeZoneSelection() override { return false; }
    void setAutomaticTimeZoneSelectionEnabled(bool) override {}
    bool set = true;
};

class KRXFeedEvaluatorTest : public ::testing::Test {
protected:
    // The box's own zone is the test program's UTC.
    KRXFeedEvaluatorTest() { locale("en_US"); }
    // The ICU default locale belongs to the whole process, so a test that switched to de_DE must
    // not leave it for the next one; the destructor runs even when an ASSERT ends the test early.
    ~KRXFeedEvaluatorTest() override { locale("en_US"); }

    static void locale(const char* name) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    pf::Value evaluate(const pf::Value& plist) {
        return KRXFeedEvaluator::evaluatePlistWithFeedResource(plist, resource.get());
    }
    // The expression as a dictionary's value: its result, or none when the entry went away.
    pf::Value entry(const std::string& expression) {
        return evaluate(pf::Value::dictionary({{"e", pf::Value(expression)}}))["e"];
    }
    bool logged(const std::string& line) { return log.contains(3, "FEED_PARSER", line); }

    LogCapture log{"FEED_PARSER"};
    FakeSettingsFacade settings;
    FixedTimeZoneUtility zones;
    pf::Ref<KRXDictionaryFeedResource> resource = pf::make<KRXDictionaryFeedResource>();
};

}  // namespace

TEST_F(KRXFeedEvaluatorTest, IfElseReadsTheConditionAsTheNullMarkerOrATruth) {
    struct Case {
        pf::Value flag;
        const char* result;
    } cases[] = {{pf::Value(1), "yes"}, {pf::Value("x"), "yes"}, {pf::Value(0), "no"}, {pf::Value(), "no"}};
    for (const Case& c : cases) {
        resource->setFeedResourceNamed(c.flag, "flag");
        EXPECT_EQ(entry("#if-else //flag \"yes\" \"no\""), pf::Value(c.result)) << c.flag.description();
        EXPECT_EQ(entry("#if-else resource://flag \"yes\" \"no\""), pf::Value(c.result)) << c.flag.description();
    }
}

TEST_F(KRXFeedEvaluatorTest, QuotedArgumentsAndTheirFaults) {
    EXPECT_EQ(entry("#lookup \"a%20b\""), pf::Value("a b"));
    pf::Value page = pf::Value::dictionary({{"bad", pf::Value("#lookup \"%ZZ\"")}, {"kept", pf::Value("plain")}});
    EXPECT_EQ(evaluate(page), pf::Value::dictionary({{"kept", pf::Value("plain")}})) << "the null marker removes the entry";
    EXPECT_EQ(evaluate(pf::Value::array({pf::Value("#lookup \"")}))[size_t(0)], pf::Value());
    EXPECT_TRUE(logged("Invalid argument to feed function. Expected a string or resource reference but got \""));
    // Clears the earlier lines, since the message expected next differs from the one above only by
    // the missing quote at its end.
    log.clear();
    // The two spaces enclose an empty argument, so #lookup counts 2 arguments instead of 1, fails,
    // and leaves the string as it was.
    EXPECT_EQ(evaluate(pf::Value::array({pf::Value("#lookup  \"x\"")})), pf::Value::array({pf::Value("#lookup  \"x\"")}));
    EXPECT_TRUE(logged("Invalid argument to feed function. Expected a string or resource reference but got "));
    EXPECT_TRUE(logged("Expected 1 argument to #lookup but got 2"));
}

TEST_F(KRXFeedEvaluatorTest, FailedAndUnknownCommandsKeepTheirString) {
    pf::Value page = pf::Value::dictionary({{"one", pf::Value("#if-else \"a\"")}, {"unknown", pf::Value("#frobnicate \"a\"")}});
    EXPECT_EQ(evaluate(page), page);
    EXPECT_TRUE(logged("Expected 3 arguments to #if-else but got 1"));
    // One failure is logged three times on its way out: for the argument count, for the command
    // and for the dictionary entry, the last naming the key.
    EXPECT_TRUE(logged("Error evaluating if-else expression: #if-else \"a\""));
    EXPECT_TRUE(logged("Error evaluating key=one, value=#if-else \"a\""));
    EXPECT_TRUE(logged("Command not recognized. Will not evaluate expression: #frobnicate \"a\""));
}

TEST_F(KRXFeedEvaluatorTest, MissingResourceLeavesDictionariesButStaysInLists) {
    resource->setFeedResourceNamed(pf::Value("#lookup \"x\""), "expression");
    pf::Value page = pf::Value::dictionary({{"gone", pf::Value("resource://missing")},
                                            {"list", pf::Value::array({pf::Value("resource://missing"), pf::Value(1)})},
                                            {"raw", pf::Value("resource://expression")}});
    pf::Value result = evaluate(page);
    EXPECT_FALSE(result.containsKey("gone"));
    // A list keeps a null where the missing resource stood, so the items after it hold their
    // positions: the 1 is still at index 1.
    EXPECT_EQ(result["list"], pf::Value::array({pf::Value(), pf::Value(1)}));
    EXPECT_EQ(result["raw"], pf::Value("#lookup \"x\"")) << "a resource's value is not run";
    EXPECT_EQ(page["gone"], pf::Value("resource://missing")) << "the argument is left as it was";
}

TEST_F(KRXFeedEvaluatorTest, DatesAndNumbers) {
    // Dates count seconds from 1 January 2001 UTC: 4807 days of 86400 seconds make 415324800, and
    // 10:20:30 adds 37230, which gives 415362030.
    EXPECT_EQ(entry("#lookup date(2014-03-01T10:20:30Z)"), pf::Value(pf::Date(415362030.0)));
    EXPECT_TRUE(evaluate(pf::Value::array({pf::Value("#lookup date(2014-03-01)")}))[size_t(0)].isNull());
    EXPECT_EQ(entry("#lookup number(1,234.5)"), pf::Value(1234.5));
    EXPECT_FALSE(evaluate(pf::Value::dictionary({{"e", pf::Value("#lookup number(abc)")}})).containsKey("e"));
    // The number text follows the default locale. In en_US the comma groups digits, so 1,234.5 is
    // 1234.5; in de_DE it is the decimal mark, so 1,5 is 1.5.
    locale("de_DE");
    EXPECT_EQ(entry("#lookup number(1,5)"), pf::Value(1.5));
}

TEST_F(KRXFeedEvaluatorTest, LocalTimeFollowsLocaleZoneAndFallback) {
    const std::string hm = "#localtime date(2014-03-01T10:20:30Z) \"Hm\"";
    EXPECT_EQ(entry(hm), pf::Value("10:20"));
    zones.set = false;
    resource->setFeedResourceNamed(pf::Value("Europe/Paris"), "FallbackTimeZone");
    // With no zone set, the FallbackTimeZone resource decides: Paris is one hour ahead of UTC on 1
    // March, so 10:20 becomes 11:20. An unknown zone name falls back again, to the system zone,
    // which is UTC here.
    EXPECT_EQ(entry(hm), pf::Value("11:20"));
    resource->setFeedResourceNamed(pf::Value("Mars/Base"), "FallbackTimeZone");
    EXPECT_EQ(entry(hm), pf::Value("10:20"));
    EXPECT_TRUE(logged("Invalid fallback time zone name: Mars/Base. Using default system time zone instead."));
    zones.set = true;
    locale("de_DE");
    EXPECT_EQ(entry("#localtime date(2014-03-01T10:20:30Z) \"yMd\""), pf::Value("1.3.2014"));
    EXPECT_EQ(entry("#localtime number(3) \"Hm\""), pf::Value("#localtime number(3) \"Hm\""));
    EXPECT_TRUE(logged("Expected argument 1 to #localtime to be a date but an number"));
}

TEST_F(KRXFeedEvaluatorTest, PreferencesAreWrittenAndRemoved) {
    EXPECT_EQ(entry("#set-preference \"n\" number(3)"), pf::Value(true));
    EXPECT_EQ(resource->feedResourceNamed("n"), pf::Value(3));
    resource->setFeedResourceNamed(pf::Value(1), "a");
    resource->setFeedResourceNamed(pf::Value(2), "b");
    // The number in the middle makes the command fail and keep its string, yet the names on both
    // sides of it are still removed; a failure does not undo or stop the other removals.
    EXPECT_EQ(entry("#remove-preferences \"a\" number(1) \"b\""), pf::Value("#remove-preferences \"a\" number(1) \"b\""));
    EXPECT_TRUE(logged("Expected remove-preference argument 2 to be a string but got a number"));
    EXPECT_TRUE(resource->feedResourceNamed("a").isNull());
    EXPECT_TRUE(resource->feedResourceNamed("b").isNull());
    EXPECT_EQ(KRXFeedEvaluator::evaluatePlistWithFeedResource(pf::Value::dictionary({{"e", pf::Value("#set-preference \"n\" \"v\"")}}),
                                                              nullptr)["e"],
              pf::Value(true))
        << "without a resource the write goes nowhere";
}

TEST_F(KRXFeedEvaluatorTest, RecursionStopsBelowFiftyLevels) {
    // Counting the outer array as level 0, this array and 51 wraps put the innermost array at
    // level 51, past the limit. The shallow one has 49 wraps, so its string sits at level 50 and
    // is still run.
    pf::Value nested = pf::Value::array({pf::Value("#lookup \"deep\"")});
    for (int i = 0; i < 51; ++i) nested = pf::Value::array({nested});
    pf::Value result = evaluate(nested);
    pf::Value walk = result;
    for (int i = 0; i < 51; ++i) walk = walk[size_t(0)];
    EXPECT_EQ(walk, pf::Value::array({pf::Value("#lookup \"deep\"")})) << "level 51 is left as it is";
    EXPECT_TRUE(logged("Max recursion level (50) reached. Will not evaluate plist expressions for this array entry."));
    pf::Value shallow = pf::Value::array({pf::Value("#lookup \"deep\"")});
    for (int i = 0; i < 49; ++i) shallow = pf::Value::array({shallow});
    walk = evaluate(shallow);
    for (int i = 0; i < 49; ++i) walk = walk[size_t(0)];
    EXPECT_EQ(walk, pf::Value::array({pf::Value("deep")})) << "a string at level 50 is still evaluated";
}

TEST_F(KRXFeedEvaluatorTest, ArtworkURLsTakeTheDisplaysEntries) {
    const pf::Value arts = pf::Value::array(
        {pf::Value::dictionary({{"url", pf::Value("s")}, {"1080", pf::Value::dictionary({{"url", pf::Value("h")}})}})});
    const pf::Value page = pf::Value::dictionary({{"artwork-urls", arts}});
    // At the display height the fixture starts with, the url of the 1080 entry replaces the one
    // beside it, so s turns into h while the 1080 entry itself stays. At 720 there is no entry to
    // take and the page comes back equal.
    EXPECT_EQ(evaluate(page)["artwork-urls"][size_t(0)]["url"], pf::Value("h"));
    EXPECT_EQ(evaluate(page)["artwork-urls"][size_t(0)]["1080"], arts[size_t(0)]["1080"]);
    settings.displayHeight = "720";
    EXPECT_EQ(evaluate(page), page);
}

TEST_F(KRXFeedEvaluatorTest, ReportsWhetherAnythingChanged) {
    // Starts as true so that the false below has to be written by the evaluator.
    bool changed = true;
    const pf::Value plain = pf::Value::dictionary({{"url", pf::Value("u")}, {"required", pf::Value(true)}});
    EXPECT_EQ(KRXFeedEvaluator::evaluatePlistWithFeedResource(plain, resource.get(), &changed), plain);
    EXPECT_FALSE(changed);
    (void)KRXFeedEvaluator::evaluatePlistWithFeedResource(pf::Value::array({pf::Value("#lookup \"x\"")}), resource.get(), &changed);
    EXPECT_TRUE(changed);
}

// Pages loaded through the resource lookup are rewritten only when an expression changed them:
// the rewrite sorts the keys, and the scan for a page's required images reads "url" before
// "required" in the page's own order.
TEST_F(KRXFeedEvaluatorTest, LoadedPageWithoutExpressionsKeepsItsRequiredImages) {
    const std::string page =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>items</key><array><dict>"
        "<key>url</key><string>http://127.0.0.1/poster.png</string><key>required</key><true/>"
        "</dict></array></dict></plist>";
    const pf::Bytes content(page.begin(), page.end());
    auto document = pf::make<KRXURLDocument>(nullptr);
    KRXResourceLookupBehavior lookup;
    std::optional<pf::Bytes> rewritten = lookup.documentDidFinishLoadingContent(*document, content);
    // No result means the content needs no rewriting, and the caller goes on with the original
    // bytes, as value_or does below.
    EXPECT_FALSE(rewritten);
    KRXRequiredURLsOfPages pages;
    EXPECT_EQ(pages.requiredURLsForContent(rewritten.value_or(content)),
              std::vector<std::string>{"http://127.0.0.1/poster.png"});

    // The last 15 characters are the closing dict tag, 7, and the closing plist tag, 8; they are
    // cut off to add one more key and then written again.
    const std::string withExpression = page.substr(0, page.size() - 15) + "<key>t</key><string>#lookup \"x\"</string></dict></plist>";
    rewritten = lookup.documentDidFinishLoadingContent(*document, pf::Bytes(withExpression.begin(), withExpression.end()));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(pf::propertyListWithData(*rewritten)["t"], pf::Value("x"));
}

// A page with expressions is written out again with its keys sorted, so "required" comes before
// "url", often with other keys between them: its required images must still be found.
TEST_F(KRXFeedEvaluatorTest, LoadedPageWithExpressionsKeepsItsRequiredImages) {
    const std::string page =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>items</key><array>"
        "<dict><key>url</key><string>http://127.0.0.1/poster.png</string><key>required</key><true/>"
        "<key>title</key><string>#lookup \"Poster\"</string></dict>"
        "<dict><key>image</key><string>http://127.0.0.1/logo.png</string><key>required</key><true/>"
        "<key>name</key><string>logo</string></dict>"
        "<dict><key>url</key><string>http://127.0.0.1/optional.png</string><key>required</key><false/></dict>"
        "</array><key>default-image</key><string>http://127.0.0.1/default.png</string></dict></plist>";
    auto document = pf::make<KRXURLDocument>(nullptr);
    KRXResourceLookupBehavior lookup;
    std::optional<pf::Bytes> rewritten = lookup.documentDidFinishLoadingContent(*document, pf::Bytes(page.begin(), page.end()));
    ASSERT_TRUE(rewritten);
    const std::string text(rewritten->begin(), rewritten->end());
    ASSERT_LT(text.find("<key>required</key>"), text.find("<key>url</key>")) << "the rewrite sorts the keys:\n" << text;
    EXPECT_EQ(pf::propertyListWithData(*rewritten)["items"][size_t(0)]["title"], pf::Value("Poster"));
    KRXRequiredURLsOfPages pages;
    // Order matters in this comparison. In the rewrite default-image sorts ahead of items, yet its
    // picture is still expected last, after those of the items, and the entry with required false
    // is left out.
    const std::vector<std::string> expected = {"http://127.0.0.1/poster.png", "http://127.0.0.1/logo.png",
                                               "http://127.0.0.1/default.png"};
    EXPECT_EQ(pages.requiredURLsForContent(*rewritten), expected);
    EXPECT_EQ(pages.requiredURLsForContent(pf::Bytes(page.begin(), page.end())), expected) << "as the page came";
}

namespace {

// The program's standard output and exit status.
std::pair<std::string, int> runPlisteval(const std::string& arguments) {
    FILE* pipe = popen((std::string(VIMMERA_PLISTEVAL) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return {"", -1};
    std::string out;
    char buffer[512];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
    // pclose returns a wait status, not the exit code, so WEXITSTATUS may be used only once
    // WIFEXITED holds.
    int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

TEST(KRXFeedEvaluatorProgram, EvaluatesAFileAgainstItsResourcesAndPrintsTheLogLines) {
    vtest::TestRoot root;
    const std::string page = root.path() + "/page.plist", values = root.path() + "/r.plist";
    // Each entry proves one option or path: n needs the de_DE locale, g needs the resource file,
    // and bad fails so that a log line is printed.
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::dictionary({{"n", pf::Value("#lookup number(1,5)")}, {"g", pf::Value("#if-else //flag \"yes\" \"no\"")},
                               {"bad", pf::Value("#lookup")}}),
        page, pf::PropertyListFormat::XML));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"flag", pf::Value(1)}}), values, pf::PropertyListFormat::Binary));
    auto [out, status] = runPlisteval(page + " --resources " + values + " --merchant demo --locale de_DE");
    EXPECT_EQ(status, 0);
    const size_t end = out.find("</plist>");
    ASSERT_NE(end, std::string::npos) << out;
    // The log lines follow the plist on the same output. The closing tag is 8 characters long, so
    // end + 8 cuts just behind it, and the search for the log line starts from end.
    pf::Value result = pf::propertyListWithData(out.substr(0, end + 8));
    EXPECT_EQ(result["n"], pf::Value(1.5));
    EXPECT_EQ(result["g"], pf::Value("yes"));
    EXPECT_NE(out.find("Expected 1 argument to #lookup but got 0", end), std::string::npos) << out;
    ASSERT_TRUE(pf::writeFileAtomically(page, std::string("not a list")));
    EXPECT_EQ(runPlisteval(page).second, 1);
}
