/*
 * Checks the life of a ServiceSet: it builds services from the factories registered below, lowest
 * number first, lets them add commands to a table, and destroys them in reverse. The services
 * write their creation and destruction to one shared event list, which the test compares as a
 * whole.
 */
#include <gtest/gtest.h>

#include "platform/engine/Host.h"
#include "platform/engine/Service.h"

namespace rh::test {
namespace {

// A function-local static, built on first use, so the services and the test share one list
// whatever runs first.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

class Recorded : public Service {
public:
    Recorded(std::string name, Host& host) : name_(std::move(name)), host_(host) {
        Events().push_back("create " + name_);
    }
    ~Recorded() override { Events().push_back("destroy " + name_); }
    void AddCommands(CommandTable& table) override {
        // The handler captures this, so it must not be called once the service is destroyed.
        table.AddCommand(name_, [this](const std::vector<std::string>& args, std::string& error) {
            if (args.empty()) {
                error = name_ + " needs a word";
                return false;
            }
            host_.LogInfo(name_ + " " + args[0]);
            return true;
        });
    }

private:
    std::string name_;
    Host& host_;
};

// Registered out of order on purpose: the set orders them.
RH_SERVICE("svc-late", 20, [](Host& h) { return std::make_unique<Recorded>("late", h); });
RH_SERVICE("svc-early", -20, [](Host& h) { return std::make_unique<Recorded>("early", h); });
// A factory may return null; the set then holds no such service, and only two commands are added.
RH_SERVICE("svc-absent", 0, [](Host&) { return std::unique_ptr<Service>(); });

class Table : public CommandTable {
public:
    void AddCommand(const std::string& word, Handler handler) override {
        handlers[word] = std::move(handler);
    }
    std::map<std::string, Handler> handlers;
};

TEST(ServiceTest, ServicesAreCreatedInOrderDestroyedInReverseAndAddTheirCommands) {
    Host::Options o;
    o.dataDir = o.contentDir = std::filesystem::temp_directory_path();
    Host host(o);
    Events().clear();
    {
        // The inner scope ends the set's life before the final check; the table, declared later,
        // goes first.
        ServiceSet set(host);
        ASSERT_EQ(Events(), (std::vector<std::string>{"create early", "create late"}));
        EXPECT_NE(set.Find<Recorded>(), nullptr);

        Table table;
        set.AddCommands(table);
        // Stops the test here if a command is missing, since operator[] below would insert an
        // empty handler and calling that throws.
        ASSERT_EQ(table.handlers.size(), 2u);
        std::string error;
        EXPECT_TRUE(table.handlers["late"]({"ping"}, error));
        EXPECT_FALSE(table.handlers["early"]({}, error));
        EXPECT_EQ(error, "early needs a word");
        ASSERT_FALSE(host.lines().empty());
        EXPECT_EQ(host.lines().back(), "0.000 I late ping");
    }
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"create early", "create late", "destroy late", "destroy early"}));
}

}  // namespace
}  // namespace rh::test
