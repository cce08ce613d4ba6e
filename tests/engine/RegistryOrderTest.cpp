// A class registered before its base still inherits the base's fields and operations: registrations run
// from static initialisers, whose order across files and libraries is not fixed.
#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace rh::test {
namespace {

class EarlyBase : public Component {
public:
    int level = 0;
    void Hello() {}
    void Shared() {}
    static void Bind(Binder<EarlyBase>& b) {
        b.Field("level", &EarlyBase::level).Op("Hello", &EarlyBase::Hello).Op("Shared", &EarlyBase::Shared);
    }
};

class MiddleClass : public EarlyBase {
public:
    float speed = 0;
    void Shared() { speed = 1; }
    static void Bind(Binder<MiddleClass>& b) {
        b.Base<EarlyBase>().Field("speed", &MiddleClass::speed).Op("Shared", &MiddleClass::Shared);
    }
};

class LateLeaf : public MiddleClass {
public:
    static void Bind(Binder<LateLeaf>& b) { b.Base<MiddleClass>(); }
};

// Leaf first, then its base, then the base's base: the reverse of what inheriting needs.
RH_REGISTER(LateLeaf);
RH_REGISTER(MiddleClass);
RH_REGISTER(EarlyBase);

TEST(RegistryOrder, ABaseRegisteredLaterIsInheritedInFull) {
    const TypeInfo& leaf = TypeOf<LateLeaf>();
    EXPECT_TRUE(leaf.IsA(TypeOf<EarlyBase>()));
    EXPECT_NE(leaf.FindField("level"), nullptr);
    EXPECT_NE(leaf.FindField("speed"), nullptr);
    EXPECT_NE(leaf.FindOperation("Hello"), nullptr);
    // The middle class's own operation replaces the base's of the same name.
    LateLeaf object;
    leaf.FindOperation("Shared")->call(object, {});
    EXPECT_EQ(object.speed, 1.0f);
    int shared = 0;
    for (auto& op : leaf.operations) shared += op.name == "Shared";
    EXPECT_EQ(shared, 1);
}

}  // namespace
}  // namespace rh::test
