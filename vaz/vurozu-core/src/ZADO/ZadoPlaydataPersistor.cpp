#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "vaz/vurozu-core/src/ZADO/HeartbeatMessages.h"
#include "vaz/vurozu-core/src/ZADO/MoviePlaydata.h"
#include "vaz/vurozu-core/src/ZADO/PlaydataMessages.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace duzuraz::zado {

using DURAdiroz::ScopedLock;
using DURAdiroz::Time;

namespace {

uint32_t milliseconds(const Ticks& ticks) { return static_cast<uint32_t>(ticks.toMilliseconds()); }

uint32_t serverTimeNow() {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    return data ? data->predictedServerTime() : 0;
}

std::vector<uint8_t> lTicketNow() {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    return data ? data->lTicket() : std::vector<uint8_t>();
}

constexpr uint64_t kStoreInterval = 300000;
constexpr uint64_t kDefaultRetryWait = 600000;
constexpr uint64_t kTerminateGrace = 5000;
constexpr uint64_t kRetrySendWait = 1000;

// The wait between failed sends the environment asks for, in milliseconds; 0 when it asks for
// nothing usable (the default wait then stands).
uint64_t retryIntervalFromEnvironment() {
    const char* text = std::getenv("PLAYDATA_RETRY_INTERVAL");
    if (!text || !*text) return 0;
    uint64_t seconds = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        seconds = seconds * 10 + static_cast<uint64_t>(*c - '0');
        if (seconds > 86400) return 0;
    }
    if (seconds == 0) return 0;
    DURAdiroz::Log::info(DURAdiroz::TRACE_PLAYDATA, "setting playdata interval to %d seconds",
                         static_cast<int>(seconds));
    return seconds * 1000;
}

bool asksForAnotherTry(uint32_t actionId) { return actionId == 2 || actionId == 5 || actionId == 10; }

}  // namespace

// The persistor's thread: sends the oldest waiting report until it has a final answer.
class ZadoPlaydataPersistor::Sender : private DURAdiroz::Thread {
public:
    Sender(ZadoPlaydataPersistor& persistor, std::shared_ptr<IZadoHandler> handler)
        : Thread("ZadoPlaydataPersistor::Sender"), mPersistor(persistor),
          mDefaultHandler(std::make_shared<ZadoPlaydataZadoHandler>(std::move(handler), std::string())),
          mDefaultZado(std::make_shared<Zado>(mDefaultHandler, 0)), mRetryInterval(retryIntervalFromEnvironment()) {
        (void)Start(16384);
    }
    ~Sender() override { terminate(); }

    void trysend() {
        ScopedLock hold(mLock);
        wakeWorker();
    }

    void retrySend() {
        ScopedLock hold(mLock);
        wakeWorker();
        ++mDrainWaiters;
        const uint64_t seen = mDrains;
        (void)waitFor(mDrained, kRetrySendWait, [&] { return mDrains != seen; });
        --mDrainWaiters;
    }

    void abort() {
        ScopedLock hold(mLock);
        ++mAborts;
        if (mSendingZado) mSendingZado->abortTransaction();
        wakeDrainWaiters();
    }

    void terminate() {
        {
            ScopedLock hold(mLock);
            mStop = true;
            wakeWorker();
            wakeDrainWaiters();
            // A send in progress gets what is left of its grace, counted from its start.
            if (mSending) {
                const uint64_t elapsed = (Time::mono() - mSendStart).ms();
                const uint64_t left = elapsed < kTerminateGrace ? kTerminateGrace - elapsed : 0;
                if (!waitFor(mSent, left, [&] { return !mSending; })) mSendingZado->abortTransaction();
            }
        }
        (void)Wait();
    }

    void setTransitionHandler(std::shared_ptr<IZadoHandler> handler) {
        ScopedLock hold(mLock);
        mTransitionHandler = std::move(handler);
    }

private:
    void Run() override {
        std::shared_ptr<MoviePlaydata> report;
        std::shared_ptr<ZadoPlaydataZadoHandler> handler;
        std::shared_ptr<Zado> zado;
        for (;;) {
            std::shared_ptr<MoviePlaydata> next = nextReport();
            if (!next) return;
            // A retry goes on with the same transaction; a clear in the meantime ends it.
            if (next != report) {
                report = next;
                chooseTransaction(*report, handler, zado);
            }
            if (!send(*report, handler, zado)) continue;
            mPersistor.confirmSend(report);
            report.reset();
            ScopedLock hold(mLock);
            wakeDrainWaiters();
        }
    }

    // The oldest report, waiting for one; none when stopped.
    std::shared_ptr<MoviePlaydata> nextReport() {
        ScopedLock hold(mLock);
        for (;;) {
            if (mStop) return nullptr;
            if (std::shared_ptr<MoviePlaydata> report = mPersistor.getNextPlaydata()) {
                mAbortsSeen = mAborts;
                return report;
            }
            wakeDrainWaiters();
            (void)mWork.wait(&mLock);
        }
    }

    // A transition report goes through the handler given with it, once.
    void chooseTransaction(const MoviePlaydata& report, std::shared_ptr<ZadoPlaydataZadoHandler>& handler,
                           std::shared_ptr<Zado>& zado) {
        ScopedLock hold(mLock);
        handler = mDefaultHandler;
        zado = mDefaultZado;
        if (report.playdataType == PlaydataRequest::kTransition && mTransitionHandler) {
            handler = std::make_shared<ZadoPlaydataZadoHandler>(std::move(mTransitionHandler), std::string());
            zado = std::make_shared<Zado>(handler, 0);
        }
    }

    // One try; true when the report has its final answer, false after the wait for another try.
    bool send(const MoviePlaydata& report, const std::shared_ptr<ZadoPlaydataZadoHandler>& handler,
              const std::shared_ptr<Zado>& zado) {
        std::shared_ptr<PlaydataRequest> request = report.makePlaydataRequest();
        handler->setAccountKey(report.accountKey);
        {
            ScopedLock hold(mLock);
            if (mStop) return false;
            // A clear since the report was taken dropped it.
            if (mAborts != mAbortsSeen) return false;
            mSending = true;
            mSendStart = Time::mono();
            mSendingZado = zado;
            // Cleared here, under the lock an abort takes, and not when the send begins: an
            // abort that comes between the two still ends the send.
            zado->clearAbort();
        }
        std::shared_ptr<ZadoResponse> response = request->execute(*zado);
        {
            ScopedLock hold(mLock);
            mSending = false;
            mSendingZado.reset();
            mSent.broadcast();
        }
        const uint32_t actionId = response->getError()->actionId();
        if (!response->isParseSuccess())
            DURAdiroz::Log::info(DURAdiroz::TRACE_PLAYDATA, "Parse failure in playdata response, try again");
        if (response->sendError() != DZErr_OK || !response->isParseSuccess() || asksForAnotherTry(actionId)) {
            ScopedLock hold(mLock);
            const uint64_t seen = mWakeups;
            (void)waitFor(mWork, mRetryInterval < 1000 ? kDefaultRetryWait : mRetryInterval,
                          [&] { return mStop || mWakeups != seen; });
            return false;
        }
        if (response->isSuccess())
            DURAdiroz::Log::info(DURAdiroz::TRACE_PLAYDATA, "playdata: id %d playtime %d stopPosition %d",
                                 static_cast<int>(request->movieId()), static_cast<int>(request->totalPlayTime()),
                                 static_cast<int>(request->stopPosition()));
        return true;
    }

    void wakeWorker() {
        ++mWakeups;
        mWork.broadcast();
    }
    void wakeDrainWaiters() {
        ++mDrains;
        if (mDrainWaiters > 0) mDrained.broadcast();
    }
    // Waits on `condition` (the lock held) until `done` holds or `limitMs` have passed on the
    // monotonic clock; early wake-ups wait on. True when `done` holds.
    template <typename Done>
    bool waitFor(DURAdiroz::ConditionVariable& condition, uint64_t limitMs, Done done) {
        const uint64_t deadline = Time::mono().ms() + limitMs;
        while (!done()) {
            const uint64_t now = Time::mono().ms();
            if (now >= deadline) return false;
            (void)condition.wait(&mLock, Time::fromMs(deadline - now));
        }
        return true;
    }

    ZadoPlaydataPersistor& mPersistor;
    std::shared_ptr<ZadoPlaydataZadoHandler> mDefaultHandler;
    std::shared_ptr<IZadoHandler> mTransitionHandler;
    std::shared_ptr<Zado> mDefaultZado;
    uint64_t mRetryInterval;
    DURAdiroz::Mutex mLock;
    bool mStop = false;
    DURAdiroz::ConditionVariable mWork;
    DURAdiroz::ConditionVariable mDrained;
    DURAdiroz::ConditionVariable mSent;
    int mDrainWaiters = 0;
    uint64_t mWakeups = 0;  // counts the wake-ups of the work wait
    uint64_t mDrains = 0;   // counts the wake-ups of the drained wait
    uint64_t mAborts = 0;   // counts the aborts (each comes with a clear)
    uint64_t mAbortsSeen = 0;  // the count when the thread took its report
    bool mSending = false;
    Time mSendStart;
    std::shared_ptr<Zado> mSendingZado;
};

ZadoPlaydataPersistor::ZadoPlaydataPersistor(std::shared_ptr<IZadoHandler> handler)
    : mSender(std::make_unique<Sender>(*this, std::move(handler))) {
    if (loadCache()) trysend(false);
}

ZadoPlaydataPersistor::~ZadoPlaydataPersistor() {
    mSender->terminate();
    storeCache();
    mSender.reset();
}

void ZadoPlaydataPersistor::start(uint32_t movieId, const Ticks& startPosition) {
    ScopedLock report(mReportLock);
    mCurrent = std::make_unique<MoviePlaydata>(movieId, milliseconds(startPosition), serverTimeNow());
    mCurrent->lTicket = lTicketNow();
    storeCache();
}

void ZadoPlaydataPersistor::updateStartTime(const Ticks& startPosition) {
    ScopedLock report(mReportLock);
    if (mCurrent) mCurrent->startPosition = milliseconds(startPosition);
}

void ZadoPlaydataPersistor::update(mediacontrol::IMediaControl::StreamType type, const std::string& downloadableId,
                                   const Ticks& playedTime, const Ticks& currentPosition) {
    ScopedLock report(mReportLock);
    if (!mCurrent) return;
    const uint32_t played = milliseconds(playedTime);
    // Entries are told apart by identifier alone.
    auto entry = std::find_if(mCurrent->downloadables.begin(), mCurrent->downloadables.end(),
                              [&](const DownloadablePlaydata& d) { return d.downloadableId == downloadableId; });
    if (entry != mCurrent->downloadables.end())
        entry->milliseconds += played;
    else
        mCurrent->downloadables.emplace_back(type, played, downloadableId);
    mCurrent->currentPosition = milliseconds(currentPosition);
    mCurrent->currentServerTime = serverTimeNow();
    if (type == mediacontrol::IMediaControl::VIDEO) mCurrent->totalPlayed += played;
    if ((Time::mono() - mLastStore).ms() > kStoreInterval) storeCache();
}

void ZadoPlaydataPersistor::end(const Ticks& position) {
    ScopedLock report(mReportLock);
    mSender->setTransitionHandler(nullptr);
    if (!mCurrent) return;
    mCurrent->currentPosition = milliseconds(position);
    mCurrent->currentServerTime = serverTimeNow();
    trysend(true);
}

void ZadoPlaydataPersistor::transition(std::shared_ptr<IZadoHandler> handler, const Ticks& position) {
    ScopedLock report(mReportLock);
    if (!mCurrent) return;
    const uint32_t movieId = mCurrent->movieId;
    mCurrent->currentPosition = milliseconds(position);
    mCurrent->currentServerTime = serverTimeNow();
    mCurrent->playdataType = PlaydataRequest::kTransition;
    mSender->setTransitionHandler(std::move(handler));
    trysend(true);
    start(movieId, position);
}

std::shared_ptr<HeartbeatRequest> ZadoPlaydataPersistor::createHeartbeatRequest() {
    ScopedLock report(mReportLock);
    return mCurrent && mCurrent->movieId != 0 ? mCurrent->makeHeartbeatRequest() : nullptr;
}

void ZadoPlaydataPersistor::retrySend() {
    {
        ScopedLock queue(mQueueLock);
        if (mQueue.empty()) return;
    }
    mSender->retrySend();
}

void ZadoPlaydataPersistor::clear() {
    {
        ScopedLock report(mReportLock);
        mCurrent.reset();
        {
            ScopedLock queue(mQueueLock);
            mQueue.clear();
        }
        mSender->abort();
    }
    storeCache();
}

std::shared_ptr<MoviePlaydata> ZadoPlaydataPersistor::getNextPlaydata() {
    std::shared_ptr<config::DeviceAccounts> accounts = config::DeviceAccounts::instance();
    ScopedLock queue(mQueueLock);
    while (!mQueue.empty() && !accounts->isValidKey(mQueue.front()->accountKey)) mQueue.pop_front();
    return mQueue.empty() ? nullptr : mQueue.front();
}

void ZadoPlaydataPersistor::confirmSend(const std::shared_ptr<MoviePlaydata>& report) {
    {
        ScopedLock queue(mQueueLock);
        auto found = std::find(mQueue.begin(), mQueue.end(), report);
        if (found != mQueue.end()) mQueue.erase(found);
    }
    storeCache();
}

void ZadoPlaydataPersistor::trysend(bool store) {
    {
        ScopedLock report(mReportLock);
        if (mCurrent && mCurrent->movieId != 0) {
            ScopedLock queue(mQueueLock);
            mQueue.push_back(std::shared_ptr<MoviePlaydata>(std::move(mCurrent)));
            if (mQueue.size() > kMaxQueued) {
                DURAdiroz::Log::error(DURAdiroz::TRACE_PLAYDATA, "Dropped oldest playdata because queue too large: %lu",
                                      static_cast<unsigned long>(mQueue.size()));
                mQueue.pop_front();
            }
        }
    }
    mSender->trysend();
    if (store) storeCache();
}

void ZadoPlaydataPersistor::storeCache() {
    std::string current;
    std::string queued;
    {
        ScopedLock report(mReportLock);
        if (mCurrent && mCurrent->movieId != 0) current = mCurrent->toText();
        ScopedLock queue(mQueueLock);
        for (const std::shared_ptr<MoviePlaydata>& waiting : mQueue) queued += waiting->toText();
    }
    // The reports carry account keys and L-tickets: they go to the protected map. No report is
    // an empty text.
    using config::SystemKeys;
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    {
        ScopedLock hold(*configuration);
        configuration->set(SystemKeys::Playdata, current, true);
        configuration->set(SystemKeys::PlaydataQueue, queued, true);
    }
    mLastStore = Time::mono();
}

bool ZadoPlaydataPersistor::loadCache() {
    using config::SystemKeys;
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    std::string current, queued;
    {
        ScopedLock hold(*configuration);
        current = configuration->getByAccount(config::Configuration::kSystemAccount,
                                              SystemKeys::toString(SystemKeys::Playdata));
        queued = configuration->getByAccount(config::Configuration::kSystemAccount,
                                             SystemKeys::toString(SystemKeys::PlaydataQueue));
    }
    ScopedLock report(mReportLock);
    std::string_view text = current;
    std::optional<MoviePlaydata> stored = MoviePlaydata::fromText(text);
    // A stored report of title 0 is none: it would neither be sent nor give heartbeats.
    const bool found = stored && stored->movieId != 0;
    mCurrent = found ? std::make_unique<MoviePlaydata>(*stored) : nullptr;
    ScopedLock queue(mQueueLock);
    mQueue.clear();
    text = queued;
    bool read = false;
    while (std::optional<MoviePlaydata> waiting = MoviePlaydata::fromText(text)) {
        read = true;
        if (waiting->movieId != 0) mQueue.push_back(std::make_shared<MoviePlaydata>(*waiting));
    }
    return found || read;
}

bool ZadoPlaydataZadoHandler::forCurrentAccount() const {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    return data && data->currentDeviceAccount() == mAccountKey;
}

void ZadoPlaydataZadoHandler::startTransaction(IZado* zado) {
    if (mWrapped && forCurrentAccount()) mWrapped->startTransaction(zado);
}

void ZadoPlaydataZadoHandler::stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                                              const std::string& language) {
    if (mWrapped && forCurrentAccount()) mWrapped->stopTransaction(actionId, reasonCode, userText, language);
}

int ZadoPlaydataZadoHandler::handleActionId(IZado* zado, uint32_t actionId, uint32_t reasonCode,
                                            const std::string& userText, const std::string& language,
                                            uint32_t retryControl, uint32_t retryCount) {
    if (forCurrentAccount())
        return mWrapped ? mWrapped->handleActionId(zado, actionId, reasonCode, userText, language, retryControl,
                                                   retryCount)
                        : 0;
    switch (actionId) {
    case 5:
        // The report's own account renews; a renewal that is itself asked to renew stops there.
        if (!mNested) {
            Zado renewal(std::make_shared<ZadoPlaydataZadoHandler>(mWrapped, mAccountKey, true), 0);
            (void)AuthRenewRequest::renewAuthentication(renewal, mAccountKey);
        }
        return 0;
    case 2: return retryCount < retryControl ? 1 : 0;
    default: return 0;
    }
}

void ZadoPlaydataZadoHandler::reportNetworkingError() {
    if (mWrapped && forCurrentAccount()) mWrapped->reportNetworkingError();
}

}  // namespace duzuraz::zado
