/*
 * Exercises the runtime's object model through a local class registered under id 121 that has one
 * reference field and implements Runnable. Instances are made with allocObject, newInstanceById
 * and allocInit, and the tests check the header each path writes: class id, collectable flag and
 * mark. They also check interface casts, instanceOf over class and interface ids, forName lookups,
 * and the class records and reference maps that StaticClass keeps. Every test runs on the
 * RuntimeTest fixture's runtime and objects heap. The last test frees and rebuilds the reference
 * maps and records in a fixed order.
 */
#include "RuntimeFixture.h"

#include "runtime/Class.h"
#include "runtime/Interfaces.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"

namespace {

// Stands in for the game's canvas class: class id 121 (a Canvas) that is Runnable.
class GameLike final : public Object, public java_lang_Runnable {
public:
    // Must equal the id given to TOLV_REGISTER_CLASS below, because the last test finds the record
    // through StaticClass::classById(GameLike::kClassId).
    static constexpr int32_t kClassId = 121;
    // Hands back the Runnable subobject only for Runnable's interface id and null for any other
    // id, so asInterface for Enumeration returns null.
    void* castInterface(int32_t id) override
    {
        if (id == java_lang_Runnable::kInterfaceId)
            return static_cast<java_lang_Runnable*>(this);
        return nullptr;
    }
    // Counts calls, so the interface test can show that run through the interface pointer reached
    // this object.
    void run() override { ++runs; }
    // Declares held as the class's only reference field; the record's refCount of 1 and
    // refOffsets()[0] both come from this list.
    static void listRefs(tolv::RefList& refs) { refs.add<GameLike>(&GameLike::held); }

    Object* held;
    int32_t runs;
};

}

// Binds GameLike to id 121, so newInstanceById(121) and StaticClass::classById(121) find it.
TOLV_REGISTER_CLASS(GameLike, 121);

using ObjectModel = RuntimeTest;

TEST_F(ObjectModel, InstanceOfFollowsParentsAndInterfaces)
{
    // The true ids are GameLike's own id, ids reached through its parents and the Runnable
    // interface; the false ids lie outside that set.
    GameLike* game = tolv::allocObject<GameLike>();
    ASSERT_NE(game, nullptr);
    struct Case {
        int32_t classId;
        bool expected;
    } cases[] = { { 121, true }, { 83, true }, { 87, true }, { 0, true }, { 46, true }, { 91, false }, { 57, false }, { 2, false } };
    for (const Case& c : cases)
        EXPECT_EQ(tolv::instanceOf(game, c.classId), c.expected) << "class " << c.classId;
    // A null object is an instance of nothing, not even id 0.
    EXPECT_FALSE(tolv::instanceOf(nullptr, 0));
}

TEST_F(ObjectModel, InterfaceCallReachesItsObject)
{
    GameLike* game = tolv::allocObject<GameLike>();
    auto* runnable = tolv::asInterface<java_lang_Runnable>(game);
    ASSERT_NE(runnable, nullptr);
    EXPECT_NE(static_cast<void*>(runnable), static_cast<void*>(game)) << "the interface word follows the header";
    // The Runnable pointer lies 16 bytes past the object's start, after the Object header, so
    // objectOf must subtract that to get back to game.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(runnable) - reinterpret_cast<uint8_t*>(game), 16);
    runnable->run();
    EXPECT_EQ(game->runs, 1);
    EXPECT_EQ(tolv::objectOf(runnable), game);
    EXPECT_EQ(tolv::asInterface<java_util_Enumeration>(game), nullptr);
    EXPECT_EQ(tolv::asInterface<java_lang_Runnable>(nullptr), nullptr);
}

TEST_F(ObjectModel, NewInstanceById)
{
    // Ids with no creatable class give null instead of an object.
    EXPECT_EQ(tolv::newInstanceById(1), nullptr);
    EXPECT_EQ(tolv::newInstanceById(64), nullptr);
    EXPECT_EQ(tolv::newInstanceById(130), nullptr);
    Object* game = tolv::newInstanceById(121);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->classId, 121);
    // An object made by id is collectable and is already marked.
    EXPECT_EQ(game->collectable, 1);
    EXPECT_TRUE(game->isMarked());
    EXPECT_NE(tolv::asInterface<java_lang_Runnable>(game), nullptr) << "method tables are constructed";
}

TEST_F(ObjectModel, PlainThreadsAreNotCollectableTheirSubclassesAre)
{
    // Both are plain Objects; only the id decides the flag, 0 for 51 and 1 for 68.
    Object* thread = tolv::allocObject<Object>(51);
    Object* timerThread = tolv::allocObject<Object>(68);
    EXPECT_EQ(thread->collectable, 0);
    EXPECT_EQ(timerThread->collectable, 1);
}

TEST_F(ObjectModel, ForNameMatchesPrefixesInIdOrder)
{
    struct Case {
        const char16_t* name;
        int32_t expected; // -1 for null
    } cases[] = {
        { u"cGame", 121 },
        { u"java.util.Hashtable", 58 },
        { u"java.lang.String", 49 }, // java_lang_StringDecoder is the first that begins so
        { u"Object", 0 },
        { u"", 0 },
        { u"zzz", -1 },
    };
    // The first id whose record name begins with the text wins, so the empty string resolves to id
    // 0 and "zzz" resolves to nothing.
    for (const Case& c : cases) {
        Class* record = Class::forName(tolv::newString(std::u16string_view(c.name)));
        if (c.expected < 0) {
            EXPECT_EQ(record, nullptr);
        } else {
            ASSERT_NE(record, nullptr) << "lookup " << c.expected;
        }
        if (record) {
            EXPECT_EQ(record->describedClassId(), c.expected);
        }
    }
}

TEST_F(ObjectModel, ClassRecordsAreRealObjects)
{
    // A class record is itself an object of class Class::kClassId; the record for id 60 is named
    // "java_util_Hashtable", and id 134 has no record.
    Class* record = StaticClass::classById(60);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classId, Class::kClassId);
    EXPECT_TRUE(record->equals(record));
    EXPECT_EQ(record->getName()->toUtf8(), "java_util_Hashtable");
    EXPECT_EQ(StaticClass::classById(134), nullptr);
    // isSubclassOf runs one way: 64 lies below 71, not the reverse.
    EXPECT_TRUE(StaticClass::classById(64)->isSubclassOf(StaticClass::classById(71)));
    EXPECT_FALSE(StaticClass::classById(71)->isSubclassOf(StaticClass::classById(64)));
    EXPECT_EQ(StaticClass::classById(121)->refCount(), 1);
}

TEST_F(ObjectModel, ObjectSlots)
{
    // Collects the runtime log so the report from the failed clone can be checked.
    tolv::LogCapture capture;
    Object* a = tolv::allocObject<Object>();
    Object* b = tolv::allocObject<Object>();
    EXPECT_NE(a->hashCode(), b->hashCode());
    EXPECT_EQ(a->hashCode(), a->hashCode());
    EXPECT_TRUE(a->equals(a));
    EXPECT_FALSE(a->equals(b));
    EXPECT_EQ(a->clone(), nullptr);
    EXPECT_TRUE(capture.contains("clone\nstacktrace:\n"));
    char expected[64];
    // Format is "Object_id=0 @0x" followed by the hash in hex.
    std::snprintf(expected, sizeof expected, "Object_id=0 @0x%x", static_cast<unsigned>(a->hashCode()));
    EXPECT_EQ(a->toString()->toUtf8(), expected);
    EXPECT_EQ(a->getClass(), StaticClass::classById(0));
}

// toString names the object by its offset in the objects arena, the same number Object's
// hashCode gives; a class that redefines hashCode but not toString keeps that name.
TEST_F(ObjectModel, ToStringNamesTheObjectByItsArenaOffset)
{
    struct Hashed final : Object {
        int32_t hashCode() override { return 7; }
    };
    for (Object* object : { static_cast<Object*>(tolv::allocObject<Object>()), static_cast<Object*>(tolv::allocObject<Hashed>()) }) {
        ASSERT_NE(object, nullptr);
        // The Hashed object returns 7 from hashCode, yet its name still uses the offset from the
        // objects arena.
        const auto offset = reinterpret_cast<uintptr_t>(object) - reinterpret_cast<uintptr_t>(m_runtime->objectsHeap().arena());
        char expected[64];
        std::snprintf(expected, sizeof expected, "Object_id=0 @0x%x", static_cast<unsigned>(offset));
        EXPECT_EQ(object->toString()->toUtf8(), expected);
    }
}

TEST_F(ObjectModel, AllocInitWritesTheHeaderAndTheMethodTables)
{
    struct Case {
        const char* what;
        Object* (*init)(void* memory);
        int32_t classId;
        uint8_t collectable;
    } cases[] = {
        { "a class of its own", [](void* m) -> Object* { return tolv::allocInit<GameLike>(m); }, 121, 1 },
        { "a plain Thread", [](void* m) -> Object* { return tolv::allocInit<Object>(m, 51); }, 51, 0 },
        { "a Thread subclass", [](void* m) -> Object* { return tolv::allocInit<Object>(m, 68); }, 68, 1 },
    };
    for (const Case& c : cases) {
        // Each case takes fresh heap memory sized for GameLike, which is large enough for every
        // case; allocInit must construct in place and return that same address.
        void* memory = objects().newObject(sizeof(GameLike));
        ASSERT_NE(memory, nullptr);
        Object* object = c.init(memory);
        EXPECT_EQ(object, memory) << c.what;
        EXPECT_EQ(object->classId, c.classId) << c.what;
        EXPECT_EQ(object->collectable, c.collectable) << c.what;
        EXPECT_EQ(object->gcMark, 1) << c.what;
    }
    auto* game = tolv::allocInit<GameLike>(objects().newObject(sizeof(GameLike)));
    EXPECT_NE(tolv::asInterface<java_lang_Runnable>(game), nullptr) << "the interface word is in place";
}

TEST_F(ObjectModel, ClassRecordsAndReferenceMapsAreFilledAgainByTheirSteps)
{
    Class* record = StaticClass::classById(GameLike::kClassId);
    ASSERT_NE(record, nullptr);
    GameLike* game = tolv::allocObject<GameLike>();
    ASSERT_NE(game, nullptr);
    // Offset of held taken from a live object, to compare with the offset stored in the record's
    // map.
    const auto heldOffset = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(&game->held) - reinterpret_cast<uint8_t*>(game));
    ASSERT_EQ(record->refCount(), 1);
    EXPECT_EQ(record->refOffsets()[0], heldOffset);

    // freeReferenceMaps empties the map and registerReferenceFields rebuilds it from listRefs.
    // initClassRecords then refills the name, ids and parent, and must not drop the rebuilt map.
    StaticClass::freeReferenceMaps();
    EXPECT_EQ(record->refCount(), 0);
    StaticClass::registerReferenceFields();
    ASSERT_EQ(record->refCount(), 1) << "the map comes back from the declared fields";
    EXPECT_EQ(record->refOffsets()[0], heldOffset);
    EXPECT_EQ(record->instanceSize(), sizeof(GameLike));

    StaticClass::initClassRecords();
    EXPECT_STREQ(record->name(), "cGame");
    EXPECT_EQ(record->describedClassId(), 121);
    EXPECT_EQ(record->parentId(), 83);
    EXPECT_EQ(record->refCount(), 1) << "filling the records leaves the maps";
}
