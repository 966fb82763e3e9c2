/*
 * Keeps a process-wide table from names to factories and builds an evaluation from it on request.
 * A mutex guards the table, and the base class supplies the answers that subclasses override.
 */
#include "platform/services/KRXEvaluation.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, KRXEvaluation::Factory, std::less<>> factories;
};

// Pages are evaluated off the main thread while kinds may still be registering.
Registry& registry() {
    // Never deleted, so lookups still work while static objects are being destroyed.
    static auto* shared = new Registry;
    return *shared;
}

}  // namespace

bool KRXEvaluation::eqUserInfo(const pf::Value&, const pf::Value&) { return false; }
// Not the negation of eqUserInfo: a subclass that overrides one must override the other too.
bool KRXEvaluation::neqUserInfo(const pf::Value&, const pf::Value&) { return false; }
bool KRXEvaluation::gtUserInfo(const pf::Value&, const pf::Value&) { return false; }
bool KRXEvaluation::gteUserInfo(const pf::Value&, const pf::Value&) { return false; }
bool KRXEvaluation::ltUserInfo(const pf::Value&, const pf::Value&) { return false; }
bool KRXEvaluation::lteUserInfo(const pf::Value&, const pf::Value&) { return false; }
bool KRXEvaluation::existsWithUserInfo(const pf::Value&) { return false; }

void KRXEvaluation::registerEvaluationClassForName(Factory factory, const std::string& name) {
    std::lock_guard guard(registry().lock);
    if (factory) registry().factories[name] = std::move(factory);
    else registry().factories.erase(name);
}

pf::Ref<KRXEvaluation> KRXEvaluation::evaluationForName(const std::string& name) {
    Factory factory;
    {
        std::lock_guard guard(registry().lock);
        auto it = registry().factories.find(name);
        if (it == registry().factories.end()) return nullptr;
        factory = it->second;
    }
    // Called on a copy outside the lock, so a factory may itself register or look up kinds without
    // deadlocking.
    return factory();
}
