#pragma once
// The binder that a component's static Bind function takes, for headers that only declare Bind: the
// source file that defines it includes platform/engine/Registry.h.
namespace rh {
template <class T>
class Binder;
}  // namespace rh
