#pragma once

#include "platform/base/Value.h"

#include <atomic>

// Error keys of the flash statistics.
inline constexpr const char* kKRXNANDInfoErrorKey = "com.zelto.NANDInfo.Error";
inline constexpr const char* kKRXNANDInfoErrorMessageKey = "com.zelto.NANDInfo.ErrorMessage";

// The keys of the statistics themselves (number values).
inline constexpr const char* kNANDInfoExportVersionKey = "com.zelto.NANDInfo.ExportVersion";
inline constexpr const char* kNANDInfoDriverVersionKey = "com.zelto.NANDInfo.DriverVersion";
inline constexpr const char* kNANDInfoNumVirtualBlocksKey = "com.zelto.NANDInfo.NumVirtualBlocks";
inline constexpr const char* kNANDInfoPagesPerVirtualBlockKey = "com.zelto.NANDInfo.PagesPerVirtualBlock";
inline constexpr const char* kNANDInfoBytesPerPageKey = "com.zelto.NANDInfo.BytesPerPage";
inline constexpr const char* kNANDInfoNumLogicalReadsKey = "com.zelto.NANDInfo.NumLogicalReads";
inline constexpr const char* kNANDInfoNumLogicalWritesKey = "com.zelto.NANDInfo.NumLogicalWrites";
inline constexpr const char* kNANDInfoNumFreeVirtualBlocksKey = "com.zelto.NANDInfo.NumFreeVirtualBlocks";
inline constexpr const char* kNANDInfoNumWearLevelOpsKey = "com.zelto.NANDInfo.NumWearLevelOps";
inline constexpr const char* kNANDInfoNumPhysicalReadsKey = "com.zelto.NANDInfo.NumPhysicalReads";
inline constexpr const char* kNANDInfoNumPhysicalWritesKey = "com.zelto.NANDInfo.NumPhysicalWrites";
inline constexpr const char* kNANDInfoNumPhysicalErasesKey = "com.zelto.NANDInfo.NumPhysicalErases";
inline constexpr const char* kNANDInfoNumNodesFreeKey = "com.zelto.NANDInfo.NodesFree";
inline constexpr const char* kNANDInfoNumNodesTotalKey = "com.zelto.NANDInfo.NodesTotal";
// Whole weeks, whatever the name says.
inline constexpr const char* kNANDInfoFormatWeeksSince2000Key = "com.zelto.NANDInfo.formatDaysSince2000";
inline constexpr const char* kNANDInfoNumSleepOpsKey = "com.zelto.NANDInfo.NumSleepOps";
inline constexpr const char* kNANDInfoHighEnduranceBlockEraseCountKey =
    "com.zelto.NANDInfo.HighEnduranceBlockEraseCount";
inline constexpr const char* kNANDInfoBlocksPerVirtualBlock = "com.zelto.NANDInfo.BlocksPerVirtualBlock";
inline constexpr const char* kNANDInfoReadsBeforeErasureKeys[5] = {
    "com.zelto.NANDInfo.ReadsBeforeErasure0", "com.zelto.NANDInfo.ReadsBeforeErasure50000",
    "com.zelto.NANDInfo.ReadsBeforeErasure100000", "com.zelto.NANDInfo.ReadsBeforeErasure150000",
    "com.zelto.NANDInfo.ReadsBeforeErasure200000"};

// The host's wear readings, which the drivers' statistics have no key for: an eMMC device's two
// life-time estimates (its steps: 1 for up to 10 % of its life used … 10 for up to 100 %, 11
// beyond) and its pre-EOL state (1 normal, 2 warning, 3 urgent); an NVMe controller's share of
// its life used (%), its spare blocks left (%), its critical-warning bits and its media errors.
inline constexpr const char* kNANDInfoLifeTimeEstimateAKey = "com.zelto.NANDInfo.LifeTimeEstimateA";
inline constexpr const char* kNANDInfoLifeTimeEstimateBKey = "com.zelto.NANDInfo.LifeTimeEstimateB";
inline constexpr const char* kNANDInfoPreEOLInfoKey = "com.zelto.NANDInfo.PreEOLInfo";
inline constexpr const char* kNANDInfoPercentageUsedKey = "com.zelto.NANDInfo.PercentageUsed";
inline constexpr const char* kNANDInfoAvailableSpareKey = "com.zelto.NANDInfo.AvailableSpare";
inline constexpr const char* kNANDInfoCriticalWarningsKey = "com.zelto.NANDInfo.CriticalWarnings";
inline constexpr const char* kNANDInfoMediaErrorsKey = "com.zelto.NANDInfo.MediaErrors";

// The flash-storage statistics reader: string keys with number values, or a dictionary with the
// error keys above. The reader installs itself with setShared(); while none is, there are no
// statistics and the reports that use them say so.
class KRXNANDInfoInterface {
public:
    virtual ~KRXNANDInfoInterface() = default;
    virtual pf::Value copyNANDInfo() = 0;

    // Not owned.
    static KRXNANDInfoInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXNANDInfoInterface* reader) { sharedSlot().store(reader, std::memory_order_release); }

private:
    static std::atomic<KRXNANDInfoInterface*>& sharedSlot() {
        static std::atomic<KRXNANDInfoInterface*> slot{nullptr};
        return slot;
    }
};
