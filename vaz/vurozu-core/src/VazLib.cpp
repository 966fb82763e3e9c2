/*
 * Brings the client core's process-wide services up and down and runs its one-shot service
 * requests. The public methods mostly forward to VazLibImpl, whose constructor fills the
 * registries that the rest of the code reads; start adds the log sink, the worker and media
 * control, and stop removes them. Requests go through runOne or registerDevice, which build a
 * transaction for the call and reduce its reply to an error code. Deactivation clears the stored
 * credentials under the authentication lock.
 */
#include "vaz/vurozu-core/src/VazLib.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/IRegister.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/Utilities/NetworkType.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicWorker.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "vaz/vurozu-core/src/ZADO/PeriodicAuthRenew.h"
#include "vaz/vurozu-core/src/ZADO/PeriodicPing.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/ZadoDeactivateChecker.h"
#include "vaz/vurozu-core/src/ZADO/ZadoLogSink.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegister.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "vaz/vurozu-core/src/ZADO/DeviceDuzurazIDRequest.h"
#include "vaz/vurozu-core/src/ZADO/ProvisionRequest.h"
#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"
#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include <functional>

namespace duzuraz {

using config::Configuration;
using config::SystemData;
using config::SystemDataRegistry;
using crypto::RodoCryptoFactory;
using DURAdiroz::ScopedLock;
using DURAdiroz::ScopedReadWriteLock;
namespace Log = DURAdiroz::Log;

namespace {

using Reply = std::shared_ptr<zado::ZadoResponse>;
using Transaction = zado::Transaction;

// A null reply counts as a failure, so DZErr_OK also tells the caller that the reply can be
// dereferenced.
DZErrors resultOf(const Reply& reply) { return reply && reply->isSuccess() ? DZErr_OK : DZErr_ZADOResponseFailed; }

void clearManifestCache() { mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->clearManifestCache(); }

}  // namespace

// Owns what start creates. The services themselves sit in process-wide registries, so a second
// instance would replace the first one's entries.
class VazLib::VazLibImpl {
public:
    explicit VazLibImpl(const std::string& caFilePath);
    ~VazLibImpl();

    DZErrors start(std::shared_ptr<zado::IZadoHandler> handler);
    DZErrors stop();
    void deactivate();
    void deactivateAll();
    DZErrors registerDevice(const std::shared_ptr<zado::IZadoHandler>& handler,
                            const std::function<std::shared_ptr<zado::RegisterResponse>(zado::IZadoInternal&)>& registration);
    // `reply` may be null when the caller needs only the error code.
    DZErrors runOne(const std::shared_ptr<zado::IZadoHandler>& handler,
                    const std::function<Reply(const Transaction&)>& request, Reply* reply = nullptr);

    // Set exactly while started: start refuses to run when it is present, and stop empties it.
    std::shared_ptr<util::PeriodicWorker> mWorker;
    std::unique_ptr<zado::ZadoLogSink> mLogSink;

private:
    // Remembers whether the destructor still has an HTTP library to clean up; after a failed init
    // the constructor has already done it.
    bool mHttpUp = false;
};

// Construction order matters: the configuration that the system data loads reads its file
// through the system control, and the crypto factory reads its keys from that configuration.
VazLib::VazLibImpl::VazLibImpl(const std::string& caFilePath) {
    device::DeviceLib::init();
    systemcontrol::SystemControlRegistry::setSystemControl(std::make_shared<systemcontrol::SystemControl>());
    auto systemData = std::make_unique<SystemData>();
    systemData->setEncryptionType(SystemData::FULL_ENCRYPTION);
    SystemDataRegistry::instance().reset(std::move(systemData));
    rodo::RODOLib::init();
    // A failure here does not end the construction: it is logged, and the authorization set-up
    // below still runs.
    const DZErrors http = http::HttpLib::init(caFilePath);
    mHttpUp = http == DZErr_OK;
    if (!mHttpUp) {
        Log::error(DURAdiroz::TRACE_STARTUP, "Unable to start the HTTP library: %s", DZErrName::lookup(http));
        // Nothing half made is left for streams to use: they then answer DZErr_Uninitialized.
        http::HttpLib::cleanup();
    }
    zado::ZadoRegistry::setAuthorizationManager(std::make_shared<zado::ZadoAuthorizationManager>());
    zado::ZadoAuthorizationManager::installReauthorization();
}

// The reverse order. The configuration is written out while the system control that stores it
// is still there, and the system data that holds the configuration goes before it.
VazLib::VazLibImpl::~VazLibImpl() {
    (void)stop();
    zado::ZadoAuthorizationManager::removeReauthorization();
    zado::ZadoRegistry::setAuthorizationManager(nullptr);
    // Skipped after a failed init, which would otherwise be cleaned up twice.
    if (mHttpUp) http::HttpLib::cleanup();
    rodo::RODOLib::cleanup();
    config::DeviceAccounts::cleanup();
    SystemDataRegistry::instance().reset();
    Configuration::cleanup();
    systemcontrol::SystemControlRegistry::setSystemControl(nullptr);
    device::DeviceLib::cleanup();
}

// Both checks come before any change, so a refused call leaves a running library as it was. The
// log sink comes first and media control last, when the persistor and the worker are already in
// place.
DZErrors VazLib::VazLibImpl::start(std::shared_ptr<zado::IZadoHandler> handler) {
    if (!handler) return DZErr_BadParameter;
    if (mWorker) return DZErr_InvalidStateTransition;

    util::NetworkType networkType;
    const util::NetworkType::InterfaceMap interfaces = networkType.constructInterfaceMap();
    // From here on everything logged reaches the upload.
    mLogSink = std::make_unique<zado::ZadoLogSink>();
    // The registry may be empty; the interface map is then dropped and the start goes on.
    if (std::shared_ptr<SystemData> systemData = SystemDataRegistry::instance().get())
        systemData->setInterfaceMap(interfaces);
    // The date and time are those at which this source file was compiled, not necessarily the rest
    // of the library.
    Log::info(DURAdiroz::TRACE_STARTUP, "Booting: BUILD_DATE %s, BUILD_TIME %s, VERSION_NUMBER %s\n", __DATE__,
              __TIME__, kVersion);
    Log::Message startup(DURAdiroz::TRACE_STARTUP, Log::Info, Log::Message::Startup);
    startup.setTag(Log::CommonTags::sdkver, kVersion);
    startup.send();

    // The service's "drop your credentials" answers reach the stored authentication.
    util::AuthHelpers::installErrorActions();
    zado::AuthRenewRequest::installErrorActions();
    // The persistor and the worker share the caller's handler, so it stays alive at least until
    // stop lets go of both.
    zado::ZadoRegistry::setPlaydataPersistor(std::make_shared<zado::ZadoPlaydataPersistor>(handler));
    mWorker = std::make_shared<util::PeriodicWorker>(handler);
    // The sink exists before the worker so that it can catch the messages above; only now does it
    // get the worker.
    mLogSink->setPeriodicWorker(mWorker);
    mWorker->submitAction(std::make_shared<PeriodicAuthRenew>());
    mWorker->submitAction(std::make_shared<PeriodicPing>());
    mediacontrol::MediaControlRegistry::setMediaControl(std::make_shared<mediacontrol::MediaControl>());
    mediacontrol::IMovieHeaderDownload::setShared(std::make_shared<mediacontrol::CdnMovieHeaderDownload>());
    return DZErr_OK;
}

// Also called by the destructor, whether or not start ran or stop was called before. That is why
// the sink and the worker are tested first, while the other steps simply set their entries to null
// again. The result is DZErr_OK in each case.
DZErrors VazLib::VazLibImpl::stop() {
    mediacontrol::IMovieHeaderDownload::setShared(nullptr);
    // The titles' header downloads end with the library, before the process's own statics go.
    mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(nullptr);
    clearManifestCache();
    mediacontrol::MediaControlRegistry::setMediaControl(nullptr);
    if (mLogSink) {
        // The sink gives up the worker and is destroyed before the shutdown below, so it cannot
        // hand work to a worker that is ending.
        mLogSink->setPeriodicWorker(nullptr);
        mLogSink.reset();
    }
    if (mWorker) {
        // Gives a running transaction up to 5 seconds. Emptying mWorker afterwards is what allows
        // another start.
        mWorker->shutdown(kWorkerShutdownSeconds);
        mWorker.reset();
    }
    // Removed only after the worker has shut down, so that a transaction finishing in that time
    // still finds the persistor.
    zado::ZadoRegistry::setPlaydataPersistor(nullptr);
    zado::ZadoTracker::shutdown();
    return DZErr_OK;
}

// Forgets the current credentials and keeps the rest of the configuration, unlike deactivateAll.
// Without system data there is nothing to clear.
void VazLib::VazLibImpl::deactivate() {
    std::shared_ptr<SystemData> systemData = SystemDataRegistry::instance().get();
    if (!systemData) return;
    {
        // Transactions hold this lock for reading: they see the old state or the cleared one.
        ScopedReadWriteLock auth(systemData->mAuthLock, true);
        RodoCryptoFactory::setEphemeralKeys({}, {});
        RodoCryptoFactory::setKeys({}, {});
        systemData->setAuthData({}, {}, 0);
        systemData->setStreamDownloadSpeedRecord("");
        // The account's DuzurazID pair would otherwise keep identifying the device to the service.
        systemData->setDuzurazID({});
    }
    // Runs after the block above has ended and released mAuthLock.
    clearManifestCache();
}

// Wipes the whole configuration, the stored playdata and the device accounts as well as the
// credentials. The wait for the worker is limited to 5 seconds and its result ignored, so a busy
// worker delays the wipe but does not prevent it.
void VazLib::VazLibImpl::deactivateAll() {
    std::shared_ptr<SystemData> systemData = SystemDataRegistry::instance().get();
    if (!systemData) return;
    // A background exchange still running (the start-up log upload) would otherwise write what it
    // learnt (the certificate caches) after the wipe.
    if (mWorker) (void)mWorker->waitUntilIdle(kWorkerShutdownSeconds);
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    // Taken after the wait, not before: transactions need this lock for reading, so a worker
    // awaited with it held for writing could not finish. Keep the order of the two locks,
    // mAuthLock and then the configuration, since code taking them the other way round could
    // deadlock with this.
    ScopedReadWriteLock auth(systemData->mAuthLock, true);
    ScopedLock configurationHold(*configuration);
    RodoCryptoFactory::setEphemeralKeys({}, {});
    RodoCryptoFactory::setKeys({}, {});
    // While the configuration still holds the ticket, so that the deregistration is announced
    // and the registered flag removed, as a single deactivation does.
    systemData->setAuthData({}, {}, 0);
    configuration->clear();
    // start installs the persistor and stop removes it, so there may be none to clear.
    if (std::shared_ptr<zado::IPlaydataPersistor> persistor = zado::ZadoRegistry::getPlaydataPersistor())
        persistor->clear();
    // The account selection and the account list are renewed after the wipe and with both locks
    // still held, so code that takes either lock does not meet the half-finished state.
    systemData->setCurrentDeviceAccount("");
    config::DeviceAccounts::instance()->load();
    clearManifestCache();
}

// Runs one request on a fresh transaction and waits for its answer. Without a handler nothing is
// sent and `reply` is left untouched.
DZErrors VazLib::VazLibImpl::runOne(const std::shared_ptr<zado::IZadoHandler>& handler,
                                    const std::function<Reply(const Transaction&)>& request, Reply* reply) {
    if (!handler) return DZErr_BadParameter;
    const Transaction zado = std::make_shared<zado::Zado>(handler, 0);
    Reply answer = request(zado);
    // Handed over before it is judged, so the caller gets a failed or null answer too.
    if (reply) *reply = answer;
    return resultOf(answer);
}

// Provisioning and registration share one transaction and run in this order. `registration` is
// called at most once, before this method returns, and not at all when provisioning failed.
DZErrors VazLib::VazLibImpl::registerDevice(
    const std::shared_ptr<zado::IZadoHandler>& handler,
    const std::function<std::shared_ptr<zado::RegisterResponse>(zado::IZadoInternal&)>& registration) {
    if (!handler) return DZErr_BadParameter;
    const Transaction zado = std::make_shared<zado::Zado>(handler, 0);
    // A device that needs provisioning and could not get it has nothing to register under.
    std::shared_ptr<zado::ProvisionResponse> provisioned = zado::provisionForDevice(zado);
    // A null result means that no provisioning was needed and lets the registration go on; a
    // result that was not stored ends it here.
    if (provisioned && !provisioned->stored()) return DZErr_ZADOResponseFailed;
    // A success that could not be read, or whose credentials were not stored, registered nothing.
    return registration(*zado)->stored() ? DZErr_OK : DZErr_ZADOResponseFailed;
}

VazLib::VazLib(const std::string& caFilePath) : mImpl(std::make_unique<VazLibImpl>(caFilePath)) {}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// VazLibImpl.
VazLib::~VazLib() = default;

DZErrors VazLib::start(std::shared_ptr<zado::IZadoHandler> handler) { return mImpl->start(std::move(handler)); }

DZErrors VazLib::stop() { return mImpl->stop(); }

// Answers false when no system data is installed.
bool VazLib::isRegistered() const {
    std::shared_ptr<SystemData> systemData = SystemDataRegistry::instance().get();
    return systemData && systemData->isRegistered();
}

void VazLib::deactivate() { mImpl->deactivate(); }

void VazLib::deactivateAll() { mImpl->deactivateAll(); }

// Returns what start registered last; stop sets the registry's entry to null.
std::shared_ptr<mediacontrol::IMediaControl> VazLib::getMediaControl() {
    return mediacontrol::MediaControlRegistry::getMediaControl();
}

// Each call makes a new object that belongs to the caller.
std::unique_ptr<IRegister> VazLib::getRegister() { return std::make_unique<DURAdiroz::ZadoRegister>(); }

DZErrors VazLib::getDeviceDuzurazID(std::shared_ptr<zado::IZadoHandler> handler) {
    return mImpl->runOne(handler, zado::DeviceDuzurazIDRequest::execute);
}

// The lambda may capture the strings by reference because registerDevice runs it before returning
// and does not keep it.
DZErrors VazLib::registerByEmailPassword(const std::string& email, const std::string& password,
                                         std::shared_ptr<zado::IZadoHandler> handler) {
    return mImpl->registerDevice(handler, [&](zado::IZadoInternal& zado) {
        return zado::RegisterRequest::byEmailPassword(zado, email, password);
    });
}

DZErrors VazLib::registerByDuzurazID(const std::string& duzurazId, const std::string& secureDuzurazId,
                                     std::shared_ptr<zado::IZadoHandler> handler) {
    return mImpl->registerDevice(handler, [&](zado::IZadoInternal& zado) {
        return zado::RegisterRequest::byDuzurazID(zado, duzurazId, secureDuzurazId);
    });
}

// On any failure `serverTime` keeps its old value.
DZErrors VazLib::pingDuzuraz(std::shared_ptr<zado::IZadoHandler> handler, uint32_t* serverTime) {
    Reply reply;
    const DZErrors result = mImpl->runOne(
        handler, [](const Transaction& zado) { return zado::PingRequest::execute(*zado); }, &reply);
    // DZErr_OK implies a non-null reply, as resultOf checks it, so `reply` needs no test of its
    // own.
    if (result == DZErr_OK && serverTime) *serverTime = reply->getServerTime();
    return result;
}

// Goes straight to the checker without using mImpl, so it does not depend on start.
DZErrors VazLib::massDeactivationCheck(DeactivateListener& listener) {
    return zado::ZadoDeactivateChecker::check(listener);
}

// Borrowed, not owned: null before start, and dangling once stop has destroyed the sink.
const zado::ZadoLogSink* VazLib::zadoLogSink() const { return mImpl->mLogSink.get(); }

}  // namespace duzuraz
