#pragma once
// A component the scene data must provide: its absence is a content fault, raised as a clear error that
// the engine boundary logs, never a null dereference.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

template <class T>
T& Need(const rh::GameObject& object, const char* what) {
    if (T* found = object.GetComponent<T>()) return *found;
    throw rh::NullReference("'" + object.name + "' has no " + what);
}
