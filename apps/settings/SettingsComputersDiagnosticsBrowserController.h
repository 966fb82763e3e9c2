#pragma once

#include "platform/dnssd/NetService.h"
#include "platform/dnssd/NetServiceBrowser.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KRXDataServer;
class SettingsComputersDiagnosticsView;

// One Lanshare test, from its push to its pop: the computers that advertise Lanshare on the
// network (all, or only those of the box's group, told by their TXT record's "hG"), or the
// connection state of every shared library the box knows, which it connects for the test and
// disconnects afterwards (except the one playing). A row is one service object as the browser
// reports it, so equal names on two interfaces are two rows. Main thread.
class SettingsComputersDiagnosticsBrowserController : public GXViewController,
                                                      public GXListViewDataSource,
                                                      public GXListViewDelegate,
                                                      public pf::NetServiceBrowserDelegate,
                                                      public pf::NetServiceDelegate {
public:
    enum State : int32_t { kBrowseAll = 0, kBrowseGroup = 1, kShowStates = 2 };
    static constexpr const char* kLanshareServiceType = "_lanshare._tcp.";
    static constexpr double kResolveTimeout = 10;

    static pf::Ref<SettingsComputersDiagnosticsBrowserController> initWithDiagnosticState(State state);
    explicit SettingsComputersDiagnosticsBrowserController(State state);

    // The picture of a shared library's row: by the server's status and, for a server that is up,
    // by the status of its library client (none: no client); none for a status above 3.
    static std::optional<std::string> imageNameForStatus(int32_t serverStatus, std::optional<int32_t> clientStatus);

    State state() const { return _state; }
    bool isSearching() const { return _isSearching; }
    SettingsComputersDiagnosticsView* diagnosticsBrowserView() const { return _diagnosticsBrowserView.get(); }
    // The rows' texts, in order.
    std::vector<std::string> rowTexts() const;
    size_t resolvingCount() const { return _resolvingServices.size(); }

    void reload();
    void wasPopped() override;

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // Left empty on the box: the rows only show what was found; a select is taken and does nothing more.
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override { return true; }
    std::string accessibilityLabel() const override;

    void netServiceBrowserWillSearch(pf::NetServiceBrowser& browser) override;
    void netServiceBrowserDidFindServiceMoreComing(pf::NetServiceBrowser& browser, pf::NetService& service,
                                                   bool moreComing) override;
    void netServiceBrowserDidRemoveServiceMoreComing(pf::NetServiceBrowser& browser, pf::NetService& service,
                                                     bool moreComing) override;
    void netServiceBrowserDidNotSearch(pf::NetServiceBrowser& browser, int32_t error) override;
    void netServiceBrowserDidStopSearch(pf::NetServiceBrowser& browser) override;
    void netServiceDidResolveAddress(pf::NetService& service) override;
    void netServiceDidNotResolve(pf::NetService& service, int32_t error) override;

protected:
    ~SettingsComputersDiagnosticsBrowserController() override;

private:
    void _startLanshareListing();
    void _disconnectAllActiveClients();
    void _finishedResolving(pf::NetService& service);
    void _stopObserving();

    State _state;
    pf::Ref<SettingsComputersDiagnosticsView> _diagnosticsBrowserView;
    pf::Ref<pf::NetServiceBrowser> _netServiceBrowser;
    bool _isSearching = false;
    std::vector<pf::Ref<pf::NetService>> _foundServices;
    std::vector<pf::Ref<KRXDataServer>> _foundServers;
    std::vector<pf::Ref<pf::NetService>> _resolvingServices;
    std::vector<pf::Ref<pf::Object>> _observers;
};
