// Internal steps of the node-information facade and the factory-test entries.
#pragma once

#include <stddef.h>

#include "catalog/facade_names.h"

// Size of each factory-test parameter field and of the work buffers behind it.
#define ZU_FACTORY_FIELD_SIZE 128

// What a facade function checks before its node name.
enum ZuArgument : uint8_t {
    kZuArgOutinfo,  // read: the result buffer must be given
    kZuArgVal,      // write: the value text must be given
    kZuArgNone,     // write that leaves a missing value to the write entry point
};

struct ZuFacadeCall {
    const char *function;  // the facade function's own name, first %s of its messages
    const char *label;     // what its messages call the node name
    ZuNodeGroup group;
    ZuArgument argument;
};

extern "C" {

// True when name begins, ignoring case, with a name of the group (every name
// passes kZuGroupAny).
bool ZuNodeInGroup(ZuNodeGroup group, const char *name);

// Argument checks, request line and group check shared by the facade
// functions: 0 when the call may go on, else the result to return (2 or 3).
int ZuAdmit(const ZuFacadeCall *call, const char *user, const char *name, const void *argument);

// Finds key's value in value, a ","-separated list of key=value items: the
// first item that begins with key (ignoring case) is copied into item
// (itemSize bytes) and the text after its first "=" is returned, pointing
// into item. Null when value does not fit 128 bytes, no item begins with key,
// or that item has no "=". Keeps no state between calls.
const char *SplitValueForStr(const char *value, const char *key, char *item, size_t itemSize);

}  // extern "C"
