/*
 * Links the user interface's delegate to the receiver service over one channel, on behalf of the
 * whole process. Setting a delegate opens the channel and registers it; calls from the service are
 * then queued, handed to the delegate one at a time on the main run loop, and answered with a
 * reply carrying the call's id. Frames take a separate path: they are decoded on a background
 * queue and put into the layer the delegate returned when the presentation started. The channel
 * pointer is shared with threads that post events, so a mutex covers it, while the other
 * connection and presentation state stays on the main run loop.
 */
#include "platform/receiver/OlventReceiverUIXPCServer.h"

#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/receiver/OlventCalls.h"
#include "platform/receiver/OlventChannel.h"
#include "platform/receiver/OlventReceiverService.h"
#include "platform/receiver/OlventReceiverUIDelegate.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace {

constexpr const char* kLogComponent = "Olvent";
constexpr double kReconnectInterval = 1;

// The picture fitted inside `size` on black, its aspect kept.
pf::Ref<pf::Image> fittedOnBlack(const pf::Image& image, pf::Size size) {
    // A size that rounds to zero or less, such as a layer with no bounds yet, falls back to the
    // picture's own dimensions, so the bitmap is not empty.
    int width = int(std::lround(size.width)), height = int(std::lround(size.height));
    if (width <= 0 || height <= 0) {
        width = image.width();
        height = image.height();
    }
    auto context = pf::GraphicsContext::bitmapContext(width, height);
    // The caller treats a null result like data that did not decode, and drops the frame.
    if (!context) return nullptr;
    auto black = PFColor::colorWithRGBA(0, 0, 0, 1);
    context->setFillColor(black.get());
    context->fillRect(pf::Rect(0, 0, width, height));
    // The smaller ratio wins, so neither side overflows. A 400x300 picture in 1920x1080 has ratios
    // 4.8 and 3.6; at 3.6 it is drawn 1440x1080, with a black bar of 240 on the left and right.
    double scale = std::min(double(width) / image.width(), double(height) / image.height());
    double drawnWidth = image.width() * scale, drawnHeight = image.height() * scale;
    context->drawImage(image, pf::Rect((width - drawnWidth) / 2, (height - drawnHeight) / 2, drawnWidth, drawnHeight));
    return context->makeImage();
}

class Endpoint final : public pf::Object {
public:
    static pf::Ref<Endpoint> shared() {
        // The reference is allocated and not deleted, so no static destructor tears the endpoint
        // down at exit while other threads may still use it.
        static auto* endpoint = new pf::Ref<Endpoint>(pf::make<Endpoint>());  // lives until exit
        return *endpoint;
    }

    void setDelegate(pf::IWeak<OlventReceiverUIDelegate> delegate) {
        pf::Ref<Endpoint> protectedThis(this);
        // The old connection goes first, with its queued calls and layer, so nothing meant for the
        // previous delegate reaches the new one. A null delegate leaves the endpoint disconnected.
        disconnect();
        _delegate = std::move(delegate);
        if (!_delegate.isNull()) connect();
    }

    void useService(pf::Ref<pf::OlventReceiverService> service) {
        std::lock_guard lock(_mutex);
        _testService = std::move(service);
    }

    void postEvent(const char* name, const pf::Value& payload) {
        pf::Ref<pf::OlventChannel> channel;
        {
            std::lock_guard lock(_mutex);
            // The reference is copied under the lock and used outside it: the channel stays alive
            // for the send even if the main thread disconnects meanwhile, and the mutex is not
            // held during the send.
            channel = _channel;
        }
        pf::Value event = pf::Value::dictionary({{"op", "event"}, {"name", name ? name : ""}});
        // An event without a payload has no "payload" key at all, rather than a null one.
        if (!payload.isNull()) event.setObjectForKey(pf::olventWireValue(payload), "payload");
        if (!channel || !channel->send(event))
            _KRXLog(4, kLogComponent, "Dropped the event %s: no receiver service", name ? name : "");
    }

private:
    void connect() {
        pf::Ref<pf::OlventReceiverService> service;
        {
            std::lock_guard lock(_mutex);
            service = _testService;
        }
        pf::Ref<pf::OlventChannel> channel;
        if (service) {
            // With a service set in-process, both ends of a local pair run on the main loop: the
            // service gets the second, the endpoint keeps the first.
            auto pair = pf::OlventChannel::localPair(pf::RunLoop::main(), pf::RunLoop::main());
            service->acceptDelegateChannel(pair.second);
            channel = pair.first;
        } else {
            pf::Ref<pf::Error> error;
            std::string path = pf::boxPath("/var/run/olvent/ui.sock", &error);
            if (!path.empty()) channel = pf::OlventSocketChannel::connectTo(path, &error);
            // No socket means no service yet; another attempt follows after the interval, for as
            // long as a delegate is set.
            if (!channel) return scheduleReconnect();
        }
        pf::Weak<Endpoint> weakThis(this);
        // The raw pointer serves as an identity for closed() to compare and is not dereferenced
        // there. The handlers hold the endpoint weakly, since it owns the channel that holds them.
        pf::OlventChannel* key = channel.get();
        channel->setHandlers(
            [weakThis](const pf::Value& message) {
                if (auto self = weakThis.strongRef()) self->received(message);
            },
            [weakThis, key] {
                if (auto self = weakThis.strongRef()) self->closed(key);
            });
        {
            std::lock_guard lock(_mutex);
            _channel = channel;
        }
        // Registering makes this connection the delegate, after which calls may arrive. The
        // handlers and _channel are therefore in place first, so that a call is received and its
        // reply finds the channel.
        channel->send(pf::Value::dictionary({{"op", "register"}}));
        _usesService = bool(service);
    }

    void scheduleReconnect() {
        // One pending timer is enough; further requests join it.
        if (_reconnect) return;
        pf::Weak<Endpoint> weakThis(this);
        _reconnect = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kReconnectInterval, false, [weakThis](pf::Timer*) {
            auto self = weakThis.strongRef();
            if (!self) return;
            // Cleared before connecting, because a failed connect() calls scheduleReconnect()
            // again, which would return early on a leftover timer and end the retries.
            self->_reconnect = nullptr;
            if (!self->_delegate.isNull()) self->connect();
        });
    }

    void disconnect() {
        pf::Ref<pf::OlventChannel> channel;
        {
            std::lock_guard lock(_mutex);
            // _channel is emptied before the close, so a close handler that runs as a result no
            // longer matches in closed() and starts no reconnect. The close itself happens outside
            // the lock, which closed() also takes.
            channel = std::exchange(_channel, nullptr);
        }
        if (channel) channel->close();
        if (_reconnect) std::exchange(_reconnect, nullptr)->invalidate();
        _calls.clear();
        _layer.clear();
        ++_presentation;
    }

    void closed(pf::OlventChannel* key) {
        {
            std::lock_guard lock(_mutex);
            // A late notice from a replaced channel must not clear the state of the current one.
            if (_channel.get() != key) return;
            _channel = nullptr;
        }
        // The service answered whatever was still waiting here.
        _calls.clear();
        _layer.clear();
        ++_presentation;
        _KRXLog(4, kLogComponent, "The receiver service went away");
        // Retries are for the socket only; a service set in-process is not connected to again
        // until a delegate is set.
        if (!_usesService && !_delegate.isNull()) scheduleReconnect();
    }

    void received(const pf::Value& message) {
        const std::string& op = message["op"].stringValue();
        if (op == "call") {
            // Calls go through the queue even when idle, so they keep their order of arrival if
            // the delegate is still busy with an earlier one.
            _calls.push_back(message);
            pump();
        } else if (op == "frame") {
            frame(message["data"]);
        }
    }

    void pump() {
        // A delegate that runs the run loop inside a call can bring control back here. The nested
        // entry leaves the queue alone, and the outer pump() picks it up once its call returns.
        if (_inCall || _calls.empty()) return;
        pf::Ref<Endpoint> protectedThis(this);
        pf::Value call = std::move(_calls.front());
        _calls.pop_front();
        const std::string selector = call["selector"].stringValue();
        if (selector == pf::kOlventStopPresentation) {
            // Frames are cut off before the delegate hears of the stop, so none lands in the layer
            // while it is being taken down.
            _layer.clear();
            ++_presentation;
        }
        pf::OlventCallResult result;
        // This status stands when the delegate is gone, so the service still gets an answer
        // instead of waiting for its timeout.
        result.status = kOlventStatusFailed;
        if (auto delegate = _delegate.strongRef()) {
            _inCall = true;
            result = pf::olventInvoke(*delegate, selector, call["args"]);
            _inCall = false;
        }
        if (selector == pf::kOlventStartPresentation && result.status == kOlventStatusSuccess) {
            if (auto layer = result.output["presentationLayer"].objectValueAs<PFLayer>()) {
                // Held weakly: the layer belongs to the user interface, and frames are dropped
                // once it is gone.
                _layer = pf::Weak<PFLayer>(layer.get());
                ++_presentation;
            }
        }
        pf::Value reply = pf::Value::dictionary({{"op", "reply"}, {"id", call["id"]}, {"status", int64_t(result.status)}});
        if (!result.value.isNull()) reply.setObjectForKey(pf::olventWireValue(result.value), "value");
        if (result.output.count()) reply.setObjectForKey(pf::olventWireValue(result.output), "output");
        pf::Ref<pf::OlventChannel> channel;
        {
            // Read after the delegate returns, since the call itself may have changed the
            // connection.
            std::lock_guard lock(_mutex);
            channel = _channel;
        }
        if (channel) channel->send(reply);
        if (!_calls.empty()) {
            pf::Weak<Endpoint> weakThis(this);
            // The next call waits for a later turn of the run loop, which lets other main-thread
            // work in between. A pump() that finds the queue emptied by then does nothing.
            pf::RunLoop::main()->perform([weakThis] {
                if (auto self = weakThis.strongRef()) self->pump();
            });
        }
    }

    // Frames are decoded off the main thread; one that finishes after its presentation ended is
    // dropped.
    void frame(const pf::Value& data) {
        auto layer = _layer.strongRef();
        if (!layer) {
            _KRXLog(4, kLogComponent, "Dropped a presentation frame: nothing is being presented");
            return;
        }
        // The layer's size and the presentation number are taken here, on the main thread, so that
        // the background block needs neither the layer nor the endpoint's state.
        uint64_t presentation = _presentation;
        pf::Size size = layer->bounds().size;
        pf::Weak<Endpoint> weakThis(this);
        pf::DispatchQueue::global()->async([weakThis, data, size, presentation] {
            pf::Ref<pf::Error> error;
            auto image = pf::Image::imageWithData(data.dataValue(), &error);
            auto fitted = image ? fittedOnBlack(*image, size) : nullptr;
            pf::RunLoop::main()->perform([weakThis, fitted, presentation] {
                auto self = weakThis.strongRef();
                if (!self) return;
                if (!fitted) {
                    _KRXLog(3, kLogComponent, "Dropped a presentation frame that is not a picture");
                    return;
                }
                auto layer = self->_layer.strongRef();
                // The layer alone is not enough of a test. A frame taken at presentation 4 may
                // finish after a stop (5) and a new start (6); a layer is there again, but 4
                // differs from 6 and the old picture is dropped.
                if (!layer || self->_presentation != presentation) return;
                layer->setContents(fitted);
            });
        });
    }

    std::mutex _mutex;  // the channel and the test service, which other threads read
    pf::Ref<pf::OlventChannel> _channel;
    pf::Ref<pf::OlventReceiverService> _testService;
    // Tells closed() whether the last connection was made in-process, and so whether to retry.
    bool _usesService = false;
    pf::IWeak<OlventReceiverUIDelegate> _delegate;
    pf::Ref<pf::Timer> _reconnect;
    std::deque<pf::Value> _calls;
    bool _inCall = false;
    pf::Weak<PFLayer> _layer;
    // Goes up whenever a presentation starts, stops or loses its connection; compared for equality
    // only.
    uint64_t _presentation = 0;
};

}  // namespace

void OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate> delegate) {
    // On the main thread the change is done on return; from another thread it is queued and takes
    // effect later.
    if (pf::RunLoop::main()->isCurrent()) return Endpoint::shared()->setDelegate(std::move(delegate));
    pf::RunLoop::main()->perform([delegate = std::move(delegate)] { Endpoint::shared()->setDelegate(delegate); });
}

// May be called from any thread, as it touches just the channel, under the lock. Events are not
// kept: without a connection they are logged and lost.
void OlventReceiverUIXPCServer_PostEvent(const char* name, const pf::Value& payload) {
    Endpoint::shared()->postEvent(name, payload);
}

// Takes effect at the next connect, so it belongs before setting the delegate; an open connection
// stays as it is. Null goes back to the socket.
void OlventReceiverUIXPCServer_UseServiceForTesting(pf::Ref<pf::OlventReceiverService> service) {
    Endpoint::shared()->useService(std::move(service));
}
