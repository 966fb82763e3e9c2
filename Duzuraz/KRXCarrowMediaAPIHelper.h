#pragma once

#include "Duzuraz/KRXCarrowFacadeCalls.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct DuzurazMovieAccessLogEvent;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The domain of the errors the channel's media side makes itself (a second resolution, the end
// of an asset with a resolution waiting, an open the facade never answered).
inline constexpr const char* KRXDuzurazMediaResolutionErrorDomain = "DuzurazMediaResolution";

// A title to open: the "zide" URL, the open parameters and what to call with the outcome (an
// error of the queue's own, or none and the facade's result notification).
class KRXDuzurazMediaOpenRequest final : public pf::Object {
public:
    using Handler = std::function<void(pf::Ref<pf::Error> error, pf::Notification* notification)>;
    KRXDuzurazMediaOpenRequest(std::string url, pf::Value params, Handler handler)
        : url(std::move(url)), params(std::move(params)), openFinishedHandler(std::move(handler)) {}

    const std::string url;
    const pf::Value params;
    const Handler openFinishedHandler;

private:
    ~KRXDuzurazMediaOpenRequest() override = default;
};

// The close of the title open now.
class KRXDuzurazMediaCloseRequest final : public pf::Object {
private:
    ~KRXDuzurazMediaCloseRequest() override = default;
};

// Hands the facade one media request at a time, first come first served, and keeps track of
// whether a title is open, so that an open never overtakes the close of the title before it. A
// request stays current until the facade's result notification arrives, or until its time runs
// out (an open 90 s, a close 30 s): a facade that never answers must not stop every later title.
// Main thread only: the assets queue there and the facade posts its results there.
class KRXCarrowMediaAPIHelper final : public GXSingleton<KRXCarrowMediaAPIHelper> {
public:
    explicit KRXCarrowMediaAPIHelper(SingletonKey);

    static constexpr double kOpenTimeout = 90;
    static constexpr double kCloseTimeout = 30;
    // The code of an open that got no result in time.
    static constexpr int64_t kOpenTimedOutCode = -4;

    void mediaOpenURLParamsOpenFinishedHandler(const std::string& url, const pf::Value& params,
                                               KRXDuzurazMediaOpenRequest::Handler handler);
    void mediaClose();

    // 0 no title open, 1 a title open (or its open answered).
    int state() const { return _state; }
    size_t queuedCount() const { return _queue.size(); }
    const pf::Ref<pf::Object>& currentRequest() const { return _currentRequest; }

    void _mediaOpenFinished(pf::Notification* notification);
    void _mediaCloseFinished(pf::Notification* notification);

    // Tests: nothing queued, nothing current, no title open.
    void _resetForTesting();

private:
    ~KRXCarrowMediaAPIHelper() override = default;

    void _queueRequest(pf::Ref<pf::Object> request);
    void _handleNextRequest();
    void _handleOpenRequest();
    void _handleCloseRequest();
    void waitForResult(double seconds, void (KRXCarrowMediaAPIHelper::*expired)());
    void openTimedOut();
    void closeTimedOut();
    void stopWaiting();

    std::deque<pf::Ref<pf::Object>> _queue;
    pf::Ref<pf::Object> _currentRequest;
    int _state = 0;
    // The current request went to the facade and its result is still due.
    bool _awaitingResult = false;
    pf::Ref<pf::Timer> _resultTimer;
};
