/*
 * Registers class record 58 for the Hashtable.Entry type, which nothing instantiates.
 */
#include "classlib/util/Hashtable_Entry.h"

#include "runtime/Class.h"

TOLV_REGISTER_CLASS(java_util_Hashtable_Entry, 58);
