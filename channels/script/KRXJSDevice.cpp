#include "channels/script/KRXJSDevice.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSView.h"
#include "merchants/KRXMerchant.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreFront.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <cctype>
#include <mutex>

namespace {

constexpr const char* kClassName = "Device";

struct NameSlot {
    std::mutex lock;
    std::function<std::string()> provider;
};
NameSlot& nameSlot() {
    static auto* slot = new NameSlot();
    return *slot;
}

std::string channelIdentifier(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    std::string nameSpace = context && context->merchant() ? context->merchant()->identifier().value_or("") : "";
    return KRXDevice::channelIdentifierForNamespace(nameSpace);
}

JSValueRef udid(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    _KRXLog(1, kKRXJSLogComponent, "DEPRECATED krx.device.udid; Use krx.device.idForVendor instead");
    return KRXJSValueMakeString(js, channelIdentifier(js));
}

JSValueRef idForVendor(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return KRXJSValueMakeString(js, KRXJSDeviceVendorIdentifierFromChannelIdentifier(channelIdentifier(js)));
}

JSValueRef displayName(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    std::function<std::string()> provider;
    {
        std::lock_guard guard(nameSlot().lock);
        provider = nameSlot().provider;
    }
    return KRXJSValueMakeString(js, provider ? provider() : std::string());
}

JSValueRef screenFrame(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    double width = 1280, height = 720;
    if (GXDisplayManager* manager = GXDisplayManager::existingInstance()) {
        if (pf::Ref<GXDisplayMode> mode = manager->currentMode()) {
            width = mode->width();
            height = mode->height();
        }
    }
    return KRXJSRectObjectMake(js, 0, 0, width, height);
}

JSValueRef language(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) { return KRXJSValueMakeString(js, pf::systemLanguage()); }

JSValueRef preferredVideoFormat(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return KRXJSValueMakeString(js, KRXSettingsFacade::sharedInstance()->preferHDVideo() ? "HD" : "SD");
}

JSValueRef preferredVideoPreviewFormat(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return KRXJSValueMakeString(js, KRXSettingsFacade::sharedInstance()->preferHDPreviews() ? "HD" : "SD");
}

JSValueRef isInRetailDemoMode(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return JSValueMakeBoolean(js, KRXDevice::isStoreDemoMode());
}

JSValueRef softwareVersion(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return KRXJSValueMakeString(js, KRXVersionInfo::versionSoftware());
}

JSValueRef storeFrontCountryCode(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return KRXJSValueMakeString(js, KRXStoreFront::sharedInstance()->countryCode());
}

JSClassRef deviceClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes fixed = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;
        static const JSStaticValue values[] = {
            {"udid", udid, nullptr, fixed},
            {"idForVendor", idForVendor, nullptr, fixed},
            {"displayName", displayName, nullptr, fixed},
            {"screenFrame", screenFrame, nullptr, fixed},
            {"language", language, nullptr, fixed},
            {"preferredVideoFormat", preferredVideoFormat, nullptr, fixed},
            {"preferredVideoPreviewFormat", preferredVideoPreviewFormat, nullptr, fixed},
            {"isInRetailDemoMode", isInRetailDemoMode, nullptr, fixed},
            {"softwareVersion", softwareVersion, nullptr, fixed},
            {"storeFrontCountryCode", storeFrontCountryCode, nullptr, fixed},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticValues = values;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

JSValueRef KRXJSMakeDeviceObject(KRXJSContext& context, JSContextRef js) {
    context.setClassForName(deviceClass(), kClassName);
    return JSObjectMake(js, deviceClass(), nullptr);
}

void KRXJSDeviceSetDisplayNameProvider(std::function<std::string()> provider) {
    std::lock_guard guard(nameSlot().lock);
    nameSlot().provider = std::move(provider);
}

std::string KRXJSDeviceVendorIdentifierFromChannelIdentifier(const std::string& identifier) {
    if (identifier.size() < 32) return "";
    std::string hex;
    for (size_t i = 0; i < 32; ++i) {
        const char c = char(std::toupper(static_cast<unsigned char>(identifier[i])));
        if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
        hex += c;
    }
    // A name-based UUID's version and variant, so that the text is a well-formed UUID.
    hex[12] = '5';
    hex[16] = "89AB"[std::stoi(std::string(1, hex[16]), nullptr, 16) & 3];
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" + hex.substr(20, 12);
}
