/*
 * Keeps one Class record per class id, built from kClassDefinitions, where a row's index is its id
 * and its parentId names another row. bindClass stores each class's instance size, allocation
 * initialiser and reference lister. registerReferenceFields turns these into reference-offset maps
 * on the records, and freeReferenceMaps drops the maps but keeps the sizes. records() fills the
 * table once on first use through StaticClass::initClassRecords. newInstanceById allocates only
 * ids listed in kAllocInitIds that have a bound initialiser, and instanceOf and isSubclassOf walk
 * the parent ids toward Object.
 */
#include "runtime/Class.h"

#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"

#include <array>
#include <cstring>
#include <new>

namespace {

// parentId is a row index into kClassDefinitions, or kRoot for Object.
struct ClassDefinition {
    const char* name;
    int32_t parentId;
};

// Marks Object's row, the only row without a parent; isSubclassOf stops walking there.
constexpr int32_t kRoot = Class::kNoParent;

// Each row's position is its class id, so the order must match the ids used elsewhere, such as the
// array ids 4 to 12 in Arrays.cpp. Row 22, java_io_IOException, names parent 35,
// java_lang_Exception, whose parent is 52, java_lang_Throwable, whose parent is 0, Object.
constexpr std::array<ClassDefinition, Class::kCount> kClassDefinitions { {
    { "Object", kRoot },
    { "Class", 0 },
    { "String", 0 },
    { "StringBuffer", 0 },
    { "ObjectArray", 0 },
    { "BoolArray", 0 },
    { "ByteArray", 0 },
    { "CharArray", 0 },
    { "ShortArray", 0 },
    { "IntArray", 0 },
    { "Long64Array", 0 },
    { "FloatArray", 0 },
    { "DoubleArray", 0 },
    { "com_samsung_util_AudioClip", 0 },
    { "com_sun_cldc_i18n_uclc_DefaultCaseConverter", 0 },
    { "java_io_ByteArrayInputStream", 21 },
    { "java_io_ByteArrayOutputStream", 23 },
    { "java_io_ConsoleOutputStream", 23 },
    { "java_io_DataInputStream", 21 },
    { "java_io_DataOutputStream", 23 },
    { "java_io_EOFException", 22 },
    { "java_io_InputStream", 0 },
    { "java_io_IOException", 35 },
    { "java_io_OutputStream", 0 },
    { "java_io_PrintStream", 23 },
    { "java_io_UTFDataFormatException", 22 },
    { "java_lang_ArithmeticException", 48 },
    { "java_lang_ArrayIndexOutOfBoundsException", 39 },
    { "java_lang_ArrayStoreException", 48 },
    { "java_lang_Boolean", 0 },
    { "java_lang_Byte", 0 },
    { "java_lang_Character", 0 },
    { "java_lang_ClassNotFoundException", 35 },
    { "java_lang_Double", 0 },
    { "java_lang_Error", 52 },
    { "java_lang_Exception", 52 },
    { "java_lang_Float", 0 },
    { "java_lang_IllegalArgumentException", 48 },
    { "java_lang_IllegalStateException", 48 },
    { "java_lang_IndexOutOfBoundsException", 48 },
    { "java_lang_Integer", 0 },
    { "java_lang_InterruptedException", 35 },
    { "java_lang_Long", 0 },
    { "java_lang_Math", 0 },
    { "java_lang_NullPointerException", 48 },
    { "java_lang_NumberFormatException", 37 },
    { "java_lang_Runnable", 0 },
    { "java_lang_Runtime", 0 },
    { "java_lang_RuntimeException", 35 },
    { "java_lang_StringDecoder", 0 },
    { "java_lang_System", 0 },
    { "java_lang_Thread", 0 },
    { "java_lang_Throwable", 0 },
    { "java_util_Calendar", 0 },
    { "java_util_CalendarImpl", 53 },
    { "java_util_Date", 0 },
    { "java_util_EmptyStackException", 48 },
    { "java_util_Enumeration", 0 },
    { "java_util_Hashtable_Entry", 0 },
    { "java_util_Hashtable_HashtableEnumerator", 0 },
    { "java_util_Hashtable", 0 },
    { "java_util_HashtableEntry", 0 },
    { "java_util_NoSuchElementException", 48 },
    { "java_util_Random", 0 },
    { "java_util_Stack", 71 },
    { "java_util_TaskQueue", 0 },
    { "java_util_Timer", 0 },
    { "java_util_TimerTask", 0 },
    { "java_util_TimerThread", 51 },
    { "java_util_TimeZone", 0 },
    { "java_util_TimeZoneImpl", 69 },
    { "java_util_Vector", 0 },
    { "javax_microedition_io_Connection", 0 },
    { "javax_microedition_io_ConnectionNotFoundException", 22 },
    { "javax_microedition_io_Connector", 0 },
    { "javax_microedition_io_ContentConnection", 0 },
    { "javax_microedition_io_File", 0 },
    { "javax_microedition_io_HttpConnection", 0 },
    { "javax_microedition_io_InputConnection", 0 },
    { "javax_microedition_io_OutputConnection", 0 },
    { "javax_microedition_io_ResourceInputStream", 21 },
    { "javax_microedition_io_SocketConnection", 0 },
    { "javax_microedition_io_StreamConnection", 0 },
    { "javax_microedition_lcdui_Canvas", 87 },
    { "javax_microedition_lcdui_Command", 0 },
    { "javax_microedition_lcdui_CommandListener", 0 },
    { "javax_microedition_lcdui_Display", 0 },
    { "javax_microedition_lcdui_Displayable", 0 },
    { "javax_microedition_lcdui_Font", 0 },
    { "javax_microedition_lcdui_Graphics", 0 },
    { "javax_microedition_lcdui_Image", 0 },
    { "javax_microedition_lcdui_game_GameCanvas", 83 },
    { "javax_microedition_lcdui_game_Sprite", 0 },
    { "javax_microedition_media_Control", 0 },
    { "javax_microedition_media_Controllable", 0 },
    { "javax_microedition_media_Manager", 0 },
    { "javax_microedition_media_MediaException", 35 },
    { "javax_microedition_media_Player", 0 },
    { "javax_microedition_media_PlayerListener", 0 },
    { "javax_microedition_media_control_MIDIControl", 0 },
    { "javax_microedition_media_control_RateControl", 0 },
    { "javax_microedition_media_control_TempoControl", 0 },
    { "javax_microedition_media_control_VolumeControl", 0 },
    { "javax_microedition_midlet_MIDlet", 0 },
    { "javax_microedition_rms_InvalidRecordIDException", 111 },
    { "javax_microedition_rms_RecordComparator", 0 },
    { "javax_microedition_rms_RecordEnumeration", 0 },
    { "javax_microedition_rms_RecordEnumerationImpl", 0 },
    { "javax_microedition_rms_RecordFilter", 0 },
    { "javax_microedition_rms_RecordListener", 0 },
    { "javax_microedition_rms_RecordStore", 0 },
    { "javax_microedition_rms_RecordStoreException", 35 },
    { "javax_microedition_rms_RecordStoreFullException", 111 },
    { "javax_microedition_rms_RecordStoreNotFoundException", 111 },
    { "javax_microedition_rms_RecordStoreNotOpenException", 111 },
    { "Vantor", 0 },
    { "ASprite", 0 },
    { "ASpriteInstance", 0 },
    { "BitmapFont", 0 },
    { "BuildDef", 0 },
    { "cEntity", 0 },
    { "cGame", 83 },
    { "Entity", 0 },
    { "Game", 0 },
    { "HalvixPlayer", 0 },
    { "Quorvex", 103 },
    { "Bazaro", 0 },
    { "Interface_Ig", 0 },
    { "Menu", 0 },
    { "Objective", 0 },
    { "PicFont", 0 },
    { "PlayerColor", 0 },
    { "Rms", 0 },
    { "Util", 0 },
} };

// The classes that `new` can create by id: they have an allocation initialiser.
constexpr int32_t kAllocInitIds[] = {
    0, 2, 3, 15, 16, 17, 18, 19, 20, 24, 25, 27, 29, 35, 37, 38, 39, 40, 44, 45, 47, 48, 51, 53, 55,
    56, 59, 60, 61, 62, 63, 65, 68, 70, 71, 76, 80, 84, 86, 88, 90, 104, 107, 110, 111, 112, 113,
    116, 117, 120, 121, 124, 126, 129,
};
// Fixing the count makes a change to the id list fail to compile until this number is updated too.
static_assert(sizeof(kAllocInitIds) / sizeof(kAllocInitIds[0]) == 54);

// Bindings are written during static initialisation, so they live in a function-local array.
std::array<tolv::ClassBinding, Class::kCount>& bindings()
{
    // A function-local static is built on first call, so a bindClass running in another file's
    // static initialiser never finds the array unconstructed.
    static std::array<tolv::ClassBinding, Class::kCount> table {};
    return table;
}

}

// Records are real objects of class 1 with Object's method table, filled before anything runs.
struct ClassTableAccess {
    static std::array<Class, Class::kCount>& storage()
    {
        // Allocated and never freed, so the records stay valid while static destructors run at
        // exit.
        static auto* table = new std::array<Class, Class::kCount>();
        return *table;
    }

    static std::array<Class, Class::kCount>& records()
    {
        // Runs initClassRecords exactly once, even with concurrent callers. initClassRecords
        // reaches the table through storage(), because calling records() from inside this
        // initialiser would re-enter it.
        static const bool filled = [] {
            StaticClass::initClassRecords();
            return true;
        }();
        (void)filled;
        return storage();
    }

    static void fill(Class& record, int32_t id)
    {
        // Each record is an object whose header names class 1 (Class), while m_describedClassId
        // names the class it describes.
        tolv::initHeader(&record, Class::kClassId);
        record.collectable = 0;
        record.m_name = kClassDefinitions[id].name;
        record.m_describedClassId = id;
        record.m_parentId = kClassDefinitions[id].parentId;
    }

    static void setMap(Class& record, std::vector<uint32_t> offsets, size_t instanceSize)
    {
        record.m_refOffsets = std::move(offsets);
        record.m_instanceSize = instanceSize;
    }
};

void StaticClass::initClassRecords()
{
    auto& records = ClassTableAccess::storage();
    for (int32_t id = 0; id < Class::kCount; ++id)
        ClassTableAccess::fill(records[id], id);
}

void StaticClass::registerReferenceFields()
{
    // Only the bindings made so far are read; an id without listRefs gets an empty map and
    // instance size 0.
    auto& records = ClassTableAccess::records();
    for (int32_t id = 0; id < Class::kCount; ++id) {
        const tolv::ClassBinding& binding = bindings()[id];
        if (!binding.listRefs) {
            ClassTableAccess::setMap(records[id], {}, 0);
            continue;
        }
        tolv::RefList refs;
        // The class's lister fills refs with the offsets of its reference fields.
        binding.listRefs(refs);
        ClassTableAccess::setMap(records[id], refs.offsets(), binding.instanceSize);
    }
}

void StaticClass::freeReferenceMaps()
{
    // Only the offsets are released; instanceSize is passed back unchanged.
    for (Class& record : ClassTableAccess::records())
        ClassTableAccess::setMap(record, {}, record.instanceSize());
}

Class* StaticClass::classById(int32_t classId)
{
    // Ids outside the table give null, which instanceOf and isSubclassOf treat as no match.
    if (classId < 0 || classId >= Class::kCount)
        return nullptr;
    return &ClassTableAccess::records()[classId];
}

namespace tolv {

void bindClass(int32_t classId, const ClassBinding& binding)
{
    // A binding for an id outside the table is silently dropped.
    if (classId < 0 || classId >= Class::kCount)
        return;
    bindings()[classId] = binding;
}

bool hasAllocInit(int32_t classId)
{
    for (int32_t id : kAllocInitIds) {
        if (id == classId)
            return true;
    }
    return false;
}

void initHeader(Object* object, int32_t classId)
{
    object->classId = static_cast<uint16_t>(classId);
    // Plain threads stay uncollectable until their run method returns; subclasses do not.
    object->collectable = classId == 51 ? 0 : 1;
    object->gcMark = 1;
}

Object* newInstanceById(int32_t classId)
{
    // Null unless the id is listed, has a bound allocInit and the allocation succeeds; allocInit
    // then builds the object in memory of the bound instance size.
    if (!hasAllocInit(classId))
        return nullptr;
    const ClassBinding& binding = bindings()[classId];
    if (!binding.allocInit)
        return nullptr;
    void* memory = ObjectManager::instance().newObject(binding.instanceSize);
    if (!memory)
        return nullptr;
    return binding.allocInit(memory, classId);
}

bool instanceOf(Object* object, int32_t classId)
{
    if (!object)
        return false;
    // The object's own interface check runs first, then the walk up the class chain.
    if (object->castInterface(classId))
        return true;
    Class* own = StaticClass::classById(object->classId);
    Class* target = StaticClass::classById(classId);
    return own && target && own->isSubclassOf(target);
}

}

Class* Class::forName(String* name)
{
    if (!name)
        return nullptr;
    // Table names use underscores where Java uses dots, so "java.util.Vector" is looked up as
    // "java_util_Vector".
    String* dotted = name->replace(u'.', u'_');
    if (!dotted)
        return nullptr;
    // A linear scan in id order, and the first matching name wins.
    for (Class& record : ClassTableAccess::records()) {
        if (dotted->equalsNarrow(record.m_name))
            return &record;
    }
    return nullptr;
}

String* Class::getName()
{
    return tolv::newString(m_name);
}

bool Class::isInstance(Object* object)
{
    // Uses the described id, because the header id of every record is 1.
    return tolv::instanceOf(object, m_describedClassId);
}

bool Class::isSubclassOf(Class* other)
{
    if (!other)
        return false;
    const Class* current = this;
    // The parent chain is a fixed tree of depth < 10; the bound guards against a bad table.
    for (int32_t steps = 0; current && steps < kCount; ++steps) {
        if (current->m_describedClassId == other->m_describedClassId)
            return true;
        if (current->m_parentId == kNoParent)
            return false;
        current = StaticClass::classById(current->m_parentId);
    }
    return false;
}
