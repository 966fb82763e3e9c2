#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMQueue.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMTextSystem.h"
#include "platform/base/Value.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/mediacore/support/UStr.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

using mctest::UStr;

namespace {
// The calendar tests run in a zone at GMT and an English locale.
class LMDateTest : public testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTZ = tz != nullptr;
        if (tz) previousTZ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        UErrorCode status = U_ZERO_ERROR;
        previousLocale = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    void TearDown() override {
        if (hadTZ)
            setenv("TZ", previousTZ.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previousLocale, status);
    }
    bool hadTZ = false;
    std::string previousTZ;
    icu::Locale previousLocale;
};
}  // namespace

TEST_F(LMDateTest, SecondsSince1904AndDateRecords) {
    LMDateRec record{};
    LMSecondsToDateRecGMT(0, &record);
    EXPECT_EQ(record.year, 1904);
    EXPECT_EQ(record.month, 1);
    EXPECT_EQ(record.day, 1);
    EXPECT_EQ(record.dayOfWeek, 6);  // Friday

    // 2001-01-01 00:00 GMT, a Monday.
    uint32_t reference = uint32_t(kLMSecondsFrom1904To2001);
    LMSecondsToDate(reference, &record);
    EXPECT_EQ(record.year, 2001);
    EXPECT_EQ(record.dayOfWeek, 2);
    uint32_t back = 0;
    LMDateToSeconds(&record, &back);
    EXPECT_EQ(back, reference);
    EXPECT_EQ(LMLocalToGMTSeconds(reference), reference);  // a zone at GMT

    uint32_t local = 0;
    uint32_t now = LMGetDateTime(&local);
    EXPECT_EQ(now, local);
    EXPECT_GT(now, uint32_t(kLMSecondsFrom1904To2001));
}

TEST_F(LMDateTest, RelativeTextsNameTheDayNearToday) {
    // Wednesday 2026-06-17 15:00 GMT (the zone of the test).
    const auto clock = pf::ManualClock::install(*pf::Date::fromISO8601("2026-06-17T15:00:00Z"));
    const uint32_t now = LMGetGMTSeconds();
    const int64_t hour = 3600, day = 86400;
    auto localized = [](uint32_t seconds, uint32_t flags) {
        UStr text;
        LMDateToLocalizedUStr(seconds, flags, text);
        return text.text();
    };
    struct Case {
        const char* name;
        int64_t offset;
        uint32_t flags;
        std::u16string word;  // empty: the localized date with the same flags
    } cases[] = {
        {"earlier today", -3 * hour, 0x1E, u"Today"},
        {"yesterday evening", -19 * hour, 0x1E, u"Yesterday"},
        {"tomorrow morning", 18 * hour, 0x1E, u"Tomorrow"},
        {"the Sunday before, in the week window", -3 * day, 0x1E, u"Sunday"},
        {"yesterday without the time", -19 * hour, 0x0E, u"Yesterday"},
        {"three days back in the day window only", -3 * day, 0x16, u""},
        {"beyond the week", -8 * day, 0x1E, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t when = uint32_t(int64_t(now) + c.offset);
        UStr text;
        LMDateToRelativeUStr(when, c.flags, text);
        if (c.word.empty()) {
            EXPECT_EQ(text.text(), localized(when, c.flags));
        } else if (c.flags & 0x10) {
            EXPECT_EQ(text.text(), c.word + u" " + localized(when, 0x10));
        } else {
            EXPECT_EQ(text.text(), c.word);
        }
    }
    UStr old;
    LMDateToRelativeUStr(uint32_t(int64_t(now) - 8 * day), 0x1E, old);
    EXPECT_NE(old.text().find(u"/"), std::u16string::npos);  // a short date
    pf::Clock::setCurrent(nullptr);
}

TEST(LMDate, ParsesDateTexts) {
    struct Case { const char* text; double expected; } cases[] = {
        {"2013-06-01", 391780800.0},  // noon GMT of that day
        {"Sat, 01 Jun 2013 00:00:00 GMT", 391737600.0},
        {"2013-06-01T00:00:00Z", 391737600.0},
        {"2013-13-01", 0}, {"soon", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LMDateParseAbsoluteTime(c.text), c.expected) << (c.text ? c.text : "null");
}

TEST(LMSystemInfo, ErrnoValuesBecomeStatusCodes) {
    struct Case { int errnoValue; OSStatus status; } cases[] = {
        {0, 0}, {2, -43}, {17, -48}, {22, -50}, {ENOMEM, -108}, {ETIMEDOUT, -3259}, {ECONNREFUSED, -3260},
        {EHOSTUNREACH, -3264}, {EAGAIN, -3234}, {ENOTEMPTY, -5007}, {1000, -3201}, {-1, -3201},
    };
    for (const Case& c : cases) EXPECT_EQ(LMErrnoToOSStatus(c.errnoValue), c.status) << c.errnoValue;
}

TEST(LMSystemInfo, IdentifiersDifferAndCountersCount) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        uint8_t id[16];
        uint64_t half = LMGenerateUniqueID(id);
        uint64_t second = 0;
        std::memcpy(&second, id + 8, 8);
        EXPECT_EQ(half, second);
        EXPECT_NE(half, 0u);
        seen.insert(std::string(reinterpret_cast<char*>(id), 16));
    }
    EXPECT_EQ(seen.size(), 100u);
    uint32_t serial = LMNextSerialNumber();
    EXPECT_EQ(LMNextSerialNumber(), serial + 1);
    EXPECT_EQ(LMGetOSIdentifier(), 0u);

    uint8_t bits[2] = {0, 0};
    LMBitSet(bits, 9);
    EXPECT_EQ(bits[1], 0x40);
    EXPECT_TRUE(LMBitTest(bits, 9));
    LMBitClearRange(bits, 0, 15);
    EXPECT_EQ(bits[1], 0);
    EXPECT_FALSE(LMBitTest(nullptr, 0));
}

TEST(LMSystemInfo, BoxFactsComeFromTheBox) {
    vtest::TestRoot root;
    EXPECT_TRUE(LMCopySystemBuildVersion().isNull());
    std::string folder = pf::boxPath("/System/Library/CoreServices");
    ASSERT_TRUE(pf::createDirectory(folder, true));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"ProductBuildVersion", "12A345"}}),
                                            folder + "/SystemVersion.plist", pf::PropertyListFormat::XML));
    EXPECT_EQ(LMCopySystemBuildVersion().stringValue(), "12A345");
    EXPECT_FALSE(LMCopyHostName().stringValue().empty());
    EXPECT_FALSE(LMCopyHardwareModel().stringValue().empty());
}

TEST(LMQueue, RemovalKeepsHeadAndTail) {
    struct Element { LMQueueElement link; int value; };
    Element a{{nullptr}, 1}, b{{nullptr}, 2}, c{{nullptr}, 3};
    LMQueue queue{nullptr, nullptr};
    for (Element* e : {&a, &b, &c}) LMQueueAppend(e, &queue);
    EXPECT_EQ(LMQueueRemove(&c, &queue), 0);
    EXPECT_EQ(queue.tail, &b.link);
    EXPECT_EQ(LMQueueRemove(&c, &queue), -1);
    EXPECT_EQ(static_cast<Element*>(LMQueueRemoveHead(&queue))->value, 1);
    EXPECT_EQ(LMQueueRemove(&b, &queue), 0);
    EXPECT_EQ(queue.head, nullptr);
    EXPECT_EQ(queue.tail, nullptr);

    ASSERT_EQ(LMQueueLockRetain(), 0);
    LMLockedQueue locked;
    LMLockedQueueInit(&locked, nullptr);  // the global queue mutex
    LMLockedQueueAppend(&a, &locked);
    EXPECT_EQ(LMLockedQueueGetHead(&locked), &a);
    EXPECT_EQ(LMLockedQueueRemoveHead(&locked), &a);
    LMQueueLockRelease();
}

TEST(LMTextSystem, ConversionsReportFullBuffers) {
    const UniChar text[] = {'c', 'a', 'f', 0xE9};
    uint8_t bytes[8];
    int64_t length = 0;
    EXPECT_EQ(LMUniToUTF8Bytes(text, 4, bytes, 4, &length), kLMBufferTooSmallErr);
    EXPECT_EQ(LMUniToUTF8Bytes(text, 4, bytes, 5, &length), 0);
    EXPECT_EQ(length, 5);
    const UniChar han[] = {0x6F22};
    EXPECT_EQ(LMUniToSystemBytes(han, 1, bytes, 8, &length), kLMUnmappableCharErr);
    UniChar units[8];
    int64_t count = 0;
    EXPECT_EQ(LMUTF8BytesToUni(bytes, 0, units, 8, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(LMUTF8BytesToUni(bytes, 1, units, 0, &count), kLMParamErr);
    const uint8_t bad[] = {0xC0, 0x80};
    EXPECT_EQ(LMUTF8BytesToUni(bad, 2, units, 8, &count), kLMMemFullErr);

    struct Class { UniChar c; int expected; } classes[] = {
        {'a', 1}, {'7', 2}, {'!', 4}, {' ', 8}, {'\t', 16}, {0x7F, 16}, {0x00A0, 8}, {0xFFFF, 0},
    };
    for (const Class& c : classes) {
        EXPECT_EQ(LMUniCharGetClass(c.c), c.expected) << c.c;
        EXPECT_EQ(LMUniCharGetCachedClass(c.c), c.expected) << c.c;
    }
}
