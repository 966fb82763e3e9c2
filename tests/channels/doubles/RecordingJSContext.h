#pragma once

#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "platform/foundation/DispatchQueue.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vtest {

// A script context that runs nothing: it notes the scripts it is asked for, the globals set and
// how often it is destroyed, and calls each completion once from a thread of the global queue.
class RecordingJSContext final : public KRXJSContext {
public:
    RecordingJSContext(int configuration, pf::Ref<KRXFeedMerchant> merchant)
        : configuration(configuration), merchant(std::move(merchant)) {}

    void evaluate(const std::function<void(KRXJSContext&)>& block) override { block(*this); }

    void evaluateScriptAtURLCompletionHandler(const std::optional<pf::URL>& url,
                                              std::function<void()> completion) override {
        const std::string text = url ? url->absoluteString() : "(null)";
        note("ask " + text);
        pf::Ref<RecordingJSContext> self(this);
        pf::DispatchQueue::global()->async([self, text, completion = std::move(completion)] {
            self->note("done " + text);
            completion();
            self->noteCompletion();
        });
    }

    void setGlobalPropertyAttributes(const std::string& name, pf::Ref<pf::Object> value,
                                     unsigned attributes) override {
        std::lock_guard guard(_lock);
        globals[name] = {std::move(value), attributes};
    }

    void destroy() override {
        std::lock_guard guard(_lock);
        ++destroyCount;
    }

    std::vector<std::string> events() const {
        std::lock_guard guard(_lock);
        return _events;
    }
    // Completions still running on the queue when the page has come back are waited for here.
    void waitForCompletions(size_t count) {
        std::unique_lock guard(_lock);
        _changed.wait(guard, [&] { return _completions >= count; });
    }

    struct Global {
        pf::Ref<pf::Object> value;
        unsigned attributes;
    };
    const int configuration;
    const pf::Ref<KRXFeedMerchant> merchant;
    std::map<std::string, Global> globals;
    int destroyCount = 0;

private:
    ~RecordingJSContext() override = default;

    void note(std::string event) {
        std::lock_guard guard(_lock);
        _events.push_back(std::move(event));
    }
    void noteCompletion() {
        std::lock_guard guard(_lock);
        ++_completions;
        _changed.notify_all();
    }

    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::vector<std::string> _events;
    size_t _completions = 0;
};

}  // namespace vtest
