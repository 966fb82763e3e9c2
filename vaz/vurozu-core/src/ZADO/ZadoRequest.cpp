#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPayload.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <vector>

namespace duzuraz::zado {

using archiving::CollectionEntity;
using archiving::InputArchive;
using archiving::OutputArchive;
using archiving::PrimitiveEntity;

namespace {

std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }

class LanguagePreference : public archiving::Entity {
public:
    LanguagePreference() : Entity("language") {}
    LanguagePreference(uint32_t index, const std::string& tag) : Entity("language"), mIndex(index), mTag(tag) {}
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override {
        archive << PrimitiveEntity<uint32_t>("index", mIndex) << PrimitiveEntity<std::string>("bcp47", mTag);
    }

private:
    uint32_t mIndex = 0;
    std::string mTag;
};

class PreferredLanguages : public archiving::Entity {
public:
    PreferredLanguages(const std::vector<std::string>& app, const std::string& platform)
        : Entity("preferredlanguages"), mApp(app), mPlatform(platform) {}
    bool empty() const { return mApp.empty() && mPlatform.empty(); }
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override {
        if (!mApp.empty()) {
            std::vector<LanguagePreference> items;
            for (size_t i = 0; i < mApp.size(); ++i) items.emplace_back(static_cast<uint32_t>(i), mApp[i]);
            archiving::writeList(archive, "appselectedlanguages", items);
        }
        if (!mPlatform.empty())
            archiving::writeList(archive, "platformselectedlanguages", std::vector<LanguagePreference>{{0, mPlatform}});
    }

private:
    std::vector<std::string> mApp;
    std::string mPlatform;
};

// Built afresh for every write; the header is never read back.
class ZadoHeader : public archiving::Entity {
public:
    ZadoHeader(std::shared_ptr<rodo::RodoContext> context, uint32_t clientTime, uint32_t serverTime,
               const std::string& version)
        : Entity("header"), mContext(std::move(context)), mClientTime(clientTime), mServerTime(serverTime),
          mVersion(version) {}
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override {
        std::shared_ptr<config::SystemData> data = systemData();
        if (!data) return;
        archive << PrimitiveEntity<std::string>("softwareversion", data->softwareVersion())
                << PrimitiveEntity<std::string>("uiversion", data->uiVersion())
                << PrimitiveEntity<uint32_t>("certificationversion", data->certificationVersion());
        std::string platform;
        if (auto control = systemcontrol::SystemControlRegistry::getSystemControl()) platform = control->getLanguage();
        PreferredLanguages languages(data->languagePreferences(), platform);
        if (!languages.empty()) archive << languages;
        if (std::unique_ptr<ZadoPayload> payload = makePayload(mContext, mClientTime, mServerTime, mVersion))
            archive << *payload;
    }

    static std::unique_ptr<ZadoPayload> makePayload(const std::shared_ptr<rodo::RodoContext>& context,
                                                    uint32_t clientTime, uint32_t serverTime,
                                                    const std::string& version) {
        if (!context) return nullptr;
        auto inner = archiving::ArchiveFactory::getBufferedOutputArchive();
        if (!inner) return nullptr;
        *inner << ClientServerTimes(clientTime, serverTime);
        return std::make_unique<ZadoPayload>(context, inner->getBuffer(), true, version);
    }

private:
    std::shared_ptr<rodo::RodoContext> mContext;
    uint32_t mClientTime;
    uint32_t mServerTime;
    std::string mVersion;
};

}  // namespace

ZadoRequest::ZadoRequest(const std::string& name, const std::string& version)
    : Entity("request"), mName(name),
      mVersion(name == "authorization" ? "2.11.2" : version.empty() ? defaultZadoVersion() : version) {
    setAttribute("xmlns:zado", namespaceUri() + mVersion);
    takeTimes();
}

ZadoRequest::~ZadoRequest() = default;

void ZadoRequest::takeTimes() {
    if (std::shared_ptr<config::SystemData> data = systemData()) {
        mServerTime = data->predictedServerTime();
        mClientTime = data->systemTime();
    }
}

bool ZadoRequest::readValue(InputArchive&) { return false; }

void ZadoRequest::writeValue(OutputArchive& archive) const {
    archive << ZadoHeader(mContext, mClientTime, mServerTime, mVersion);
}

std::shared_ptr<rodo::RodoContext> ZadoRequest::createRodoContext() {
    std::shared_ptr<config::SystemData> data = systemData();
    return std::make_shared<rodo::RodoContext>(data ? data->cTicket() : rodo::Bytes(), rodo::Bytes(), rodo::Bytes());
}

void ZadoRequest::updateHeader(ZadoResponse& response) {
    takeTimes();
    mContext = createRodoContext();
    response.setRodoContext(mContext);
}

bool ZadoRequest::isPrepared() const {
    std::unique_ptr<ZadoPayload> payload = ZadoHeader::makePayload(mContext, mClientTime, mServerTime, mVersion);
    return payload && !payload->getValue().empty();
}

}  // namespace duzuraz::zado
