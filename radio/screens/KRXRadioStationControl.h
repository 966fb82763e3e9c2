#pragma once

#include "platform/base/Date.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/services/KRXDataCollection.h"
#include "radio/service/KRXRadioStationImageLoader.h"
#include "radio/service/KRXStackAttributes.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXMediaShelfViewCell.h"

#include <optional>
#include <vector>

namespace pf {
class AttributedString;
class Notification;
}  // namespace pf
class GXAutoScrollingTextControl;
class GXImageControl;
class GXReflectionControl;
class GXTextControl;
class KRXImageControl;
class KRXStackItemControl;

// The tile of one radio station: its artwork as a stack of pictures leaning towards a vanishing
// point, its name, the followers of a personal station, a speaker on the station that plays, and
// on the main menu's shelf a reflection and a shadow. The create-station style shows a picture of
// its own instead. A sponsored station measures how long its tile is wholly on screen and reports
// that impression to the radio data client.
class KRXRadioStationControl final : public GXControl,
                                     public KRXRadioStationImageLoaderDelegate,
                                     public GXMediaShelfViewCell,
                                     public pf::KeyValueObserver {
public:
    static constexpr int kFlatStateUnknown = 0;
    static constexpr int kFlatStateFlat = 1;
    static constexpr int kFlatStateNotFlat = 2;

    // `station` may be null for the create-station tile.
    KRXRadioStationControl(const pf::Ref<KRXDataCollection>& station, uint32_t style);

    static double heightForStyle(uint32_t style) { return KRXStackAttributes::heightForStyle(style); }
    static pf::Size imageSizeForStyle(uint32_t style) { return KRXStackAttributes::imageSizeForStyle(style); }
    static pf::Ref<KRXStackAttributes> stackAttributesForStyle(uint32_t style) {
        return KRXStackAttributes::stackAttributesForStyle(style);
    }

    const pf::Ref<KRXDataCollection>& radioStation() const { return _radioStation; }
    uint32_t style() const { return _style; }
    const pf::Ref<KRXStackAttributes>& stackAttributes() const { return _stackAttributes; }
    KRXRadioStationImageLoader* imageLoader() const { return _imageLoader.get(); }

    GXControl* perspectiveTargetView() const;
    void setPerspectiveTargetView(GXControl* view);
    pf::Point vanishingPoint() const { return _vanishingPoint; }
    // In the perspective target's coordinates, 1920 x 1080 design units.
    void setVanishingPoint(pf::Point point) { _vanishingPoint = point; }
    const pf::Ref<pf::Object>& positionAction() const { return _positionAction; }
    void setPositionAction(pf::Ref<pf::Object> action);

    bool isSponsoredStation() const { return _sponsoredStation; }
    int sponsoredStationFlatState() const { return _sponsoredStationFlatState; }
    bool isMeasuringSponsoredImpression() const { return _sponsoredStationTimeStamp.has_value(); }
    bool showsPuddleShadow() const { return _showsPuddleShadow; }
    void setShowsPuddleShadow(bool shows);

    // The views, for the screens that hold the tile.
    KRXStackItemControl* primaryStationImageView() const { return _primaryStationImageView.get(); }
    GXReflectionControl* primaryReflection() const { return _primaryReflection.get(); }
    GXImageControl* addStationView() const { return _addStationView.get(); }
    GXTextControl* stationNameView() const { return _stationNameView.get(); }
    GXAutoScrollingTextControl* stationNameMarqueeView() const { return _stationNameMarqueeView.get(); }
    GXTextControl* followersTextView() const { return _followersTextView.get(); }
    GXImageControl* speakerView() const { return _speakerView.get(); }
    KRXImageControl* puddleShadow() const { return _puddleShadow.get(); }
    const std::vector<pf::Ref<KRXStackItemControl>>& stackItems() const { return _stackItems; }

    // How far stack item `index` moves from the artwork's middle for a tile centred at `center`
    // (perspective target coordinates, screen units).
    pf::Point relativeOffsetOfItemAtIndexWithCenter(double index, pf::Point center) const;
    void updateForChangedDistanceFromVanishingPoint() { updateForChangedDistanceFromVanishingPointAnimated(false); }
    void updateForChangedDistanceFromVanishingPointAnimated(bool animated);

    // GXControl.
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;
    void layoutSubcontrols() override;
    pf::Rect focusCursorFrame() const override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    std::string accessibilityLabel() const override;

    // GXMediaShelfViewCell.
    void hideTextLayers() override;
    void setImageEdgeAntialiasingEnabled(bool enabled) override;
    void setLayerFlatState(bool flat) override;

    // KRXRadioStationImageLoaderDelegate.
    void stationImageLoaderDidLoadPrimaryImageStackImages(KRXRadioStationImageLoader& loader,
                                                          const pf::Ref<KRXImage>& primaryImage,
                                                          const std::vector<pf::Ref<KRXImage>>& stackImages) override;

    // pf::KeyValueObserver: the tile's own layer moved or changed size.
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

    void _setNeedsSponsoredStationReportingUpdate();
    void _updateSponsoredStationReporting();
    bool _isImageFullyVisible() const;
    bool _isCurrentPlayingStation() const;

private:
    ~KRXRadioStationControl() override;

    void setSpeakerView(pf::Ref<GXImageControl> view);
    void _updateSubviews();
    pf::Ref<pf::AttributedString> _attributedStationName() const;
    pf::Rect _artworkFrame() const;
    void _setCursorFrameOf(GXControl& view, const pf::Rect& frame);
    pf::Point _centerInPerspectiveTargetViewCoordinates() const;
    void _applyLayoutToItemAtIndexCenterInPerspectiveTargetViewCoordinates(KRXStackItemControl& item, size_t index,
                                                                           pf::Point center);
    void _sponsoredReportingTrigger(pf::Notification* notification);
    void _stopObservingOwnGeometry();

    pf::Ref<KRXDataCollection> _radioStation;
    uint32_t _style;
    pf::Ref<KRXStackAttributes> _stackAttributes;
    pf::Ref<KRXRadioStationImageLoader> _imageLoader;

    pf::Ref<KRXStackItemControl> _primaryStationImageView;
    pf::Ref<GXReflectionControl> _primaryReflection;
    pf::Ref<GXImageControl> _addStationView;
    pf::Ref<GXTextControl> _stationNameView;
    pf::Ref<GXAutoScrollingTextControl> _stationNameMarqueeView;
    pf::Ref<GXTextControl> _followersTextView;
    pf::Ref<GXImageControl> _speakerView;
    pf::Ref<KRXImageControl> _puddleShadow;
    std::vector<pf::Ref<KRXStackItemControl>> _stackItems;

    pf::Weak<GXControl> _perspectiveTargetView;
    pf::Point _vanishingPoint;
    pf::Ref<pf::Object> _positionAction;

    bool _sponsoredStation = false;
    int _sponsoredStationFlatState = kFlatStateUnknown;
    // When the sponsored tile came wholly into view: the wall date the ad engine is told, and the
    // monotonic seconds its time on screen is counted from.
    struct ImpressionStart {
        pf::Date date;
        double uptime = 0;
    };
    std::optional<ImpressionStart> _sponsoredStationTimeStamp;
    bool _sponsoredSelectorScheduled = false;
    bool _observingGeometry = false;
    // Set while the tile goes out of the window or away: nothing counts as visible then.
    bool _leaving = false;
    bool _showsPuddleShadow = false;
};
