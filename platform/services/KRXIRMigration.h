#pragma once

// The names the shell and the preferences migration tool share: the shell posts the start and
// waits for one of the two answers; the tool moves the remote's domain to the shell's user.
namespace pf {

inline constexpr const char* kKRXIRMigrationStartNotification = "com.zelto.vimmera.krxmigration.start";
inline constexpr const char* kKRXIRMigrationFinishNotification = "com.zelto.vimmera.krxmigration.finish";
inline constexpr const char* kKRXIRMigrationNoChangesNotification =
    "com.zelto.vimmera.krxmigration.finish.no-changes";
inline constexpr const char* kKRXIRPreferencesDomain = "com.zelto.VimmeraIR";
inline constexpr const char* kKRXIRMigrationTargetUser = "mobile";

}  // namespace pf
