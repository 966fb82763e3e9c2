#include "vaz/app/zud/bridge/DeviceBridge.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/bridge/SystemBridge.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-core/src/Utilities/StringTokenizer.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include <cassert>
#include <cstdlib>
#include <string>

namespace duzuraz::zud {

namespace Log = DURAdiroz::Log;
using DURAdiroz::TRACE_ZUD;

namespace {

enum Index {
    ESN, ESNPrefix, SDKVersion, UILanguages, UIVersion, Capability, CertificationVersion, Language,
    ParentalControlOverrideType, ParentalControlRating, ScreensaverOn, SoftwareVersion, VideoOutput,
};

const DzObject::PropertyInfo kProperties[] = {
    {"ESN", DzObject::Readable},
    {"ESNPrefix", DzObject::Readable},
    {"SDKVersion", DzObject::Readable},
    {"UILanguages", DzObject::ReadWrite},
    {"UIVersion", DzObject::ReadWrite},
    {"capability", DzObject::Readable},
    {"certificationVersion", DzObject::Readable},
    {"language", DzObject::Readable},
    {"parentalControlOverrideType", DzObject::Readable},
    {"parentalControlRating", DzObject::Readable},
    {"screensaverOn", DzObject::Readable},
    {"softwareVersion", DzObject::Readable},
    {"videoOutput", DzObject::Readable},
    {nullptr, 0},
};

const DzObject::Dispatch kMethods[] = {
    {nullptr, "checkParentalControlPIN", "", nullptr, {{"pin", "pin code", true}}},
    {nullptr, "showParentalControlAuthDialog", "", nullptr, {{"rating", "rating", true}}},
    {nullptr, "sendKey", "sends a key to the UI", nullptr, {{"key", "key to send", true}}},
    {nullptr, nullptr, nullptr, nullptr, {}},
};

std::shared_ptr<systemcontrol::SystemControl> control() { return systemcontrol::SystemControlRegistry::getSystemControl(); }
std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }

// Each profile by its service name; a profile the table does not name is left out.
Variant profileList(const std::vector<int32_t>& profiles) {
    Variant::VariantArray names;
    for (const int32_t profile : profiles)
        if (std::string name = util::profileToString(static_cast<ContentProfile>(profile)); !name.empty())
            names.push_back(Variant(name));
    return Variant(names);
}

Variant capabilityMap(const device::ISystem::Capability& c) {
    return Variant(Variant::VariantMap{
        {"audioProfiles", profileList(c.audioProfiles)},
        {"hasKeyboard", Variant(c.hasKeyboard)},
        {"hasOnScreenKeyboard", Variant(c.hasOnScreenKeyboard)},
        {"hasPointer", Variant(c.hasPointer)},
        {"maximumHorizontalDownscalingRatio", Variant(static_cast<double>(c.maximumHorizontalDownscalingRatio))},
        {"maximumSrcVideoFrameHeight", Variant(c.maximumSrcVideoFrameHeight)},
        {"maximumSrcVideoFrameWidth", Variant(c.maximumSrcVideoFrameWidth)},
        {"maximumVerticalDownscalingRatio", Variant(static_cast<double>(c.maximumVerticalDownscalingRatio))},
        {"minimumSrcVideoFrameHeight", Variant(c.minimumSrcVideoFrameHeight)},
        {"minimumSrcVideoFrameWidth", Variant(c.minimumSrcVideoFrameWidth)},
        {"subtitleNotificationLatency", Variant(static_cast<int32_t>(c.subtitleNotificationLatency))},
        {"subtitleProfiles", profileList(c.subtitleProfiles)},
        {"supportMarkupInSubtitleText", Variant(c.supportMarkupInSubtitleText)},
        {"supportRemoteControlRumbleEffect", Variant(c.supportRemoteControlRumbleEffect)},
        {"supportUiSoundEffect", Variant(c.supportUiSoundEffect)},
        {"supportVideoOverGraphics", Variant(c.supportVideoOverGraphics)},
        {"supportVideoSeamlessSwitch", Variant(c.supportVideoSeamlessSwitch)},
        {"tcpReceiveBufferSize", Variant(static_cast<int32_t>(c.tcpReceiveBufferSize))},
        {"videoProfiles", profileList(c.videoProfiles)},
        {"videoWindowHorizontalAlignment", Variant(c.videoWindowHorizontalAlignment)},
        {"videoWindowVerticalAlignment", Variant(c.videoWindowVerticalAlignment)},
    });
}

}  // namespace

DeviceBridge::DeviceBridge(DzObject* parent)
    : DzObject(Device, "device", parent, kProperties, kMethods), Listener(control().get()) {
    mSystem = dynamic_cast<SystemBridge*>(root()->findObject("vizo.system"));
    if (!mSystem) std::abort();  // "mSystem": the tree makes the system object first
}

// The listener base unregisters from the system control it was registered with.
DeviceBridge::~DeviceBridge() = default;

bool DeviceBridge::getProperty(int index, Variant* value) const {
    std::shared_ptr<systemcontrol::SystemControl> device = control();
    switch (index) {
    case SDKVersion:
        *value = getDuzurazVersion();
        return true;
    case UILanguages: {
        Variant::VariantArray languages;
        if (std::shared_ptr<config::SystemData> data = systemData())
            for (const std::string& language : data->languagePreferences()) languages.push_back(Variant(language));
        *value = Variant(languages);
        return true;
    }
    case UIVersion: {
        std::shared_ptr<config::SystemData> data = systemData();
        *value = Variant(data ? data->uiVersion() : std::string());
        return true;
    }
    default:
        break;
    }
    // The rest asks the device layer, which is installed before the bridge starts.
    if (!device) return false;
    switch (index) {
    case ESN: *value = Variant(device->getEsn()); return true;
    case ESNPrefix: *value = Variant(device->getEsnPrefix()); return true;
    case Capability: *value = capabilityMap(device->getCapability()); return true;
    // As decimal text, the form the channel's side reads.
    case CertificationVersion: *value = Variant(std::to_string(device->getCertificationVersion())); return true;
    case Language: *value = Variant(device->getLanguage()); return true;
    case ParentalControlOverrideType: *value = Variant(device->getParentalControlOverrideType()); return true;
    case ParentalControlRating: {
        uint32_t rating = 0;
        *value = device->getParentalControlRating(rating) == DZErr_OK ? Variant(static_cast<int32_t>(rating)) : Variant();
        return true;
    }
    case ScreensaverOn: *value = Variant(device->isScreensaverOn()); return true;
    case SoftwareVersion: *value = Variant(device->getSoftwareVersion()); return true;
    case VideoOutput: {
        uint32_t width = 1920;
        uint32_t height = 1080;
        (void)device->getVideoOutputResolution(width, height);
        *value = Variant(Variant::VariantMap{{"width", Variant(static_cast<int32_t>(width))},
                                             {"height", Variant(static_cast<int32_t>(height))}});
        return true;
    }
    default:
        return false;
    }
}

bool DeviceBridge::setProperty(int index, const Variant& value) {
    if (!value.isString()) return false;
    std::shared_ptr<config::SystemData> data = systemData();
    if (index == UILanguages) {
        std::vector<std::string> languages;
        util::StringTokenizer::tokenize(value.string(), languages, ",");
        if (data) data->setLanguagePreferences(languages);
        std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
        if (host && !host->vimmera() && !languages.empty()) host->setUserAccountPreferredLanguages(languages);
        updateUILanguages();
        return true;
    }
    if (index == UIVersion) {
        if (data) data->setUIVersion(value.string());
        return true;
    }
    return false;
}

Response DeviceBridge::invoke(const Request& request) {
    const std::string method = request.value("method").value<std::string>();
    bool present = false;
    if (method == "checkParentalControlPIN") {
        std::string pin = request.value<std::string>("pin", &present, "");
        if (!present) return invalidArgumentError("checkParentalControlPIN", "pin");
        std::shared_ptr<systemcontrol::SystemControl> device = control();
        const DZErrors result = device ? device->checkParentalControlPIN(pin) : DZErr_NotImplemented;
        std::fill(pin.begin(), pin.end(), '\0');
        if (result == DZErr_OK) return Response::createMethodCall(this, method, Variant(true));
        if (result == DZErr_Bad) return Response::createMethodCall(this, method, Variant(false));
        if (result == DZErr_NotImplemented) Log::error(TRACE_ZUD, "Device doesn't support checkParentalControlPIN");
        else Log::error(TRACE_ZUD, "Unexpected result from checkParentalControlPIN");
        return Response();
    }
    if (method == "showParentalControlAuthDialog") {
        const int rating = request.value<int>("rating", &present, 0);
        if (!present) return invalidArgumentError("showParentalControlAuthDialog", "rating");
        std::shared_ptr<systemcontrol::SystemControl> device = control();
        const DZErrors result = device ? device->showParentalControlAuthDialog(static_cast<uint32_t>(rating)) : DZErr_NotImplemented;
        if (result == DZErr_OK) return Response::createMethodCall(this, method, Variant(true));
        if (result == DZErr_NotImplemented) Log::error(TRACE_ZUD, "Device doesn't support showParentalControlAuthDialog");
        else Log::error(TRACE_ZUD, "Unexpected result from showParentalControlAuthDialog");
        return Response();
    }
    if (method == "sendKey") {
        const std::string key = request.value<std::string>("key", &present, "");
        if (!present) return invalidArgumentError("sendKey", "key");
        (void)sendEvent("keypress", Variant("key." + key));
        return Response::createMethodCall(this, method, Variant());
    }
    return DzObject::invoke(request);
}

void DeviceBridge::updateUILanguages() { propertiesUpdated({UILanguages}); }

void DeviceBridge::capabilityChanged() { propertiesUpdated({Capability}); }
void DeviceBridge::videoOutputResolutionChanged() { propertiesUpdated({VideoOutput}); }
void DeviceBridge::screensaverStateChanged() { propertiesUpdated({ScreensaverOn}); }
void DeviceBridge::languageChanged() { propertiesUpdated({Language}); }
void DeviceBridge::parentalControlRatingChanged() { propertiesUpdated({ParentalControlRating}); }

void DeviceBridge::notifyParentalControlAuthResult(bool success) {
    (void)sendEvent("notifyParentalControlAuthResult", Variant(success));
}

void DeviceBridge::commandReceived(const std::string& command) {
    // Commands are the interface's as a whole: they come from "vizo", not from the device.
    if (DzObject* vizo = parent()) (void)vizo->sendEvent("commandReceived", Variant(command));
}

}  // namespace duzuraz::zud
