/*
 * Lets channel screens run on the UI harness with their video rows replaced by a recorder. SetUp
 * installs a maker that builds a handler for the aspect it is given, and the handlers it builds
 * write into the fixture's one choices list. A test then waits with waitFor, reads the stack or an
 * aspect's sections through the helpers, and compares the choices made. The maker is shared and
 * captures the fixture, so TearDown has to clear it.
 */
#pragma once

#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTScreenMakers.h"

#include <string>
#include <utility>
#include <vector>

namespace yttest {

// Stands for the video rows and their playback: each row shows its video's title, and choosing
// one is recorded (section, row, action) instead of playing.
class RecordingVideoHandler final : public pf::Object, public WQUYTListSectionHandling {
public:
    struct Choice {
        int32_t section, row, action;
        bool operator==(const Choice&) const = default;
    };
    // Holds the aspect weakly, so the handler doesn't keep it alive; once it is gone, videoAt
    // finds nothing.
    explicit RecordingVideoHandler(pf::Ref<WQUYTListDataSourceAspect> aspect) : _aspect(aspect) {}

    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override {
        pf::Ref<GXMenuItem> item = GXMenuItem::control();
        if (auto video = videoAt(path)) item->setText(video->title().value_or(""));
        return item;
    }
    std::optional<std::string> itemIDForIndex(const pf::IndexPath& path) override {
        auto video = videoAt(path);
        return video ? video->assetID() : std::nullopt;
    }
    bool isItemPlayableAtIndex(const pf::IndexPath&) override { return true; }
    // choices must be set before a row is chosen, since it is used unchecked; the fixture sets it
    // right after making the handler. The defer flag is left as the caller had it.
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool*) override {
        choices->push_back({path.section(), path.row(), action});
        return true;
    }
    // Null for whatever isn't a video: a lost aspect, a section or row out of range, another kind
    // of section, a section without info, or an asset of another class. The size_t casts also
    // catch negative indexes, as -1 turns into a huge number that fails the bound.
    pf::Ref<WQUYTMediaAsset> videoAt(const pf::IndexPath& path) const {
        auto aspect = _aspect.strongRef();
        if (!aspect || size_t(path.section()) >= aspect->sections().size()) return nullptr;
        auto* section = dynamic_cast<WQUYTAssetsListSection*>(aspect->sections()[size_t(path.section())].get());
        if (!section || !section->assetsInfo() || size_t(path.row()) >= section->assetsInfo()->assets().size())
            return nullptr;
        return pf::dynamicCast<WQUYTMediaAsset>(section->assetsInfo()->assets()[size_t(path.row())]);
    }

    std::vector<Choice>* choices = nullptr;

private:
    pf::Weak<WQUYTListDataSourceAspect> _aspect;
};

// Channel screens on the harness, their video sections served by the recording handler.
class YouTubeScreenTest : public YouTubeTestOn<vtest::UIHarnessTest> {
protected:
    void SetUp() override {
        ui();  // first: starting it sets up the shell's own merchants and store front
        YouTubeTestOn::SetUp();
        WQUYTScreenMakers::shared().videoSectionHandler =
            [this](const pf::Ref<WQUYTListDataSourceAspect>& aspect, const pf::Ref<GXControllerStack>&) {
                auto handler = pf::make<RecordingVideoHandler>(aspect);
                handler->choices = &choices;
                return pf::IRef<WQUYTListSectionHandling>(handler);
            };
    }
    void TearDown() override {
        WQUYTScreenMakers::shared().videoSectionHandler = nullptr;
        YouTubeTestOn::TearDown();
    }
    bool needsMerchant() const override { return false; }

    // Waits for the stand-in's answers until the condition holds, then lets the screens settle.
    bool waitFor(const std::function<bool()>& condition) {
        // The screens settle even if the wait gave up, so the returned flag is what tells whether
        // the condition was met.
        bool met = vtest::runMainLoopUntil(condition);
        ui().settle();
        return met;
    }
    std::vector<std::string> alerts() {
        std::vector<std::string> texts;
        for (const auto& controller : ui().stack().controllers())
            if (auto* alert = dynamic_cast<GXAlertController*>(controller.get()))
                texts.push_back(alert->primaryText() + "/" + alert->secondaryText());
        return texts;
    }
    template <typename T> std::vector<pf::Ref<T>> screensOf() {
        std::vector<pf::Ref<T>> found;
        for (const auto& controller : ui().stack().controllers())
            if (auto screen = pf::dynamicCast<T>(controller)) found.push_back(screen);
        return found;
    }
    // Zero can mean no aspect, no such section, another kind of section, no info, or an empty
    // page; infoOf tells an empty page from the rest.
    static size_t assetCount(const WQUYTListDataSourceAspect* aspect, int32_t section = 0) {
        if (!aspect || size_t(section) >= aspect->sections().size()) return 0;
        auto* assets = dynamic_cast<WQUYTAssetsListSection*>(aspect->sections()[size_t(section)].get());
        return assets && assets->assetsInfo() ? assets->assetsInfo()->assets().size() : 0;
    }
    // The pointer is borrowed: it doesn't keep the info alive.
    static WQUYTAssetsInfo* infoOf(const WQUYTListDataSourceAspect* aspect, int32_t section = 0) {
        if (!aspect || size_t(section) >= aspect->sections().size()) return nullptr;
        auto* assets = dynamic_cast<WQUYTAssetsListSection*>(aspect->sections()[size_t(section)].get());
        return assets ? assets->assetsInfo().get() : nullptr;
    }

    std::vector<RecordingVideoHandler::Choice> choices;
};

}  // namespace yttest
