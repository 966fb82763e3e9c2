/*
 * Passes playback calls on to the one engine held in internal_ and puts facadeLock_ around those
 * that change the playback, so that they run one after another. abortOpen, the getters and
 * getInternalMediaControl go through without the lock and can run while another thread is inside a
 * locked call. Destruction stops and then closes through the same locked methods. The registry at
 * the end is separate: it keeps one shared pointer for the process under a mutex of its own.
 */
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"

#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternalVelorn.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

#include <mutex>

namespace duzuraz::mediacontrol {

namespace {

// A function-local static is made on first use, and C++ makes that first use thread-safe, so the
// registry also works when called from another file's static initialiser.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out the slot itself, not a copy, so a caller must hold registryMutex() for as long as it
// reads or replaces it.
std::shared_ptr<IMediaControl>& installed() {
    static std::shared_ptr<IMediaControl> mediaControl;
    return mediaControl;
}

}  // namespace

MediaControl::MediaControl() : internal_(std::make_shared<MediaControlInternalVelorn>()) {}

// The engine must not be null: the calls, and the destructor too, dereference internal_ without a
// check.
MediaControl::MediaControl(std::shared_ptr<IMediaControl> engine) : internal_(std::move(engine)) {}

// Whatever the state: a playing title is stopped where it is and the session closed.
MediaControl::~MediaControl() {
    // An invalid Ticks carries no position, so MediaControlInternal::stop leaves out its last
    // updatePTS and keeps the report point it has. On an engine that is already closed or stopped
    // it returns DZErr_OK.
    stop(Ticks(false, 0, Ticks::kUnitMilliseconds));
    // Comes second because close on a playing engine would itself stop it at currentPts_ and count
    // that position.
    close();
}

DZErrors MediaControl::open(uint32_t movieId, uint32_t trackerId, PlaybackType playbackType,
                            std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter,
                            std::shared_ptr<zado::IZadoHandler> zadoHandler) {
    // The header downloads learn the title first, also when the engine then refuses the open.
    if (auto downloads = ContentHeaderDownloaderManager::sharedInstance()) downloads->setDownloadingState(true, movieId);
    // Taken after the download call above, which therefore runs without the facade's lock.
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->open(movieId, trackerId, playbackType, std::move(reporter), std::move(zadoHandler));
}
void MediaControl::abortOpen() { internal_->abortOpen(); }
// With MediaControlInternal, closing during OPENING waits for the preparation on the event thread,
// and facadeLock_ is held for that whole time.
void MediaControl::close() {
    DURAdiroz::ScopedLock turn(facadeLock_);
    internal_->close();
}
DZErrors MediaControl::play(const Ticks& start, std::shared_ptr<zado::IZadoHandler> zadoHandler) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->play(start, std::move(zadoHandler));
}
DZErrors MediaControl::stop(const Ticks& position) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->stop(position);
}
DZErrors MediaControl::pause(const Ticks& position) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->pause(position);
}
DZErrors MediaControl::unpause(const Ticks& position) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->unpause(position);
}
// The engine keeps the address of the listener, not a copy, so the listener must live until it has
// been removed.
DZErrors MediaControl::addListener(Listener& listener) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->addListener(listener);
}
DZErrors MediaControl::removeListener(Listener& listener) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->removeListener(listener);
}
DZErrors MediaControl::selectAudioTrack(uint32_t trackIndex) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->selectAudioTrack(trackIndex);
}
DZErrors MediaControl::selectSubtitleTrack(int32_t trackIndex, bool onDevice, const std::string& selection) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->selectSubtitleTrack(trackIndex, onDevice, selection);
}
DZErrors MediaControl::selectSubtitleTrackAbort() {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->selectSubtitleTrackAbort();
}
DZErrors MediaControl::disableSubtitleTrack() {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->disableSubtitleTrack();
}
int32_t MediaControl::getSubtitleIndex(const std::string& audioLanguage, const std::string& unused,
                                       const std::string& subtitleLanguage, bool forced, bool closedCaptions) const {
    return internal_->getSubtitleIndex(audioLanguage, unused, subtitleLanguage, forced, closedCaptions);
}
std::vector<std::string> MediaControl::getSubtitlesForLanguage(const std::string& audioLanguage,
                                                               bool& hasForced) const {
    return internal_->getSubtitlesForLanguage(audioLanguage, hasForced);
}
void MediaControl::prefetchMovie(uint32_t movieId, uint32_t duration, std::shared_ptr<zado::IZadoHandler> zadoHandler) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    internal_->prefetchMovie(movieId, duration, std::move(zadoHandler));
}
// The list comes back by value, so the caller may keep it after the title is closed.
std::vector<IMediaControl::AudioTrackInfo> MediaControl::getAudioTrackList(bool evenWhenClosed) const {
    return internal_->getAudioTrackList(evenWhenClosed);
}
std::vector<IMediaControl::SubtitleTrackInfo> MediaControl::getSubtitleTrackList(bool evenWhenClosed) const {
    return internal_->getSubtitleTrackList(evenWhenClosed);
}
int32_t MediaControl::getCurrentAudioTrack() const { return internal_->getCurrentAudioTrack(); }
int32_t MediaControl::getCurrentSubtitleTrack() const { return internal_->getCurrentSubtitleTrack(); }
Ticks MediaControl::getCurrentPts() const { return internal_->getCurrentPts(); }
Ticks MediaControl::getPlayDuration() const { return internal_->getPlayDuration(); }
IMediaControl::State MediaControl::getState() const { return internal_->getState(); }
uint32_t MediaControl::getMovieID() const { return internal_->getMovieID(); }
void MediaControl::getDisplayAspectRatio(uint32_t& x, uint32_t& y) const { internal_->getDisplayAspectRatio(x, y); }
void MediaControl::setVideoWindow(Rect window, uint32_t value) {
    DURAdiroz::ScopedLock turn(facadeLock_);
    internal_->setVideoWindow(window, value);
}
DZErrors MediaControl::bringVideoToFront() {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->bringVideoToFront();
}
DZErrors MediaControl::sendVideoToBack() {
    DURAdiroz::ScopedLock turn(facadeLock_);
    return internal_->sendVideoToBack();
}
void MediaControl::transitionPlaybackType() {
    DURAdiroz::ScopedLock turn(facadeLock_);
    internal_->transitionPlaybackType();
}
void MediaControl::repositionReset() {
    DURAdiroz::ScopedLock turn(facadeLock_);
    internal_->repositionReset();
}

// Lends the pointer without ownership: it is good at least while this object lives, and calls made
// through it do not take facadeLock_.
IMediaControl* MediaControl::getInternalMediaControl() { return internal_.get(); }

void MediaControlRegistry::setMediaControl(std::shared_ptr<IMediaControl> mediaControl) {
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the mutex is
    // released first and the old control's destructor, which stops and closes, runs without it.
    std::shared_ptr<IMediaControl> old;
    std::lock_guard guard(registryMutex());
    // The old one ends outside the lock, when its last user lets go.
    old.swap(installed());
    // The swap has left the slot empty, so this assignment destroys nothing under the lock. A null
    // argument leaves nothing installed.
    installed() = std::move(mediaControl);
}

// Returns a shared pointer copied under the lock, so a control replaced meanwhile lives on until
// this caller lets go of it.
std::shared_ptr<IMediaControl> MediaControlRegistry::getMediaControl() {
    std::lock_guard guard(registryMutex());
    return installed();
}

}  // namespace duzuraz::mediacontrol
