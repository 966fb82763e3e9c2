#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/graphics/DisplayObserver.h"

#include <string>
#include <string_view>
#include <vector>

class PFDisplayMode;
class PFScreenMode;

// The video output: the modes the connected television accepts (plain ones, and virtual ones
// offered only while allowed), the current mode, the colour mode ("auto", "YCbCr",
// "RGBLimitedRange", "RGBFullRange") and the refresh rate. On this machine the modes come from
// $VIMMERA_DISPLAY_MODES ("1920x1080,1280x720"; an empty value is an unplugged display) and
// $VIMMERA_DISPLAY_VIRTUAL_MODES, else a 1920 x 1080 and a 1280 x 720 mode.
class PFDisplay final : public pf::Object {
public:
    PFDisplay(std::vector<pf::Ref<PFDisplayMode>> plainModes, std::vector<pf::Ref<PFDisplayMode>> virtualModes);
    static pf::Ref<PFDisplay> mainDisplay();
    // Replaces the main display (tests, and the window output when it learns the real screen).
    static void setMainDisplay(pf::Ref<PFDisplay> display);
    // Reads "1920x1080,1280x720"; malformed entries are skipped.
    static std::vector<pf::Ref<PFDisplayMode>> parseModes(std::string_view text);

    PFDisplayMode* currentMode() const { return _currentMode.get(); }
    // Only a mode among the available ones is taken; answers whether it was.
    bool setCurrentMode(const PFDisplayMode* mode);
    std::vector<pf::Ref<PFDisplayMode>> availableModes() const;
    bool allowsVirtualModes() const { return _allowsVirtualModes; }
    void setAllowsVirtualModes(bool allow);
    const std::string& colorMode() const { return _colorMode; }
    // Unknown names are refused.
    bool setColorMode(std::string_view mode);
    // Seconds per frame; 0 when unknown.
    double refreshRate() const { return _refreshRate; }
    // The display services' setting: automatic, or a fixed rate in Hz.
    void setPreferredRefreshRate(bool automatic, double hz);
    const std::string& uniqueId() const { return _uniqueId; }
    void setUniqueId(std::string id) { _uniqueId = std::move(id); }
    // Applies the current settings to the output.
    void update() { ++_updateCount; }
    int updateCount() const { return _updateCount; }
    // The current mode's size at the origin; zero when unplugged.
    pf::Rect bounds() const;
    // The root context: on, the root layer is drawn scaled to fill the display; off, it is shown
    // at its own size. The window system decides; outputs follow ("scalesRootLayer").
    bool scalesRootLayer() const { return _scalesRootLayer; }
    void setScalesRootLayer(bool scales);
    // Overscan compensation: the fraction of the frame's width and height left black at each
    // edge, the picture shrunk about its centre into the rest, so that a television that crops
    // its input still shows the picture's edges; 0 shows the frame edge to edge. The settings
    // decide; outputs follow ("overscanInset"). Outside 0 to 0.25 is taken as the nearer end.
    double overscanInset() const { return _overscanInset; }
    void setOverscanInset(double fraction);
    // What compensation takes off each edge: the margin a television that overscans crops.
    static constexpr double kOverscanCompensationInset = 0.025;

    // The HDMI audio-video service's properties of the connected television: "EDID" (data) and,
    // read from it, "ProductID", "WeekOfManufacture", "YearOfManufacture", "ManufacturerPNPID"
    // and "Product". Null for a property it does not report.
    pf::Value copyAVServiceProperty(std::string_view key) const;
    // Replaces the properties with those read from `edid`; empty data clears them. Malformed
    // data gives no properties at all (answers false).
    bool setEDID(const pf::Bytes& edid);
    // Sets the properties as they stand (tests, and services that report more).
    void setAVServiceProperties(pf::Value properties) { _avService = std::move(properties); }
    // Reads the first connector's EDID that the kernel reports (/sys/class/drm/*/edid).
    void loadEDIDFromSystem();

    // A television plugged in, out or swapped: new mode lists.
    void setModes(std::vector<pf::Ref<PFDisplayMode>> plainModes, std::vector<pf::Ref<PFDisplayMode>> virtualModes);

    void addObserver(pf::IWeak<pf::DisplayObserver> observer);
    void removeObserver(const pf::DisplayObserver* observer);

private:
    ~PFDisplay() override;
    void notify(std::string_view key);

    std::vector<pf::Ref<PFDisplayMode>> _plainModes;
    std::vector<pf::Ref<PFDisplayMode>> _virtualModes;
    pf::Ref<PFDisplayMode> _currentMode;
    bool _allowsVirtualModes = false;
    std::string _colorMode = "auto";
    double _refreshRate = 1.0 / 60;
    std::string _uniqueId = "VIMMERA-DISPLAY-1";
    int _updateCount = 0;
    bool _scalesRootLayer = true;
    double _overscanInset = 0;
    std::vector<pf::IWeak<pf::DisplayObserver>> _observers;
    pf::Value _avService;
};

// Code that reaches the screen through this header keeps working.
#include "platform/graphics/PFScreen.h"
