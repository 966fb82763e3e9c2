#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

// Reports every update attempt to the update-monitoring service: each stage the engine passes
// and the attempt's outcome, which for an apply is only known once the box has restarted into
// the new system. Each report is a GET to the monitoring URL of the store bag with the attempt's
// facts as query parameters. Attempts are tied together by a random identifier kept in the
// preferences and, across a restore (which erases them), in a file of the cache folder.
// Main thread.
class KRXSWUDiagnosticMonitor final : public pf::Object {
public:
    // The engine's calls; they make the instance on first use.
    static void prepareForUpdateToOSBuild(const std::string& build, bool forRestore, bool triggeredManually);
    static void noteStage(const std::string& stage);
    // "<cache>/KRXLastRestoreID"; the start-up erase keeps this file.
    static std::string lastRestoreFilePath();
    // Fills the engine's and the erase step's slot; the instance is still made on first use.
    static void installShared();

    static bool _isCancelStage(const std::string& stage);
    static bool _isFailedStage(const std::string& stage);
    static bool _isFinalStage(const std::string& stage);

    // The instance, made when missing; tests read its facts.
    static pf::Ref<KRXSWUDiagnosticMonitor> _instance();
    // Drops the instance (a pending retry or answer then changes nothing).
    static void resetForTesting();

    bool isInternalBuild() const { return _isInternalBuild; }
    const std::string& fromOSBuild() const { return _fromOSBuild; }
    const std::string& toOSBuild() const { return _toOSBuild; }
    bool isRestore() const { return _isRestore; }
    bool triggeredManually() const { return _triggeredManually; }
    const std::string& uuid() const { return _uuid; }
    const std::string& baseURL() const { return _baseURL; }

    // Use _instance().
    KRXSWUDiagnosticMonitor();

private:
    ~KRXSWUDiagnosticMonitor() override = default;

    void _readLastRestoreFile();
    void _processNewUpdateAttemptToOSBuild(const std::string& build, bool forRestore, bool triggeredManually);
    void _noteStage(const std::string& stage);
    // `attempt` is the identifier the parameters were built with; the answer acts only while it
    // is still the current attempt.
    void _issueRequestForStage(const std::string& stage, const std::string& attempt, const pf::Value& parameters,
                               int retryDelay);
    void _stageCompleted(const std::string& stage, const std::string& attempt);
    void _processUpdateAttemptCompleted();
    void _processAppRestart();
    const std::string& _baseURLFound();
    pf::Value _parametersForStage(const std::string& stage) const;

    bool _isInternalBuild = false;
    std::string _fromOSBuild;
    std::string _toOSBuild;
    bool _isRestore = false;
    bool _triggeredManually = false;
    std::string _uuid;
    std::string _baseURL;
};
