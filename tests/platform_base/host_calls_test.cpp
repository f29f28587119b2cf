/*
 * Checks how host calls, named by class path, method and JNI signature, are answered by a
 * NativeHostTable behind the static HostCalls functions. A call reaches the installed table, which
 * records it and runs the handler registered under the same three strings. Without one, or when
 * the answer has the wrong type, the caller gets the empty value of the return type and a line is
 * logged. The table and the log belong to the whole process, so the fixture sets them up and
 * resets them around each test.
 */
#include "platform/base/host_calls.hpp"
#include "platform/base/log.hpp"

#include <gtest/gtest.h>

namespace {

using pf::HostCalls;
using pf::HostValue;
using pf::NativeHostTable;

const std::string APP = "com/game/vokt_android/AppActivity";
const std::string AD = "com/game/ad/AdSDK";

class HostCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::Log::clearRecent();
        HostCalls::install(table);
    }
    void TearDown() override {
        // Handlers may capture locals of the test body by reference, and those are gone by now, so
        // the table must not stay installed.
        HostCalls::install(nullptr);
        pf::Log::setEcho(true);
    }

    std::shared_ptr<NativeHostTable> table = std::make_shared<NativeHostTable>();
};

TEST_F(HostCallsTest, HandlersGetTheArgumentsAndAnswer) {
    std::vector<HostValue> shownWith;
    table->setHandler(AD, "isRewardedReady", "()Z", [](const auto&) { return HostValue(true); });
    table->setHandler(APP, "getDeviceId", "()Ljava/lang/String;",
                      [](const auto&) { return HostValue(std::string("dev-1")); });
    table->setHandler(AD, "showRewarded", "(ILjava/lang/String;)V", [&](const std::vector<HostValue>& args) {
        shownWith = args;
        return HostValue();
    });
    table->setHandler(APP, "twice", "(I)I", [](const std::vector<HostValue>& args) {
        return HostValue(std::get<int>(args.at(0)) * 2);
    });

    EXPECT_TRUE(HostCalls::callBool(AD, "isRewardedReady", "()Z"));
    EXPECT_EQ(HostCalls::callString(APP, "getDeviceId", "()Ljava/lang/String;"), "dev-1");
    HostCalls::callVoid(AD, "showRewarded", "(ILjava/lang/String;)V", {3, std::string("revive")});
    EXPECT_EQ(HostCalls::current().callStatic(APP, "twice", "(I)I", {21}), HostValue(42));

    EXPECT_EQ(shownWith, (std::vector<HostValue>{3, std::string("revive")}));
    ASSERT_EQ(table->calls().size(), 4u);
    // Index 2 is the third call made: the record keeps call order.
    EXPECT_EQ(table->calls()[2].classPath, AD);
    EXPECT_EQ(table->calls()[2].method, "showRewarded");
    EXPECT_EQ(table->calls()[2].signature, "(ILjava/lang/String;)V");
    EXPECT_EQ(table->calls()[2].args, shownWith);
    EXPECT_TRUE(pf::Log::recent().empty());
}

TEST_F(HostCallsTest, UnhandledCallsLogAndGiveTheEmptyValueOfTheirType) {
    // The type after the closing parenthesis picks the empty value. Comparing HostValues compares
    // the held type too, so false would not pass for 0.
    const std::pair<std::string, HostValue> cases[] = {
        {"()V", std::monostate{}},
        {"()Z", false},
        {"(Ljava/lang/String;)I", 0},
        {"(I)Ljava/lang/String;", std::string()},
    };
    for (const auto& [sig, empty] : cases) {
        EXPECT_EQ(HostCalls::current().callStatic(AD, "missing", sig, {}), empty) << sig;
        EXPECT_TRUE(
            pf::Log::contains("ERROR: host call failed: com/game/ad/AdSDK.missing" + sig + " not found"))
            << sig;
    }
    // Calls nobody handles are recorded as well.
    EXPECT_EQ(table->calls().size(), std::size(cases));

    // A handler under another signature does not answer this one.
    table->setHandler(AD, "isRewardedReady", "()I", [](const auto&) { return HostValue(1); });
    EXPECT_FALSE(HostCalls::callBool(AD, "isRewardedReady", "()Z"));
}

TEST_F(HostCallsTest, AnswersOfTheWrongTypeBecomeEmpty) {
    table->setHandler(AD, "isInterstitialReady", "()Z",
                      [](const auto&) { return HostValue(std::string("yes")); });
    table->setHandler(APP, "getAppVersionId", "()Ljava/lang/String;",
                      [](const auto&) { return HostValue(); });

    // callStatic itself corrects the type, not just the typed wrappers: the string "yes" comes
    // back as a bool.
    EXPECT_EQ(HostCalls::current().callStatic(AD, "isInterstitialReady", "()Z", {}), HostValue(false));
    EXPECT_EQ(HostCalls::callString(APP, "getAppVersionId", "()Ljava/lang/String;"), "");
    EXPECT_EQ(pf::Log::recent().size(), 2u);
    EXPECT_EQ(table->calls().size(), 2u);
}

TEST_F(HostCallsTest, TheDefaultIsAnEmptyTable) {
    HostCalls::install(nullptr);
    // Passing null still leaves a usable table; the last check shows it is not the fixture's.
    ASSERT_NE(dynamic_cast<NativeHostTable*>(&HostCalls::current()), nullptr);
    EXPECT_FALSE(HostCalls::callBool(AD, "isRewardedReady", "()Z"));
    EXPECT_TRUE(pf::Log::contains("ERROR: host call failed: com/game/ad/AdSDK.isRewardedReady()Z not found"));
    EXPECT_TRUE(table->calls().empty());
}

} // namespace
