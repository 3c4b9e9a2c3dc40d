/*
 * Chooses the file system every store call goes through: a double a test installed, else one
 * PosixStoreFileSystem made on first use and kept for the process.
 */
#include "classlib/rms/StoreFileSystem.h"

#include "classlib/rms/PosixStoreFileSystem.h"

#include <atomic>

namespace rms {

namespace {

std::atomic<StoreFileSystem*> s_installed { nullptr };

}

StoreFileSystem& StoreFileSystem::current()
{
    static PosixStoreFileSystem host;
    StoreFileSystem* installed = s_installed.load(std::memory_order_acquire);
    return installed ? *installed : host;
}

void StoreFileSystem::install(StoreFileSystem* fileSystem)
{
    s_installed.store(fileSystem, std::memory_order_release);
}

}
