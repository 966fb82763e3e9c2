/*
 * Holds the modes, settings and EDID properties of a video output and tells observers, by key
 * name, when a mode or setting changes. The main display is built on the first request, filled
 * with the EDID the kernel offers, and then shared. The mutex guards only the slot that holds it,
 * not the fields of the display. The setters here for single settings drop a value equal to the
 * current one, so observers get no notice without a change.
 */
#include "platform/graphics/PFDisplay.h"

#include "platform/graphics/PFDisplayMode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

static std::mutex mainDisplayMutex;
static pf::Ref<PFDisplay>& mainDisplaySlot = pf::neverDestroyed<PFDisplay>();

PFDisplay::PFDisplay(std::vector<pf::Ref<PFDisplayMode>> plainModes, std::vector<pf::Ref<PFDisplayMode>> virtualModes)
    : _plainModes(std::move(plainModes)), _virtualModes(std::move(virtualModes)) {
    // The first plain mode starts as the current one. Without plain modes it stays null, even when
    // there are virtual ones, and bounds() is then empty.
    if (!_plainModes.empty()) _currentMode = _plainModes.front();
}

PFDisplay::~PFDisplay() = default;

std::vector<pf::Ref<PFDisplayMode>> PFDisplay::parseModes(std::string_view text) {
    std::vector<pf::Ref<PFDisplayMode>> modes;
    size_t start = 0;
    // The comparison lets an empty text or a trailing comma give one last empty item, which fails
    // the scan and is skipped.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        unsigned w = 0, h = 0;
        char extra = 0;
        // Exactly two matches are wanted: the last field catches trailing text, so "1280x720p"
        // gives three and is skipped, while blanks around an entry do no harm. Each side must lie
        // between 1 and 16384.
        if (std::sscanf(item.c_str(), " %ux%u %c", &w, &h, &extra) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384)
            modes.push_back(PFDisplayMode::modeWithSize(w, h));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return modes;
}

pf::Ref<PFDisplay> PFDisplay::mainDisplay() {
    std::lock_guard lock(mainDisplayMutex);
    if (!mainDisplaySlot) {
        const char* plain = std::getenv("VIMMERA_DISPLAY_MODES");
        const char* extra = std::getenv("VIMMERA_DISPLAY_VIRTUAL_MODES");
        auto modes = plain ? parseModes(plain) : parseModes("1920x1080,1280x720");
        mainDisplaySlot = pf::make<PFDisplay>(std::move(modes), extra ? parseModes(extra) : std::vector<pf::Ref<PFDisplayMode>>{});
        // Done before the display is handed out, so no caller of mainDisplay sees a new display
        // whose EDID has not been looked for yet.
        mainDisplaySlot->loadEDIDFromSystem();
    }
    return mainDisplaySlot;
}

void PFDisplay::setMainDisplay(pf::Ref<PFDisplay> display) {
    std::lock_guard lock(mainDisplayMutex);
    mainDisplaySlot = std::move(display);
}

std::vector<pf::Ref<PFDisplayMode>> PFDisplay::availableModes() const {
    std::vector<pf::Ref<PFDisplayMode>> modes = _plainModes;
    if (_allowsVirtualModes) modes.insert(modes.end(), _virtualModes.begin(), _virtualModes.end());
    return modes;
}

// Matches by size, so the caller may pass a mode object of its own; the display stores the one
// from its list. Choosing the mode already in use succeeds without a notice.
bool PFDisplay::setCurrentMode(const PFDisplayMode* mode) {
    if (!mode) return false;
    for (auto& candidate : availableModes()) {
        if (!candidate->isEqual(*mode)) continue;
        if (_currentMode && _currentMode->isEqual(*candidate)) return true;
        _currentMode = candidate;
        notify("currentMode");
        return true;
    }
    return false;
}

void PFDisplay::setAllowsVirtualModes(bool allow) {
    if (allow == _allowsVirtualModes) return;
    _allowsVirtualModes = allow;
    // Without virtual modes the list offered is the same either way, so there is nothing to tell.
    if (!_virtualModes.empty()) notify("availableModes");
}

bool PFDisplay::setColorMode(std::string_view mode) {
    static const char* const known[] = {"auto", "YCbCr", "RGBLimitedRange", "RGBFullRange"};
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return mode == k; })) return false;
    if (mode == _colorMode) return true;
    _colorMode = std::string(mode);
    notify("colorMode");
    return true;
}

void PFDisplay::setPreferredRefreshRate(bool automatic, double hz) {
    // Kept as seconds per frame: 50 Hz becomes 0.02. Automatic, zero and negative rates all give
    // 1/60.
    double rate = automatic || hz <= 0 ? 1.0 / 60 : 1.0 / hz;
    if (rate == _refreshRate) return;
    _refreshRate = rate;
    notify("refreshRate");
}

void PFDisplay::setScalesRootLayer(bool scales) {
    if (scales == _scalesRootLayer) return;
    _scalesRootLayer = scales;
    notify("scalesRootLayer");
}

void PFDisplay::setOverscanInset(double fraction) {
    // NaN has to be caught first, since clamp would let it through. Infinity becomes 0 as well,
    // while a finite 0.4 becomes 0.25.
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 0.25) : 0.0;
    if (fraction == _overscanInset) return;
    _overscanInset = fraction;
    notify("overscanInset");
}

pf::Rect PFDisplay::bounds() const {
    if (!_currentMode) return pf::Rect();
    return pf::Rect(0, 0, _currentMode->width(), _currentMode->height());
}

void PFDisplay::setModes(std::vector<pf::Ref<PFDisplayMode>> plainModes, std::vector<pf::Ref<PFDisplayMode>> virtualModes) {
    _plainModes = std::move(plainModes);
    _virtualModes = std::move(virtualModes);
    notify("availableModes");
    // Read after the notice, because an observer may have chosen a mode during it. A current mode
    // whose size is still offered is kept; otherwise the first available mode takes over, or null
    // when there is none.
    auto modes = availableModes();
    bool stillThere = _currentMode && std::any_of(modes.begin(), modes.end(), [&](auto& m) { return m->isEqual(*_currentMode); });
    if (!stillThere) {
        _currentMode = modes.empty() ? nullptr : modes.front();
        notify("currentMode");
    }
}

void PFDisplay::addObserver(pf::IWeak<pf::DisplayObserver> observer) { _observers.push_back(std::move(observer)); }

void PFDisplay::removeObserver(const pf::DisplayObserver* observer) {
    // Also sweeps out observers that no longer exist. The pointer given is only compared, never
    // followed.
    std::erase_if(_observers, [&](auto& o) { return o.isNull() || o.unsafePtr() == observer; });
}

void PFDisplay::notify(std::string_view key) {
    // Keeps the display alive in case an observer drops the last reference to it. As the loop
    // walks a copy, an observer removed during the round may still get this one call if it is
    // alive.
    pf::Ref<PFDisplay> protectedThis(this);
    auto observers = _observers;  // an observer may remove itself
    for (auto& weak : observers)
        if (auto observer = weak.strongRef()) observer->displayDidChangeValueForKey(*this, key);
}

pf::Value PFDisplay::copyAVServiceProperty(std::string_view key) const { return _avService[key]; }

bool PFDisplay::setEDID(const pf::Bytes& edid) {
    // Cleared first, so that each early return leaves nothing behind from the television before.
    _avService = pf::Value();
    if (edid.empty()) return true;
    static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // EDID data comes in blocks of 128 bytes, the first opening with this fixed header. The size
    // is tested first so that the fixed offsets read below stay in range.
    if (edid.size() < 128 || edid.size() % 128 != 0 || !std::equal(header, header + 8, edid.begin())) return false;
    uint8_t sum = 0;
    // The bytes of a valid base block add up to 0 modulo 256. Extension blocks are not checked.
    for (size_t i = 0; i < 128; ++i) sum = uint8_t(sum + edid[i]);
    if (sum != 0) return false;  // the base block's checksum
    pf::Value properties = pf::Value::dictionary();
    properties.setObjectForKey(pf::Value(edid), "EDID");
    // Three letters of five bits each, high byte first, with 1 for A: the bytes 0x04 0x43 split
    // into 1, 2, 3 and give "ABC". A number outside 1 to 26 shows as "?".
    uint16_t maker = uint16_t(edid[8] << 8 | edid[9]);
    std::string pnp;
    for (int shift : {10, 5, 0}) {
        int letter = (maker >> shift) & 0x1F;
        pnp += (letter >= 1 && letter <= 26) ? char('A' + letter - 1) : '?';
    }
    properties.setObjectForKey(pf::Value(pnp), "ManufacturerPNPID");
    // Low byte first, unlike the maker's code: 0x34 0x12 gives 0x1234.
    properties.setObjectForKey(pf::Value(int64_t(edid[10] | edid[11] << 8)), "ProductID");
    if (edid[16] >= 1 && edid[16] <= 54) properties.setObjectForKey(pf::Value(int64_t(edid[16])), "WeekOfManufacture");
    // The byte counts from 1990, so 30 means 2020.
    properties.setObjectForKey(pf::Value(int64_t(edid[17]) + 1990), "YearOfManufacture");
    // The monitor-name descriptor, when one of the four holds it.
    for (size_t d = 54; d + 18 <= 126; d += 18) {
        // Descriptors start at 54, 72, 90 and 108. Three zero bytes set a text descriptor apart
        // from a timing, and the tag 0xFC marks the monitor's name.
        if (edid[d] || edid[d + 1] || edid[d + 2] || edid[d + 3] != 0xFC) continue;
        std::string name;
        // Up to 13 characters follow the five-byte head; a line feed ends a shorter name and
        // spaces may pad it.
        for (size_t i = d + 5; i < d + 18 && edid[i] != 0x0A; ++i)
            if (edid[i] >= 0x20 && edid[i] < 0x7F) name += char(edid[i]);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty()) properties.setObjectForKey(pf::Value(name), "Product");
    }
    _avService = properties;
    return true;
}

void PFDisplay::loadEDIDFromSystem() {
    std::error_code error;
    for (auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error)) {
        std::ifstream in(entry.path() / "edid", std::ios::binary);
        if (!in) continue;
        pf::Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Empty data must be passed over here, because setEDID takes it as a request to clear and
        // answers true, which would end the search at a connector with nothing to report.
        if (!data.empty() && setEDID(data)) return;
    }
}

