#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>

// Keys of the user info an evaluation is given: the expression's arguments (an array) and the
// feed resource to read from (an object value).
inline constexpr const char* kKRXEvaluationArgumentsKey = "kKRXEvaluationArgumentsKey";
inline constexpr const char* kKRXEvaluationFeedResourceKey = "kKRXEvaluationFeedResourceKey";

// One kind of comparison the box's rule expressions can name. Every operation answers NO unless
// a subclass knows better. Kinds are registered by name and made fresh for each use.
class KRXEvaluation : public pf::Object {
public:
    virtual bool eqUserInfo(const pf::Value& value, const pf::Value& userInfo);
    virtual bool neqUserInfo(const pf::Value& value, const pf::Value& userInfo);
    virtual bool gtUserInfo(const pf::Value& value, const pf::Value& userInfo);
    virtual bool gteUserInfo(const pf::Value& value, const pf::Value& userInfo);
    virtual bool ltUserInfo(const pf::Value& value, const pf::Value& userInfo);
    virtual bool lteUserInfo(const pf::Value& value, const pf::Value& userInfo);
    virtual bool existsWithUserInfo(const pf::Value& userInfo);

    using Factory = std::function<pf::Ref<KRXEvaluation>()>;
    // A later registration under the same name replaces the earlier one. Any thread.
    static void registerEvaluationClassForName(Factory factory, const std::string& name);
    // A new evaluation of the kind registered under the name; null when none is.
    static pf::Ref<KRXEvaluation> evaluationForName(const std::string& name);

    template <typename T> static void registerEvaluationClassForName(const std::string& name) {
        registerEvaluationClassForName([] { return pf::Ref<KRXEvaluation>(pf::make<T>()); }, name);
    }

protected:
    ~KRXEvaluation() override = default;
};
