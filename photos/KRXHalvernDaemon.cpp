/*
 * Hands an authentication failure to the delegate if it still exists, then in either case to the
 * base class's own handling.
 */
#include "photos/KRXHalvernDaemon.h"

#include "platform/cloudphotos/CloudStreamPlatform.h"

void KRXHalvernDaemon::didReceiveAuthenticationFailureForPersonID(const std::string& personID) {
    if (pf::IRef<pf::CloudStreamDaemonDelegate> delegate = this->delegate().strongRef())
        delegate->daemonDidReceiveAuthenticationFailureForPersonID(this, personID);
    pf::CloudStreamDaemon::didReceiveAuthenticationFailureForPersonID(personID);
}
