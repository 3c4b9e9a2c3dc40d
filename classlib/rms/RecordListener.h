#pragma once
// javax.microedition.rms.RecordListener: told of every change to a store it listens to, after
// the change is on disk.

#include <cstdint>

class javax_microedition_rms_RecordStore;

class javax_microedition_rms_RecordListener {
public:
    static constexpr int32_t kInterfaceId = 109;
    virtual void recordAdded(javax_microedition_rms_RecordStore* recordStore, int32_t recordId) = 0;
    virtual void recordChanged(javax_microedition_rms_RecordStore* recordStore, int32_t recordId) = 0;
    virtual void recordDeleted(javax_microedition_rms_RecordStore* recordStore, int32_t recordId) = 0;
};
