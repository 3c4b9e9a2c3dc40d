/*
 * Boolean objects hold a 0 or 1 value byte. The two shared instances are made by the static
 * initializer that start-up step 7 runs, and toString returns pooled constants instead of new
 * Strings.
 */
#include "classlib/lang/Boolean.h"

#include "runtime/Class.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

TOLV_REGISTER_CLASS(java_lang_Boolean, 29);

tolv::Static<java_lang_Boolean*> java_lang_Boolean::TRUE;
tolv::Static<java_lang_Boolean*> java_lang_Boolean::FALSE;

namespace {

// Step 7 of start-up runs Game, Util's two tables, Vantor, java_lang_System, then this, then
// Bazaro.
const tolv::StaticInitializerRegistrar s_initializer(7, 6, &java_lang_Boolean::initStatics);

}

java_lang_Boolean* java_lang_Boolean::create(bool b)
{
    auto* object = tolv::allocObject<java_lang_Boolean>();
    if (!object)
        return nullptr;
    object->init(b);
    return object;
}

void java_lang_Boolean::init(bool b)
{
    // Normalises true to 1, so equals and hashCode can use the byte directly.
    value = b ? 1 : 0;
}

void java_lang_Boolean::initStatics()
{
    TRUE = create(true);
    FALSE = create(false);
}

String* java_lang_Boolean::toString()
{
    return StaticClass::stringConstant(value ? tolv::sc::kTrueText : tolv::sc::kFalseText);
}

int32_t java_lang_Boolean::hashCode()
{
    return value ? 1 : 0;
}

bool java_lang_Boolean::equals(Object* other)
{
    // A null or non-Boolean argument gives false instead of a failed cast.
    if (!other || !tolv::instanceOf(other, kClassId))
        return false;
    return static_cast<java_lang_Boolean*>(other)->value == value;
}
