/*
 * Plays a document's photos as a timeline of effect containers, each with a start, a duration and
 * the transition that brings it in. author() appends containers, all at once or a few ahead when
 * live; update(), run by a timer while playing, requests pictures, drops old ones and notices the
 * end; drawInContext draws whatever the timeline holds at time(). Pictures load on one serial
 * queue and return to the main run loop, where a generation number raised by cleanup() discards
 * late ones. A transition lasts one timeScale() and overlaps the end of the slide before it.
 */
#include "platform/slideshow/MROstrelLayer.h"

#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TextLine.h"
#include "platform/services/KRXLog.h"
#include "platform/slideshow/SXConstants.h"
#include "platform/slideshow/SXStyleManager.h"
#include "platform/slideshow/SlideshowEffectContainer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

constexpr const char* kLogComponent = "Slideshow";
constexpr size_t kMaximumPictureBytes = 64 * 1024 * 1024;
constexpr double kFrameInterval = 1.0 / 60;
constexpr int kDefaultLivePreload = 3;

// Serial, so delegates are asked for one thing at a time and in the order of the requests,
// whichever layer made them.
pf::Ref<pf::DispatchQueue> loaderQueue() {
    static auto* queue = new pf::Ref<pf::DispatchQueue>(pf::DispatchQueue::serial("com.zelto.slideshow.loader"));
    return *queue;
}

// Pictures decoded for containers that have not ended, shared by every layer.
struct PictureCache {
    std::mutex mutex;
    std::map<std::string, pf::Ref<pf::Image>> pictures;
    // releaseResources leaves these keys alone, so a missing photo is logged once per run however
    // often it comes round.
    std::set<std::string> loggedKeys;
};

PictureCache& pictureCache() {
    static auto* cache = new PictureCache;  // lives until exit
    return *cache;
}

void logOncePerKey(const std::string& key, const char* what) {
    auto& cache = pictureCache();
    {
        std::lock_guard lock(cache.mutex);
        if (!cache.loggedKeys.insert(key).second) return;
    }
    _KRXLog(3, kLogComponent, "No picture for %s: %s; showing black", key, what);
}

// A picture file from the delegate: a regular file, no link followed, within the size cap.
std::optional<pf::Bytes> readPictureFile(std::string path) {
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    if (path.empty()) return std::nullopt;
    return pf::readRegularFileNoFollow(path, kMaximumPictureBytes);
}

// Slow at both ends and symmetric about the middle: 0.25 gives 0.156, 0.5 gives 0.5 and 0.75 gives
// 0.844. Input outside 0 to 1 is clamped.
double easeInOut(double p) {
    p = std::clamp(p, 0.0, 1.0);
    return p * p * (3 - 2 * p);
}

// Where a direction's photo comes in from, in screen terms (y down).
pf::Point enteringFrom(const std::string& direction) {
    // The result is measured in layer sizes: a photo moving to the right starts one whole width to
    // the left.
    if (direction == "ToRight") return {-1, 0};
    if (direction == "ToTop") return {0, 1};
    if (direction == "ToBottom") return {0, -1};
    // "ToLeft" and any text not matched above come in from the right.
    return {1, 0};
}

// The first region of interest's centre, origin bottom left; none when the photo has none.
std::optional<pf::Point> regionCentre(const pf::Value& properties) {
    const pf::Value& regions = properties[kSXMetaDataRegionOfInterestRectangles];
    const pf::Value& first = regions.isArray() ? regions[0] : regions;
    if (!first.isString()) return std::nullopt;
    double x, y, w, h;
    if (std::sscanf(first.stringValue().c_str(), "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &w, &h) != 4 &&
        std::sscanf(first.stringValue().c_str(), "{{%lf,%lf},{%lf,%lf}}", &x, &y, &w, &h) != 4)
        return std::nullopt;
    // "{{0.2, 0.4}, {0.2, 0.2}}" gives {0.3, 0.5}; slideAtTime takes these as fractions of the
    // photo.
    return pf::Point{x + w / 2, y + h / 2};
}

// The text layer of the frame counter.
class FPSLayer final : public PFLayer {
public:
    void setText(std::string text) {
        // noteFrame calls this for every drawn frame, so an unchanged text must not ask for yet
        // another drawing.
        if (text == _text) return;
        _text = std::move(text);
        setNeedsDisplay();
    }
    bool drawsContent() const override { return true; }
    void drawInContext(pf::GraphicsContext& context) override {
        auto line = pf::TextLine::lineWithAttributedString(pf::AttributedString::withString(_text));
        line->drawAtPoint(context, pf::Point{4, 4});
    }

private:
    std::string _text;
};

}  // namespace

namespace pf {

void SlideshowRenderer::setDisplaysFPS(bool displays) {
    // onChange fires only on a real change; otherwise the layer's callback would add a second text
    // layer.
    if (displays == _displays) return;
    _displays = displays;
    if (onChange) onChange(displays);
}

void SlideshowRenderer::noteFrame(double uptime) {
    _frames.push_back(uptime);
    // What remains are the frames of the last second, so their number is the rate. drawInContext
    // reports them, so this counts drawings and not timer ticks.
    std::erase_if(_frames, [&](double t) { return uptime - t > 1; });
    _lastSecond = int(_frames.size());
    if (auto text = dynamic_cast<FPSLayer*>(_text.get())) text->setText(std::to_string(_lastSecond) + " fps");
}

}  // namespace pf

MROstrelLayer::MROstrelLayer() : _renderer(pf::make<pf::SlideshowRenderer>()) {
    // The layer owns the renderer and the renderer keeps this callback, so a strong reference
    // would keep the layer alive for ever.
    pf::Weak<MROstrelLayer> weakThis(this);
    _renderer->onChange = [weakThis](bool displays) {
        auto self = weakThis.strongRef();
        if (!self) return;
        if (displays) {
            auto text = pf::make<FPSLayer>();
            text->setFrame(pf::Rect(0, 0, 160, 40));
            self->_renderer->setTextLayer(text);
            self->addSublayer(text);
        } else if (auto text = self->_renderer->textLayer()) {
            text->removeFromSuperlayer();
            self->_renderer->setTextLayer(nullptr);
        }
    };
}

MROstrelLayer::~MROstrelLayer() {
    if (_timer) _timer->invalidate();
}

// Makes this moment slide time zero and clears the end-of-show state. _playing is left alone, so a
// show that is playing runs on from zero.
void MROstrelLayer::resetTimeline() {
    _timeAtMark = 0;
    _uptimeAtMark = pf::Clock::currentUptime();
    _over = _authoringStopped = _usedAllPosted = false;
    _nextPath = 0;
    _transitionTurn = 0;
}

void MROstrelLayer::setDocument(pf::Ref<SXDocument> document) {
    _document = std::move(document);
    resetTimeline();
    if (!_document) return;
    pf::Weak<MROstrelLayer> weakThis(this);
    // The layer holds the document and the document keeps this observer, hence the weak reference.
    _document->setStyleObserver([weakThis] {
        auto self = weakThis.strongRef();
        if (!self) return;
        // Only what has not begun takes the new look.
        double now = self->time();
        for (const auto& container : self->containers())
            if (container->startTime() > now) {
                container->setStyleID(self->_document->styleID());
                container->setDefaultDuration(self->defaultDuration(self->_document->styleID()));
            }
        // Starts are derived from the durations before them, so new default durations mean laying
        // out the timeline again.
        self->restartsFrom(0);
    });
}

const MROstrelLayer::Containers& MROstrelLayer::containers() const {
    // Stands in when there is no document, so callers can take a reference without checking for
    // one.
    static const Containers none;
    return _document ? _document->mainLayer().effectContainers() : none;
}

double MROstrelLayer::timeScale() const {
    double scale = _document ? _document->authoringOptionForKey(kSXAuthoringLayerTimeScale).doubleValue(1) : 1;
    // Zero or less would give transitions no length and divide by zero in drawInContext, so it
    // counts as 1.
    return scale > 0 ? scale : 1;
}

// The style's own duration, raised to the document's minimum when that is longer.
double MROstrelLayer::defaultDuration(const std::string& styleID) const {
    double duration = SXStyleManager::sharedManager()->durationForStyleID(styleID);
    if (_document) duration = std::max(duration, _document->authoringOptionForKey(kSXAuthoringMinimumEffectDuration).doubleValue(0));
    return duration;
}

// Starts are timeline seconds but durations are unscaled: a start of 8 and a duration of 5 at a
// scale of 2 end at 18.
double MROstrelLayer::endOf(const pf::SlideshowEffectContainer& container) const {
    return container.startTime() + container.duration() * timeScale();
}

bool MROstrelLayer::isLive() const {
    return _document && _document->authoringOptionForKey(kSXAuthoringLive).boolValue();
}

// While this is true, neither the outro fade nor the playback-over notification happens. A looping
// document stays true; a live one turns false once authoringPass has stopped.
bool MROstrelLayer::moreWillCome() const {
    if (!_document) return false;
    if (_document->loopingMode() == kSXLoopingModeLoop) return true;
    return isLive() && !_authoringStopped;
}

// Playing, this is the time at the last mark plus the uptime since; paused, it stands still at the
// mark.
double MROstrelLayer::time() const {
    if (!_playing) return _timeAtMark;
    return _timeAtMark + (pf::Clock::currentUptime() - _uptimeAtMark);
}

// The last container whose start has been reached wins. The scan runs to the end because starts
// need not rise: jumpTo may add one that begins before its predecessor. An empty list also gives
// 0, so callers that index the list check for that first.
size_t MROstrelLayer::currentIndex(double time) const {
    const auto& list = containers();
    size_t index = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->startTime() <= time) index = i;
    return index;
}

pf::Ref<pf::SlideshowEffectContainer> MROstrelLayer::currentSlide() const {
    const auto& list = containers();
    return list.empty() ? nullptr : list[currentIndex(time())];
}

bool MROstrelLayer::isInTransition() const {
    const auto& list = containers();
    if (list.empty()) return false;
    double now = time();
    size_t index = currentIndex(now);
    // The first container has no slide to come from, so it is never in transition.
    return index > 0 && now < list[index]->startTime() + timeScale();
}

pf::Size MROstrelLayer::pixelSize() const { return bounds().size; }

void MROstrelLayer::post(const char* name) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, _document.get());
}

// MARK: authoring

pf::Ref<pf::SlideshowTransition> MROstrelLayer::nextTransition() {
    // A list holding only "Random" draws from the document's own choices with its own random
    // source. Any other list is walked in turn and wraps: with three entries, turn 4 takes index
    // 1. Without a list every slide dissolves.
    const pf::Value& list = _document->authoringOptionForKey(kSXAuthoringTransitionList);
    std::string id = "Dissolve";
    if (list.isArray() && list.count() == 1 && list[0].stringValue() == "Random") {
        const pf::Value& choices = _document->documentAttributeForKey(kSXRandomTransitionListAttribute);
        if (choices.isArray() && choices.count() > 0)
            id = choices[std::uniform_int_distribution<size_t>(0, choices.count() - 1)(_document->randomSource())].stringValue();
        else
            id = "Dissolve/Default";
    } else if (list.isArray() && list.count() > 0) {
        id = list[_transitionTurn++ % list.count()].stringValue();
    }
    return pf::make<pf::SlideshowTransition>(id);
}

void MROstrelLayer::author(size_t pathIndex, std::optional<double> start) {
    const auto& paths = _document->videoPaths();
    // authoringPass picks its indexes before posting a notification, and a handler may have
    // shortened the paths since.
    if (pathIndex >= paths.size()) return;
    auto container = pf::make<pf::SlideshowEffectContainer>(paths[pathIndex], pathIndex, _document->styleID());
    container->setDefaultDuration(defaultDuration(_document->styleID()));
    container->setTransition(nextTransition());
    auto& list = _document->mainLayer().mutableEffectContainers();
    if (start) {
        container->setStartTime(*start);
    } else if (!list.empty()) {
        // With a previous start of 0, a duration of 5 and a scale of 1 the new start is 4. If
        // slide time is already 4.6 it becomes 4.6, and if it is 20 it becomes 5, the previous
        // end.
        const auto& previous = *list.back();
        // One transition before the previous one ends, but never in the past while it still plays.
        container->setStartTime(std::max(previous.startTime() + (previous.duration() - 1) * timeScale(),
                                         std::min(time(), endOf(previous))));
    }
    pf::Weak<MROstrelLayer> weakThis(this);
    // The container stores this observer, so a strong reference to it would be a cycle.
    pf::Weak<pf::SlideshowEffectContainer> weakContainer(container.get());
    container->setDurationObserver([weakThis, weakContainer] {
        auto self = weakThis.strongRef();
        auto changed = weakContainer.strongRef();
        if (!self || !changed) return;
        const auto& all = self->containers();
        // Looked up when the observer fires, since removals may have moved the container or
        // dropped it from the list.
        auto found = std::find(all.begin(), all.end(), changed);
        // The changed slide keeps its own start; only those after it move.
        if (found != all.end()) self->restartsFrom(size_t(found - all.begin()) + 1);
    });
    list.push_back(container);
    requestPath(container);
}

// Later starts follow a changed duration; one that would lie in the past begins now.
void MROstrelLayer::restartsFrom(size_t index) {
    auto& list = _document->mainLayer().mutableEffectContainers();
    double now = time();
    // The first container has no predecessor, so the loop starts at 1 at the earliest. Each start
    // builds on the one just updated, which carries a change down the whole list.
    for (size_t i = std::max<size_t>(index, 1); i < list.size(); ++i) {
        if (list[i]->startTime() <= now && i < index) continue;
        const auto& previous = *list[i - 1];
        double start = previous.startTime() + (previous.duration() - 1) * timeScale();
        // A slide that has begun keeps its start unless the new one lies ahead. At time 4.5 and
        // scale 1, a slide begun at 4 moves to 7 when the one before it, started at 0, grows from
        // 5 to 8 seconds; the earlier slide is then current again.
        if (list[i]->startTime() > now || start > now) list[i]->setStartTime(std::max(start, now));
    }
}

void MROstrelLayer::authoringPass() {
    const auto& paths = _document->videoPaths();
    if (paths.empty() || _authoringStopped) return;
    int preload = int(_document->authoringOptionForKey(kSXAuthoringLiveMaxSlidePreload).intValue(kDefaultLivePreload));
    // With the default preload of 3 and slide 0 showing, this is 4: the current container and
    // three ahead. A preload below 1 counts as 1.
    size_t needed = currentIndex(time()) + size_t(std::max(preload, 1)) + 1;
    std::vector<size_t> batch;
    while (containers().size() + batch.size() < needed) {
        // Taken on each turn, so a requested slide becomes the very next one authored and the
        // paths continue from there.
        if (auto requested = _document->takeRequestedSlideIndex()) _nextPath = *requested;
        if (_nextPath >= paths.size()) {
            if (!_usedAllPosted) {
                // Raised before the post, so a handler that leads back into this pass does not set
                // off a second one.
                _usedAllPosted = true;
                post(kSXAuthoringLiveUsedAllPathsNotification);  // a handler may change the paths and the index
            }
            if (_document->loopingMode() != kSXLoopingModeLoop) {
                _authoringStopped = true;
                break;
            }
            // The handler's requested index wins over starting again at 0.
            _nextPath = _document->takeRequestedSlideIndex().value_or(0);
            _usedAllPosted = false;
            // The handler may have emptied or shortened the paths; a later pass tries again.
            if (_nextPath >= _document->videoPaths().size()) break;
        }
        batch.push_back(_nextPath++);
    }
    if (batch.empty()) return;
    // The batch holds only indexes so far, so a handler can still change the paths before author()
    // reads them.
    post(kSXAuthoringLiveNeedsPathsNotification);
    for (size_t path : batch) author(path);
    post(kSXAuthoringLiveDidAddEffectsNotification);
}

// Authors the opening containers and, through update(), requests the first pictures without
// starting the clock. It does nothing once containers exist. A show that is not live gets a
// container for every path here.
void MROstrelLayer::warmupRenderer() {
    if (!_document || !containers().empty()) return;
    _nextPath = 0;
    if (isLive()) {
        authoringPass();
    } else {
        for (size_t i = 0; i < _document->videoPaths().size(); ++i) author(i);
        _nextPath = _document->videoPaths().size();
    }
    update();
}

// MARK: pictures

void MROstrelLayer::requestPath(const pf::Ref<pf::SlideshowEffectContainer>& container) {
    pf::Ref<SXDocument> document = _document;
    uint64_t generation = _generation;
    pf::Weak<MROstrelLayer> weakThis(this);
    // Key and size are read before queueing, so the loader thread does not touch the container or
    // the layer's bounds.
    std::string key = container->path();
    pf::Size size = pixelSize();
    loaderQueue()->async([document, key, size, weakThis, generation] {
        document->withDelegate([&](const pf::IRef<SXAssetKeyDelegate>& delegate) {
            auto self = weakThis.strongRef();
            // cleanup() raises the generation inside withDelegate as well, so once it returns no
            // queued load calls the delegate for the old show.
            if (!delegate || !self || self->_generation != generation) return 0;
            (void)delegate->absolutePathForAssetKeyAndSize(key, size);
            // The path is asked for as soon as a slide is authored and the answer is dropped;
            // requestPicture asks again when the slide is current or next.
            return 0;
        });
    });
}

void MROstrelLayer::requestPicture(const pf::Ref<pf::SlideshowEffectContainer>& container) {
    // Marked before the load is queued: update() runs about sixty times a second and would
    // otherwise queue it again on each tick.
    container->setImageRequested();
    pf::Ref<SXDocument> document = _document;
    uint64_t generation = _generation;
    pf::Weak<MROstrelLayer> weakThis(this);
    pf::Weak<pf::SlideshowEffectContainer> weakContainer(container.get());
    std::string key = container->path();
    pf::Size size = pixelSize();
    // slideAtTime zooms a Ken Burns photo up to 1.25, so it is decoded larger: for a layer of 1920
    // by 1080 the side asked for is 2400 instead of 1920.
    double oversize = SXStyleManager::sharedManager()->lookForStyleID(container->styleID()) == SlideshowLook::KenBurns ? 1.25 : 1;
    loaderQueue()->async([=] {
        pf::Ref<pf::Image> picture;
        bool opaque = false;
        std::string path;
        bool asked = document->withDelegate([&](const pf::IRef<SXAssetKeyDelegate>& delegate) {
            auto self = weakThis.strongRef();
            if (!delegate || !self || self->_generation != generation) return false;
            // A picture handed over by the delegate is used as it is, and the file is read only
            // without one. Its opacity is not examined, so opaque stays false and drawSlide paints
            // a background under it.
            picture = delegate->retainedCGImageForAssetKeyAndSize(key, size);
            if (!picture) path = delegate->absolutePathForAssetKeyAndSize(key, size);
            return true;
        });
        if (!asked) return;
        if (!picture) {
            auto bytes = readPictureFile(path);
            auto source = bytes ? pf::ImageSource::imageSourceWithData(std::move(*bytes)) : nullptr;
            int side = int(std::ceil(std::max(size.width, size.height) * oversize));
            picture = source ? source->createThumbnail(std::max(side, 1)) : nullptr;
            opaque = picture && !source->hasAlpha();
            if (!picture) logOncePerKey(key, path.empty() ? "no path" : "not a picture");
        }
        // A null picture is delivered too, which leaves the slide black. The generation is
        // compared once more because cleanup() may have run between the load and this step.
        pf::RunLoop::main()->perform([weakThis, weakContainer, picture, opaque, generation, key] {
            auto self = weakThis.strongRef();
            auto container = weakContainer.strongRef();
            if (!self || !container || self->_generation != generation) return;  // cleaned up meanwhile
            if (picture) {
                auto& cache = pictureCache();
                std::lock_guard lock(cache.mutex);
                cache.pictures[key] = picture;
            }
            container->setImage(picture, opaque);
            self->setNeedsDisplay();
        });
    });
}

void MROstrelLayer::releaseResources() {
    // Empties the map shared by all layers; the containers themselves are not touched.
    auto& cache = pictureCache();
    std::lock_guard lock(cache.mutex);
    cache.pictures.clear();
}

size_t MROstrelLayer::cachedPictureCount() {
    auto& cache = pictureCache();
    std::lock_guard lock(cache.mutex);
    return cache.pictures.size();
}

// MARK: playing

void MROstrelLayer::startTimer() {
    if (_timer) return;
    // The timer holds the layer weakly, so a running show does not keep its layer alive.
    pf::Weak<MROstrelLayer> weakThis(this);
    _timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kFrameInterval, true, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->update();
    });
}

void MROstrelLayer::stopTimer() {
    if (_timer) std::exchange(_timer, nullptr)->invalidate();
}

void MROstrelLayer::play() {
    if (_playing || !_document) return;
    if (containers().empty()) warmupRenderer();
    // Marked after the warm-up, so the time spent authoring does not count as slide time.
    _uptimeAtMark = pf::Clock::currentUptime();
    _playing = true;
    startTimer();
    update();
}

void MROstrelLayer::pause() {
    if (!_playing) return;
    // Must come before _playing is cleared, as time() would then return the old mark and the time
    // played since would be lost.
    _timeAtMark = time();
    _playing = false;
    stopTimer();
    update();
}

void MROstrelLayer::update() {
    if (!_document) return;
    // Notification handlers and queued actions run inside this method and may drop the last other
    // reference to the layer.
    pf::Ref<MROstrelLayer> protectedThis(this);
    if (isLive()) authoringPass();
    // A reference and not a copy: the looping step below appends to the same list, and the steps
    // after it must see the new containers.
    const auto& list = containers();
    if (list.empty()) return;
    double now = time();
    size_t current = currentIndex(now);
    _document->setCurrentSlideIndex(list[current]->pathIndex());

    // Non-live looping starts the paths over when their last one begins.
    if (!isLive() && _document->loopingMode() == kSXLoopingModeLoop && current + 1 == list.size())
        for (size_t i = 0; i < _document->videoPaths().size(); ++i) author(i);

    // Loads the current slide and the next one; the rest wait, however many were authored.
    for (size_t i = 0; i < list.size() && i <= current + 1; ++i)
        if (!list[i]->imageRequested()) requestPicture(list[i]);

    // Pictures are kept only until their containers end.
    for (size_t i = 0; i + 1 < list.size() && i < current; ++i) {
        // A slide normally ends just as the transition out of it does, so its photo stays while it
        // is still drawn.
        if (endOf(*list[i]) > now || !list[i]->image()) continue;
        list[i]->setImage(nullptr);
        auto& cache = pictureCache();
        std::lock_guard lock(cache.mutex);
        cache.pictures.erase(list[i]->path());
    }

    if (!_over && !moreWillCome() && current + 1 == list.size() && now >= endOf(*list.back())) {
        // Raised before the post, which keeps the notification to one per run; resetTimeline and
        // jumpTo clear it.
        _over = true;
        if (_stopWithVideo) {
            // Sets the clock on the exact end instead of the slightly later tick that noticed it.
            // Without _stopWithVideo the time runs on with the last slide still current.
            _timeAtMark = endOf(*list.back());
            _playing = false;
            stopTimer();
        }
        post(kMRNotificationPlaybackOver);
    }
    if (!_afterTransition.empty() && !isInTransition()) {
        // Moved out first, so an action can queue another without disturbing this loop; the new
        // one waits for a later update.
        auto actions = std::move(_afterTransition);
        _afterTransition.clear();
        for (auto& action : actions) action();
    }
    setNeedsDisplay();
}

void MROstrelLayer::whenTransitionIsFinishedSendActionToTarget(std::function<void()> action) {
    if (!action) return;
    // With no transition running, an update is queued on the main run loop, so the action does not
    // run inside this call. During a transition, the timer's updates find its end.
    _afterTransition.push_back(std::move(action));
    if (!isInTransition()) {
        pf::Weak<MROstrelLayer> weakThis(this);
        pf::RunLoop::main()->perform([weakThis] {
            if (auto self = weakThis.strongRef()) self->update();
        });
    }
}

// Drops everything after the current slide and makes the wanted one its successor. It needs a
// document and at least one container, which the callers make sure of through currentSlide().
void MROstrelLayer::jumpTo(size_t pathIndex) {
    auto& list = _document->mainLayer().mutableEffectContainers();
    double now = time();
    size_t current = currentIndex(now);
    list.erase(list.begin() + std::ptrdiff_t(current) + 1, list.end());
    _over = false;
    _authoringStopped = false;
    _usedAllPosted = false;
    // Playing, the photo dissolves in over one transition; paused, it is simply there.
    double start = _playing ? now : now - timeScale();
    // Paused at 12 with a scale of 1 the start is 11, so time 12 is already past the transition,
    // and currentIndex picks the new container because it is the last that has begun.
    author(pathIndex, start);
    // Replaces the transition author() took from the list, so a jump dissolves whatever the
    // document asks for.
    list.back()->setTransition(pf::make<pf::SlideshowTransition>("Dissolve"));
    _nextPath = pathIndex + 1;
    if (!isLive())
        for (size_t i = pathIndex + 1; i < _document->videoPaths().size(); ++i) author(i);
    update();
}

void MROstrelLayer::gotoNextSlide() {
    auto slide = currentSlide();
    if (!slide) return;
    size_t count = _document->videoPaths().size();
    size_t target = slide->pathIndex() + 1;
    if (target >= count) {
        if (_document->loopingMode() != kSXLoopingModeLoop) return;
        target = 0;
    }
    jumpTo(target);
}

void MROstrelLayer::gotoPreviousSlide() {
    auto slide = currentSlide();
    if (!slide) return;
    size_t count = _document->videoPaths().size();
    // Stepping back from the first photo wraps to the last only when the document loops.
    if (slide->pathIndex() == 0 && _document->loopingMode() != kSXLoopingModeLoop) return;
    jumpTo(slide->pathIndex() == 0 ? count - 1 : slide->pathIndex() - 1);
}

void MROstrelLayer::gotoBeginning() {
    if (!_document) return;
    _document->mainLayer().mutableEffectContainers().clear();
    // Comes before the warm-up, because authoring reads time(), _nextPath and the stop flag.
    resetTimeline();
    warmupRenderer();
}

// Removes finished containers from the front, stopping at the first that ends at or after the
// given time. The current one is never reached, so the slide on show stays the same although its
// index shifts.
void MROstrelLayer::removeEffectContainersBeforeTime(double time) {
    if (!_document) return;
    auto& list = _document->mainLayer().mutableEffectContainers();
    size_t current = currentIndex(this->time());
    size_t kept = 0;
    while (kept < current && endOf(*list[kept]) < time) ++kept;
    list.erase(list.begin(), list.begin() + std::ptrdiff_t(kept));
}

void MROstrelLayer::cleanup() {
    stopTimer();
    _playing = false;
    if (_document) {
        // Waits for a delegate call under way; every later load finds the generation changed.
        _document->withDelegate([&](const pf::IRef<SXAssetKeyDelegate>&) {
            ++_generation;
            return 0;
        });
        _document->mainLayer().mutableEffectContainers().clear();
    } else {
        ++_generation;
    }
    // Actions still waiting for a transition are dropped without being run.
    _afterTransition.clear();
    resetTimeline();
    // Goes through onChange, which removes the text layer and keeps the renderer's flag in step;
    // the loop below takes the other sublayers.
    if (_renderer->textLayer()) _renderer->setDisplaysFPS(false);
    while (!sublayers().empty()) sublayers().back()->removeFromSuperlayer();
    setNeedsDisplay();
}

// MARK: drawing

pf::SlideshowSlide MROstrelLayer::slideAtTime(const pf::SlideshowEffectContainer& container, double time) const {
    pf::SlideshowSlide slide;
    slide.container = pf::Ref<pf::SlideshowEffectContainer>(const_cast<pf::SlideshowEffectContainer*>(&container));
    // Only the Ken Burns look moves within the photo; the others keep the slide's default scale
    // and centre.
    if (SXStyleManager::sharedManager()->lookForStyleID(container.styleID()) != SlideshowLook::KenBurns) return slide;
    double length = container.duration() * timeScale();
    double progress = length > 0 ? std::clamp((time - container.startTime()) / length, 0.0, 1.0) : 1;
    // The zoom runs from 1 to 1.25 over the slide's whole length, transitions included.
    slide.scale = 1 + 0.25 * progress;
    pf::Point target{0.5, 0.5};
    if (_document)
        if (auto centre = regionCentre(_document->mediaProperties()[container.path()])) target = *centre;
    // The view drifts from the middle to the target in step with the zoom: for a target x of 0.3
    // it is at 0.4 halfway through.
    pf::Point centre{0.5 + (target.x - 0.5) * progress, 0.5 + (target.y - 0.5) * progress};
    // The photo fills the layer: what shows of it is a window that must stay inside it.
    pf::Size layer = bounds().size;
    double photoAspect = container.image() ? container.image()->aspectRatio() : (layer.height > 0 ? layer.width / layer.height : 1);
    double layerAspect = layer.height > 0 ? layer.width / layer.height : 1;
    // Half of what shows of the photo, as a fraction of it. A 16:9 photo in a 4:3 layer gives
    // 0.375 across at scale 1, so centre.x stays between 0.375 and 0.625; at 1.25 the range widens
    // to 0.3 to 0.7.
    double halfWidth = 0.5 / slide.scale, halfHeight = 0.5 / slide.scale;
    if (photoAspect > layerAspect) halfWidth *= layerAspect / photoAspect;
    else halfHeight *= photoAspect / layerAspect;
    centre.x = std::clamp(centre.x, halfWidth, 1 - halfWidth);
    centre.y = std::clamp(centre.y, halfHeight, 1 - halfHeight);
    slide.centre = centre;
    return slide;
}

void MROstrelLayer::drawSlide(pf::GraphicsContext& context, const pf::SlideshowEffectContainer& container, double time,
                              double alpha, pf::Point offset, pf::Size squeeze) const {
    pf::Size layer = bounds().size;
    const pf::Image* shown = container.image();
    SlideshowLook look = SXStyleManager::sharedManager()->lookForStyleID(container.styleID());
    // An opaque photo that fills its slide needs no black under it, and blends on its own.
    bool covers = shown && container.imageIsOpaque() && shown->height() > 0 &&
                  (look == SlideshowLook::KenBurns ||
                   (look == SlideshowLook::Classic && std::abs(shown->aspectRatio() - layer.width / std::max(layer.height, 1.0)) < 1e-3));
    if (alpha < 1 && !covers) {
        // A slide blended over another is drawn whole first, so that its own black and its photo
        // fade as one.
        if (alpha <= 0) return;
        cairo_t* cr = context.cairo();
        cairo_push_group(cr);
        // With an alpha of 1 the inner call skips this branch, so it recurses only once.
        drawSlide(context, container, time, 1, offset, squeeze);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        return;
    }
    double width = layer.width, height = layer.height;
    const pf::Image* picture = shown;
    // Screen rectangles are worked out with y down, then turned for a y-up context.
    auto place = [&](double x, double top, double w, double h) {
        return context.isFlipped() ? pf::Rect(x, height - top - h, w, h) : pf::Rect(x, top, w, h);
    };
    context.saveGState();
    // A Ken Burns photo is larger than its slide; without the clip it would spill over the
    // neighbouring slide in a Push or Cube.
    context.clipToRect(place(offset.x * width, offset.y * height, width * squeeze.width, height * squeeze.height));
    context.translate(offset.x * width, context.isFlipped() ? -offset.y * height : offset.y * height);
    if (squeeze.width != 1 || squeeze.height != 1) context.scale(squeeze.width, squeeze.height);
    context.setAlpha(alpha);
    auto black = PFColor::colorWithRGBA(0, 0, 0, 1);
    auto dark = PFColor::colorWithRGBA(0.08, 0.08, 0.1, 1);
    if (!covers) {
        context.setFillColor(look == SlideshowLook::Drift ? dark.get() : black.get());
        context.fillRect(pf::Rect(0, 0, width, height));
    }
    if (picture && picture->width() > 0 && picture->height() > 0) {
        // fit shows the whole photo and fill covers the whole layer: 4000 by 3000 in 1920 by 1080
        // gives 0.36 and 0.48.
        double fit = std::min(width / picture->width(), height / picture->height());
        double fill = std::max(width / picture->width(), height / picture->height());
        if (look == SlideshowLook::KenBurns) {
            pf::SlideshowSlide slide = slideAtTime(container, time);
            double w = picture->width() * fill * slide.scale, h = picture->height() * fill * slide.scale;
            double x = width / 2 - slide.centre.x * w;
            // Puts slide.centre in the middle of the layer. The centre counts y from the bottom of
            // the photo, hence 1 minus it for a distance from the top.
            double top = height / 2 - (1 - slide.centre.y) * h;
            context.drawImage(*picture, place(x, top, w, h));
        } else if (look == SlideshowLook::Drift) {
            double w = picture->width() * fit * 0.8, h = picture->height() * fit * 0.8;
            double length = container.duration() * timeScale();
            double progress = length > 0 ? std::clamp((time - container.startTime()) / length, 0.0, 1.0) : 0;
            // Moves the photo, at 80 percent of its fitted size, from a tenth of the width left of
            // the middle to a tenth right: from -192 to +192 for 1920.
            double x = (width - w) / 2 + (progress - 0.5) * 0.2 * width;
            context.drawImage(*picture, place(x, (height - h) / 2, w, h));
        } else {
            double w = picture->width() * fit, h = picture->height() * fit;
            context.drawImage(*picture, place((width - w) / 2, (height - h) / 2, w, h));
        }
    }
    context.restoreGState();
}

void MROstrelLayer::drawInContext(pf::GraphicsContext& context) {
    pf::Size layer = bounds().size;
    auto black = PFColor::colorWithRGBA(0, 0, 0, 1);
    // This black shows wherever the slides fade or leave a gap, as in the middle of a Flip or
    // FadeThruColor.
    context.setFillColor(black.get());
    context.fillRect(pf::Rect(0, 0, layer.width, layer.height));
    _renderer->noteFrame(pf::Clock::currentUptime());
    const auto& list = containers();
    if (list.empty()) return;
    double now = time();
    size_t index = currentIndex(now);
    const auto& incoming = *list[index];
    double T = timeScale();
    double fade = 1;
    if (index == 0 && _document->authoringOptionForKey(kSXAuthoringIntroEffectID).stringValue() == kSXFadeInEffect)
        fade = std::min(fade, std::clamp(now / T, 0.0, 1.0));
    // Only the last slide of a show that really ends fades out: with an end at 20 and a scale of
    // 1, time 19.25 gives 0.75.
    if (index + 1 == list.size() && !moreWillCome() &&
        _document->authoringOptionForKey(kSXAuthoringOutroEffectID).stringValue() != kSXFadeNone)
        fade = std::min(fade, std::clamp((endOf(incoming) - now) / T, 0.0, 1.0));

    bool inTransition = index > 0 && now < incoming.startTime() + T;
    if (!inTransition) {
        drawSlide(context, incoming, now, fade, {0, 0}, {1, 1});
        return;
    }
    const auto& outgoing = *list[index - 1];
    double p = easeInOut((now - incoming.startTime()) / T);
    const pf::SlideshowTransition& transition = *incoming.transition();
    std::string name = transition.name();
    pf::Point from = enteringFrom(transition.direction());
    if (name == "Push") {
        // Both slides move together edge to edge: from the right at p 0.25, the old one sits at
        // -0.25 and the new one at 0.75 of the width.
        drawSlide(context, outgoing, now, 1, {-from.x * p, -from.y * p}, {1, 1});
        drawSlide(context, incoming, now, fade, {from.x * (1 - p), from.y * (1 - p)}, {1, 1});
    } else if (name == "MoveIn") {
        drawSlide(context, outgoing, now, 1, {0, 0}, {1, 1});
        drawSlide(context, incoming, now, fade, {from.x * (1 - p), from.y * (1 - p)}, {1, 1});
    } else if (name == "Reveal") {
        // The new photo goes first because the old one slides off on top of it; MoveIn is the
        // other way round.
        drawSlide(context, incoming, now, fade, {0, 0}, {1, 1});
        drawSlide(context, outgoing, now, 1, {-from.x * p, -from.y * p}, {1, 1});
    } else if (name == "Wipe") {
        drawSlide(context, outgoing, now, 1, {0, 0}, {1, 1});
        // The new photo shows from the side it comes from, the edge moving across.
        context.saveGState();
        double w = layer.width, h = layer.height;
        // Worked out with y down: from the right at p 0.25 in a width of 1920, the strip starts at
        // 1440 and is 480 wide.
        pf::Rect shown = from.x > 0 ? pf::Rect(w * (1 - p), 0, w * p, h)
                         : from.x < 0 ? pf::Rect(0, 0, w * p, h)
                         : from.y > 0 ? pf::Rect(0, h * (1 - p), w, h * p)
                                      : pf::Rect(0, 0, w, h * p);
        if (context.isFlipped()) shown.origin.y = h - shown.origin.y - shown.size.height;
        context.clipToRect(shown);
        drawSlide(context, incoming, now, fade, {0, 0}, {1, 1});
        context.restoreGState();
    } else if (name == "Cube") {
        // Two faces of a turning cube: the old one narrows away from the side the new one grows from.
        bool horizontal = from.x != 0;
        // The two widths add up to the layer: from the right at p 0.25, the old face takes the
        // left 0.75 and the new one the remaining 0.25.
        pf::Size out = horizontal ? pf::Size{1 - p, 1} : pf::Size{1, 1 - p};
        pf::Size in = horizontal ? pf::Size{p, 1} : pf::Size{1, p};
        pf::Point outAt = from.x < 0 ? pf::Point{p, 0} : from.y < 0 ? pf::Point{0, p} : pf::Point{0, 0};
        pf::Point inAt = from.x > 0 ? pf::Point{1 - p, 0} : from.y > 0 ? pf::Point{0, 1 - p} : pf::Point{0, 0};
        // Drawn over black, the lower alpha shades the face that turns away: the old one darkens
        // to 0.6 while the new one brightens from 0.6.
        drawSlide(context, outgoing, now, 1 - 0.4 * p, outAt, out);
        drawSlide(context, incoming, now, fade * (0.6 + 0.4 * p), inAt, in);
    } else if (name == "Flip") {
        // Each half is squeezed about the middle: p 0.25 gives an offset of 0.25 and a width of
        // 0.5. At p 0.5 the width is zero, which hides the swap.
        if (p < 0.5) drawSlide(context, outgoing, now, 1, {p, 0}, {1 - 2 * p, 1});
        else drawSlide(context, incoming, now, fade, {1 - p, 0}, {2 * p - 1, 1});
    } else if (name == "FadeThruColor") {
        // Only one slide is drawn at a time, so at p 0.5 nothing but the black is left.
        if (p < 0.5) drawSlide(context, outgoing, now, 1 - 2 * p, {0, 0}, {1, 1});
        else drawSlide(context, incoming, now, fade * (2 * p - 1), {0, 0}, {1, 1});
    } else {
        // These names are drawn as a plain dissolve without a log line; any other name is logged
        // once per layer and dissolves as well.
        static const std::set<std::string> dissolves = {"Dissolve", "Fade", "Droplet", "PageFlip", "TileFlip", "Twirl"};
        if (!dissolves.count(name) && _loggedNames.insert(name).second)
            _KRXLog(3, kLogComponent, "Unknown transition %s; dissolving", name);
        // The old slide stays at full strength, so the mix is p of the new and 1 - p of the old
        // and the picture does not dip towards black midway.
        drawSlide(context, outgoing, now, 1, {0, 0}, {1, 1});
        drawSlide(context, incoming, now, fade * p, {0, 0}, {1, 1});
    }
}
