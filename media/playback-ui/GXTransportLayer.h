#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GXWaitSpinnerControl;
class KRXImage;

// The drawn body of the transport bar: a left end cap with the player-state badge, the played,
// buffered and unbuffered parts of the track, a right end cap, the playhead, chapter marks as
// thin lines and interstitial marks as dots, and, when made with one, a wait spinner in the left
// cap while loading. Built from stretchable resource pictures, each loaded once. Main thread.
class GXTransportLayer final : public GXControl {
public:
    // Percent of the track: where the loaded part starts and how long it is.
    struct DownloadedRange {
        uint32_t location = 0;
        uint32_t length = 100;
        bool operator==(const DownloadedRange&) const = default;
    };

    explicit GXTransportLayer(bool withSpinner);

    // The badge picture of a player state; "Left_Dark_End_Cap" (no badge) when hidden.
    static std::string badgeNameForState(int32_t state, bool hidden);

    void setState(int32_t state);
    int32_t state() const { return _currentState; }
    // Held to 0...1.
    void setPercentComplete(float percent);
    float percentComplete() const { return _percentComplete; }
    void setDrawsBetweenLeftEdgeAndBufferEdge(bool draws);
    bool drawsBetweenLeftEdgeAndBufferEdge() const { return _drawsBetweenLeftEdgeAndBufferEdge; }
    void setZeroDuration(bool zero);
    bool zeroDuration() const { return _zeroDuration; }
    void setDownloadedRange(DownloadedRange range);
    DownloadedRange downloadedRange() const { return _downloadedRange; }
    void setUseWideLeftEndCap(bool wide);
    bool useWideLeftEndCap() const { return _useWideLeftEndCap; }
    void setUseWideRightEndCap(bool wide);
    bool useWideRightEndCap() const { return _useWideRightEndCap; }
    void setPlayerStateHidden(bool hidden);
    bool playerStateHidden() const { return _playerStateHidden; }
    // Marks as fractions of the track; a provisional mark at or below 0 is none.
    void setChapterMarkersWithTemporaryMarker(std::optional<std::vector<float>> markers, float temporary);
    const std::optional<std::vector<float>>& chapterMarkers() const { return _chapterMarkers; }
    float temporaryMarkerPosition() const { return _temporaryMarkerPositionPercentage; }
    void setInterstitialMarkers(std::optional<std::vector<float>> markers);
    const std::optional<std::vector<float>>& interstitialMarkers() const { return _interstitialMarkers; }
    void setCurrentInterstitialIndex(int64_t index);
    int64_t currentInterstitialIndex() const { return _currentInterstitialIndex; }
    void setShowChapterMarks(bool show);
    bool showChapterMarks() const { return _showChapterMarkers; }

    // The three answers the bar's labels are placed by.
    pf::Rect rightEndCapFrame();
    pf::Rect rightEndCapExtensionFrame();
    pf::Rect leftEndCapRenderableArea();
    float playheadPosition();

    // What is drawn where, for the bar's labels and for tests.
    const std::string& badgeName() const { return _badgeName; }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    pf::Rect leftEndCapBounds() const { return _leftEndCapBounds; }
    pf::Rect leftEndCapExtensionBounds() const { return _leftEndCapExtensionBounds; }
    pf::Rect leftProgressEndCapBounds() const { return _leftProgressEndCapBounds; }
    pf::Rect rightProgressEndCapBounds() const { return _rightProgressEndCapBounds; }
    pf::Rect playheadBounds() const { return _playheadBounds; }
    pf::Rect playedBounds() const { return _blueAlreadyPlayedBounds; }
    pf::Rect leftBufferedBounds() const { return _leftWhiteBarBounds; }
    pf::Rect rightBufferedBounds() const { return _rightWhiteBarBounds; }
    pf::Rect leftUnbufferedBounds() const { return _leftGrayBarBounds; }
    pf::Rect rightUnbufferedBounds() const { return _rightGrayBarBounds; }
    pf::Rect rightUnbufferedCapBounds() const { return _rightGrayEndCapBounds; }
    pf::Rect chapterMarkerSpan() const { return _chapterMarkerBounds; }
    // The x of each chapter-mark line as drawn (half-pixel centred), the provisional mark's two.
    std::vector<double> chapterMarkLineXs() const;
    std::vector<double> temporaryMarkLineXs() const;
    // The picture the left progress cap draws: the played start or the unbuffered one.
    std::string leftProgressCapName() const;
    bool drawsRightUnbufferedCap() const;

    void layoutSubcontrols() override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

private:
    ~GXTransportLayer() override;

    KRXImage* _cachedImageForName(const std::string& name);
    pf::Rect fit(const std::string& name);
    void _updateLeftEnd();
    void _updateStaticFrames();
    void _updateDynamicFrames();
    void refreshStaticIfStale();
    void refreshDynamicIfStale();
    void draw(pf::GraphicsContext& context, const std::string& name, const pf::Rect& rect);
    void _drawChapterMarkersInContext(pf::GraphicsContext& context);
    void _drawInterstitialMarkersInContext(pf::GraphicsContext& context);

    bool _zeroDuration = false;
    bool _drawsBetweenLeftEdgeAndBufferEdge = true;
    bool _useWideLeftEndCap = false;
    bool _useWideRightEndCap = false;
    bool _playerStateHidden = false;
    float _percentComplete = 0;
    DownloadedRange _downloadedRange;
    int32_t _currentState = 0;
    std::map<std::string, pf::Ref<KRXImage>> _cachedImages;
    std::string _badgeName = "Left_Dark_End_Cap";
    pf::Rect _leftEndCapBounds, _rightEndCapBounds, _leftEndCapExtensionBounds, _rightEndCapExtensionBounds;
    pf::Rect _leftProgressEndCapBounds, _rightProgressEndCapBounds;
    pf::Rect _leftGrayBarBounds, _rightGrayBarBounds, _rightGrayEndCapBounds;
    pf::Rect _leftWhiteBarBounds, _rightWhiteBarBounds;
    pf::Rect _blueAlreadyPlayedBounds;
    pf::Rect _chapterMarkerBounds;
    std::optional<std::vector<float>> _chapterMarkers;
    std::optional<std::vector<float>> _interstitialMarkers;
    int64_t _currentInterstitialIndex = -1;
    float _temporaryMarkerPositionPercentage = 0;
    bool _showChapterMarkers = false;
    pf::Rect _playheadBounds;
    pf::Size _dynamicBounds, _staticBounds;
    pf::Ref<GXWaitSpinnerControl> _spinner;
};
