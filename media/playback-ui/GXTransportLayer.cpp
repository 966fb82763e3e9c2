/*
 * Draws a playback bar from stretched pictures: a left end with the player-state badge, a track
 * with played, buffered and unbuffered parts, a playhead, marks and a right end. Setters store a
 * value, recompute the affected rectangles and usually ask for a redraw, while drawing mostly
 * paints rectangles already worked out. The rectangles come in two groups: the static ones hold
 * the ends and the span of the marks, the dynamic ones the track and playhead. The dynamic group
 * reads the end caps from the static group, so static has to be computed first. Each group
 * remembers the layer size it was computed for, and a different size makes it stale.
 */
#include "media/playback-ui/GXTransportLayer.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

// These names are both the PNG names looked up in the bundle and the keys of the picture cache.
// This one is also the plain left end, drawn whenever no badge applies.
constexpr const char* kNoBadge = "Left_Dark_End_Cap";
constexpr const char* kRightEndCap = "Right_Dark_End_Cap";
constexpr const char* kEndCapPiece = "Left_Dark_End_Cap_Piece";
constexpr const char* kPlayhead = "PlayHead";
constexpr const char* kBuffered = "Buffer_Center";
constexpr const char* kPlayed = "Progress_Center_ON";
constexpr const char* kUnbuffered = "Empty_Buffer_Center";
constexpr const char* kRightProgressCap = "Buffer_End";
constexpr const char* kLeftProgressCap = "Progress_Start_ON";
constexpr const char* kLeftProgressUnbufferedCap = "Progress_Start_Unbuffered";
constexpr const char* kRightUnbufferedCap = "Empty_Buffer_End";
constexpr const char* kInterstitialOff = "InterstitialDot_OFF";
constexpr const char* kInterstitialOn = "InterstitialDot_ON";

double right(const pf::Rect& r) { return r.origin.x + r.size.width; }

pf::Rect at(pf::Rect r, double x, double y) {
    r.origin = {x, y};
    return r;
}

}  // namespace

GXTransportLayer::GXTransportLayer(bool withSpinner) {
    setContentMode(3);
    setOpaque(false);
    // Loads the fixed pictures up front so that the first draw finds them in the cache. Results
    // are ignored, since a missing picture only leaves its part undrawn. Badge pictures are loaded
    // when the layout first asks for them.
    for (const char* name : {kRightEndCap, kEndCapPiece, kPlayhead, kBuffered, kPlayed, kUnbuffered, kRightProgressCap,
                             kLeftProgressCap, kLeftProgressUnbufferedCap, kRightUnbufferedCap, kInterstitialOff,
                             kInterstitialOn})
        _cachedImageForName(name);
    // Without a spinner the pointer stays null, so every later use tests it first.
    if (withSpinner) {
        _spinner = pf::make<GXWaitSpinnerControl>();
        _spinner->setHidden(true);
        addSubview(_spinner);
    }
    // Location and length are percentages of the track. Starting with all of it downloaded means
    // no unbuffered part appears on the right until a real range is set.
    _downloadedRange = {0, 100};
    _updateLeftEnd();
}

GXTransportLayer::~GXTransportLayer() = default;

// Two state numbers share each speed badge, for example 4 and 10 both give FFx1. State 2 has no
// badge of its own and falls to the plain cap, over which the spinner is shown if there is one.
std::string GXTransportLayer::badgeNameForState(int32_t state, bool hidden) {
    if (hidden) return kNoBadge;
    switch (state) {
    case 1: return "Pause";
    case 3: return "Play";
    case 4: case 10: return "FFx1";
    case 5: case 11: return "FFx2";
    case 6: case 12: return "FFx3";
    case 7: case 13: return "RWx1";
    case 8: case 14: return "RWx2";
    case 9: case 15: return "RWx3";
    default: return kNoBadge;
    }
}

// The map keeps the reference and the caller gets a borrowed pointer, or null when the picture
// can't be loaded. Callers have to handle null.
KRXImage* GXTransportLayer::_cachedImageForName(const std::string& name) {
    if (auto found = _cachedImages.find(name); found != _cachedImages.end()) return found->second.get();
    // A missing picture is looked for again next time rather than remembered as missing.
    pf::Ref<KRXImage> image = imageFromPrimaryBundle(name, "png");
    if (!image) return nullptr;
    image->setEnableCache(true);
    return _cachedImages.emplace(name, image).first->second.get();
}

// Shapes a rectangle from the picture's aspect ratio and the layer's size. Callers usually keep
// its height and replace the x or the width. A missing picture gives an empty rectangle, which
// draw() skips.
pf::Rect GXTransportLayer::fit(const std::string& name) {
    KRXImage* image = _cachedImageForName(name);
    if (!image || image->aspectRatio() <= 0) return pf::Rect::zero;
    const pf::Size size = bounds().size;
    return GXCenteredRectWithAspectRatio(image->aspectRatio(), size.width, size.height);
}

// Setters.

void GXTransportLayer::setState(int32_t state) {
    if (state == _currentState) return;
    _currentState = state;
    _updateLeftEnd();
}

void GXTransportLayer::setPercentComplete(float percent) {
    // Clamping comes before the comparison, so repeated values beyond the end, such as 1.2 when
    // the bar already stands at 1, cost no layout or redraw.
    percent = std::clamp(percent, 0.0f, 1.0f);
    if (percent == _percentComplete) return;
    _percentComplete = percent;
    _updateDynamicFrames();
    setNeedsDisplay();
}

void GXTransportLayer::setDrawsBetweenLeftEdgeAndBufferEdge(bool draws) {
    if (draws == _drawsBetweenLeftEdgeAndBufferEdge) return;
    _drawsBetweenLeftEdgeAndBufferEdge = draws;
    _updateDynamicFrames();
    setNeedsDisplay();
}

void GXTransportLayer::setZeroDuration(bool zero) {
    if (zero == _zeroDuration) return;
    _zeroDuration = zero;
    _updateDynamicFrames();
    setNeedsDisplay();
}

void GXTransportLayer::setDownloadedRange(DownloadedRange range) {
    if (range == _downloadedRange) return;
    _downloadedRange = range;
    _updateDynamicFrames();
    setNeedsDisplay();
}

void GXTransportLayer::setUseWideLeftEndCap(bool wide) {
    if (wide == _useWideLeftEndCap) return;
    _useWideLeftEndCap = wide;
    // A wider end moves the start of the track, so the static rectangles are redone before the
    // dynamic ones that read them. The right-hand setter needs the same order.
    _updateStaticFrames();
    _updateDynamicFrames();
    setNeedsDisplay();
}

void GXTransportLayer::setUseWideRightEndCap(bool wide) {
    if (wide == _useWideRightEndCap) return;
    _useWideRightEndCap = wide;
    _updateStaticFrames();
    _updateDynamicFrames();
    setNeedsDisplay();
}

void GXTransportLayer::setPlayerStateHidden(bool hidden) {
    if (hidden == _playerStateHidden) return;
    _playerStateHidden = hidden;
    _updateLeftEnd();
}

// Marker positions are fractions of the mark span, not percentages. There is no equality test
// here, so each call lays out and redraws.
void GXTransportLayer::setChapterMarkersWithTemporaryMarker(std::optional<std::vector<float>> markers, float temporary) {
    _chapterMarkers = std::move(markers);
    _temporaryMarkerPositionPercentage = temporary;
    _updateStaticFrames();
    setNeedsDisplay();
}

void GXTransportLayer::setInterstitialMarkers(std::optional<std::vector<float>> markers) {
    _interstitialMarkers = std::move(markers);
    _updateStaticFrames();
    setNeedsDisplay();
}

// The index refers to a position in the interstitial list. A value that matches none, such as -1,
// leaves all dots in their off picture.
void GXTransportLayer::setCurrentInterstitialIndex(int64_t index) {
    _currentInterstitialIndex = index;
    setNeedsDisplay();
}

void GXTransportLayer::setShowChapterMarks(bool show) {
    _showChapterMarkers = show;
    _updateStaticFrames();
}

// The badge name has to be chosen before the static layout, because the left end takes its width
// from that picture. The spinner follows state 2 alone and does not depend on whether the player
// state is hidden.
void GXTransportLayer::_updateLeftEnd() {
    if (_spinner) _spinner->setHidden(true);
    _badgeName = badgeNameForState(_currentState, _playerStateHidden);
    if (_spinner) {
        const bool loading = _currentState == 2;
        _spinner->setSpins(loading);
        _spinner->setHidden(!loading);
    }
    _updateStaticFrames();
    setNeedsDisplay();
}

// Answers.

void GXTransportLayer::refreshStaticIfStale() {
    if (bounds().size != _staticBounds) _updateStaticFrames();
}

void GXTransportLayer::refreshDynamicIfStale() {
    if (bounds().size != _dynamicBounds) _updateDynamicFrames();
}

pf::Rect GXTransportLayer::rightEndCapFrame() {
    refreshStaticIfStale();
    return _rightEndCapBounds;
}

pf::Rect GXTransportLayer::rightEndCapExtensionFrame() {
    refreshStaticIfStale();
    return _rightEndCapExtensionBounds;
}

// The horizontal centre of the playhead in the layer's own coordinates, after its rectangle has
// been rounded to whole units.
float GXTransportLayer::playheadPosition() {
    refreshDynamicIfStale();
    return float(_playheadBounds.origin.x + _playheadBounds.size.width / 2);
}

// The part of the left end free for other content, as the union of cap and extension minus insets.
// It is empty when the cap is narrow and shows the player state. With a 200 by 40 union at x 0, a
// wide cap and a state other than 2, the left inset is 13 and the right one 32, giving x 13 and
// width 155. State 2 raises the left inset to 80 to clear the spinner.
pf::Rect GXTransportLayer::leftEndCapRenderableArea() {
    _updateStaticFrames();
    if (!_useWideLeftEndCap && !_playerStateHidden) return pf::Rect::zero;
    const pf::Rect& cap = _leftEndCapBounds;
    const pf::Rect& extension = _leftEndCapExtensionBounds;
    const double x0 = std::min(cap.origin.x, extension.size.width > 0 ? extension.origin.x : cap.origin.x);
    const double x1 = std::max(right(cap), right(extension));
    const double y0 = std::min(cap.origin.y, extension.size.height > 0 ? extension.origin.y : cap.origin.y);
    const double y1 = std::max(cap.origin.y + cap.size.height, extension.origin.y + extension.size.height);
    pf::Rect area{x0, y0, x1 - x0, y1 - y0};
    const double h = area.size.height;
    const double inset = _currentState == 2 ? std::floor(2 * h) : std::floor(0.333 * h);
    area.origin.x += inset;
    area.size.width -= inset + (_useWideLeftEndCap ? std::floor(0.8 * h) : std::floor(0.4 * h));
    area.size.width = std::max(0.0, area.size.width);
    return area;
}

void GXTransportLayer::layoutSubcontrols() {
    _updateStaticFrames();
    _updateDynamicFrames();
}

// Rectangles.

void GXTransportLayer::_updateStaticFrames() {
    const pf::Size size = bounds().size;
    // With an empty size the old rectangles and the remembered size stay as they are.
    if (size.width <= 0 || size.height <= 0) return;
    const double W = size.width, H = size.height;

    _leftEndCapBounds = fit(_badgeName);
    _leftEndCapBounds.origin.x = 0;
    _leftEndCapExtensionBounds = pf::Rect::zero;
    if (_useWideLeftEndCap) {
        _leftEndCapExtensionBounds = fit(kEndCapPiece);
        _leftEndCapExtensionBounds.size.width = std::floor(0.75 * _leftEndCapBounds.size.width);
    }
    // Placed even when the extension is empty: its right edge then equals the cap's right edge, so
    // the track can start after the extension in both cases.
    _leftEndCapExtensionBounds.origin = {right(_leftEndCapBounds), _leftEndCapBounds.origin.y};

    if (_spinner) {
        // The spinner is a square centred slightly right of the cap's middle. For a cap 90 wide
        // and 40 high in a layer 40 high, the side is 36, x is 50 - 18 = 32 and y is floor(1.3 *
        // 4) = 5.
        const double s = 0.9 * _leftEndCapBounds.size.height;
        const double x = _leftEndCapBounds.origin.x + std::ceil(_leftEndCapBounds.size.width / 1.8) - std::ceil(0.5 * s);
        _spinner->setFrame({x, std::floor(1.3 * (H - s)), s, s});
    }

    _leftProgressEndCapBounds = at(fit(kLeftProgressCap), right(_leftEndCapExtensionBounds), 0);
    const pf::Rect rightCap = fit(kRightEndCap);
    _rightEndCapBounds = at(rightCap, W - rightCap.size.width, 0);
    _rightEndCapExtensionBounds = pf::Rect::zero;
    if (_useWideRightEndCap)
        _rightEndCapExtensionBounds.size = {std::floor(GXScaleWidthToScreen(30)), _rightEndCapBounds.size.height};
    _rightEndCapExtensionBounds.origin = {_rightEndCapBounds.origin.x - _rightEndCapExtensionBounds.size.width,
                                          _rightEndCapBounds.origin.y};

    // The marks end where the right progress cap stands for these bounds, so that marks set
    // before the first layout stand right.
    const double rightProgressCapX =
        _rightEndCapBounds.origin.x - _rightEndCapExtensionBounds.size.width - fit(kRightProgressCap).size.width;
    const double spanX = right(_leftProgressEndCapBounds);
    // Chapter marks and interstitial dots share this span. Only its x and width are read, so the
    // height stays 0.
    _chapterMarkerBounds = {spanX, 0, rightProgressCapX - spanX, 0};
    _staticBounds = size;
}

void GXTransportLayer::_updateDynamicFrames() {
    const pf::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return;
    const double W = size.width, H = size.height;

    const pf::Rect rightProgress = fit(kRightProgressCap);
    _rightProgressEndCapBounds =
        at(rightProgress, _rightEndCapBounds.origin.x - _rightEndCapExtensionBounds.size.width - rightProgress.size.width, 0);
    const double capX = _rightProgressEndCapBounds.origin.x;
    const double trackStart = right(_leftProgressEndCapBounds);
    // Equals capX - trackStart. With W 1000, the track starting at 120, a right cap of 80, no
    // extension and a progress cap of 20, the track is 780 wide and ends at 900. At 0.5 complete,
    // playX is 510.
    const double trackWidth = W - trackStart - _rightEndCapBounds.size.width - _rightEndCapExtensionBounds.size.width -
                              _rightProgressEndCapBounds.size.width;
    // A zero duration pins the playhead to the track start, whatever percentage was set earlier.
    const double f = _zeroDuration ? 0.0 : double(_percentComplete);
    const double playX = std::floor(trackStart + trackWidth * f);

    KRXImage* playhead = _cachedImageForName(kPlayhead);
    const double headWidth = playhead ? std::floor(playhead->pixelBounds().size.width) : 0;
    const double headHeight = std::ceil(H);
    _playheadBounds = pf::Rect(playX - headWidth / 2, (H - headHeight) / 1.45, headWidth, headHeight).integral();

    _blueAlreadyPlayedBounds = fit(kPlayed);
    _leftGrayBarBounds = fit(kUnbuffered);
    // Three cases for the part before the playhead: played colour from the very start, played
    // colour only from where the download begins, or all unbuffered when nothing is downloaded. In
    // the second, a track from 120 to 900 with location 25 and the playhead at 510 is unbuffered
    // from 120 to 315 and played from 315 to 510.
    if (_drawsBetweenLeftEdgeAndBufferEdge) {
        _blueAlreadyPlayedBounds.origin.x = trackStart;
        _blueAlreadyPlayedBounds.size.width = playX - trackStart;
        _leftGrayBarBounds.size = {0, 0};
    } else if (_downloadedRange.length > 0) {
        const double playedX = trackStart + trackWidth * double(_downloadedRange.location) / 100.0;
        _blueAlreadyPlayedBounds.origin.x = playedX;
        // The download may begin beyond the playhead, which would make this width negative.
        _blueAlreadyPlayedBounds.size.width = std::max(0.0, playX - playedX);
        _leftGrayBarBounds.origin.x = trackStart;
        _leftGrayBarBounds.size.width = playedX - trackStart;
    } else {
        _blueAlreadyPlayedBounds.origin.x = playX;
        _blueAlreadyPlayedBounds.size.width = 0;
        _leftGrayBarBounds.origin.x = trackStart;
        _leftGrayBarBounds.size.width = playX - trackStart;
    }

    _rightWhiteBarBounds = fit(kBuffered);
    _rightWhiteBarBounds.origin.x = playX;
    _rightWhiteBarBounds.size.width = capX - playX;
    _leftWhiteBarBounds = fit(kBuffered);
    _leftWhiteBarBounds.origin.x = _leftGrayBarBounds.origin.x;
    _leftWhiteBarBounds.size.width = _leftGrayBarBounds.size.width;
    // Trims the left bar where it would run under the right one. On the same track with location
    // 75, the left bar spans 120 to 705 and the right one starts at 510, so 195 is cut and the
    // left bar ends at 510.
    const double overlap = std::min(right(_leftWhiteBarBounds), right(_rightWhiteBarBounds)) -
                           std::max(_leftWhiteBarBounds.origin.x, _rightWhiteBarBounds.origin.x);
    if (overlap > 0 && _leftWhiteBarBounds.size.width > 0 && _rightWhiteBarBounds.size.width > 0)
        _leftWhiteBarBounds.size.width = std::max(0.0, _leftWhiteBarBounds.size.width - overlap);

    // S is the percentage where the download ends and V its x. Location 25 and length 50 give S 75
    // and V 705 on that track. The buffered bar runs from the playhead to the cap, and this
    // unbuffered bar is drawn over its tail, from 705 to 900. It never starts left of the
    // playhead.
    const double S = _zeroDuration ? 0.0 : double(_downloadedRange.location) + double(_downloadedRange.length);
    const double V = std::trunc(trackStart + S / 100.0 * (capX - trackStart));
    _rightGrayBarBounds = fit(kUnbuffered);
    _rightGrayBarBounds.origin.x = std::max(playX, V);
    _rightGrayBarBounds.size.width = capX - _rightGrayBarBounds.origin.x;
    _rightGrayEndCapBounds = S < 100 ? at(fit(kRightUnbufferedCap), capX, fit(kRightUnbufferedCap).origin.y) : pf::Rect::zero;
    _dynamicBounds = size;
}

// Drawing.

std::string GXTransportLayer::leftProgressCapName() const {
    const bool emptyOrLate = _downloadedRange.length == 0 || _downloadedRange.location != 0;
    if (_zeroDuration || (!_drawsBetweenLeftEdgeAndBufferEdge && emptyOrLate)) return kLeftProgressUnbufferedCap;
    return kLeftProgressCap;
}

// Matches the S < 100 test of the dynamic layout, which leaves the cap's rectangle empty
// otherwise.
bool GXTransportLayer::drawsRightUnbufferedCap() const {
    return _downloadedRange.location + _downloadedRange.length < 100 || _zeroDuration;
}

std::vector<double> GXTransportLayer::chapterMarkLineXs() const {
    std::vector<double> xs;
    if (!_showChapterMarkers || !_chapterMarkers || _chapterMarkers->empty()) return xs;
    // The half unit centres a line of width 1 on a single pixel column when the span starts at a
    // whole number. For a span at 120 of width 780, a mark at 0.25 gives 314.5 and covers 314 to
    // 315.
    for (float f : *_chapterMarkers)
        xs.push_back(_chapterMarkerBounds.origin.x + std::floor(double(f) * _chapterMarkerBounds.size.width) - 0.5);
    return xs;
}

// The temporary mark is a pair of lines one unit either side of where a chapter mark would stand,
// and it appears only alongside chapter marks. The negated test also rejects a NaN position.
std::vector<double> GXTransportLayer::temporaryMarkLineXs() const {
    if (chapterMarkLineXs().empty() || !(_temporaryMarkerPositionPercentage > 0)) return {};
    const double x0 = _chapterMarkerBounds.origin.x +
                      std::floor(double(_temporaryMarkerPositionPercentage) * _chapterMarkerBounds.size.width) - 0.5;
    return {x0 - 1, x0 + 1};
}

void GXTransportLayer::draw(pf::GraphicsContext& context, const std::string& name, const pf::Rect& rect) {
    // Layout turns a part off by giving it an empty rectangle.
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    if (KRXImage* image = _cachedImageForName(name)) image->drawImageInContextRect(context, rect);
}

// Order matters here, as later pictures cover earlier ones: unbuffered bars go over buffered ones,
// chapter marks over the bars, the playhead over the marks, and interstitial dots on top.
void GXTransportLayer::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    refreshStaticIfStale();
    refreshDynamicIfStale();
    draw(context, _badgeName, _leftEndCapBounds);
    draw(context, kEndCapPiece, _leftEndCapExtensionBounds);
    draw(context, leftProgressCapName(), _leftProgressEndCapBounds);
    draw(context, kRightEndCap, _rightEndCapBounds);
    draw(context, kEndCapPiece, _rightEndCapExtensionBounds);
    draw(context, kRightProgressCap, _rightProgressEndCapBounds);
    if (!_zeroDuration) draw(context, kPlayed, _blueAlreadyPlayedBounds);
    draw(context, kBuffered, _leftWhiteBarBounds);
    draw(context, kBuffered, _rightWhiteBarBounds);
    draw(context, kUnbuffered, _rightGrayBarBounds);
    if (drawsRightUnbufferedCap()) draw(context, kRightUnbufferedCap, _rightGrayEndCapBounds);
    if (!_drawsBetweenLeftEdgeAndBufferEdge) draw(context, kUnbuffered, _leftGrayBarBounds);
    _drawChapterMarkersInContext(context);
    if (!_zeroDuration) draw(context, kPlayhead, _playheadBounds);
    _drawInterstitialMarkersInContext(context);
}

void GXTransportLayer::_drawChapterMarkersInContext(pf::GraphicsContext& context) {
    const std::vector<double> marks = chapterMarkLineXs();
    if (marks.empty()) return;
    // Square line caps add half a unit at each end, so ends at .5 fill whole rows. If scaling left
    // the constants unchanged, a playhead at y 0 with height 40 would give 13.5 to 33.5, covering
    // rows 13 to 34.
    const double y0 = std::round(_playheadBounds.origin.y + GXScaleHeightToScreen(12.5)) + 0.5;
    const double y1 = y0 + std::floor(_playheadBounds.size.height - GXScaleHeightToScreen(19.5));
    auto line = [&](double x, double alpha) {
        context.saveGState();
        auto white = PFColor::colorWithRGBA(1, 1, 1, alpha);
        context.setStrokeColor(white.get());
        context.setLineWidth(1);
        context.setLineCap(pf::LineCap::Square);
        context.beginPath();
        context.moveTo({x, y0});
        context.lineTo({x, y1});
        context.strokePath();
        context.restoreGState();
    };
    context.saveGState();
    for (double x : marks) line(x, 0.8);
    for (double x : temporaryMarkLineXs()) line(x, 0.5);
    context.restoreGState();
}

void GXTransportLayer::_drawInterstitialMarkersInContext(pf::GraphicsContext& context) {
    if (!_interstitialMarkers) return;
    const double y = std::floor(0.48 * _playheadBounds.size.height);
    for (size_t i = 0; i < _interstitialMarkers->size(); ++i) {
        // The current interstitial's dot sits on the playhead's centre instead of its own place in
        // the list. Other dots are centred on their fraction of the span: at 0.5 of a span from
        // 120 of width 780, a dot 10 wide starts at 505.
        const bool current = int64_t(i) == _currentInterstitialIndex;
        KRXImage* image = _cachedImageForName(current ? kInterstitialOn : kInterstitialOff);
        if (!image) continue;
        const pf::Size size = image->pixelBounds().size;
        const double x = current ? std::floor(_playheadBounds.origin.x + (_playheadBounds.size.width - size.width) * 0.5)
                                 : std::floor(double((*_interstitialMarkers)[i]) * _chapterMarkerBounds.size.width +
                                              _chapterMarkerBounds.origin.x - 0.5 * size.width);
        image->drawImageInContextRect(context, {x, y, size.width, size.height});
    }
}
