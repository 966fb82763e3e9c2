#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"

#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"

#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/Gate.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingListener.h"
#include "tests/vaz/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;
using vaztest::RecordingListener;

namespace {

using vaztest::Gate;

size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(ListenerEvent, EachEventCallsItsListenerOperation) {
    xml::DfxpParser::Subtitle subtitle{42, 1000, 2000, "Hello"};
    struct Case {
        std::shared_ptr<ListenerEvent> event;
        std::string call;
    };
    const Case cases[] = {
        {std::make_shared<StateChangedEvent>(IMediaControl::STOPPED), "stateChanged 3"},
        {std::make_shared<OpenCompleteEvent>(nullptr), "openComplete null"},
        {std::make_shared<OpenCompleteEvent>(std::make_shared<MovieDetails>()), "openComplete details"},
        {std::make_shared<StreamSelectedEvent>(IMediaControl::VIDEO, 2048000, 1500, 2, false, 640, 360, 4, 3),
         "streamSelected 1 2048000 sd 640x360 4:3 1500/1 2"},
        {std::make_shared<EndOfStreamEvent>(), "endOfStream"},
        {std::make_shared<UnderflowEvent>(), "underflow"},
        {std::make_shared<BufferingEvent>(25), "buffering 25"},
        {std::make_shared<BufferingCompleteEvent>(), "bufferingComplete"},
        {std::make_shared<UpdatePtsEvent>(5000), "updatePts 5000/1"},
        {std::make_shared<AudioTrackChangedEvent>(1), "audioTrackChanged 1"},
        {std::make_shared<SubtitleTrackChangedEvent>(-1), "subtitleTrackChanged -1"},
        {std::make_shared<ShowSubtitleEvent>(subtitle), "showSubtitle 42 0 Hello"},
        {std::make_shared<RemoveSubtitleEvent>(subtitle), "removeSubtitle 42"},
        {std::make_shared<SubtitleDidFailLoadEvent>(DZErr_MC_SubtitleFailure, 2),
         "subtitlesDidFailWithError 2 0xf001000f"},
        {ErrorEvent::create(DZErr_MC_AuthFailure), "error 0xf0010001"},
        {std::make_shared<WarningEvent>(DZErr_MC_SubtitleFailure), "warning 0xf001000f"},
        {std::make_shared<ExceptionEvent>("bad cast"), "exception bad cast"},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        ASSERT_TRUE(c.event) << c.call;
        c.event->deliver(listener);
        EXPECT_EQ(listener.calls(), std::vector<std::string>{c.call});
    }
}

TEST(ListenerEvent, ErrorEventsAreMediaControlErrorsOrAborted) {
    struct Case {
        DZErrors code;
        bool made;
    };
    const Case cases[] = {
        {DZErr_Aborted, true},                     // 0xF000003A
        {DZErr_MC_AuthFailure, true},              // 0xF0010001
        {DZErr_MC_ConnectionFailure, true},
        {DZErr_Bad, false},                        // 0xF0000001
        {DZErr_OK, false},
        {DZErr_ZADOResponseFailed, false},
        {DZErr_MC_NoCDN, false},                   // named like media control, in the device-account category
        {DZErr_MC_ZADO_NonRecoverableError, false},
    };
    for (const Case& c : cases) {
        std::shared_ptr<ErrorEvent> event = ErrorEvent::create(c.code);
        EXPECT_EQ(event != nullptr, c.made) << RecordingListener::hex(c.code);
        if (event) {
            EXPECT_EQ(event->code(), c.code);
        }
    }
}

TEST(ListenerEvent, StreamSelectedOfAManifestStream) {
    struct Case {
        int32_t kbps, width;
        uint32_t bitsPerSecond;
        bool hd;
    };
    const Case cases[] = {
        {3000, 1280, 3072000, true},
        {3000, 720, 3072000, true},
        {1750, 719, 1792000, false},
        {-5, -1, 0, false},  // the service's numbers never wrap into huge ones
    };
    for (const Case& c : cases) {
        ase::ManifestStream stream(nullptr);
        stream.setNominalBitrate(c.kbps);
        stream.setResolution(c.width, 540);
        stream.setPixelAspect(16, 9);
        auto event = StreamSelectedEvent::forStream(IMediaControl::VIDEO, stream, 8000, 1);
        const IMediaControl::StreamInfo& info = event->info();
        EXPECT_EQ(info.bitsPerSecond, c.bitsPerSecond) << c.kbps;
        EXPECT_EQ(info.isHighDefinition, c.hd) << c.width;
        EXPECT_EQ(info.frameHeight, 540u);
        EXPECT_EQ(info.displayAspectRatioX, 16u);
        EXPECT_EQ(info.displayAspectRatioY, 9u);
    }
}

TEST(ListenerEvent, OpenCompleteKeepsItsDetailsUntilItGoes) {
    auto details = std::make_shared<MovieDetails>();
    std::weak_ptr<MovieDetails> watch = details;
    auto event = std::make_shared<OpenCompleteEvent>(std::move(details));
    EXPECT_FALSE(watch.expired());
    event.reset();
    EXPECT_TRUE(watch.expired());
}

// Events posted from one thread reach every listener on the event thread, in the order posted
// and in the order the listeners were added.
TEST(ListenerEventDelivery, InOrderOnTheEventThreadToEveryListener) {
    MediaControlInternal engine;
    RecordingListener first, second;
    std::mutex logMutex;
    std::vector<std::string> log;
    std::atomic<int> offThread{0};
    auto noteAs = [&](const char* who) {
        return [&, who](const std::string& line) {
            if (!engine.isEventThread()) ++offThread;
            std::lock_guard guard(logMutex);
            log.push_back(std::string(who) + " " + line);
        };
    };
    first.onCall = noteAs("first");
    second.onCall = noteAs("second");
    EXPECT_EQ(engine.addListener(first), DZErr_OK);
    EXPECT_EQ(engine.addListener(second), DZErr_OK);
    EXPECT_EQ(engine.addListener(first), DZErr_OK) << "a listener is held once";

    std::vector<std::string> expected;
    for (uint32_t i = 0; i < 200; ++i) {
        ASSERT_EQ(engine.postListenerEvent(std::make_shared<BufferingEvent>(i)), DZErr_OK);
        expected.push_back("first buffering " + std::to_string(i));
        expected.push_back("second buffering " + std::to_string(i));
    }
    ASSERT_TRUE(second.waitForCount(200));
    {
        std::lock_guard guard(logMutex);
        EXPECT_EQ(log, expected);
    }
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(engine.postListenerEvent(nullptr), DZErr_BadParameter);

    EXPECT_EQ(engine.removeListener(first), DZErr_OK);
    EXPECT_EQ(engine.removeListener(second), DZErr_OK);
}

// A listener that posts while it is being called has its event delivered there and then, not
// queued behind the delivery that posts it.
TEST(ListenerEventDelivery, APostInsideAListenerIsDeliveredInline) {
    MediaControlInternal engine;
    RecordingListener listener;
    listener.onCall = [&](const std::string& line) {
        if (line == "stateChanged 0") {
            EXPECT_EQ(engine.postListenerEvent(std::make_shared<StateChangedEvent>(IMediaControl::STOPPED)), DZErr_OK);
            EXPECT_EQ(listener.calls().back(), "stateChanged 3") << "delivered before the post returned";
        }
    };
    ASSERT_EQ(engine.addListener(listener), DZErr_OK);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<StateChangedEvent>(IMediaControl::OPENING)), DZErr_OK);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<BufferingCompleteEvent>()), DZErr_OK);
    ASSERT_TRUE(listener.waitForCount(3));
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"stateChanged 0", "stateChanged 3", "bufferingComplete"}));
    ASSERT_EQ(engine.removeListener(listener), DZErr_OK);
}

namespace {

// Counts the listener calls running at once; `overlaps` is how often a call began while another
// one ran.
struct CallCounter {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    struct Call {
        CallCounter& counter;
        explicit Call(CallCounter& c) : counter(c) {
            if (++counter.inside > 1) ++counter.overlaps;
        }
        ~Call() { --counter.inside; }
    };
};

}  // namespace

// A subtitle shown on another thread while the event thread delivers reaches the listeners only
// after that delivery, and its caller does not wait for it: the subtitle it showed may be gone by
// the time the listeners hear of it.
TEST(ListenerEventDelivery, ASubtitleShownDuringADeliveryFollowsIt) {
    MediaControlInternal engine;
    Gate gate;
    CallCounter counter;
    RecordingListener first, second;
    first.onCall = [&](const std::string& line) {
        CallCounter::Call call(counter);
        if (line == "underflow") gate.enterAndWait();
    };
    second.onCall = [&](const std::string&) { CallCounter::Call call(counter); };
    ASSERT_EQ(engine.addListener(first), DZErr_OK);
    ASSERT_EQ(engine.addListener(second), DZErr_OK);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<UnderflowEvent>()), DZErr_OK);
    ASSERT_TRUE(gate.waitUntilEntered());

    std::thread shower([&] {
        const xml::DfxpParser::Subtitle subtitle{5, 1000, 2000, "hello"};
        engine.showSubtitle(subtitle);
        engine.removeSubtitle(subtitle);
    });
    shower.join();
    EXPECT_EQ(first.calls(), std::vector<std::string>{"underflow"});
    EXPECT_TRUE(second.calls().empty()) << "nothing reaches the listeners beside the delivery in progress";

    gate.open();
    ASSERT_TRUE(second.waitFor("removeSubtitle 5"));
    const std::vector<std::string> expected{"underflow", "showSubtitle 5 0 hello", "removeSubtitle 5"};
    EXPECT_EQ(first.calls(), expected);
    EXPECT_EQ(second.calls(), expected);
    EXPECT_EQ(counter.overlaps, 0);
    ASSERT_EQ(engine.removeListener(first), DZErr_OK);
    ASSERT_EQ(engine.removeListener(second), DZErr_OK);
}

// While a subtitle is delivered on its own thread, the events the event thread takes out wait
// for it and keep their order; the listener may meanwhile post more than the queue holds, which
// only the event thread can make room for.
TEST(ListenerEventDelivery, EventsDuringASubtitleDeliveryFollowItInOrder) {
    constexpr uint32_t kPostedBefore = 20;
    constexpr uint32_t kPostedInside = 80;  // more than the queue's 63
    MediaControlInternal engine;
    Gate gate;
    CallCounter counter;
    RecordingListener listener;
    listener.onCall = [&](const std::string& line) {
        CallCounter::Call call(counter);
        if (line.rfind("showSubtitle", 0) != 0) return;
        gate.enterAndWait();
        for (uint32_t i = 0; i < kPostedInside; ++i)
            EXPECT_EQ(engine.postListenerEvent(std::make_shared<WarningEvent>(static_cast<DZErrors>(i))), DZErr_OK);
    };
    ASSERT_EQ(engine.addListener(listener), DZErr_OK);
    std::thread shower([&] { engine.showSubtitle({7, 0, 500, "hi"}); });
    ASSERT_TRUE(gate.waitUntilEntered());
    for (uint32_t i = 0; i < kPostedBefore; ++i)
        ASSERT_EQ(engine.postListenerEvent(std::make_shared<BufferingEvent>(i)), DZErr_OK);
    gate.open();
    shower.join();

    ASSERT_TRUE(listener.waitForCount(1 + kPostedBefore + kPostedInside));
    std::vector<std::string> expected{"showSubtitle 7 0 hi"};
    for (uint32_t i = 0; i < kPostedBefore; ++i) expected.push_back("buffering " + std::to_string(i));
    for (uint32_t i = 0; i < kPostedInside; ++i)
        expected.push_back("warning " + RecordingListener::hex(static_cast<DZErrors>(i)));
    EXPECT_EQ(listener.calls(), expected);
    EXPECT_EQ(counter.overlaps, 0);
    ASSERT_EQ(engine.removeListener(listener), DZErr_OK);
}

// Subtitles shown on other threads while a delivery ends are either handed to that delivery or
// delivered by their own thread: none is left behind for a later event to carry out of order, or
// for nothing to carry at all. In each round two threads show subtitles one after the other from
// the moment the event thread delivers, so that some land as its delivery or each other's ends.
TEST(ListenerEventDelivery, SubtitlesShownAsADeliveryEndsAreNeverLeftBehind) {
    constexpr uint32_t kRounds = 4000;
    constexpr uint32_t kShowers = 2;
    constexpr uint32_t kPerRound = 16;
    MediaControlInternal engine;
    RecordingListener listener;
    std::atomic<uint32_t> bufferingSeen{0};
    std::atomic<uint32_t> showersDone{0};
    std::atomic<bool> stop{false};
    listener.onCall = [&](const std::string& line) {
        if (line.rfind("buffering ", 0) == 0) bufferingSeen.fetch_add(1);
    };
    ASSERT_EQ(engine.addListener(listener), DZErr_OK);
    // A subtitle's id tells its round, its thread and its place in that thread's round.
    auto id = [](uint32_t round, uint32_t shower, uint32_t index) { return (round * kShowers + shower) * 100 + index; };
    std::vector<std::thread> showers;
    for (uint32_t shower = 0; shower < kShowers; ++shower)
        showers.emplace_back([&, shower] {
            for (uint32_t round = 0; round < kRounds; ++round) {
                while (bufferingSeen.load() <= round) {
                    if (stop) return;
                    std::this_thread::yield();
                }
                for (uint32_t index = 0; index < kPerRound; ++index)
                    engine.showSubtitle({id(round, shower, index), 0, 1, "s"});
                showersDone.fetch_add(1);
            }
        });
    // The next round's event goes out once both threads have shown this round's subtitles.
    bool inTime = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (uint32_t round = 0; round < kRounds && inTime; ++round) {
        EXPECT_EQ(engine.postListenerEvent(std::make_shared<BufferingEvent>(round)), DZErr_OK);
        while (showersDone.load() < (round + 1) * kShowers && inTime) {
            inTime = std::chrono::steady_clock::now() < limit;
            std::this_thread::yield();
        }
    }
    stop = true;
    for (std::thread& shower : showers) shower.join();
    ASSERT_TRUE(inTime);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<BufferingCompleteEvent>()), DZErr_OK);
    ASSERT_TRUE(listener.waitFor("bufferingComplete"));

    // Every round: its event, then each thread's subtitles of that round once, in the order shown.
    const std::vector<std::string> calls = listener.calls();
    uint32_t round = 0;
    std::vector<uint32_t> next(kShowers, 0);
    auto roundComplete = [&] {
        return std::all_of(next.begin(), next.end(), [](uint32_t n) { return n == kPerRound; });
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& call = calls[i];
        if (call.rfind("buffering", 0) == 0) {
            if (i > 0) {
                ASSERT_TRUE(roundComplete()) << "call " << i << ": " << call << " before round " << round << " ended";
                ++round;
            }
            const std::string due = round < kRounds ? "buffering " + std::to_string(round) : "bufferingComplete";
            ASSERT_EQ(call, due) << "call " << i;
            std::fill(next.begin(), next.end(), 0);
            continue;
        }
        const uint32_t shown = static_cast<uint32_t>(std::stoul(call.substr(std::string("showSubtitle ").size())));
        const uint32_t shower = shown / 100 % kShowers;
        ASSERT_EQ(shown, id(round, shower, next[shower])) << "call " << i << ": " << call << " in round " << round;
        ++next[shower];
    }
    EXPECT_EQ(round, kRounds) << "the last event came";
    ASSERT_EQ(engine.removeListener(listener), DZErr_OK);
}

// With the event thread held inside a delivery, 63 events fill the queue; the 64th post logs the
// full queue once, waits in 30 ms steps and returns when the event thread takes one out.
TEST(ListenerEventDelivery, AFullQueueIsLoggedOnceAndWaitedOut) {
    vaztest::ManualTime time;
    vaztest::RecordingSink sink;
    MediaControlInternal engine;
    Gate gate;
    RecordingListener listener;
    listener.onCall = [&](const std::string& line) {
        if (line == "stateChanged 0") gate.enterAndWait();
    };
    ASSERT_EQ(engine.addListener(listener), DZErr_OK);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<StateChangedEvent>(IMediaControl::OPENING)), DZErr_OK);
    gate.waitUntilEntered();

    for (uint32_t i = 0; i < 63; ++i)
        ASSERT_EQ(engine.postListenerEvent(std::make_shared<BufferingEvent>(i)), DZErr_OK);
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        EXPECT_EQ(engine.postListenerEvent(std::make_shared<BufferingEvent>(63)), DZErr_OK);
        posted = true;
    });
    // Three retries: each one waits out 30 ms of the manual clock.
    for (int retry = 1; retry <= 3; ++retry) {
        const uint64_t until = time.monoMs() + 30;
        ASSERT_TRUE(vaztest::eventually([&] { return time.waitingUntil(until); })) << retry;
        EXPECT_FALSE(posted);
        time.advance(30);
    }
    gate.open();
    const uint64_t until = time.monoMs() + 30;
    ASSERT_TRUE(vaztest::eventually([&] { return posted || time.waitingUntil(until); }));
    time.advance(30);
    poster.join();

    ASSERT_TRUE(listener.waitForCount(65));
    std::vector<std::string> calls = listener.calls();
    EXPECT_EQ(calls.front(), "stateChanged 0");
    EXPECT_EQ(calls.back(), "buffering 63") << "nothing dropped, nothing reordered";
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(calls[i + 1], "buffering " + std::to_string(i));
    EXPECT_EQ(countOf(sink.texts(), "Listener Event Queue Full"), 1u);
    ASSERT_EQ(engine.removeListener(listener), DZErr_OK);
}

// removeListener returns only once a delivery that may still call the listener has ended.
TEST(ListenerEventDelivery, RemovalWaitsForTheDeliveryInProgress) {
    MediaControlInternal engine;
    Gate gate;
    RecordingListener listener;
    std::mutex logMutex;
    std::vector<std::string> log;
    auto note = [&](const std::string& line) {
        std::lock_guard guard(logMutex);
        log.push_back(line);
    };
    listener.onCall = [&](const std::string& line) {
        if (line != "underflow") return;
        gate.enterAndWait();
        note("delivery ended");
    };
    ASSERT_EQ(engine.addListener(listener), DZErr_OK);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<UnderflowEvent>()), DZErr_OK);
    gate.waitUntilEntered();

    std::atomic<bool> removing{false};
    std::thread remover([&] {
        removing = true;
        EXPECT_EQ(engine.removeListener(listener), DZErr_OK);
        note("removed");
    });
    ASSERT_TRUE(vaztest::eventually([&] { return removing.load(); }));
    gate.open();
    remover.join();
    EXPECT_EQ(log, (std::vector<std::string>{"delivery ended", "removed"}));

    ASSERT_EQ(engine.postListenerEvent(std::make_shared<EndOfStreamEvent>()), DZErr_OK);
    RecordingListener probe;  // its last event shows the one before has been delivered
    ASSERT_EQ(engine.addListener(probe), DZErr_OK);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<BufferingCompleteEvent>()), DZErr_OK);
    ASSERT_TRUE(probe.waitFor("bufferingComplete"));
    EXPECT_EQ(listener.calls(), std::vector<std::string>{"underflow"});
    ASSERT_EQ(engine.removeListener(probe), DZErr_OK);
}

// Listeners call back into the media control while they are called: through the facade, a
// listener removes itself and another listener, and asks for the track lists, without waiting
// for its own delivery. A listener removed meanwhile is not called with the event any more.
TEST(ListenerEventDelivery, ListenersCallBackIntoTheMediaControl) {
    MediaControl control;
    auto* engine = static_cast<MediaControlInternal*>(control.getInternalMediaControl());
    RecordingListener first, second;
    first.onCall = [&](const std::string& line) {
        if (line != "endOfStream") return;
        EXPECT_TRUE(control.getAudioTrackList(true).empty());
        EXPECT_EQ(control.removeListener(second), DZErr_OK);
        EXPECT_EQ(control.removeListener(first), DZErr_OK);
    };
    ASSERT_EQ(control.addListener(first), DZErr_OK);
    ASSERT_EQ(control.addListener(second), DZErr_OK);
    ASSERT_EQ(engine->postListenerEvent(std::make_shared<EndOfStreamEvent>()), DZErr_OK);
    ASSERT_EQ(engine->postListenerEvent(std::make_shared<UnderflowEvent>()), DZErr_OK);

    RecordingListener probe;
    ASSERT_EQ(control.addListener(probe), DZErr_OK);
    ASSERT_EQ(engine->postListenerEvent(std::make_shared<BufferingCompleteEvent>()), DZErr_OK);
    ASSERT_TRUE(probe.waitFor("bufferingComplete"));
    EXPECT_EQ(first.calls(), std::vector<std::string>{"endOfStream"});
    EXPECT_TRUE(second.calls().empty());
    ASSERT_EQ(control.removeListener(probe), DZErr_OK);
}

// Listeners come and go on several threads while events are delivered: none is called once its
// removal has returned.
TEST(ListenerEventDelivery, NoListenerIsCalledAfterItsRemovalReturned) {
    constexpr int kThreads = 3;
    constexpr int kRounds = 150;
    struct Watched : RecordingListener {
        std::atomic<bool> removed{false};
        std::atomic<int>* late = nullptr;
    };
    MediaControlInternal engine;
    std::atomic<int> late{0};
    std::vector<std::unique_ptr<Watched>> kept(kThreads * kRounds);
    for (auto& listener : kept) {
        listener = std::make_unique<Watched>();
        listener->late = &late;
        listener->onCall = [watched = listener.get()](const std::string&) {
            if (watched->removed) ++*watched->late;
        };
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                Watched& listener = *kept[t * kRounds + round];
                EXPECT_EQ(engine.addListener(listener), DZErr_OK);
                EXPECT_EQ(engine.postListenerEvent(std::make_shared<BufferingEvent>(round % 101)), DZErr_OK);
                if (round % 2) (void)listener.waitForCount(1);
                EXPECT_EQ(engine.removeListener(listener), DZErr_OK);
                listener.removed = true;
            }
        });
    for (auto& thread : threads) thread.join();
    RecordingListener probe;  // the queue has drained once the probe hears its own event
    ASSERT_EQ(engine.addListener(probe), DZErr_OK);
    ASSERT_EQ(engine.postListenerEvent(std::make_shared<BufferingCompleteEvent>()), DZErr_OK);
    ASSERT_TRUE(probe.waitFor("bufferingComplete"));
    EXPECT_EQ(late, 0);
    ASSERT_EQ(engine.removeListener(probe), DZErr_OK);
}
