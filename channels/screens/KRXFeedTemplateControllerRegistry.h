#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <map>
#include <string>

class GXController;

// The screens that store pages name by class: the store screens' templates table gives a
// template's class name, and the class's maker builds the screen from the page dictionary (null
// when the page cannot be shown). Screens register their class at start-up. Main thread.
class KRXFeedTemplateControllerRegistry {
public:
    using Maker = pf::Ref<GXController> (*)(const pf::Value& page);

    KRXFeedTemplateControllerRegistry() = delete;

    // A later maker for the same class takes the place of the earlier one.
    static void registerClass(const std::string& className, Maker maker) {
        if (maker) makers()[className] = maker;
        else makers().erase(className);
    }
    // Null for a class that is not registered.
    static Maker makerForClassName(const std::string& className) {
        auto found = makers().find(className);
        return found == makers().end() ? nullptr : found->second;
    }

private:
    static std::map<std::string, Maker>& makers() {
        static std::map<std::string, Maker> table;
        return table;
    }
};
