/*
 * Serves chapter data on demand and keeps track of which names are still missing. The range of
 * unnamed chapters is filled when the video is loaded, either in the constructor or on the cued
 * notification. Reading a datum shrinks that range when a name is there, or starts the repeating
 * check when it is not. The check then moves the front of the range forward, announces the rows it
 * passed and stops once the range is empty.
 */
#include "media/playback-ui/GXVideoChapterProvider.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXChapter.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/playback-ui/GXVideoChapterControlFactory.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXProviderHelpers.h"

namespace {
constexpr double kTitleCheckInterval = 5.0;
}

GXVideoChapterProvider::GXVideoChapterProvider(pf::Ref<GXMediaPlayer> player) : _player(std::move(player)) {
    // A negative chapter count is raised to 0 before the cast to size_t, where it would otherwise
    // wrap to a huge length.
    if (videoLoaded())
        _invalidTitlesRange = {0, size_t(std::max<int64_t>(_player->chapterCount(), 0))};
    else
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &GXVideoChapterProvider::_movieLoadedHandler, GXMediaPlayerMediaCued, nullptr);
}

GXVideoChapterProvider::~GXVideoChapterProvider() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    stopMonitoring();
}

bool GXVideoChapterProvider::videoLoaded() const {
    if (!_player) return false;
    const int32_t state = _player->playerState();
    return state != kGXMediaPlayerStateLoading && state != kGXMediaPlayerStateStopped;
}

int32_t GXVideoChapterProvider::dataCount() const {
    return videoLoaded() ? int32_t(std::max<int64_t>(_player->chapterCount(), 0)) : 0;
}

pf::Value GXVideoChapterProvider::dataAtIndex(int32_t index) const {
    pf::Value datum = pf::Value::dictionary({{GXVideoChapterIndexKey, int64_t(index)}});
    if (!_player) return datum;
    pf::Ref<GXChapter> chapter = _player->chapterAtIndex(index);
    std::optional<std::string> name = chapter ? chapter->name() : std::nullopt;
    if (name) {
        // With 10 chapters, finding a name at index 0 turns {0, 10} into {1, 9}.
        if (_invalidTitlesRange.contains(size_t(index)))
            _invalidTitlesRange = {size_t(index) + 1, size_t(std::max(dataCount() - index - 1, 0))};
    } else {
        name = pf::format(GXLocalizedString("GXDVDPlayerChapterFormatter"), int64_t(index) + 1, int64_t(dataCount()));
        // One timer serves all the missing names, so further unnamed rows start no other. Its
        // block holds the provider weakly, so a running check does not keep the provider alive.
        if (!_checkForChapterTitleUpdateTimer) {
            pf::Weak<GXVideoChapterProvider> weak(const_cast<GXVideoChapterProvider*>(this));
            _checkForChapterTitleUpdateTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                kTitleCheckInterval, true, [weak](pf::Timer* timer) {
                    if (pf::Ref<GXVideoChapterProvider> strong = weak.strongRef()) strong->_checkChapterTitle(timer);
                });
        }
    }
    datum.setObjectForKey(*name, GXVideoChapterNameKey);
    datum.setObjectForKey(_player->chapterIsPlayable(index), GXVideoChapterIsPlayable);
    if (chapter)
        if (pf::IRef<GXImageProxy> proxy = chapter->imageProxy())
            datum.setObjectForKey(pf::Value(proxy.object()), GXVideoChapterImageProxyKey);
    if (index == _player->currentChapterIndex()) datum.setObjectForKey(true, GXVideoChapterIsCurrentChapter);
    return datum;
}

std::optional<std::string> GXVideoChapterProvider::hashForDataAtIndex(int32_t index) const {
    return pf::format("%ld", long(index));
}

pf::IRef<GXControlFactory> GXVideoChapterProvider::controlFactory() const {
    return pf::IRef<GXControlFactory>(GXVideoChapterControlFactory::factory());
}

void GXVideoChapterProvider::stopMonitoring() {
    // Clearing the pointer as well lets a later read of an unnamed chapter start a new timer.
    if (_checkForChapterTitleUpdateTimer) _checkForChapterTitleUpdateTimer->invalidate();
    _checkForChapterTitleUpdateTimer = nullptr;
}

void GXVideoChapterProvider::_checkChapterTitle(pf::Timer*) {
    const size_t first = _invalidTitlesRange.location;
    size_t moved = 0;
    // Stops at the first chapter without a name, so named ones behind it wait for a later check.
    // From {2, 5}, with names for 2 and 3 only, it posts {2, 2} and leaves {4, 3}.
    while (!_invalidTitlesRange.isEmpty()) {
        pf::Ref<GXChapter> chapter = _player ? _player->chapterAtIndex(int64_t(_invalidTitlesRange.location)) : nullptr;
        if (!chapter || !chapter->name()) break;
        ++_invalidTitlesRange.location;
        --_invalidTitlesRange.length;
        ++moved;
    }
    // A receiver of the notification may drop its last reference to the provider, which is still
    // used after the post.
    pf::Ref<GXVideoChapterProvider> protect(this);
    if (moved) postProviderItemsModifiedNotificationForRangeObject({first, moved}, this);
    if (_invalidTitlesRange.isEmpty()) stopMonitoring();
}

void GXVideoChapterProvider::_movieLoadedHandler(pf::Notification*) {
    // The range is set before the post, so receivers that read data at once work on the new range.
    _invalidTitlesRange = {0, size_t(std::max<int64_t>(_player ? _player->chapterCount() : 0, 0))};
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}
