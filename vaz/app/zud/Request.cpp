#include "vaz/app/zud/Request.h"

#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"

namespace duzuraz::zud {

int Request::type() const {
    if (value("object").isNull()) return ZUD::Error;
    if (!value("method").isNull()) return ZUD::Method;
    if (!value("property").isNull()) return hasPropertyValue() ? ZUD::SetProperty : ZUD::GetProperty;
    return ZUD::Error;
}

bool Request::hasPropertyValue() const { return mArguments && mArguments->hasKey("value"); }

Variant Request::value(const std::string& name) const {
    if (!mArguments) return Variant();
    std::optional<std::string> text = mArguments->value(name);
    return text ? Variant(*text) : Variant();
}

}  // namespace duzuraz::zud
