#include "vaz/vurozu-core/src/ZADO/ZadoLogSink.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicWorker.h"
#include "vaz/vurozu-core/src/ZADO/LogBlobRequest.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <algorithm>
#include <utility>

namespace duzuraz::zado {

using DURAdiroz::ScopedLock;
using DURAdiroz::Time;
using Message = DURAdiroz::Log::Message;

namespace {

constexpr uint64_t kDefaultLogIntervalSeconds = 60;

std::shared_ptr<config::SystemData> systemDataNow() { return config::SystemDataRegistry::instance().get(); }

uint64_t logIntervalNow() {
    std::shared_ptr<config::SystemData> data = systemDataNow();
    return data ? data->logInterval() : kDefaultLogIntervalSeconds;
}

size_t sizeOf(const Message& message) { return static_cast<size_t>(std::max(message.size(), 0)); }

// `"key=value"`, the value's double quotes doubled.
void appendPair(std::string& line, const std::string& key, const std::string& value) {
    line += '"';
    line += key;
    line += '=';
    for (char c : value) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

const char* typeName(Message::Type type) {
    constexpr int kTypes = static_cast<int>(Message::Content) + 1;
    return type >= 0 && type < kTypes ? Message::typeNames[type] : "";
}

}  // namespace

ZadoLogSinkPollAction::ZadoLogSinkPollAction(std::shared_ptr<Link> link, uint64_t periodSeconds)
    : PeriodicAction("ZadoLogSinkPollAction", periodSeconds, false), mLink(std::move(link)) {}

void ZadoLogSinkPollAction::execute(const std::shared_ptr<IZadoInternal>&) {
    std::lock_guard guard(mLink->mutex);
    if (mLink->sink) mLink->sink->poll();
}

ZadoLogSinkSendAction::ZadoLogSinkSendAction(std::shared_ptr<LogBatch> batch, uint32_t sequenceNumber)
    : PeriodicAction("ZadoLogSinkSendAction", 0, false), mBatch(std::move(batch)), mSequenceNumber(sequenceNumber) {
    PF_CHECK(mBatch);
}

void ZadoLogSinkSendAction::execute(const std::shared_ptr<IZadoInternal>& zado) {
    if (mBatch->empty() || !zado) return;
    // The batch ends with the store's write count, which tells the service how hard the box's
    // flash is worked.
    Message writes(DURAdiroz::TRACE_SECURE_STORE, DURAdiroz::Log::Info, Message::SecureStore);
    writes.timestamp = static_cast<int64_t>(Time::mono().ms());
    writes.setIntegerTag("writeCount", config::Configuration::getInstance()->writeCount());
    mBatch->push_back(std::move(writes));
    std::shared_ptr<config::SystemData> data = systemDataNow();
    const uint32_t serverSeconds = data ? data->predictedServerTime() : 0;
    const std::string esn = data ? data->esn() : std::string();
    (void)LogBlobRequest::execute(*zado, mSequenceNumber, text(*mBatch, serverSeconds, Time::mono().ms(), esn));
}

std::string ZadoLogSinkSendAction::text(const LogBatch& batch, uint32_t serverSeconds, uint64_t monoNowMs,
                                        const std::string& esn) {
    const uint64_t serverMs = static_cast<uint64_t>(serverSeconds) * 1000;
    std::string out;
    for (const Message& message : batch) {
        if (static_cast<int32_t>(message.level) == -1) continue;
        const uint64_t received = static_cast<uint64_t>(std::max<int64_t>(message.timestamp, 0));
        const uint64_t age = std::min(monoNowMs > received ? monoNowMs - received : 0, serverMs);
        if (!out.empty()) out += '\n';
        out += std::to_string((serverMs - age) / 1000);
        out += ' ';
        appendPair(out, "lver", "3.1");
        out += ',';
        appendPair(out, "type", typeName(message.type));
        out += ',';
        appendPair(out, "sev", DURAdiroz::Log::logLevelToString(message.level));
        out += ',';
        appendPair(out, "esn", esn);
        if (!message.text.empty()) {
            out += ',';
            appendPair(out, "msg", message.text);
        }
        for (const auto& [key, value] : message.tags) {
            out += ',';
            appendPair(out, key, value);
        }
    }
    return out;
}

ZadoLogSink::ZadoLogSink()
    : SystemDataListener(systemDataNow().get()),
      mLastMessageMs(Time::mono().ms()),
      mLink(std::make_shared<ZadoLogSinkPollAction::Link>()) {
    PF_CHECK(systemData());
    mLink->sink = this;
    add(this);
}

ZadoLogSink::~ZadoLogSink() {
    remove(this);
    {
        // A poll running now finishes first; one still waiting in the worker finds nobody.
        std::lock_guard guard(mLink->mutex);
        mLink->sink = nullptr;
    }
    dropPollAction(periodicWorker());
}

void ZadoLogSink::receive(const Message& message) {
    const bool flush = message.type == Message::Flush;
    // The sink's own work must not feed it.
    if (message.traceArea == &DURAdiroz::TRACE_ZADOLOGGER || mSending.load()) {
        if (!flush) return;
    } else if (message.type == Message::Plain && static_cast<int32_t>(message.level) < mThreshold.load()) {
        return;
    }
    ScopedLock hold(mBatchLock);
    mLastMessageMs = Time::mono().ms();
    if (!mBatch) {
        mBatch = std::make_shared<LogBatch>();
        mBatchSize = 0;
    }
    mBatch->push_back(message);
    mBatch->back().timestamp = static_cast<int64_t>(mLastMessageMs);
    mBatchSize += sizeOf(message);
    send(flush);
    trim();
}

void ZadoLogSink::trim() {
    if (!mBatch || mBatchSize <= mMaxSize) return;
    for (auto it = mBatch->begin(); it != mBatch->end() && mBatchSize > mMaxSize;) {
        if (it->type != Message::Plain) {
            ++it;
            continue;
        }
        mBatchSize -= std::min(mBatchSize, sizeOf(*it));
        it = mBatch->erase(it);
    }
    while (mBatchSize > mMaxSize && !mBatch->empty()) {
        mBatchSize -= std::min(mBatchSize, sizeOf(mBatch->front()));
        mBatch->pop_front();
    }
}

void ZadoLogSink::send(bool force) {
    // Read before the lock: the system data tells its listeners while it holds its own.
    const uint64_t interval = logIntervalNow();
    ScopedLock hold(mBatchLock);
    const bool wasSending = mSending.exchange(true);
    struct Restore {
        std::atomic<bool>& flag;
        bool value;
        ~Restore() { flag.store(value); }
    } restore{mSending, wasSending};
    if (!mBatch || !mWorker || mThreshold.load() == 0) return;
    if (!force && mBatch->size() < mMaxCount && mBatchSize < mMaxSize) {
        const uint64_t now = Time::mono().ms();
        const uint64_t elapsed = now > mLastMessageMs ? (now - mLastMessageMs) / 1000 : 0;
        if (elapsed < interval) {
            ScopedLock poll(mPollLock);
            if (mPollAction) {
                mPollAction->setPeriod(interval);
            } else {
                mPollAction = std::make_shared<ZadoLogSinkPollAction>(mLink, interval);
                mWorker->submitAction(mPollAction);
            }
            return;
        }
    }
    auto action = std::make_shared<ZadoLogSinkSendAction>(std::move(mBatch), mSequenceNumber++);
    mBatch.reset();
    mBatchSize = 0;
    mWorker->submitAction(action);
}

void ZadoLogSink::poll() {
    {
        ScopedLock poll(mPollLock);
        mPollAction.reset();
    }
    send(false);
}

void ZadoLogSink::setPeriodicWorker(std::shared_ptr<util::PeriodicWorker> worker) {
    if (!worker) {
        {
            ScopedLock hold(mBatchLock);
            mMaxCount = 0;
        }
        send(false);
    }
    std::shared_ptr<util::PeriodicWorker> old;
    {
        ScopedLock hold(mBatchLock);
        old = std::exchange(mWorker, worker);
    }
    // A poll waiting in the old worker would send to it later.
    if (old != worker) dropPollAction(old);
    if (worker) send(false);
    // A last reference ends the worker's thread, which may log into this sink: not under its lock.
    old.reset();
}

void ZadoLogSink::dropPollAction(const std::shared_ptr<util::PeriodicWorker>& worker) {
    std::shared_ptr<ZadoLogSinkPollAction> action;
    {
        ScopedLock poll(mPollLock);
        action = std::move(mPollAction);
        mPollAction.reset();
    }
    if (action && worker) worker->removeAction(action);
}

void ZadoLogSink::datumChanged(config::SystemDataKey::Key key) {
    std::shared_ptr<config::SystemData> data = systemDataNow();
    if (!data) return;
    switch (key) {
    case config::SystemDataKey::MaxLogSize: {
        const size_t maxSize = data->maxLogSize();
        ScopedLock hold(mBatchLock);
        mMaxSize = maxSize;
        return;
    }
    case config::SystemDataKey::LogLevel: {
        const int32_t level = data->logLevel();
        {
            ScopedLock hold(mBatchLock);
            // What was kept before the service named its level goes only from that level on.
            if (mThreshold.load() == 0 && mBatch) {
                for (auto it = mBatch->begin(); it != mBatch->end();) {
                    if (it->type == Message::Plain && static_cast<int32_t>(it->level) < level) {
                        mBatchSize -= std::min(mBatchSize, sizeOf(*it));
                        it = mBatch->erase(it);
                    } else {
                        ++it;
                    }
                }
                if (mBatch->empty()) {
                    mBatch.reset();
                    mBatchSize = 0;
                }
            }
            mThreshold.store(level);
        }
        send(false);
        return;
    }
    case config::SystemDataKey::LogInterval: {
        const uint64_t interval = data->logInterval();
        ScopedLock poll(mPollLock);
        if (mPollAction) mPollAction->setPeriod(interval);
        return;
    }
    default: return;
    }
}

std::vector<Message> ZadoLogSink::messages() const {
    ScopedLock hold(mBatchLock);
    return mBatch ? std::vector<Message>(mBatch->begin(), mBatch->end()) : std::vector<Message>();
}

std::shared_ptr<util::PeriodicWorker> ZadoLogSink::periodicWorker() const {
    ScopedLock hold(mBatchLock);
    return mWorker;
}

}  // namespace duzuraz::zado
