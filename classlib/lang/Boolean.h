#pragma once
// java.lang.Boolean with its two shared instances. Its texts are the pooled constants sc::kTrueText
// and sc::kFalseText (the same String objects every time) and its hash codes are 1 and 0.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class String;

class java_lang_Boolean final : public Object {
public:
    static constexpr int32_t kClassId = 29;

    static java_lang_Boolean* create(bool b);
    void init(bool b);

    // The static initialiser: TRUE, then FALSE.
    static void initStatics();

    bool booleanValue() { return value != 0; }
    String* toString() override;
    int32_t hashCode() override;
    // True for a Boolean holding the same value byte.
    bool equals(Object* other) override;

    static tolv::Static<java_lang_Boolean*> TRUE;
    static tolv::Static<java_lang_Boolean*> FALSE;

    // 0 or 1.
    int8_t value;
};
