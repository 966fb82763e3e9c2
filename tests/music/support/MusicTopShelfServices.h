/*
 * Stands in for the top shelf's services with two string-list providers and a set of recorded
 * calls. A provider's strings become posters through its factory, each poster carries its string
 * as its object, and the select and play calls read that string back. Setting new items posts the
 * data-set-changed notification, so a screen already holding the provider can follow.
 */
#pragma once

// The Music top shelf's services as a test drives them: a now-playing provider and a top-music
// provider whose items the test sets (each change announced as the real ones announce it), and a
// record of the store controls handed on, the players presented and the privacy welcomes asked
// for.

#include "music/MusicTopShelfServicesInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXController.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"

#include <functional>
#include <string>
#include <vector>

namespace musictest {

// Posters titled with their datum's string.
class TitledPosters final : public pf::Object, public GXControlFactory {
public:
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl*) override {
        std::string title = datum.isString() ? datum.stringValue() : std::string("?");
        auto poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, &title);
        // Without the datum on the poster, TopShelfServices would have no string to record when
        // the control is selected or played.
        poster->setObject(datum);
        return poster;
    }
};

// A list of strings as a titled provider.
class ListedProvider final : public pf::Object, public GXTitleProvider {
public:
    void setItems(std::vector<std::string> items) {
        // The items are replaced before the notification is posted, so an observer that reads the
        // provider at once sees the new list.
        _items = std::move(items);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
    }
    int32_t dataCount() const override { return int32_t(_items.size()); }
    pf::Value dataAtIndex(int32_t index) const override {
        // With two items, indexes 0 and 1 give their strings, while -1 and 2 give an empty value.
        return index >= 0 && size_t(index) < _items.size() ? pf::Value(_items[size_t(index)]) : pf::Value();
    }
    // The string is its own hash, so equal items share one and a changed text changes it.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override {
        return index >= 0 && size_t(index) < _items.size() ? std::optional(_items[size_t(index)]) : std::nullopt;
    }
    pf::IRef<GXControlFactory> controlFactory() const override { return pf::IRef<GXControlFactory>(_factory); }
    std::string title() const override { return "Top Songs"; }
    // Counted by TopShelfServices::reloadTopMusic, not by the provider itself.
    int reloads = 0;

private:
    std::vector<std::string> _items;
    pf::Ref<TitledPosters> _factory = pf::make<TitledPosters>();
};

struct TopShelfServices final : MusicTopShelfServicesInterface {
    TopShelfServices() { MusicTopShelfServicesInterface::setShared(this); }
    ~TopShelfServices() override { MusicTopShelfServicesInterface::setShared(nullptr); }

    pf::IRef<GXProvider> nowPlayingProviderForTypes(const std::vector<pf::Ref<GXMediaType>>& types) override {
        nowPlayingTypes = types;
        return pf::IRef<GXProvider>(nowPlaying);
    }
    // Hands out the same provider on every call, so items the test sets on topMusic reach whoever
    // asked earlier.
    pf::IRef<GXTitleProvider> newTopMusicProvider() override { return pf::IRef<GXTitleProvider>(topMusic); }
    void reloadTopMusic(GXTitleProvider& provider) override {
        // Only a reload of this object's own top-music provider counts; others are ignored.
        if (&provider == static_cast<GXTitleProvider*>(topMusic.get())) ++topMusic->reloads;
    }
    bool selectStoreControl(GXControl& control) override {
        selected.push_back(control.object().stringValue());
        return true;
    }
    bool playStoreControl(GXControl& control) override {
        played.push_back(control.object().stringValue());
        return true;
    }
    void presentActiveAudioPlayer(bool nonWindowedForRadio) override { presented.push_back(nonWindowedForRadio); }
    pf::Ref<GXController> privacyWelcomeControllerForAppliance(GXAppliance&, std::function<void(bool)> dismissal) override {
        // Counted even when no welcome is due, so a test can tell "asked and declined" from "never
        // asked".
        ++welcomesAsked;
        if (!welcomeDue) return nullptr;
        // Kept so that the test can end the welcome itself, with either answer.
        welcomeDismissal = std::move(dismissal);
        welcome = pf::make<GXController>();
        return welcome;
    }

    pf::Ref<ListedProvider> nowPlaying = pf::make<ListedProvider>();
    pf::Ref<ListedProvider> topMusic = pf::make<ListedProvider>();
    std::vector<pf::Ref<GXMediaType>> nowPlayingTypes;
    std::vector<std::string> selected, played;
    // One flag for each call, so the size is also the number of presentations.
    std::vector<bool> presented;
    bool welcomeDue = false;
    int welcomesAsked = 0;
    pf::Ref<GXController> welcome;
    std::function<void(bool)> welcomeDismissal;
};

}  // namespace musictest
