/*
 * Links power transitions to point-to-point queues. Each request becomes a PowerRequest kernel
 * object that holds its queue weakly, and its handle joins a static list. Transition walks that
 * list under the manager's mutex and writes one POWER_BROADCAST into each queue whose mask
 * includes PBT_TRANSITION. The message-queue functions create, read and close PointToPointQueue
 * objects through KernelObject handles, and stopping a request closes its object and drops its
 * handle from the list.
 */
#include "wince/PowerManager.h"

#include "wince/Kernel.h"
#include "wince/PointToPointQueue.h"

#include <algorithm>

namespace wince {

namespace {

// A request of power notifications into one queue. The queue is held weakly: closing it ends
// the deliveries even while the request is still open.
class PowerRequest final : public KernelObject {
public:
    PowerRequest(std::weak_ptr<PointToPointQueue> queue, DWORD notifications)
        : m_queue(std::move(queue))
        , m_notifications(notifications)
    {
    }

    void deliver(const POWER_BROADCAST& broadcast)
    {
        // A bitwise test: POWER_NOTIFY_ALL takes every message, and a mask without
        // PBT_TRANSITION's bit takes no transition.
        if (!(m_notifications & broadcast.Message))
            return;
        if (auto queue = m_queue.lock())
            queue->write(&broadcast, sizeof broadcast); // a full queue loses the message
    }

private:
    std::weak_ptr<PointToPointQueue> m_queue;
    DWORD m_notifications;
};

std::vector<HANDLE>& requests()
{
    // The handles of open requests; transition, request and stop touch the list only under the
    // manager's mutex.
    static std::vector<HANDLE> handles;
    return handles;
}

}

PowerManager& PowerManager::instance()
{
    static PowerManager manager;
    return manager;
}

void PowerManager::transition(DWORD flags)
{
    POWER_BROADCAST broadcast {};
    broadcast.Message = PBT_TRANSITION;
    broadcast.Flags = flags;
    std::lock_guard lock(m_mutex);
    for (HANDLE handle : requests()) {
        // A handle with no PowerRequest behind it is skipped.
        if (auto request = KernelObject::get<PowerRequest>(handle))
            request->deliver(broadcast);
    }
}

HANDLE PowerManager::request(HANDLE queue, DWORD notifications)
{
    auto target = KernelObject::get<PointToPointQueue>(queue);
    if (!target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Added before the lock is taken, so a transition already running does not see this request
    // yet.
    HANDLE handle = KernelObject::add(std::make_shared<PowerRequest>(target, notifications));
    std::lock_guard lock(m_mutex);
    requests().push_back(handle);
    return handle;
}

bool PowerManager::stop(HANDLE request)
{
    std::lock_guard lock(m_mutex);
    if (!KernelObject::close<PowerRequest>(request))
        return false;
    auto& all = requests();
    all.erase(std::remove(all.begin(), all.end(), request), all.end());
    return true;
}

HANDLE CreateMsgQueue(LPCWSTR name, const MSGQUEUEOPTIONS* options)
{
    // Named queues connect processes on the device; nothing here needs one.
    if (name || !options || options->dwSize != sizeof(MSGQUEUEOPTIONS) || options->dwMaxMessages == 0
        || options->cbMaxMessage == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // bReadAccess is stored as given; ReadMsgQueue refuses a queue created without it.
    return KernelObject::add(std::make_shared<PointToPointQueue>(options->dwMaxMessages, options->cbMaxMessage, options->bReadAccess != 0));
}

BOOL ReadMsgQueue(HANDLE queue, void* buffer, DWORD bufferBytes, DWORD* bytesRead, DWORD timeoutMs, DWORD* flags)
{
    auto target = KernelObject::get<PointToPointQueue>(queue);
    if (!target || !target->readAccess() || !buffer || !bytesRead) {
        // An unknown handle fails with ERROR_INVALID_HANDLE. A queue without read access, a null
        // buffer or a null byte count fails with ERROR_INVALID_PARAMETER.
        SetLastError(target ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!target->read(buffer, bufferBytes, *bytesRead, timeoutMs))
        return FALSE;
    // No flags are reported for any message.
    if (flags)
        *flags = 0;
    return TRUE;
}

BOOL CloseMsgQueue(HANDLE queue)
{
    if (KernelObject::close<PointToPointQueue>(queue))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HANDLE RequestPowerNotifications(HANDLE queue, DWORD notifications)
{
    return PowerManager::instance().request(queue, notifications);
}

DWORD StopPowerNotifications(HANDLE request)
{
    // Returns an error code, not a BOOL: ERROR_SUCCESS when the request was closed.
    return PowerManager::instance().stop(request) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}
