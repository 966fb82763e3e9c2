#pragma once

#include "ui/core/controls/GXControl.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class KRXImage;

// A horizontal progress bar drawn from seven pictures per named state: filled left cap, filled
// middle, filled right cap, empty left cap, empty middle, empty right cap and the end piece where
// the filled part meets the empty one. Batches and states may be set from any thread.
class KRXMultistateProgressIndicator : public GXControl {
public:
    // The pictures of a batch by index.
    enum Piece : size_t {
        kFilledLeftCap, kFilledMiddle, kFilledRightCap, kEmptyLeftCap, kEmptyMiddle,
        kEmptyRightCap, kEndPiece, kPieceCount,
    };

    KRXMultistateProgressIndicator();

    void setProgressIndicatorImageBatchForState(std::vector<pf::Ref<KRXImage>> batch,
                                                const std::string& state);
    void setState(const std::string& state);
    std::string state() const;
    float value() const { return _value; }
    // Held to 0...1.
    void setValue(float value);

    // Where each picture of the shown state goes in the bounds, in drawing order; none without a
    // batch of seven or when the bar is too narrow for its caps and end piece.
    std::vector<std::pair<Piece, pf::Rect>> pieceFrames() const;

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXMultistateProgressIndicator() override;

private:
    std::vector<pf::Ref<KRXImage>> shownBatch() const;
    std::vector<std::pair<Piece, pf::Rect>> framesForBatch(const std::vector<pf::Ref<KRXImage>>& batch) const;

    mutable std::mutex _lock;
    std::string _currentStateID;
    std::vector<std::pair<std::string, std::vector<pf::Ref<KRXImage>>>> _states;
    float _value = 0;
};
