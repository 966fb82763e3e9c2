#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rodo {
class RodoContext;
}

namespace duzuraz::zado {

class ZadoParameters;

class UserText : public archiving::Entity {
public:
    explicit UserText(const std::string& name = "usertext") : Entity(name) {}
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;
    const std::string& language() const { return mLanguage; }
    const std::string& text() const { return mText; }

private:
    std::string mLanguage;
    std::string mText;
};

// The service's error; the action id tells the client what to do about it.
class ZadoError : public archiving::Entity {
public:
    ZadoError() : Entity("error") {}
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;

    uint32_t code() const { return mCode; }
    const std::string& description() const { return mDescription; }
    uint8_t actionId() const { return mActionId; }
    uint32_t reasonCode() const { return mReasonCode; }
    const UserText& userText() const { return mUserText; }

private:
    uint32_t mCode = 0;
    std::string mDescription;
    uint8_t mActionId = 1;
    uint32_t mReasonCode = 0;
    UserText mUserText;
};

// The verdict of an answer; result classes of the messages read this first, then their own data.
class ZadoResult : public archiving::Entity {
public:
    ZadoResult() : Entity("result") {}
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;
    bool isSuccess() const { return mSuccess; }
    // A default error (action id 1) when the answer carried none.
    std::shared_ptr<ZadoError> getError() const;

protected:
    bool mSuccess = false;
    std::shared_ptr<ZadoError> mError;
};

class ZadoResponse : public archiving::Entity {
public:
    explicit ZadoResponse(const std::string& version = "2.11");
    ~ZadoResponse() override;

    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;
    virtual int postProcess() { return 1; }
    virtual void setRodoContext(std::shared_ptr<rodo::RodoContext> context) { mContext = std::move(context); }

    DZErrors sendError() const { return mSendError; }
    void setSendError(DZErrors error) { mSendError = error; }
    bool isParseSuccess() const { return mParseSuccess; }
    void setParseSuccess() { mParseSuccess = true; }
    uint32_t getClientTime() const { return mClientTime; }
    uint32_t getServerTime() const { return mServerTime; }
    void setResult(std::shared_ptr<ZadoResult> result) { mResult = std::move(result); }
    // The service's success counts only for an answer that also passed the clock check.
    bool isSuccess() const { return mParseSuccess && mResult && mResult->isSuccess(); }
    std::shared_ptr<ZadoError> getError() const;
    void installParameters() const;
    const std::shared_ptr<ZadoParameters>& parameters() const { return mParameters; }

protected:
    const std::shared_ptr<rodo::RodoContext>& context() const { return mContext; }
    std::shared_ptr<ZadoResult> mResult;
    uint32_t mClientTime = 0;
    uint32_t mServerTime = 0;

private:
    std::shared_ptr<ZadoParameters> mParameters;
    std::shared_ptr<rodo::RodoContext> mContext;
    std::string mVersion;
    DZErrors mSendError = DZErr_OK;
    bool mParseSuccess = false;
};

// The answer of a message that carries nothing but its status.
class EmptyResponse : public ZadoResponse {
public:
    EmptyResponse() : ZadoResponse("2.11") { setResult(std::make_shared<ZadoResult>()); }
};

}  // namespace duzuraz::zado
