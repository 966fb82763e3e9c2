#include "ui/controls/GXTumblerControl.h"

#include "platform/foundation/Timer.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Item final : public GXControl {
public:
    explicit Item(uint32_t index) : index(index) { setAccessibilityLabel("Item " + std::to_string(index)); }
    pf::Size sizeThatFits(pf::Size proposed) const override { return {proposed.width, 30}; }
    const uint32_t index;
};

// Makes a new control on every request, as a channel page's element does.
class Items final : public pf::Object, public GXTumblerDataSource {
public:
    explicit Items(uint32_t count) : count(count) {}
    uint32_t itemCountForTumbler(GXTumblerControl&) override { return count; }
    pf::Ref<GXControl> tumblerControlItemAtIndex(GXTumblerControl&, uint32_t index) override {
        return pf::make<Item>(index);
    }
    uint32_t count;
};

class Bursts final : public pf::Object, public GXTumblerDelegate {
public:
    void tumblerControlDidTumble(GXTumblerControl&) override { ++count; }
    int count = 0;
};

// What a page element binds the committed index to.
class Choice final : public pf::Object, public pf::KeyValueObserving {
public:
    pf::Value valueForKey(const std::string& key) const override {
        return key == "index" ? _index : pf::Value();
    }
    void setValueForKey(const pf::Value& value, const std::string& key) override {
        if (key == "index") changeValueForKey("index", [&] { _index = value; });
    }

private:
    pf::Value _index;
};

uint32_t shown(const GXTumblerControl& tumbler) {
    auto* item = dynamic_cast<Item*>(tumbler.currentItem());
    return item ? item->index : 999;
}

class GXTumblerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // Arrows 10 pixels wide.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        pf::Bytes png = vtest::markedPNG(10, 20);
        for (const char* name : {"TumblerLeft", "TumblerRight"})
            std::ofstream(bundle + "/" + name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ui();
    }
    // The tumbler holds its source weakly; the fixture keeps it.
    pf::Ref<GXTumblerControl> show(const pf::Ref<Items>& items) {
        _items = items;
        auto tumbler = pf::make<GXTumblerControl>();
        tumbler->setFrame({100, 100, 400, 60});
        tumbler->setDataSource(items);
        auto board = GXControl::control();
        board->setFrame({0, 0, 1280, 720});
        board->setAcceptsFocus(true);
        board->addSubview(tumbler);
        auto screen = pf::make<GXViewController>();
        screen->setView(board);
        ui().pushController(screen);
        ui().runUntilIdle();
        return tumbler;
    }
    // An event as a held button delivers it: its repeat count in the dictionary.
    bool send(GXTumblerControl& tumbler, int32_t action, int32_t value, int64_t repeats = -1) {
        pf::Value dictionary;
        if (repeats >= 0) dictionary = pf::Value::dictionary({{kGXEventValueRepeatCountKey, pf::Value(repeats)}});
        auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            action, value, ui().now(), kGXEventOriginatorRemote, dictionary);
        return tumbler.gxEventAction(*event);
    }
    pf::Ref<Items> _items;
};

}  // namespace

TEST_F(GXTumblerTest, AnEmptySourceHidesBothArrowsAndRefusesToSlide) {
    auto tumbler = show(pf::make<Items>(0));
    EXPECT_EQ(tumbler->currentItem(), nullptr);
    EXPECT_EQ(tumbler->nextArrow()->alpha(), 0);
    EXPECT_EQ(tumbler->prevArrow()->alpha(), 0);
    for (int32_t action : {kGXRemoteLeftButton, kGXRemoteRightButton}) {
        size_t before = ui().soundsPlayed().size();
        EXPECT_FALSE(send(*tumbler, action, kGXEventValueButtonDown));
        auto sounds = ui().soundsPlayed();
        ASSERT_EQ(sounds.size(), before + 1);
        EXPECT_EQ(sounds.back(), 17);
    }
}

TEST_F(GXTumblerTest, OnlyTheSidewaysActionsBelongToIt) {
    auto tumbler = show(pf::make<Items>(3));
    tumbler->setCurrentItemIndex(1);
    // The other buttons are refused with sound 17 on their press and left to the screen; their
    // release makes no sound.
    for (int32_t action : {kGXRemoteUpButton, kGXRemoteDownButton, kGXRemoteSelectButton, kGXRemoteMenuButton}) {
        size_t before = ui().soundsPlayed().size();
        EXPECT_FALSE(send(*tumbler, action, kGXEventValueButtonDown)) << action;
        EXPECT_FALSE(send(*tumbler, action, kGXEventValueButtonUp)) << action;
        EXPECT_EQ(tumbler->currentTransientIndex(), 1u) << action;
        auto sounds = ui().soundsPlayed();
        ASSERT_EQ(sounds.size(), before + 1) << action;
        EXPECT_EQ(sounds.back(), 17) << action;
    }
    EXPECT_TRUE(send(*tumbler, kGXRemoteTouchSwipeLeft, kGXEventValueButtonDown));
    EXPECT_EQ(tumbler->currentTransientIndex(), 0u);
    EXPECT_TRUE(send(*tumbler, kGXRemoteTouchSwipeRight, kGXEventValueButtonDown));
    EXPECT_EQ(tumbler->currentTransientIndex(), 1u);
}

TEST_F(GXTumblerTest, HoldingRightAnimatesTwiceThenJumpsAndCommitsAfterTheRelease) {
    auto tumbler = show(pf::make<Items>(6));
    auto bursts = pf::make<Bursts>();
    tumbler->setDelegate(bursts);
    // The press, then repeats 1 and 2; the arriving item shows whether the slide animated.
    struct Step { int32_t value; int64_t repeats; bool animated; };
    const Step steps[] = {{kGXEventValueButtonDown, -1, true},
                          {kGXEventValueRepeat, 1, true},
                          {kGXEventValueRepeat, 2, false},
                          {kGXEventValueRepeat, 3, false}};
    uint32_t transient = 0;
    for (const Step& step : steps) {
        ASSERT_TRUE(send(*tumbler, kGXRemoteRightButton, step.value, step.repeats));
        ++transient;
        EXPECT_EQ(tumbler->currentTransientIndex(), transient);
        EXPECT_EQ(shown(*tumbler), transient);
        ASSERT_TRUE(tumbler->nextItem());
        EXPECT_EQ(bool(tumbler->nextItem()->animationForKey("slideLeft")), step.animated) << step.repeats;
        EXPECT_EQ(tumbler->nextArrow()->alpha(), 1);
        ui().advance(0.1);
    }
    EXPECT_EQ(bursts->count, 1);
    EXPECT_EQ(tumbler->currentItemIndex(), 0u);

    EXPECT_FALSE(send(*tumbler, kGXRemoteRightButton, kGXEventValueButtonUp));
    ui().advance(0.19);
    EXPECT_EQ(tumbler->currentItemIndex(), 0u);
    ui().advance(0.02);
    EXPECT_EQ(tumbler->currentItemIndex(), 4u);
    EXPECT_EQ(shown(*tumbler), 4u);
    EXPECT_EQ(tumbler->selectionChangeTimer(), nullptr);

    // Leaving items are gone from the view once their slides are over.
    ui().settle(1);
    size_t items = 0;
    for (const auto& child : tumbler->subviews()) items += dynamic_cast<Item*>(child.get()) != nullptr;
    EXPECT_EQ(items, 3u);
}

TEST_F(GXTumblerTest, OnePressCommitsAfterSixTenthsAndWritesTheBoundIndex) {
    auto tumbler = show(pf::make<Items>(4));
    auto bursts = pf::make<Bursts>();
    tumbler->setDelegate(bursts);
    auto choice = pf::make<Choice>();
    tumbler->bindCurrentItemIndexBindingToObjectWithKeyPathOptions(*choice, "index");

    ASSERT_TRUE(send(*tumbler, kGXRemoteRightButton, kGXEventValueButtonDown));
    ui().advance(0.59);
    EXPECT_EQ(tumbler->currentItemIndex(), 0u);
    EXPECT_TRUE(choice->valueForKey("index").isNull());
    ui().advance(0.02);
    EXPECT_EQ(tumbler->currentItemIndex(), 1u);
    EXPECT_EQ(choice->valueForKey("index").intValue(-1), 1);
    EXPECT_EQ(bursts->count, 1);

    // The other way: the bound value moves the tumbler.
    choice->setValueForKey(pf::Value(3), "index");
    EXPECT_EQ(tumbler->currentItemIndex(), 3u);
    EXPECT_EQ(shown(*tumbler), 3u);

    // A new burst is told again.
    ASSERT_TRUE(send(*tumbler, kGXRemoteLeftButton, kGXEventValueButtonDown));
    ASSERT_TRUE(send(*tumbler, kGXRemoteLeftButton, kGXEventValueButtonDown));
    EXPECT_EQ(bursts->count, 2);
    ui().advance(0.61);
    EXPECT_EQ(choice->valueForKey("index").intValue(-1), 1);
}

TEST_F(GXTumblerTest, RightOnTheLastItemSoundsAndItsReleaseHidesTheArrow) {
    auto tumbler = show(pf::make<Items>(3));
    tumbler->setCurrentItemIndex(1);
    EXPECT_EQ(tumbler->nextArrow()->alpha(), 1);
    ASSERT_TRUE(send(*tumbler, kGXRemoteRightButton, kGXEventValueButtonDown));
    EXPECT_EQ(tumbler->nextItem(), nullptr);
    EXPECT_EQ(tumbler->nextArrow()->alpha(), 1);  // lit while the button is down

    size_t before = ui().soundsPlayed().size();
    EXPECT_FALSE(send(*tumbler, kGXRemoteRightButton, kGXEventValueButtonDown));
    auto sounds = ui().soundsPlayed();
    ASSERT_EQ(sounds.size(), before + 1);
    EXPECT_EQ(sounds.back(), 17);
    EXPECT_EQ(tumbler->currentTransientIndex(), 2u);
    EXPECT_FALSE(send(*tumbler, kGXRemoteRightButton, kGXEventValueButtonUp));
    EXPECT_EQ(tumbler->nextArrow()->alpha(), 0);
    EXPECT_EQ(tumbler->prevArrow()->alpha(), 1);
}

TEST_F(GXTumblerTest, IndexIsClampedAndItemsSitBetweenTheArrows) {
    auto tumbler = show(pf::make<Items>(3));
    tumbler->setCurrentItemIndex(9);
    EXPECT_EQ(tumbler->currentItemIndex(), 2u);
    EXPECT_EQ(shown(*tumbler), 2u);
    EXPECT_EQ(tumbler->accessibilityLabel(), "Item 2");
    EXPECT_DOUBLE_EQ(tumbler->itemPadding(), 100);
    EXPECT_EQ(tumbler->sizeThatFits({400, 500}), pf::Size(400, 30));

    tumbler->setCurrentItemIndex(1);
    tumbler->layoutSubcontrols();
    EXPECT_EQ(tumbler->currentItem()->frame(), pf::Rect(50, 15, 300, 30));
    EXPECT_EQ(tumbler->prevItem()->frame(), pf::Rect(-300, 15, 300, 30));
    EXPECT_EQ(tumbler->nextItem()->frame(), pf::Rect(400, 15, 300, 30));
    EXPECT_EQ(tumbler->prevArrow()->frame(), pf::Rect(0, 25, 10, 10));
    EXPECT_EQ(tumbler->nextArrow()->frame(), pf::Rect(390, 25, 10, 10));
    // Only the shown item takes the focus, and the tumbler hands it on.
    EXPECT_TRUE(tumbler->currentItem()->acceptsFocus());
    EXPECT_FALSE(tumbler->nextItem()->acceptsFocus());
    EXPECT_FALSE(tumbler->prevItem()->acceptsFocus());
    EXPECT_EQ(ui().focusedControl(), tumbler->currentItem());
}

TEST_F(GXTumblerTest, ARemoteTapSlidesAndCommitsSoonAfterItsRelease) {
    auto tumbler = show(pf::make<Items>(3));
    ASSERT_EQ(ui().focusedControl(), tumbler->currentItem());
    ui().press(kGXRemoteRightButton);
    EXPECT_EQ(tumbler->currentTransientIndex(), 1u);
    EXPECT_EQ(tumbler->currentItemIndex(), 0u);
    // Well before the 0.6 s a slide alone waits: the release brought the commit forward.
    ui().advance(0.3);
    EXPECT_EQ(tumbler->currentItemIndex(), 1u);
    EXPECT_EQ(ui().focusedControl(), tumbler->currentItem());
}
