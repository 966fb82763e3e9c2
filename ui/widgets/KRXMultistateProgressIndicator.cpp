#include "ui/widgets/KRXMultistateProgressIndicator.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXScreen.h"

#include <algorithm>
#include <cmath>

KRXMultistateProgressIndicator::KRXMultistateProgressIndicator() { setAcceptsFocus(false); }

KRXMultistateProgressIndicator::~KRXMultistateProgressIndicator() = default;

void KRXMultistateProgressIndicator::setProgressIndicatorImageBatchForState(
    std::vector<pf::Ref<KRXImage>> batch, const std::string& state) {
    std::lock_guard lock(_lock);
    for (auto& entry : _states) {
        if (entry.first == state) {
            entry.second = std::move(batch);
            return;
        }
    }
    _states.emplace_back(state, std::move(batch));
}

void KRXMultistateProgressIndicator::setState(const std::string& state) {
    {
        std::lock_guard lock(_lock);
        _currentStateID = state;
    }
    setNeedsDisplay();
}

std::string KRXMultistateProgressIndicator::state() const {
    std::lock_guard lock(_lock);
    return _currentStateID;
}

void KRXMultistateProgressIndicator::setValue(float value) {
    _value = std::clamp(value, 0.0f, 1.0f);
    setNeedsDisplay();
}

std::vector<pf::Ref<KRXImage>> KRXMultistateProgressIndicator::shownBatch() const {
    std::lock_guard lock(_lock);
    for (const auto& entry : _states)
        if (entry.first == _currentStateID) return entry.second;
    return {};
}

std::vector<std::pair<KRXMultistateProgressIndicator::Piece, pf::Rect>>
KRXMultistateProgressIndicator::pieceFrames() const {
    return framesForBatch(shownBatch());
}

std::vector<std::pair<KRXMultistateProgressIndicator::Piece, pf::Rect>>
KRXMultistateProgressIndicator::framesForBatch(const std::vector<pf::Ref<KRXImage>>& batch) const {
    if (batch.size() != kPieceCount) return {};
    for (const auto& image : batch)
        if (!image) return {};
    const pf::Rect b = bounds();
    const double X = b.origin.x, Y = b.origin.y, W = b.size.width;
    const double s = GXScreen::drawingBounds().size.height / 720;
    auto scaled = [&](Piece piece) {
        pf::Size pixels = batch[piece]->pixelBounds().size;
        return GXSizeScaledRounded(s, pixels.width, pixels.height);
    };
    const float v = _value;
    const bool empty = v < 0.0001f, full = v >= 0.9999f, partial = !empty && !full;

    const Piece left = empty ? kEmptyLeftCap : kFilledLeftCap;
    const Piece right = full ? kFilledRightCap : kEmptyRightCap;
    const pf::Size l = scaled(left), r = scaled(right);
    double inner = std::round((X + W - r.width) - (X + l.width));
    if (inner < 0) return {};
    const pf::Size j = scaled(kEndPiece);
    if (batch[kEndPiece]->pixelBounds().size.width >= inner) return {};
    if (partial) inner -= j.width;
    const double filled = std::round(inner * v);
    const double rest = inner - filled;

    std::vector<std::pair<Piece, pf::Rect>> frames;
    frames.push_back({left, {X, Y, l.width, l.height}});
    if (!empty) frames.push_back({kFilledMiddle, {X + l.width, Y, filled, scaled(kFilledMiddle).height}});
    if (partial) frames.push_back({kEndPiece, {X + l.width + filled, Y, j.width, j.height}});
    if (!full) {
        double x = partial ? X + l.width + filled + j.width : X + l.width;
        frames.push_back({kEmptyMiddle, {x, Y, rest, scaled(kEmptyMiddle).height}});
    }
    frames.push_back({right, {X + W - r.width, Y, r.width, r.height}});
    return frames;
}

void KRXMultistateProgressIndicator::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    // One copy of the batch for both the frames and the pictures: another thread may replace it
    // in between.
    const auto batch = shownBatch();
    for (const auto& [piece, frame] : framesForBatch(batch))
        batch[piece]->drawImageInContextRect(context, frame);
}
