#include "vaz/vurozu-core/src/ZADO/ZadoRequestScript.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <map>
#include <mutex>

namespace duzuraz::zado {

namespace {

struct Scripted {
    ZadoRequestScript::Reply reply = ZadoRequestScript::Reply::None;
    uint32_t serverTime = 0;
};

struct Script {
    std::mutex mutex;
    std::map<std::string, Scripted> replies;
    std::vector<std::string> calls;
};

Script& script() {
    static Script* s = new Script();  // reached from worker threads until the process ends
    return *s;
}

// What a scripted exchange obtained, as an answer that passed its checks.
class ScriptedResponse : public EmptyResponse {
public:
    ScriptedResponse(bool success, uint32_t serverTime) {
        struct Result : ZadoResult {
            explicit Result(bool success) { mSuccess = success; }
        };
        setResult(std::make_shared<Result>(success));
        mServerTime = serverTime;
        setParseSuccess();
    }
};

}  // namespace

void ZadoRequestScript::setReply(const std::string& request, Reply reply, uint32_t serverTime) {
    Script& s = script();
    std::lock_guard guard(s.mutex);
    s.replies[request] = Scripted{reply, serverTime};
}

void ZadoRequestScript::reset() {
    Script& s = script();
    std::lock_guard guard(s.mutex);
    s.replies.clear();
    s.calls.clear();
}

std::vector<std::string> ZadoRequestScript::calls() {
    Script& s = script();
    std::lock_guard guard(s.mutex);
    return s.calls;
}

std::shared_ptr<ZadoResponse> ZadoRequestScript::exchange(const std::string& request, IZadoInternal& zado) {
    Scripted scripted;
    {
        Script& s = script();
        std::lock_guard guard(s.mutex);
        s.calls.push_back(request);
        if (auto found = s.replies.find(request); found != s.replies.end()) scripted = found->second;
    }
    switch (scripted.reply) {
    case Reply::None: return nullptr;
    case Reply::Success: return std::make_shared<ScriptedResponse>(true, scripted.serverTime);
    case Reply::Failure: return std::make_shared<ScriptedResponse>(false, scripted.serverTime);
    case Reply::Hang:
        while (zado.wait(1)) {
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace duzuraz::zado
