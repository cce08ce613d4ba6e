/*
 * Registers a derived class ahead of its base and checks that the finished type still has the
 * base's fields and operations. Looking types up from inside the test, once all registrations have
 * run, is what lets the order not matter.
 */
#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace rh::test {
namespace {

class RegBase : public Component {
public:
    int speed = 0;
    void Boost() { speed += 10; }
    static void Bind(Binder<RegBase>& b) { b.Field("speed", &RegBase::speed).Op("Boost", &RegBase::Boost); }
};
class RegDerived : public RegBase {
public:
    int extra = 0;
    static void Bind(Binder<RegDerived>& b) { b.Base<RegBase>().Field("extra", &RegDerived::extra); }
};

}  // namespace

// The derived class registers first, as it may when its file starts up before its base's.
RH_REGISTER(RegDerived);
RH_REGISTER(RegBase);

TEST(RegistryTest, AClassRegisteredBeforeItsBaseStillInheritsItsFieldsAndOperations) {
    const TypeInfo& derived = TypeOf<RegDerived>();
    ASSERT_EQ(derived.base(), &TypeOf<RegBase>());
    EXPECT_TRUE(derived.IsA(TypeOf<RegBase>()));
    ASSERT_NE(derived.FindField("speed"), nullptr);
    ASSERT_NE(derived.FindField("extra"), nullptr);
    // Looked up by the registered name this time, which has to lead to the same inherited
    // operation.
    const OperationInfo* boost = Registry::Get().Find("RegDerived")->FindOperation("Boost");
    ASSERT_NE(boost, nullptr);
    RegDerived d;
    boost->call(d, Value{});
    // speed starts at 0 and Boost adds 10, so the base's operation really ran on the derived
    // object.
    EXPECT_EQ(d.speed, 10);
}

}  // namespace rh::test
