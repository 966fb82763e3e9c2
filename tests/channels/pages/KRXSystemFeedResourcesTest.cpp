/*
 * Tests how a feed resource is looked up by name and namespace in bundle folders written for each
 * test. Bundles of the asked namespace come first, then computed values such as the time and the
 * device identifier, then bundles without a namespace. A single bundle answers with a file, a
 * parsed property list or a translated string, and the captured log shows which lookups failed.
 * The last two tests cover the device identifier, which must stay the same between uses and
 * depends on a keychain file.
 */
#include "channels/pages/KRXSystemFeedResources.h"

#include "channels/pages/KRXBundleFeedResource.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXDevice.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// An empty namespace leaves the key out altogether instead of writing an empty string. Tests also
// use that form wherever any valid property list will do. The name is pasted in unescaped, so it
// must not contain XML markup.
std::string info(const std::string& nameSpace) {
    std::string key = nameSpace.empty() ? "" : "<key>KRXFeedNamespace</key><string>" + nameSpace + "</string>";
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + key + "</dict></plist>";
}

class KRXSystemFeedResourcesTest : public ::testing::Test {
protected:
    ResourceBundleFixture app;
    LogCapture log{"FEED_PARSER"};
    // Initialised from app, so it must stay declared after it.
    std::string folder = app.bundlePath() + "/FeedResources";

    void bundle(const std::string& name, const std::string& nameSpace, const std::string& strings) {
        app.write("FeedResources/" + name + "/Info.plist", info(nameSpace));
        app.write("FeedResources/" + name + "/en.lproj/Localizable.strings", strings);
    }
    // Each call makes a new object that reads the folder afresh, so tests write their bundles
    // first.
    pf::Ref<KRXSystemFeedResources> resources() { return pf::make<KRXSystemFeedResources>(folder); }
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(KRXSystemFeedResourcesTest, NamespaceBundlesInNameOrderThenComputedThenTheDefaultNamespace) {
    // The bundles are written with b before a, so "x" coming from a shows that names set the order
    // and not creation. "y" exists in b alone and is still found, because the search goes on past
    // a bundle without the name.
    bundle("b.resources", "demo", "\"x\" = \"from b\";\n\"y\" = \"only b\";\n");
    bundle("a.resources", "demo", "\"x\" = \"from a\";\n\"system-time\" = \"bundle time\";\n");
    bundle("plain.resources", "", "\"system-time\" = \"shadowed\";\n\"z\" = \"default\";\n");
    app.write("FeedResources/notes.txt", "not a bundle");
    // A matching name is not enough: this plain file, like the text file above, must be passed
    // over without disturbing the search.
    app.write("FeedResources/empty.resources", "a file, not a folder");
    ManualClockScope clock;
    clock.advance(86400.0);
    auto system = resources();
    EXPECT_EQ(system->feedResourceNamedInNamespace("x", "demo"), pf::Value("from a"));
    EXPECT_EQ(system->feedResourceNamedInNamespace("y", "demo"), pf::Value("only b"));
    EXPECT_EQ(system->feedResourceNamedInNamespace("system-time", "demo"), pf::Value("bundle time"));
    // The clock was advanced by 86400 seconds, so the computed time is 86400.0. It comes before
    // the bundle without a namespace, whose "shadowed" is not returned, whereas in "demo" the
    // bundle's own entry comes before the computed one.
    EXPECT_EQ(system->feedResourceNamedInNamespace("system-time", ""), pf::Value(86400.0));
    EXPECT_EQ(system->feedResourceNamedInNamespace("z", "demo"), pf::Value("default"));
    EXPECT_TRUE(system->feedResourceNamedInNamespace("x", "other").isNull());
    EXPECT_TRUE(system->feedResourceNamedInNamespace("missing", "demo").isNull());
}

TEST_F(KRXSystemFeedResourcesTest, BundleNamesMustStayInsideTheBundle) {
    bundle("a.resources", "demo", "\"k\" = \"v\";\n");
    app.write("FeedResources/a.resources/Logo.png", "png");
    app.write("FeedResources/a.resources/list.plist", info(""));
    app.write("outside.plist", info(""));
    // The link sits inside the bundle but leads outside. Its target is a valid property list, so a
    // null answer is due to where the file lies and not to its content.
    std::filesystem::create_symlink(app.bundlePath() + "/outside.plist", folder + "/a.resources/l.plist");
    auto system = resources();
    // The name is matched without regard to case, and the URL that comes back uses the spelling on
    // disk, "Logo.png".
    EXPECT_EQ(system->feedResourceNamedInNamespace("Logo.PNG", "demo"),
              pf::Value("file://" + folder + "/a.resources/Logo.png"));
    EXPECT_TRUE(system->feedResourceNamedInNamespace("list.plist", "demo").isDictionary());
    // Names with a path in them and the link are all answered like an unreadable file: null, with
    // one message naming the resource and the bundle.
    for (const char* name : {"../x.plist", "a/b.plist", "l.plist"}) {
        log.clear();
        EXPECT_TRUE(system->feedResourceNamedInNamespace(name, "demo").isNull()) << name;
        EXPECT_TRUE(log.contains(3, "FEED_PARSER",
                                 std::string("Error reading file for resource ") + name + " from " + folder + "/a.resources"))
            << name;
    }
}

// A bundle answers pictures by their file, property lists from its own folder only, and any other
// name (a missing picture too) from its string table.
TEST_F(KRXSystemFeedResourcesTest, BundleAnswersPicturesListsAndTranslations) {
    // No picture called "Missing.png" is written, so that name falls through to the string table,
    // where it has an entry.
    bundle("a.resources", "demo", "\"Missing.png\" = \"translated\";\n\"Title\" = \"Demo\";\n");
    // This list exists in the language folder alone. It must not be found there, unlike strings,
    // which are read from that same folder.
    app.write("FeedResources/a.resources/en.lproj/localised.plist", info(""));
    app.write("FeedResources/a.resources/broken.plist", "not a property list");
    const std::string path = folder + "/a.resources";
    auto resource = KRXBundleFeedResource::initWithBundlePath(path);
    ASSERT_TRUE(resource);
    EXPECT_FALSE(KRXBundleFeedResource::initWithBundlePath(path + "/broken.plist")) << "a file is no bundle";
    struct Case {
        const char* name;
        pf::Value expected;
        std::string line;  // the FEED_PARSER line it logs, from its start
    } cases[] = {
        {"Title", pf::Value("Demo"), ""},
        {"Missing.png", pf::Value("translated"), ""},
        {"Absent.jpg", pf::Value(), ""},
        {"Untranslated", pf::Value(), ""},
        {"localised.plist", pf::Value(), "Error reading file for resource localised.plist from " + path},
        {"broken.plist", pf::Value(),
         "Error de-serializing property list for resource broken.plist at path " + path + "/broken.plist. "},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(resource->feedResourceNamed(c.name), c.expected) << c.name;
        auto lines = log.linesOf("FEED_PARSER");
        // An empty line means that the lookup must log nothing at all: an absent picture or
        // translation is an ordinary miss, while an absent or broken property list is reported.
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // Only the start is compared, since the broken list's message goes on with further detail
        // after the path.
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
    }
}

TEST_F(KRXSystemFeedResourcesTest, DeviceIdentifierIsPerNamespaceStableAndNeverTheSerial) {
    const std::string serial = "C02XYZSERIAL";
    app.write("../etc/vimmera/device.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SerialNumber</key><string>" +
                                                 serial + "</string></dict></plist>");
    // Each thread writes its own slot, and both are joined before the slots are read, so no lock
    // is needed.
    std::string first[2];
    std::thread a([&] { first[0] = KRXDevice::channelIdentifierForNamespace("demo"); });
    std::thread b([&] { first[1] = KRXDevice::channelIdentifierForNamespace("demo"); });
    a.join();
    b.join();
    EXPECT_EQ(first[0], first[1]) << "two first uses agree on one secret";
    auto system = resources();
    // The resource lookup must give the same value as the direct call: 40 lower-case hexadecimal
    // digits, different for each of the two namespaces.
    const pf::Value demo = system->feedResourceNamedInNamespace("udid", "demo");
    const pf::Value other = system->feedResourceNamedInNamespace("udid", "other");
    ASSERT_TRUE(demo.isString());
    EXPECT_EQ(demo.stringValue(), first[0]);
    EXPECT_EQ(demo.stringValue().size(), 40u);
    EXPECT_EQ(demo.stringValue().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(demo, other);
    EXPECT_EQ(demo.stringValue().find(serial), std::string::npos);
    EXPECT_EQ(resources()->feedResourceNamedInNamespace("udid", "demo"), demo) << "the same after a restart";
}

TEST_F(KRXSystemFeedResourcesTest, CorruptKeychainGivesNoIdentifierAndIsLeftAlone) {
    const std::string keychain = pf::boxPath("/var/db/keychain") + "/keychain.vkc";
    // Asking for an identifier first makes sure that the keychain was in working order before it
    // is damaged.
    ASSERT_FALSE(KRXDevice::channelIdentifierForNamespace("demo").empty());
    std::ofstream(keychain, std::ios::binary | std::ios::trunc) << "damaged";
    // The answer is null and not a newly made identifier. Starting over would replace what was
    // stored and change the identifier a namespace already has, so the damaged file must also keep
    // its bytes.
    EXPECT_TRUE(resources()->feedResourceNamedInNamespace("udid", "demo").isNull());
    EXPECT_EQ(fileText(keychain), "damaged");
}
