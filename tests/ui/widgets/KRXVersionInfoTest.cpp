/*
 * Exercises version comparison, the version strings read from the device and the software bundle,
 * and a plausibility check on the clock. The comparisons take text directly and answer with a
 * code, and some are also judged by the log lines they leave. The other tests first put state in
 * place, such as property lists under a test root or a manual clock, and then ask for the value
 * derived from it.
 */
#include "ui/widgets/KRXVersionInfo.h"

#include "platform/base/Date.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogRecorder.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(KRXVersionInfo, ThreePartCodesTellWhichPartDiffers) {
    struct Case {
        const char* a;
        const char* b;
        int32_t code;
    };
    // A code of 1 to 3 means the first version is higher at that part, and 4 to 6 that it is lower
    // at part code minus 3. So 5.10 against 5.9 gives 2, and 4 against 4.1 gives 5 because a
    // missing part counts as 0. A fourth part is ignored.
    for (auto c : {Case{"5.2", "5.2.0", 0}, Case{"5.10", "5.9", 2}, Case{"4", "4.1", 5},
                   Case{"6.0.1.7", "6.0.1.2", 0}, Case{"1.2.3", "1.2.4", 6}, Case{"7", "6.9.9", 1},
                   Case{"2.0.10", "2.0.9", 3}, Case{"3.1", "4.0", 4}, Case{"x.y", "0.0", 0}}) {
        EXPECT_EQ(KRXVersionInfo::compare3PartVersionWith3PartVersion(c.a, c.b), c.code)
            << c.a << " vs " << c.b;
    }
}

TEST(KRXVersionInfo, OSBuildsCompareTheirDigitRunsAsNumbers) {
    LogRecorder log("GXLog");
    // As plain text 12A100 would sort before 12A99, since '1' comes before '9'; as numbers 100
    // beats 99.
    EXPECT_EQ(KRXVersionInfo::compareOSVersionAndBuildWithOSVersionAndBuild("6.1", "12A100", "6.1", "12A99"), 1);
    // The OS version decides first, so the higher build on the right plays no part here.
    EXPECT_EQ(KRXVersionInfo::compareOSVersionAndBuildWithOSVersionAndBuild("6.1", "12A1", "6.2", "12A99"), -1);
    EXPECT_EQ(KRXVersionInfo::compareOSVersionAndBuildWithOSVersionAndBuild("6.1", "12A7", "6.1", "12A7"), 0);
    EXPECT_EQ(log.messagesStartingWith("VERS: comparing OS build 12A100 with 12A99").size(), 1u);
}

TEST(KRXVersionInfo, MalformedIRAndSIVersionsCompareAsTheSameWithALogLine) {
    LogRecorder system("system");
    // An IR version has two parts, so 1.2.3 is malformed and the answer falls back to 0, the same
    // as for equal versions; the log line is what tells them apart.
    EXPECT_EQ(KRXVersionInfo::compareIRVersionWithIRVersion("1.2.3", "1.2"), 0);
    auto lines = system.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 3);
    EXPECT_EQ(lines[0].message,
              "VERS: Attempt to compare bad IR versions (1.2.3 vs 1.2) - returning PFOrderedSame");
    EXPECT_EQ(KRXVersionInfo::compareIRVersionWithIRVersion("2.10", "2.9"), 1);
    EXPECT_EQ(KRXVersionInfo::compareSIVersionWithSIVersion("1.2", "1.2.4"), 0);

    LogRecorder forced("GXLog");
    EXPECT_EQ(KRXVersionInfo::compareSIVersionWithSIVersion("1.2.3", "1.2.4"), -1);
    auto forcedLines = forced.lines();
    ASSERT_EQ(forcedLines.size(), 1u);
    EXPECT_EQ(forcedLines[0].level, 5);
    // The third part is padded to four digits in the message, so 3 appears as 0003.
    EXPECT_EQ(forcedLines[0].message, "VERS: comparing SI version 1.2.0003 with 1.2.0004");
}

TEST(KRXVersionInfo, DeviceAndBundleVersions) {
    vtest::TestRoot root;
    std::filesystem::create_directories(root.path() + "/etc/vimmera");
    struct Case {
        const char* firmware;
        const char* efi;
    };
    // With a single hyphen the text after it is the EFI version; with two, as in a-b-c, the whole
    // string comes back.
    for (auto c : {Case{"MBA-123.4", "123.4"}, Case{"a-b-c", "a-b-c"}, Case{"", ""}}) {
        ASSERT_TRUE(pf::writePropertyListToFile(
            pf::Value::dictionary({{"FirmwareVersion", c.firmware}, {"SystemVersion", "6.2"}}),
            root.path() + "/etc/vimmera/device.plist", pf::PropertyListFormat::XML));
        EXPECT_EQ(KRXVersionInfo::currentEFIVersion(), c.efi);
    }
    // The plist from the last turn of the loop is still in place and supplies this value.
    EXPECT_EQ(KRXVersionInfo::currentOSVersion(), "6.2");
    EXPECT_EQ(KRXVersionInfo::currentOSBuildVersion(), "");
    EXPECT_EQ(KRXVersionInfo::currentIRVersion(), "FF.FF");

    std::string bundle = root.path() + "/TestBundle";
    std::filesystem::create_directories(bundle);
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::dictionary({{"PFBundleVersion", "7.10"}, {"PFBundleSourceVersion", ""}}),
        bundle + "/Info.plist", pf::PropertyListFormat::XML));
    pf::Bundle::setMainBundlePath(bundle);
    EXPECT_EQ(KRXVersionInfo::versionSoftware(), "7.10");
    // An empty source version is reported as no value, not as an empty string.
    EXPECT_EQ(KRXVersionInfo::versionSoftwareBuild(), std::nullopt);
    // The root is now an array instead of a dictionary, so there is no key to look up and the
    // version is empty.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::array({1}), bundle + "/Info.plist",
                                            pf::PropertyListFormat::XML));
    EXPECT_EQ(KRXVersionInfo::versionSoftware(), "");
    // The bundle path is shared by the process, so it is reset for the tests that follow.
    pf::Bundle::setMainBundlePath("");
}

TEST(KRXTimeUtilities, AClockThatWasNeverSetIsNotTrusted) {
    struct Case {
        double since1970;
        bool plausible;
    };
    // 1 January 1970 and 1 July 2010, at noon so that no time zone moves the year.
    for (auto c : {Case{12 * 3600, false}, Case{1277985600, true}}) {
        pf::ManualClock::install(pf::Date::dateWithTimeIntervalSince1970(c.since1970));
        EXPECT_EQ(KRXTimeUtilities::networkTimeIsApproximatelyCorrect(), c.plausible);
        // The manual clock is taken out in each turn, so it does not carry over into the next case
        // or test.
        pf::Clock::setCurrent(nullptr);
    }
}
