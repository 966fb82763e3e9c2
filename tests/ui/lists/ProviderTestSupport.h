/*
 * Provides the doubles that provider tests are built from: factories that record requests, a
 * provider over a plain list, and a recorder of notices. A test fills a TestProvider, hands it to
 * the class under test through asProvider and keeps its own reference to change data or post
 * notices. NoticeRecorder subscribes for its own lifetime and stores the ranges of each notice, so
 * counts and contents can be checked afterwards.
 */
#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"
#include "ui/lists/GXProviderHelpers.h"

#include <optional>
#include <string>
#include <vector>

namespace vtest {

// Makes a named control per datum (its name is the datum's text) and counts what it is asked.
// A height above 0 makes it a height factory too; `refuse` answers no control.
class CountingFactory : public pf::Object, public GXControlFactory {
public:
    // Counts new controls only; refused and reused requests show up in `asked` but not here.
    int controlsMade = 0;
    bool refuse = false;
    bool reuseCurrent = false;
    std::vector<pf::Value> asked;
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* current, GXControl*) override {
        // Recorded before either early return, so each request is seen whatever the answer.
        asked.push_back(datum);
        if (refuse) return nullptr;
        // With no current control to reuse, a new one is made and counted.
        if (reuseCurrent && current) return pf::Ref<GXControl>(current);
        ++controlsMade;
        auto control = GXControl::control();
        control->setName(datum.isString() ? datum.stringValue() : datum.description());
        control->setAcceptsFocus(true);
        return control;
    }
};

// Inherits the control making and adds a height that is the same for every datum, with its own
// count of requests.
class FixedHeightFactory final : public CountingFactory, public GXControlHeightFactory {
public:
    explicit FixedHeightFactory(float height) : height(height) {}
    float height;
    int heightsAsked = 0;
    float heightForControlForData(const pf::Value&, GXControl*) override {
        ++heightsAsked;
        return height;
    }
};

// Data by value, hashes by default the datum's text.
class TestProvider final : public pf::Object, public GXProvider {
public:
    std::vector<pf::Value> data;
    // Needs an entry for each datum when used, as the index is checked against the data. A nullopt
    // entry means that datum has no hash.
    std::vector<std::optional<std::string>> hashes;  // overrides when not empty
    pf::IRef<GXControlFactory> factory;
    std::optional<std::string> name;
    int resets = 0;

    static pf::Ref<TestProvider> withData(std::vector<pf::Value> data, pf::IRef<GXControlFactory> factory = nullptr) {
        auto provider = pf::make<TestProvider>();
        provider->data = std::move(data);
        provider->factory = std::move(factory);
        return provider;
    }
    // A count of 3 with the prefix "c" gives "c0", "c1" and "c2".
    static pf::Ref<TestProvider> counting(int count, const std::string& prefix, pf::IRef<GXControlFactory> factory) {
        std::vector<pf::Value> data;
        for (int i = 0; i < count; ++i) data.push_back(prefix + std::to_string(i));
        return withData(std::move(data), std::move(factory));
    }

    int32_t dataCount() const override { return int32_t(data.size()); }
    pf::Value dataAtIndex(int32_t index) const override {
        // The sign is tested before the cast, since -1 as size_t would be a huge index. Outside
        // the data the answer is a default Value.
        return index >= 0 && size_t(index) < data.size() ? data[size_t(index)] : pf::Value();
    }
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override {
        if (index < 0 || size_t(index) >= data.size()) return std::nullopt;
        if (!hashes.empty()) return hashes[size_t(index)];
        // Equal data therefore have equal hashes unless the test overrides them.
        return data[size_t(index)].isString() ? data[size_t(index)].stringValue() : data[size_t(index)].description();
    }
    pf::IRef<GXControlFactory> controlFactory() const override { return factory; }
    std::optional<std::string> identifier() const override { return name; }
    void reset() override { ++resets; }

    // Posts with this provider as the sender; without an argument the notice carries a default
    // Value.
    void postChanged(pf::Value userInfo = {}) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXProviderDataSetChangedNotification, this, userInfo);
    }
    void postModified(std::vector<GXIndexRange> ranges) { postProviderItemsModifiedNotificationForRangesObject(ranges, this); }
};

// Records the notices one object posts under one name, with their ranges.
class NoticeRecorder {
public:
    NoticeRecorder(const std::string& name, const pf::Object* object) {
        // The block captures `this`, so the recorder must stay where it was made while it is
        // subscribed.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, object, nullptr, [this](pf::Notification* n) { ranges.push_back(providerRanges(n)); });
    }
    // Unsubscribes before the members go, so no later notice reaches a dead recorder.
    ~NoticeRecorder() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    size_t count() const { return ranges.size(); }
    // One entry per notice, in order of arrival; nullopt stands for a notice without ranges.
    std::vector<std::optional<std::vector<GXIndexRange>>> ranges;

private:
    pf::Ref<pf::Object> _token;
};

// Lets a test pass its concrete provider where the interface is wanted while keeping its own typed
// reference.
template <typename T> pf::IRef<GXProvider> asProvider(const pf::Ref<T>& provider) { return pf::IRef<GXProvider>(provider); }

}  // namespace vtest
