#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/DispatchQueue.h"

#include <functional>
#include <mutex>

class QMKPlaybackSummary;

// Watches what the box plays (the now-playing information, and the video player about to stop)
// and hands each significant playback summary to its handler: a start, a pause, a resumption, a
// jump of a second or more, a new item, an item becoming done, and a stop it makes up when the
// information goes away while something played. Decisions and handler calls run on one serial
// queue ("QMDPlaybackObserverQueueNotif").
class QMDPlaybackObserver final : public pf::Object {
public:
    using UpdateHandler = std::function<void(const pf::Ref<QMKPlaybackSummary>& summary)>;

    explicit QMDPlaybackObserver(UpdateHandler handler);

    void startObserving();
    void stopObserving();
    bool isObserving() const;
    // A summary of what plays now, or null.
    pf::Ref<QMKPlaybackSummary> nowPlayingSummary() const;
    void setUpdateHandler(UpdateHandler handler);
    UpdateHandler updateHandler() const;
    pf::Ref<pf::DispatchQueue> notificationQueue() const { return _notificationQueue; }

    // Both on the notification queue.
    void _nowPlayingInfoDidChangeNotification();
    void _playerWillStop();
    static bool _isSummarySignifantChangeFromSummary(const QMKPlaybackSummary& summary, const QMKPlaybackSummary* last);
    static pf::Ref<QMKPlaybackSummary> _generateStoppedEventWithSummary(const QMKPlaybackSummary& last);

private:
    ~QMDPlaybackObserver() override;
    void _updateWithInfo(const pf::Ref<QMKPlaybackSummary>& summary);

    const pf::Ref<pf::DispatchQueue> _notificationQueue;
    mutable std::mutex _mutex;
    UpdateHandler _handler;
    bool _observing = false;
    pf::Ref<pf::Object> _notificationToken;
    pf::Ref<QMKPlaybackSummary> _lastSummary;  // on the notification queue only
};
