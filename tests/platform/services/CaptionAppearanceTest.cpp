/*
 * Exercises the caption profile store through its free functions: values read back as written,
 * writes that must be refused, the notices that writes post, and two threads writing at once. Each
 * test gets its own root and a new profile. A small counter registers for the change notice and
 * unregisters when it goes out of scope, so its lifetime decides which writes it sees. On the main
 * thread the notice is expected before the write returns; from other threads it arrives only once
 * the main loop runs.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace MA = KRXMediaAccessibility;

// Counts the caption-appearance notices the default centre delivers, and on which thread.
class NoticeCounter {
public:
    // The block holds a pointer to this object, so the counter must stay where it was built. The
    // member initialisers run before this body, so the thread and both counts are set before the
    // first notice can arrive.
    NoticeCounter() {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            MA::kMACaptionAppearanceSettingsChangedNotification, nullptr, nullptr, [this](pf::Notification*) {
                ++count;
                if (std::this_thread::get_id() != _thread) ++offThread;
            });
    }
    // Without this the centre would keep calling a block that writes into a destroyed counter.
    ~NoticeCounter() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    int count = 0;
    int offThread = 0;

private:
    // The thread that builds the counter, which in these tests is the one that runs the main loop.
    // The counts are plain integers and rely on delivery there.
    std::thread::id _thread = std::this_thread::get_id();
    pf::Ref<pf::Object> _token;
};

class CaptionAppearance : public testing::Test {
protected:
    // Declared before the profile, since members are built in order and the profile has to be
    // created under this root. Its creation notice is also past by the time a test body starts a
    // counter.
    vtest::TestRoot root;
    const std::string profile = MA::createCaptionProfile();
};

TEST_F(CaptionAppearance, EveryValueIsAbsentUntilWrittenAndReadsBackAsWritten) {
    auto cyan = PFColor::colorWithRGBA(0, 1, 1, 1);
    auto red = PFColor::colorWithRGBA(1, 0, 0, 1);
    auto blue = PFColor::colorWithRGBA(0, 0, 1, 0.5);
    EXPECT_FALSE(MA::captionProfileForegroundColor(profile));
    EXPECT_FALSE(MA::captionProfileWindowColor(profile));
    EXPECT_FALSE(MA::captionProfileBackgroundColor(profile));
    EXPECT_FALSE(MA::captionProfileForegroundOpacity(profile));
    EXPECT_FALSE(MA::captionProfileRelativeCharacterSize(profile));
    EXPECT_FALSE(MA::captionProfileTextEdgeStyle(profile));
    // Casting each number to a style relies on the styles being numbered from 0 without gaps, with
    // the count just past the last.
    for (int64_t style = 0; style < MA::kCaptionFontStyleCount; ++style) {
        EXPECT_FALSE(MA::captionProfileFontForStyle(profile, MA::CaptionFontStyle(style)));
        EXPECT_FALSE(MA::captionProfileVideoOverrideFontForStyle(profile, MA::CaptionFontStyle(style)));
    }

    MA::setCaptionProfileForegroundColor(profile, *cyan);
    MA::setCaptionProfileWindowColor(profile, *red);
    MA::setCaptionProfileBackgroundColor(profile, *blue);
    MA::setCaptionProfileForegroundOpacity(profile, 0.25);
    MA::setCaptionProfileRelativeCharacterSize(profile, 1.5);
    MA::setCaptionProfileTextEdgeStyle(profile, 4);
    MA::setCaptionProfileFontForStyle(profile, "Courier", MA::CaptionFontStyle::Casual);
    MA::setCaptionProfileFontForStyle(profile, "TrebuchetMS", MA::CaptionFontStyle::Default);
    // Stores false on purpose, to tell a stored false from a flag that was never set.
    MA::setCaptionProfileVideoOverrideFontForStyle(profile, MA::CaptionFontStyle::Cursive, false);

    EXPECT_TRUE(MA::captionProfileForegroundColor(profile)->isEqual(*cyan));
    EXPECT_TRUE(MA::captionProfileWindowColor(profile)->isEqual(*red));
    EXPECT_TRUE(MA::captionProfileBackgroundColor(profile)->isEqual(*blue)) << "alpha kept";
    EXPECT_EQ(MA::captionProfileForegroundOpacity(profile), 0.25);
    EXPECT_EQ(MA::captionProfileRelativeCharacterSize(profile), 1.5);
    EXPECT_EQ(MA::captionProfileTextEdgeStyle(profile), 4);
    EXPECT_EQ(MA::captionProfileFontForStyle(profile, MA::CaptionFontStyle::Casual), "Courier");
    EXPECT_EQ(MA::captionProfileFontForStyle(profile, MA::CaptionFontStyle::Default), "TrebuchetMS")
        << "a second style's font keeps the first";
    // Two styles have fonts by now. This third one must still have none, so a font isn't shared
    // between styles.
    EXPECT_FALSE(MA::captionProfileFontForStyle(profile, MA::CaptionFontStyle::Cursive));
    // Compared by value because EXPECT_FALSE on an optional only asks whether it is empty, and
    // would fail on a stored false.
    EXPECT_EQ(MA::captionProfileVideoOverrideFontForStyle(profile, MA::CaptionFontStyle::Cursive), false)
        << "a stored false is not the same as none";
    EXPECT_FALSE(MA::captionProfileVideoOverrideFontForStyle(profile, MA::CaptionFontStyle::Casual));
}

TEST_F(CaptionAppearance, VideoOverrideFlagsAreKeptApart) {
    const MA::CaptionVideoOverride all[] = {
        MA::CaptionVideoOverride::ForegroundColor,  MA::CaptionVideoOverride::WindowColor,
        MA::CaptionVideoOverride::ForegroundOpacity, MA::CaptionVideoOverride::WindowOpacity,
        MA::CaptionVideoOverride::RelativeCharacterSize, MA::CaptionVideoOverride::TextEdgeStyle,
    };
    // Six flags are each written once and read back against all six, 36 checks in all. A new
    // profile per pass keeps an earlier flag from hiding a mix-up.
    for (auto written : all) {
        SCOPED_TRACE(int(written));
        const std::string fresh = MA::createCaptionProfile();
        MA::setCaptionProfileVideoOverride(fresh, written, true);
        // After writing WindowColor, for example, only WindowColor reads true. The other five must
        // be absent, not false.
        for (auto read : all)
            EXPECT_EQ(MA::captionProfileVideoOverride(fresh, read), read == written ? std::optional<bool>(true) : std::nullopt);
    }
}

// The setters report nothing back, so a refused write shows only in the reads that stay empty and
// in the notice count.
TEST_F(CaptionAppearance, TheBuiltInAndUnknownProfilesTakeNoValuesAndPostNothing) {
    NoticeCounter notices;
    // Both names are made into std::string so that the list has a single element type.
    for (const std::string& target : {std::string(MA::kKRXDefaultCaptionProfile), std::string("no-such-profile")}) {
        SCOPED_TRACE(target);
        MA::setCaptionProfileForegroundOpacity(target, 0.5);
        MA::setCaptionProfileTextEdgeStyle(target, 2);
        MA::setCaptionProfileFontForStyle(target, "Courier", MA::CaptionFontStyle::Default);
        MA::setCaptionProfileVideoOverride(target, MA::CaptionVideoOverride::WindowColor, true);
        EXPECT_FALSE(MA::captionProfileForegroundOpacity(target));
        EXPECT_FALSE(MA::captionProfileTextEdgeStyle(target));
        EXPECT_FALSE(MA::captionProfileFontForStyle(target, MA::CaptionFontStyle::Default));
        EXPECT_FALSE(MA::captionProfileVideoOverride(target, MA::CaptionVideoOverride::WindowColor));
    }
    MA::setActiveCaptionProfile("no-such-profile");
    EXPECT_FALSE(MA::removeCaptionProfile(MA::kKRXDefaultCaptionProfile));
    // One counter covers both targets as well as the failed activation and removal, so a single
    // stray notice anywhere above fails the test.
    EXPECT_EQ(notices.count, 0);
}

TEST_F(CaptionAppearance, EverySuccessfulWritePostsOneNotice) {
    auto white = PFColor::colorWithRGBA(1, 1, 1, 1);
    // The lambdas refer to the colour and the fixture's profile, and nothing runs until the loop
    // below calls them. They run in table order on that same profile, so later entries see what
    // earlier ones wrote.
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"name", [&] { MA::setCaptionProfileName(profile, "Big"); }},
        {"order", [&] { MA::setCaptionProfileOrder(profile, 3); }},
        {"window opacity", [&] { MA::setCaptionProfileWindowOpacity(profile, 0.75); }},
        {"background opacity", [&] { MA::setCaptionProfileBackgroundOpacity(profile, 0.25); }},
        {"foreground colour", [&] { MA::setCaptionProfileForegroundColor(profile, *white); }},
        {"window colour", [&] { MA::setCaptionProfileWindowColor(profile, *white); }},
        {"background colour", [&] { MA::setCaptionProfileBackgroundColor(profile, *white); }},
        {"foreground opacity", [&] { MA::setCaptionProfileForegroundOpacity(profile, 1); }},
        {"font", [&] { MA::setCaptionProfileFontForStyle(profile, "Courier", MA::CaptionFontStyle::Cursive); }},
        {"size", [&] { MA::setCaptionProfileRelativeCharacterSize(profile, 2); }},
        {"edge", [&] { MA::setCaptionProfileTextEdgeStyle(profile, 3); }},
        {"override", [&] { MA::setCaptionProfileVideoOverride(profile, MA::CaptionVideoOverride::TextEdgeStyle, false); }},
        {"font override", [&] { MA::setCaptionProfileVideoOverrideFontForStyle(profile, MA::CaptionFontStyle::Default, true); }},
        {"active", [&] { MA::setActiveCaptionProfile(profile); }},
        {"create", [&] { (void)MA::createCaptionProfile(); }},
        {"remove", [&] { EXPECT_TRUE(MA::removeCaptionProfile(MA::createCaptionProfile())); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // A new counter for each entry starts from zero. It is read straight after the write with
        // no turn of the main loop, so a notice that was merely queued would count as missing.
        NoticeCounter notices;
        write();
        // "remove" creates its profile first: two writes.
        EXPECT_EQ(notices.count, std::string(name) == "remove" ? 2 : 1);
    }
}

// The threads write different values of the same profile. If a write loaded the whole profile and
// saved it back without a lock, one thread could undo the other's value.
TEST_F(CaptionAppearance, TwoThreadsWritingOneProfileKeepBothValuesAndNoticesComeOnTheMainThread) {
    NoticeCounter notices;
    constexpr int kWrites = 40;
    std::thread sizes([&] {
        for (int i = 0; i < kWrites; ++i) MA::setCaptionProfileRelativeCharacterSize(profile, 0.5 + i);
    });
    std::thread edges([&] {
        for (int i = 0; i < kWrites; ++i) MA::setCaptionProfileTextEdgeStyle(profile, i);
    });
    // The main loop doesn't run during these joins, so a write that waited for its notice to be
    // delivered would hang the test.
    sizes.join();
    edges.join();
    // The last turn has i = 39, so the size ends at 39.5 and the edge style at 39.
    EXPECT_EQ(MA::captionProfileRelativeCharacterSize(profile), 0.5 + kWrites - 1);
    EXPECT_EQ(MA::captionProfileTextEdgeStyle(profile), kWrites - 1);
    // Every notice was queued on the main loop before the joins returned.
    for (int pass = 0; pass < 4 * kWrites && notices.count < 2 * kWrites; ++pass) pf::RunLoop::main()->runOnce(0);
    // Two threads with 40 writes each make 80 notices. The loop above gives up after 160 passes,
    // so a lost notice fails here and doesn't hang.
    EXPECT_EQ(notices.count, 2 * kWrites);
    EXPECT_EQ(notices.offThread, 0);
}

}  // namespace
