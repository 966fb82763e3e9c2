#pragma once

#include "platform/graphics/PFLayer.h"
#include "platform/slideshow/SXDocument.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace pf {
class Timer;
class SlideshowEffectContainer;
}

namespace pf {

// Counts the frames the layer composes and, when asked, shows how many came in the last second.
class SlideshowRenderer final : public Object {
public:
    void setDisplaysFPS(bool displays);
    bool displaysFPS() const { return _displays; }
    int framesInLastSecond() const { return _lastSecond; }

    // The layer's side.
    void noteFrame(double uptime);
    void setTextLayer(Ref<PFLayer> layer) { _text = std::move(layer); }
    PFLayer* textLayer() const { return _text.get(); }
    std::function<void(bool)> onChange;

private:
    bool _displays = false;
    std::vector<double> _frames;
    int _lastSecond = 0;
    Ref<PFLayer> _text;
};

// The current slide: which container, and where its look stands (KenBurns zoom and the photo's
// point at the layer's centre, in unit coordinates with the origin at the bottom left).
struct SlideshowSlide {
    Ref<SlideshowEffectContainer> container;
    double scale = 1;
    Point centre{0.5, 0.5};
};

}  // namespace pf

// The layer that plays a slideshow document. Document time runs with the clock while playing and
// stands still while paused; photos take their turn one transition-length before the previous
// one ends. Main thread only; pictures are loaded on the engine's own loader queue. The six
// transport operations a host drives are virtual so that hosts can be tested against a recording
// layer.
class MROstrelLayer : public PFLayer {
public:
    MROstrelLayer();
    ~MROstrelLayer() override;

    void setDocument(pf::Ref<SXDocument> document);
    SXDocument* document() const { return _document.get(); }
    void setSlidesAreReadonly(bool readonly) { _readonly = readonly; }
    bool slidesAreReadonly() const { return _readonly; }

    virtual void warmupRenderer();
    virtual void play();
    virtual void pause();
    bool isPlaying() const { return _playing; }
    virtual void gotoBeginning();
    void gotoNextSlide();
    void gotoPreviousSlide();
    virtual bool isInTransition() const;
    virtual void whenTransitionIsFinishedSendActionToTarget(std::function<void()> action);
    pf::Ref<pf::SlideshowEffectContainer> currentSlide() const;
    void setStopWithVideo(bool stop) { _stopWithVideo = stop; }
    pf::SlideshowRenderer* renderer() const { return _renderer.get(); }
    double time() const;
    void removeEffectContainersBeforeTime(double time);
    void cleanup();
    // Empties the pictures every layer shares.
    static void releaseResources();
    static size_t cachedPictureCount();

    // Brings the show to the clock's present: authoring, picture loads, the end. Runs on a
    // timer while playing.
    void update();
    // How a container looks at a document time.
    pf::SlideshowSlide slideAtTime(const pf::SlideshowEffectContainer& container, double time) const;

    bool drawsContent() const override { return true; }
    void drawInContext(pf::GraphicsContext& context) override;

private:
    using Containers = std::vector<pf::Ref<pf::SlideshowEffectContainer>>;
    const Containers& containers() const;
    double timeScale() const;
    double defaultDuration(const std::string& styleID) const;
    double endOf(const pf::SlideshowEffectContainer& container) const;
    size_t currentIndex(double time) const;
    bool isLive() const;
    bool moreWillCome() const;

    void author(size_t pathIndex, std::optional<double> start = std::nullopt);
    void authoringPass();
    void restartsFrom(size_t index);
    pf::Ref<pf::SlideshowTransition> nextTransition();
    void requestPath(const pf::Ref<pf::SlideshowEffectContainer>& container);
    void requestPicture(const pf::Ref<pf::SlideshowEffectContainer>& container);
    void jumpTo(size_t pathIndex);
    void resetTimeline();
    void startTimer();
    void stopTimer();
    void post(const char* name);
    pf::Size pixelSize() const;

    void drawSlide(pf::GraphicsContext& context, const pf::SlideshowEffectContainer& container, double time,
                   double alpha, pf::Point offset, pf::Size squeeze) const;

    pf::Ref<SXDocument> _document;
    bool _readonly = false;
    bool _playing = false;
    bool _stopWithVideo = false;
    bool _over = false;
    bool _authoringStopped = false;
    bool _usedAllPosted = false;
    double _timeAtMark = 0;
    double _uptimeAtMark = 0;
    size_t _nextPath = 0;
    size_t _transitionTurn = 0;
    uint64_t _generation = 0;
    pf::Ref<pf::Timer> _timer;
    pf::Ref<pf::SlideshowRenderer> _renderer;
    std::vector<std::function<void()>> _afterTransition;
    mutable std::set<std::string> _loggedNames;
};
