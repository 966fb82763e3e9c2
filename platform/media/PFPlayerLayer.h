#pragma once

#include "platform/graphics/PFLayer.h"

#include <string>

class PFPlayer;

namespace pf {
class Image;
}  // namespace pf

inline constexpr const char* PFLayerVideoGravityResize = "resize";
inline constexpr const char* PFLayerVideoGravityResizeAspect = "resizeAspect";
inline constexpr const char* PFLayerVideoGravityResizeAspectFill = "resizeAspectFill";

// A layer that shows its player's frames, subtitles drawn in, scaled by its video gravity.
// "readyForDisplay" (observable) turns true with the first frame of the current item and false
// when the player moves to another item. Frames replace each other without the implicit
// animation other contents get; subclasses may choose actions of their own in
// defaultActionForKey.
class PFPlayerLayer : public PFLayer {
public:
    static pf::Ref<PFPlayerLayer> playerLayerWithPlayer(pf::Ref<PFPlayer> player);
    PFPlayerLayer();

    PFPlayer* player() const { return _player.get(); }
    void setPlayer(pf::Ref<PFPlayer> player);
    bool isReadyForDisplay() const { return _readyForDisplay; }
    const std::string& videoGravity() const { return contentsGravity(); }
    void setVideoGravity(const std::string& gravity) { setContentsGravity(gravity); }

    // From the player, on the main thread.
    void displayFrame(pf::Ref<pf::Image> frame);
    void playerItemDidChange();

    pf::Value valueForKey(const std::string& key) const override;
    pf::Ref<pf::Object> defaultActionForKey(std::string_view key) const override;

protected:
    ~PFPlayerLayer() override;

private:
    void setReadyForDisplay(bool ready);
    pf::Ref<PFPlayer> _player;
    bool _readyForDisplay = false;
};
