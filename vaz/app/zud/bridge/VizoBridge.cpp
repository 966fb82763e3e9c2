#include "vaz/app/zud/bridge/VizoBridge.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDConfiguration.h"
#include "vaz/app/zud/bridge/DeviceBridge.h"
#include "vaz/app/zud/bridge/LogBridge.h"
#include "vaz/app/zud/bridge/MediaBridge.h"
#include "vaz/app/zud/bridge/RegistrationBridge.h"
#include "vaz/app/zud/bridge/StorageBridge.h"
#include "vaz/app/zud/bridge/SystemBridge.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"

#include "platform/foundation/JSON.h"

namespace duzuraz::zud {

namespace {

const DzObject::PropertyInfo kProperties[] = {
    {"bootUrl", DzObject::Readable},
    {"debug", DzObject::Readable},
    {nullptr, 0},
};

const DzObject::Dispatch kMethods[] = {
    {nullptr, "getConfigList", "", nullptr, {}},
    {nullptr, "setConfigData", "", nullptr, {{"name", "", true}, {"data", "", true}}},
    {nullptr, "quit", "", nullptr, {}},
    {nullptr, nullptr, nullptr, nullptr, {}},
};

}  // namespace

VizoBridge::VizoBridge(DzObject* parent, VazLib* vazLib) : DzObject(Vizo, "vizo", parent, kProperties, kMethods) {
    // Each attaches itself last, so this is the order of the tree, of describe and of the sync.
    mSystem = new SystemBridge(this);
    mDevice = new DeviceBridge(this);
    mRegistration = new RegistrationBridge(this, vazLib);
    mMedia = new MediaBridge(this, vazLib);
    mLog = new LogBridge(this);
    mStorage = new StorageBridge(this);
}

bool VizoBridge::getProperty(int index, Variant* value) const {
    switch (index) {
    case 0: *value = Variant(ZUDConfiguration::getUIBootUrl()); return true;
    case 1: *value = Variant(false); return true;
    default: return false;
    }
}

Response VizoBridge::invoke(const Request& request) {
    const std::string method = request.value("method").value<std::string>();
    if (method == "getConfigList") {
        Variant::VariantArray names;
        if (std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get())
            for (const std::string& name : systemData->serviceFiles()) names.push_back(Variant(name));
        (void)sendEvent("config", Variant(names));
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "setConfigData") {
        bool present = false;
        const std::string name = request.value<std::string>("name", &present, "");
        if (!present) return invalidArgumentError("setConfigData", "name");
        const std::string data = request.value<std::string>("data", &present, "");
        if (!present) return invalidArgumentError("setConfigData", "data");
        StringMap pairs;
        (void)pairs.setQuery(data, false);
        config::SystemData::ParameterMap parameters;
        for (int i = 0; i < pairs.count(); ++i) parameters[*pairs.key(i)] = pairs.value(i, std::string()).value();
        if (std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get())
            systemData->setServiceParameters(name, parameters);
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "quit") {
        if (ZUD* zud = ZUD::instance()) zud->sendAboutToQuit();
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "notify") {
        bool present = false;
        const std::string prefix = request.value<std::string>("prefix", &present, "");
        if (!present) return invalidArgumentError("notify", "prefix");
        const std::string type = request.value<std::string>("type", &present, "");
        if (!present) return invalidArgumentError("notify", "type");
        const std::string parameters = request.value<std::string>("parameters", &present, "");
        DzObject* target = prefix == "vizo" ? this : findObject("vizo." + prefix);
        if (!target) {
            DURAdiroz::Log::error(DURAdiroz::TRACE_ZUD, "notify: no object called %s", prefix.c_str());
            return Response();
        }
        Variant::VariantMap event{{"type", Variant(type)}};
        if (!parameters.empty()) {
            Variant converted;
            if (std::optional<pf::Value> parsed = pf::JSONObjectWithData(std::string_view(parameters)))
                idClassToVariant(*parsed, converted);
            event["parameters"] = converted;
        }
        (void)target->sendEvent("notify", Variant(event));
        return Response::createMethodCall(this, method, Variant());
    }
    return DzObject::invoke(request);
}

}  // namespace duzuraz::zud
