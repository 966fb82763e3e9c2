/*
 * Turns an asynchronous store request into a blocking call: the calling thread sleeps on a
 * condition variable until the connection's callback has filled in the answer.
 */
#include "UniversalQueuemark/QMKConnectionAnswer.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

#include <condition_variable>
#include <mutex>

// 0 stands for no HTTP response at all, so callers can test status ranges without a null check.
int QMKConnectionAnswer::status() const { return response ? response->statusCode() : 0; }

QMKConnectionAnswer QMKSendRequestAndWait(const pf::Ref<QVMutableURLRequestProperties>& properties) {
    QMKConnectionAnswer answer;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [&](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            std::lock_guard lock(mutex);
            answer = {std::move(data), std::move(response), std::move(error)};
            done = true;
            // Notified with the mutex still held: the waiter cannot return, and so end the life of
            // these stack objects, before the notification is made.
            answered.notify_all();
        });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return done; });
    return answer;
}
