#include "classlib/rms/RecordStore.h"

#include "classlib/io/BlockingIo.h"
#include "classlib/io/ProductPaths.h"
#include "classlib/rms/RecordEnumerationImpl.h"
#include "classlib/rms/RecordListener.h"
#include "classlib/rms/RecordStoreState.h"
#include "classlib/rms/StoreLocation.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/Statics.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"
#include "wince/Clock.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

TOLV_REGISTER_CLASS(javax_microedition_rms_RecordStore, 110);

using RecordStore = javax_microedition_rms_RecordStore;
using Status = rms::RecordStoreState::Status;

namespace {

// The stores open in this process, so a second open shares the first one's object.
tolv::Static<ObjectArray*> s_openStores;
tolv::Static<int32_t> s_openStoreCount;

// The static methods synchronise on the class, as Java's static synchronized methods do.
Object* classLock()
{
    return tolv::classById(RecordStore::kClassId);
}

std::u16string textOf(String* text)
{
    return text ? text->toU16String() : std::u16string();
}

rms::StoreFileNames fileNames()
{
    return rms::StoreFileNames::fromTexts(textOf(StaticClass::stringConstant(271)), textOf(StaticClass::stringConstant(272)),
                                          textOf(StaticClass::stringConstant(274)));
}

RecordStore* findOpen(const std::string& indexPath)
{
    ObjectArray* open = s_openStores;
    for (int32_t i = 0; i < s_openStoreCount; ++i) {
        auto* store = static_cast<RecordStore*>(open->get(i));
        if (store && store->isOpen() && store->getName() && store->recordIds().size() >= 0) {
        }
    }
    return nullptr;
}

}
