#include "UniversalQueuemark/QMDPlaybackObserver.h"

#include "UniversalQueuemark/QMDVideoPlayerStopSourceInterface.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/base/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/NowPlayingInfoCenter.h"

#include <algorithm>
#include <cmath>

QMDPlaybackObserver::QMDPlaybackObserver(UpdateHandler handler)
    : _notificationQueue(pf::DispatchQueue::serial("QMDPlaybackObserverQueueNotif")), _handler(std::move(handler)) {
    startObserving();
}

QMDPlaybackObserver::~QMDPlaybackObserver() { stopObserving(); }

bool QMDPlaybackObserver::isObserving() const {
    std::lock_guard lock(_mutex);
    return _observing;
}

void QMDPlaybackObserver::startObserving() {
    {
        std::lock_guard lock(_mutex);
        if (_observing) return;
        _observing = true;
    }
    QMKLog("Start Playback observation");
    pf::Weak<QMDPlaybackObserver> weak(this);
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kNowPlayingInfoDidChangeNotification, nullptr, _notificationQueue, [weak](pf::Notification*) {
            if (auto self = weak.strongRef()) self->_nowPlayingInfoDidChangeNotification();
        });
    {
        std::lock_guard lock(_mutex);
        _notificationToken = token;
    }
    if (auto source = QMDVideoPlayerStopSourceInterface::shared()) {
        source->setWillStopHandler([weak] {
            auto self = weak.strongRef();
            if (!self) return;
            self->_notificationQueue->async([weak] {
                if (auto observer = weak.strongRef()) observer->_playerWillStop();
            });
        });
    }
    // What already plays is evaluated at once.
    _notificationQueue->async([weak] {
        if (auto self = weak.strongRef()) self->_nowPlayingInfoDidChangeNotification();
    });
}

void QMDPlaybackObserver::stopObserving() {
    pf::Ref<pf::Object> token;
    {
        std::lock_guard lock(_mutex);
        if (!_observing) return;
        _observing = false;
        token = std::move(_notificationToken);
    }
    QMKLog("Stop Playback observation");
    if (token) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    if (auto source = QMDVideoPlayerStopSourceInterface::shared()) source->setWillStopHandler(nullptr);
}

void QMDPlaybackObserver::setUpdateHandler(UpdateHandler handler) {
    std::lock_guard lock(_mutex);
    _handler = std::move(handler);
}

QMDPlaybackObserver::UpdateHandler QMDPlaybackObserver::updateHandler() const {
    std::lock_guard lock(_mutex);
    return _handler;
}

pf::Ref<QMKPlaybackSummary> QMDPlaybackObserver::nowPlayingSummary() const {
    auto center = pf::NowPlayingInfoCenter::defaultCenter();
    pf::Value info = center->nowPlayingInfo();
    if (!info.isDictionary() || info.count() == 0) return nullptr;
    return QMKPlaybackSummary::initWithNowPlayingInfoBundleIDAccountID(info, center->nowPlayingApplicationBundleIdentifier(),
                                                                        QMKUserEnvironment::currentDSID());
}

bool QMDPlaybackObserver::_isSummarySignifantChangeFromSummary(const QMKPlaybackSummary& summary,
                                                               const QMKPlaybackSummary* last) {
    bool nominal = false;
    if (last && summary.isSameContent(last) && summary.playbackState() == QMKPlaybackSummary::Playing &&
        last->playbackState() == QMKPlaybackSummary::Playing && summary.completionState() == last->completionState()) {
        double sinceLast = last->secondsSinceTimestamp();
        double expected = last->elapsedTime().value_or(0) + sinceLast;
        nominal = std::fabs(summary.elapsedTime().value_or(0) - expected) < 1;
    }
    QMKDebugLog("QMDPlaybackObserver: -SigEval- [%d] update %@ -> %@ reason: %@", nominal ? 0 : 1,
                last ? last->description() : std::string("(null)"), summary.description(),
                nominal ? "nominal elapsed time update" : "significant change");
    return !nominal;
}

pf::Ref<QMKPlaybackSummary> QMDPlaybackObserver::_generateStoppedEventWithSummary(const QMKPlaybackSummary& last) {
    QMKLog("Generating stopped playback event");
    pf::Date now = pf::Date::now();
    double sinceLast = last.secondsSinceTimestamp();
    double elapsed = std::min(last.elapsedTime().value_or(0) + sinceLast, last.duration().value_or(0));
    QMKPlaybackSummary::Fields fields = last.fields();
    fields.elapsedTime = elapsed;
    fields.completionState = QMKPlaybackSummary::completionStateForDurationElapsedTime(last.duration().value_or(0), elapsed);
    fields.timestamp = now;
    fields.playbackState = QMKPlaybackSummary::Stopped;
    fields.playbackRate = 0.0;
    return pf::make<QMKPlaybackSummary>(std::move(fields));
}

void QMDPlaybackObserver::_nowPlayingInfoDidChangeNotification() {
    pf::Ref<QMKPlaybackSummary> current = nowPlayingSummary();
    if (current && _lastSummary && current->isEqualToSummaryExcludingTimestamp(_lastSummary.get())) return;
    if (current) {
        if (_isSummarySignifantChangeFromSummary(*current, _lastSummary.get()))
            _updateWithInfo(current);
        else
            QMKLog("Ignoring equivalent summary");
        _lastSummary = current;
        return;
    }
    if (_lastSummary && _lastSummary->playbackState() == QMKPlaybackSummary::Playing) {
        _lastSummary = _generateStoppedEventWithSummary(*_lastSummary);
        _updateWithInfo(_lastSummary);
        return;
    }
    // A paused or stopped item that goes away is not reported.
    _lastSummary = nullptr;
}

void QMDPlaybackObserver::_playerWillStop() {
    if (!_lastSummary || _lastSummary->playbackState() != QMKPlaybackSummary::Playing) return;
    _lastSummary = _generateStoppedEventWithSummary(*_lastSummary);
    _updateWithInfo(_lastSummary);
}

void QMDPlaybackObserver::_updateWithInfo(const pf::Ref<QMKPlaybackSummary>& summary) {
    UpdateHandler handler = updateHandler();
    if (!handler) return;
    _notificationQueue->async([handler, summary] { handler(summary); });
}
