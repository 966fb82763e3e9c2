#include "vaz/app/zud/formatters/Formatter.h"

#include "vaz/app/zud/Response.h"

namespace duzuraz::zud {

Variant::VariantMap Formatter::createVariant(const Response& response) {
    Variant::VariantMap map;
    switch (response.type()) {
    case ZUD::Error:
        map["type"] = Variant("Error");
        break;
    case ZUD::Method:
        map["object"] = Variant(response.path());
        map["type"] = Variant("Method");
        map["method"] = Variant(response.method());
        map["returnValue"] = response.value();
        break;
    case ZUD::SetProperty:
    case ZUD::GetProperty:
        map["object"] = Variant(response.path());
        map["type"] = Variant(response.type() == ZUD::SetProperty ? "SetProperty" : "GetProperty");
        map["property"] = Variant(response.property());
        map["value"] = response.value();
        break;
    case ZUD::Event:
    case ZUD::ObjectSyncComplete:
        if (response.object()) map["object"] = Variant(response.path());
        map["type"] = Variant("Event");
        map["name"] = Variant(response.eventName());
        if (!response.value().isNull()) map["data"] = response.value();
        break;
    case ZUD::PropertyUpdate:
    case ZUD::ObjectSync:
        map["sync"] = Variant(response.type() == ZUD::ObjectSync);
        map["type"] = Variant("PropertyUpdate");
        if (response.object()) map["object"] = Variant(response.path());
        map["properties"] = response.value();
        break;
    }
    return map;
}

}  // namespace duzuraz::zud
