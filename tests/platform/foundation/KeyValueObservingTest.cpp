/*
 * Checks key-value observing with a small observable object and an observer that records each
 * call. Setters wrap their assignment in changeValueForKey, which leads to the watcher's callback
 * with a change dictionary shaped by the options given at registration. The tests then cover
 * removal during delivery, observers that die while registered, dotted paths whose middle object
 * is replaced, and changes made from a destructor.
 */
#include "platform/foundation/KeyValueObserving.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pf;

namespace {

// An observable object with a title and an optional child of its own type, which lets the tests
// build dotted paths such as child.title.
class Item final : public Object, public KeyValueObserving {
public:
    Item(std::string title = {}) : _title(std::move(title)) {}

    const std::string& title() const { return _title; }
    void setTitle(std::string title) {
        // Setting an equal title returns before changeValueForKey, so it notifies nobody. setChild
        // has no such check.
        if (title == _title) return;
        // The assignment is passed as a closure, so the old title is still in place when the call
        // begins.
        changeValueForKey("title", [&] { _title = std::move(title); });
    }
    void setChild(Ref<Item> child) {
        changeValueForKey("child", [&] { _child = std::move(child); });
    }

    // Key paths are resolved through this lookup. "info" answers nested plain dictionaries, so
    // info.size.w has to step from an object into dictionaries, and an unknown key gives null.
    Value valueForKey(const std::string& key) const override {
        if (key == "title") return _title;
        if (key == "child") return _child ? Value(_child) : Value();
        if (key == "info") return Value::dictionary({{"size", Value::dictionary({{"w", 3}})}});
        return {};
    }
    // Just "title" can be written by key; other keys are silently ignored. Going through setTitle
    // keeps the equality check and the notification.
    void setValueForKey(const Value& value, const std::string& key) override {
        if (key == "title") setTitle(value.stringValue());
    }

private:
    ~Item() override = default;
    std::string _title;
    Ref<Item> _child;
};

// Records each notification in order, then runs the optional hook while the delivery is still in
// progress.
class Watcher final : public Object, public KeyValueObserver {
public:
    struct Call {
        std::string keyPath;
        // A raw pointer, held without ownership; the tests compare its address.
        Object* object;
        Value change;
        void* context;
    };
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, Object* object,
                                                     const Value& change, void* context) override {
        calls.push_back({keyPath, object, change, context});
        // The call is recorded before the hook runs, so it still counts when the hook removes this
        // watcher.
        if (hook) hook();
    }
    std::vector<Call> calls;
    std::function<void()> hook;

private:
    ~Watcher() override = default;
};

}  // namespace

TEST(KeyValueObserving, ChangesCarryWhatTheOptionsAskFor) {
    // callsAfterAdd is the number of calls made by registration alone: 1 with the Initial option,
    // otherwise 0. The later counts are taken relative to it.
    struct Case {
        uint32_t options;
        size_t callsAfterAdd;
        bool hasNew, hasOld;
    };
    const Case cases[] = {
        {0, 0, false, false},
        {KeyValueObservingOptionNew, 0, true, false},
        {KeyValueObservingOptionOld, 0, false, true},
        {KeyValueObservingOptionNew | KeyValueObservingOptionOld, 0, true, true},
        {KeyValueObservingOptionInitial | KeyValueObservingOptionNew, 1, true, false},
    };
    for (const auto& c : cases) {
        auto item = make<Item>("before");
        auto watcher = make<Watcher>();
        // Only the address matters: it must come back unchanged in the callback.
        int context = 0;
        item->addObserverForKeyPathOptionsContext(watcher, "title", c.options, &context);
        ASSERT_EQ(watcher->calls.size(), c.callsAfterAdd) << "options " << c.options;
        item->setValueForKey("after", "title");
        item->setTitle("after");  // no change, no notification
        ASSERT_EQ(watcher->calls.size(), c.callsAfterAdd + 1) << "options " << c.options;
        // This refers into the calls vector, so it has to be read before another notification can
        // grow that vector.
        const auto& call = watcher->calls.back();
        EXPECT_EQ(call.keyPath, "title");
        EXPECT_EQ(call.object, item.get());
        EXPECT_EQ(call.context, &context);
        EXPECT_EQ(call.change[kKeyValueChangeKindKey].intValue(), kKeyValueChangeSetting);
        // A value that was not asked for reads as an empty string, which differs from both titles
        // used here.
        EXPECT_EQ(call.change[kKeyValueChangeNewKey].stringValue(), c.hasNew ? "after" : "");
        EXPECT_EQ(call.change[kKeyValueChangeOldKey].stringValue(), c.hasOld ? "before" : "");
        item->removeObserverForKeyPath(watcher.get(), "title");
        item->setTitle("again");
        EXPECT_EQ(watcher->calls.size(), c.callsAfterAdd + 1);
    }
}

TEST(KeyValueObserving, ObserversRemovedDuringANotificationAreNotCalled) {
    auto item = make<Item>();
    auto first = make<Watcher>(), second = make<Watcher>();
    item->addObserverForKeyPathOptionsContext(first, "title", 0, nullptr);
    item->addObserverForKeyPathOptionsContext(second, "title", 0, nullptr);
    // The first observer removes itself and the second in the middle of a delivery. The second
    // must then miss even the change being delivered, "one", so its count stays 0 while the first
    // has 1.
    first->hook = [&] {
        item->removeObserverForKeyPath(first.get(), "title");
        item->removeObserverForKeyPath(second.get(), "title");
    };
    item->setTitle("one");
    item->setTitle("two");
    EXPECT_EQ(first->calls.size(), 1u);
    EXPECT_EQ(second->calls.size(), 0u);
}

TEST(KeyValueObserving, ObserversAreHeldWeakly) {
    auto item = make<Item>();
    // Counted after the item exists, so a lasting difference could come only from the watcher or
    // its registration.
    int64_t before = Object::liveObjectCount();
    {
        auto watcher = make<Watcher>();
        item->addObserverForKeyPathOptionsContext(watcher, "title", KeyValueObservingOptionNew,
                                                  nullptr);
    }
    EXPECT_EQ(Object::liveObjectCount(), before);
    item->setTitle("nobody listens");  // a dead observer is skipped and forgotten
    EXPECT_EQ(item->title(), "nobody listens");
}

TEST(KeyValueObserving, DottedKeyPathsFollowTheChain) {
    auto parent = make<Item>();
    auto firstChild = make<Item>("a");
    parent->setChild(firstChild);
    auto watcher = make<Watcher>();
    parent->addObserverForKeyPathOptionsContext(
        watcher, "child.title", KeyValueObservingOptionNew | KeyValueObservingOptionOld, nullptr);
    EXPECT_EQ(parent->valueForKeyPath("child.title").stringValue(), "a");
    EXPECT_EQ(parent->valueForKeyPath("info.size.w").intValue(), 3);
    // A missing step in the middle ends in null instead of failing.
    EXPECT_TRUE(parent->valueForKeyPath("child.missing.deeper").isNull());

    firstChild->setTitle("b");  // a change deep in the path
    ASSERT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(watcher->calls[0].keyPath, "child.title");
    EXPECT_EQ(watcher->calls[0].object, parent.get());
    EXPECT_EQ(watcher->calls[0].change[kKeyValueChangeOldKey].stringValue(), "a");
    EXPECT_EQ(watcher->calls[0].change[kKeyValueChangeNewKey].stringValue(), "b");

    // Nobody set a title here, yet the value at the end of the path went from "b" to "c". The
    // observer is told once, under the full path.
    parent->setChild(make<Item>("c"));  // the middle of the path is replaced
    ASSERT_EQ(watcher->calls.size(), 2u);
    EXPECT_EQ(watcher->calls[1].change[kKeyValueChangeOldKey].stringValue(), "b");
    EXPECT_EQ(watcher->calls[1].change[kKeyValueChangeNewKey].stringValue(), "c");

    // The local reference keeps the replaced child alive, so this shows that observation has moved
    // off it, not that it died.
    firstChild->setTitle("no longer in the path");
    EXPECT_EQ(watcher->calls.size(), 2u);
    // The write walks to the current child and ends in its setTitle, so it notifies like a direct
    // call.
    parent->setValueForKeyPath("d", "child.title");
    ASSERT_EQ(watcher->calls.size(), 3u);
    EXPECT_EQ(watcher->calls[2].change[kKeyValueChangeNewKey].stringValue(), "d");

    parent->removeObserverForKeyPath(watcher.get(), "child.title");
    parent->setValueForKeyPath("e", "child.title");
    EXPECT_EQ(watcher->calls.size(), 3u);
}

namespace {

// Announces in its destructor that it closed, as teardown code does when it resets a property.
class Closing final : public Object, public KeyValueObserving {
public:
    Value valueForKey(const std::string& key) const override {
        return key == "open" ? Value(_open) : Value();
    }

private:
    ~Closing() override {
        // Members still exist while the destructor body runs, and the class is final, so
        // valueForKey can still answer for "open" during this change.
        changeValueForKey("open", [&] { _open = false; });
    }
    bool _open = true;
};

}  // namespace

TEST(KeyValueObserving, ChangesMadeWhileTheObjectIsBeingDestroyedAreNotDelivered) {
    // The watcher outlives the closing object, so the empty call list below cannot be explained by
    // a dead observer.
    auto watcher = make<Watcher>();
    auto closing = make<Closing>();
    closing->addObserverForKeyPathOptionsContext(IWeak<KeyValueObserver>(watcher), "open",
                                                 KeyValueObservingOptionNew | KeyValueObservingOptionOld,
                                                 nullptr);
    // Observers could not hold an object that is already going: they are not told.
    closing = nullptr;
    EXPECT_TRUE(watcher->calls.empty());
}
