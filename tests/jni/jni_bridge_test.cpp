// The bridge and the Java host classes meeting through real JNI, in one JVM for the whole process
// (a process can create only one). The VM runs with -Xcheck:jni; the CTest wrapper fails the run
// on any complaint of the checker, so every JNI use here and in the bridge must be clean.

#include "bridge/bridge.hpp"
#include "bridge/jni_host_calls.hpp"
#include "platform/base/custom_events.hpp"
#include "platform/base/host_calls.hpp"
#include "platform/base/http.hpp"
#include "platform/base/log.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/net_log_tool.hpp"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <jni.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using pf::HostValue;
using namespace std::string_literals;

constexpr const char* RECORDER = "com/game/host/HostRecorder";
constexpr const char* DRIVER = "com/game/test/Driver";

JavaVM* theVm = nullptr;

JNIEnv* mainEnv() {
    JNIEnv* env = nullptr;
    theVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = "-Djava.class.path="s + BLOCKGAME_HOST_JAR;
        std::string check = "-Xcheck:jni";
        JavaVMOption options[] = {{classPath.data(), nullptr}, {check.data(), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&theVm, reinterpret_cast<void**>(&env), &args), JNI_OK);
        // What System.loadLibrary("game") does on a phone, then the launch creating telemetry, and
        // the network client starting after the first frame.
        ASSERT_EQ(JNI_OnLoad(theVm, nullptr), JNI_VERSION_1_6);
        NetLogTool::getInstance();
        pf::HttpClient::instance().start();
    }
};

const auto* const jvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// The tests' own calls into the test-side Java classes, through a host-call object of their own
// (never the installed one, which is what the tests examine).
class JavaSide {
public:
    JavaSide() : calls_(theVm) {}
    ~JavaSide() { calls_.release(mainEnv()); }
    JavaSide(const JavaSide&) = delete;
    JavaSide& operator=(const JavaSide&) = delete;
    HostValue call(const char* cls, const char* method, const char* sig, std::vector<HostValue> args = {}) {
        return calls_.callStatic(cls, method, sig, args);
    }
    void reset() { call(RECORDER, "reset", "()V"); }
    std::string takeCalls() {
        return std::get<std::string>(call(RECORDER, "takeCalls", "()Ljava/lang/String;"));
    }
    void answer(const std::string& method, const std::string& value) {
        call(RECORDER, "setAnswer", "(Ljava/lang/String;Ljava/lang/String;)V", {method, value});
    }
    void failing(const std::string& method, bool fail) {
        call(RECORDER, "setFailing", "(Ljava/lang/String;Z)V", {method, fail});
    }
    void fire(const std::string& callback, int arg = 0) {
        call(DRIVER, "fire", "(Ljava/lang/String;I)V", {callback, arg});
    }

private:
    bridge::JniHostCalls calls_;
};

bool logHas(const std::string& part) {
    for (const auto& line : pf::Log::recent())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(theVm, nullptr);
        java.reset();
        pf::Log::setEcho(false);
        pf::Log::clearRecent();
    }
    void TearDown() override {
        pf::CustomEvents::instance().removeAll();
        pf::Log::setEcho(true);
    }
    JavaSide java;
};

TEST_F(JniBridge, CommandsReachTheirHostMethodWithTheirArgument) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string recorded;
    };
    const Case cases[] = {
        {"vibrantion", [] { vibrantion(); }, "vibrate(200)"},
        {"share", [] { share(1234); }, "share(1234)"},
        {"reportHighScore", [] { reportHighScoreToGameCenter(-7); }, "submitScoreToLeaderBoard(-7)"},
        {"showLeaderBoard", [] { showLeaderBoard(); }, "showLeaderBoard()"},
        {"reloadAds", [] { reloadAds(); }, "reloadAds()"},
        {"showBanner", [] { showBanner(); }, "showBanner()"},
        {"showLoadingAd", [] { showLoadingAd(); }, "showLoadingAd()"},
        {"showGameOverAd", [] { showGameOverAd(); }, "isGameOverAdReady()\nshowGameOverAd()"},
        {"showBackgroundAd", [] { showBackgroundAd(); }, "showBackgroundAd()"},
        {"showRewarded", [] { showRewarded(); }, "showRewarded()"},
        {"loadingInitAd", [] { loadingInitAd(); }, "loadingInitAd()"},
        {"loadingInitAdNoLoading", [] { loadingInitAdNoLoading(); }, "loadingInitAdNoLoading()"},
        {"startLevel", [] { startLevel(3); }, "startLevel(3)"},
        {"failLevel", [] { failLevel(2147483647); }, "failLevel(2147483647)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(java.takeCalls(), c.recorded);
    }
    EXPECT_FALSE(logHas("ERROR"));
    EXPECT_TRUE(pf::Log::contains("======手机震动======"));
}

TEST_F(JniBridge, YesNoQueriesBringTheHostsAnswerBack) {
    const std::pair<const char*, bool (*)()> queries[] = {
        {"isLoadingAdReady", isLoadingAdReady},
        {"isBackgroundAdReady", isBackgroundAdReady},
        {"isGameOverAdReady", isGameOverAdReady},
        {"isRewardedReady", isRewardedReady},
        {"isAdReady", isAdReady},
    };
    for (const auto& [method, query] : queries) {
        SCOPED_TRACE(method);
        java.answer(method, "true");
        EXPECT_TRUE(query());
        java.answer(method, "false");
        EXPECT_FALSE(query());
        EXPECT_EQ(java.takeCalls(), method + "()\n"s + method + "()");
    }
    EXPECT_FALSE(logHas("ERROR"));
}

TEST_F(JniBridge, TextsArriveAsRealUtf8) {
    java.call(DRIVER, "answerWithWideTexts", "()V");
    EXPECT_EQ(bridge::takeText(getDeviceId()), "dev-😀-é");
    EXPECT_EQ(bridge::takeText(getIdfa()), "idfa-中文");
    const char* version = getAppVersionId();
    EXPECT_STREQ(version, "2.0-🎉");
    EXPECT_EQ(getAppVersionId(), version); // one shared buffer

    char* rate = getRateContent();
    ASSERT_NE(rate, nullptr);
    EXPECT_STREQ(rate, "Rate us ★ 😀 a"); // a C text ends at the host's NUL
    std::free(rate);
    EXPECT_EQ(java.takeCalls(), "getDeviceID()\ngetIdfa()\ngetAppVersionName()\ngetAppVersionName()\n"
                                "getText(rateText)");
}

TEST_F(JniBridge, TextsReachJavaAsTheirCodePointsNulAndEmojiIncluded) {
    const std::string text = "a\0😀é"s;
    EXPECT_EQ(java.call(DRIVER, "describe", "(Ljava/lang/String;)Ljava/lang/String;", {text}),
              HostValue("U+0061 U+0000 U+1F600 U+00E9"s));
    EXPECT_EQ(java.call(DRIVER, "echo", "(Ljava/lang/String;)Ljava/lang/String;", {text}), HostValue(text));
    // Malformed UTF-8 from the game is mended, not passed on as garbage.
    EXPECT_EQ(java.call(DRIVER, "describe", "(Ljava/lang/String;)Ljava/lang/String;", {"x\xC3"s}),
              HostValue("U+0078 U+FFFD"s));
}

TEST_F(JniBridge, AThrowingHostMethodGivesTheEmptyResultAndALoggedError) {
    java.answer("getIdfa", "idfa");
    java.answer("isRewardedReady", "true");
    for (const char* method : {"getIdfa", "isRewardedReady", "vibrate"})
        java.failing(method, true);

    EXPECT_EQ(bridge::takeText(getIdfa()), "");
    EXPECT_FALSE(isRewardedReady());
    vibrantion();
    EXPECT_TRUE(
        logHas("host call failed: com/game/vokt_android/AppActivity.getIdfa()Ljava/lang/String; threw "
               "java.lang.IllegalStateException: getIdfa failed on purpose"));
    EXPECT_TRUE(logHas("com/game/ad/AdSDK.isRewardedReady()Z threw"));
    EXPECT_TRUE(logHas("AppActivity.vibrate(I)V threw"));

    // The exception was cleared: the next calls work.
    java.failing("getIdfa", false);
    EXPECT_EQ(bridge::takeText(getIdfa()), "idfa");
    java.failing("isRewardedReady", false);
    EXPECT_TRUE(isRewardedReady());
}

TEST_F(JniBridge, AMissingClassOrMethodGivesTheEmptyResultAndAnErrorLine) {
    bridge::JniHostCalls direct(theVm);
    EXPECT_EQ(direct.callStatic(bridge::className_appActivity, "noSuchMethod", "()Z", {}), HostValue(false));
    EXPECT_TRUE(logHas("host call failed: com/game/vokt_android/AppActivity.noSuchMethod()Z not found"));
    // The name exists, the signature does not.
    EXPECT_EQ(direct.callStatic(bridge::className_appActivity, "getIdfa", "()I", {}), HostValue(0));
    EXPECT_TRUE(logHas("AppActivity.getIdfa()I not found"));
    EXPECT_EQ(direct.callStatic("com/game/NoSuchClass", "x", "()Ljava/lang/String;", {}), HostValue(""s));
    EXPECT_TRUE(logHas("com/game/NoSuchClass.x()Ljava/lang/String; not found"));
    // Arguments that do not fit the signature never reach Java.
    EXPECT_EQ(direct.callStatic(bridge::className_appActivity, "share", "(I)V", {"x"s}), HostValue());
    EXPECT_EQ(java.takeCalls(), "");
}

// A class loader over `jar` alone (a global reference), as a host application with classes of its
// own has.
jobject isolatedLoader(const char* jar) {
    JNIEnv* env = mainEnv();
    if (env->PushLocalFrame(8) != JNI_OK) return nullptr;
    jobject global = nullptr;
    jclass driver = env->FindClass(DRIVER);
    jmethodID make = nullptr;
    jstring path = nullptr;
    if (!env->ExceptionCheck())
        make =
            env->GetStaticMethodID(driver, "isolatedLoader", "(Ljava/lang/String;)Ljava/lang/ClassLoader;");
    if (!env->ExceptionCheck()) path = env->NewStringUTF(jar);
    if (!env->ExceptionCheck()) {
        jobject loader = env->CallStaticObjectMethod(driver, make, path);
        if (!env->ExceptionCheck()) global = env->NewGlobalRef(loader);
    }
    env->ExceptionClear();
    env->PopLocalFrame(nullptr);
    return global;
}

// Installs the bridge on the host classes of `jar` alone; the loader stays for the caller.
jobject installIsolatedHost(const char* jar) {
    jobject loader = isolatedLoader(jar);
    EXPECT_NE(loader, nullptr) << jar;
    if (loader) {
        EXPECT_TRUE(bridge::installJni(theVm, loader));
    }
    return loader;
}

TEST_F(JniBridge, AHostLackingMethodsAndTheAdClassKeepsTheGameGoing) {
    // A host application whose classes live in their own loader: only AppActivity.getDeviceID.
    jobject loader = installIsolatedHost(BLOCKGAME_SPARSE_JAR);
    ASSERT_NE(loader, nullptr);
    mainEnv()->DeleteGlobalRef(loader);
    EXPECT_TRUE(logHas("JNI: host class com/game/ad/AdSDK not found"));

    // Looked up first from a thread of our own, where FindClass would find the other AppActivity.
    std::string fromThread;
    std::thread([&] { fromThread = bridge::takeText(getDeviceId()); }).join();
    EXPECT_EQ(fromThread, "variant-device");
    EXPECT_EQ(bridge::takeText(getDeviceId()), "variant-device");
    EXPECT_EQ(bridge::takeText(getIdfa()), "");
    EXPECT_FALSE(isRewardedReady());
    showBanner();
    EXPECT_TRUE(logHas("AppActivity.getIdfa()Ljava/lang/String; not found"));
    EXPECT_TRUE(logHas("com/game/ad/AdSDK.isRewardedReady()Z not found"));
    EXPECT_TRUE(logHas("AppActivity.showBanner()V not found"));

    ASSERT_TRUE(bridge::installJni(theVm)); // back to the full host
    java.answer("getIdfa", "idfa");
    EXPECT_EQ(bridge::takeText(getIdfa()), "idfa");
}

// Every bridge function, what it answers a host that cannot answer, and the host methods it
// calls ("Class.methodSignature"), each of which must log exactly one error line.
struct BridgeCall {
    const char* name;
    std::function<std::string()> call; // the result as text: a text, "true"/"false", or ""
    std::string empty;
    std::vector<std::string> hostMethods;
};

std::vector<BridgeCall> everyBridgeCall() {
    const std::string app = bridge::className_appActivity + "."s;
    const std::string ads = bridge::className_adSDK + "."s;
    auto text = [](char* t) { return bridge::takeText(t); };
    auto flag = [](bool b) { return b ? "true"s : "false"s; };
    auto none = [](auto f) {
        return [f] {
            f();
            return ""s;
        };
    };
    return {
        {"getDeviceId", [=] { return text(getDeviceId()); }, "", {app + "getDeviceID()Ljava/lang/String;"}},
        {"getIdfa", [=] { return text(getIdfa()); }, "", {app + "getIdfa()Ljava/lang/String;"}},
        {"getAppVersionId",
         [] { return std::string(getAppVersionId()); },
         "",
         {app + "getAppVersionName()Ljava/lang/String;"}},
        {"getRateContent",
         [=] { return text(getRateContent()); },
         "",
         {app + "getText(Ljava/lang/String;)Ljava/lang/String;"}},
        {"isLoadingAdReady",
         [=] { return flag(isLoadingAdReady()); },
         "false",
         {ads + "isLoadingAdReady()Z"}},
        {"isBackgroundAdReady",
         [=] { return flag(isBackgroundAdReady()); },
         "false",
         {ads + "isBackgroundAdReady()Z"}},
        {"isGameOverAdReady",
         [=] { return flag(isGameOverAdReady()); },
         "false",
         {ads + "isGameOverAdReady()Z"}},
        {"isRewardedReady", [=] { return flag(isRewardedReady()); }, "false", {ads + "isRewardedReady()Z"}},
        {"isAdReady", [=] { return flag(isAdReady()); }, "false", {app + "isAdReady()Z"}},
        {"reloadAds", none(reloadAds), "", {ads + "reloadAds()V"}},
        {"vibrantion", none(vibrantion), "", {app + "vibrate(I)V"}},
        {"share", none([] { share(10); }), "", {app + "share(I)V"}},
        {"reportHighScore",
         none([] { reportHighScoreToGameCenter(10); }),
         "",
         {app + "submitScoreToLeaderBoard(I)V"}},
        {"showLeaderBoard", none(showLeaderBoard), "", {app + "showLeaderBoard()V"}},
        {"showBanner", none(showBanner), "", {app + "showBanner()V"}},
        {"showLoadingAd", none(showLoadingAd), "", {app + "showLoadingAd()V"}},
        {"showGameOverAd",
         none(showGameOverAd),
         "",
         {ads + "isGameOverAdReady()Z", app + "showGameOverAd()V"}},
        {"showBackgroundAd", none(showBackgroundAd), "", {app + "showBackgroundAd()V"}},
        {"showRewarded", none(showRewarded), "", {app + "showRewarded()V"}},
        {"loadingInitAd", none(loadingInitAd), "", {app + "loadingInitAd()V"}},
        {"loadingInitAdNoLoading", none(loadingInitAdNoLoading), "", {app + "loadingInitAdNoLoading()V"}},
        {"startLevel", none([] { startLevel(1); }), "", {app + "startLevel(I)V"}},
        {"failLevel", none([] { failLevel(1); }), "", {app + "failLevel(I)V"}},
    };
}

int errorLines() {
    int n = 0;
    for (const auto& line : pf::Log::recent())
        n += line.rfind("ERROR: ", 0) == 0;
    return n;
}

// A host missing every method (both classes there, empty) and one whose every method throws: each
// call gives its empty result with one error line naming it, and the exception is cleared.
TEST_F(JniBridge, AHostMissingOrThrowingInEveryMethodGivesEmptyResultsAndOneErrorLineEach) {
    struct Host {
        const char* name;
        const char* jar;
        std::function<std::string(const std::string& method)> failure; // the end of its error line
    };
    const Host hosts[] = {
        {"empty", BLOCKGAME_EMPTY_JAR, [](const std::string&) { return " not found"s; }},
        {"throwing", BLOCKGAME_THROWING_JAR,
         [](const std::string& method) { return " threw java.lang.RuntimeException: " + method + " broke"; }},
    };
    java.answer("getAppVersionName", "1.0");
    ASSERT_STREQ(getAppVersionId(), "1.0"); // what a failing call must not leave behind
    java.takeCalls();
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        jobject loader = installIsolatedHost(host.jar);
        ASSERT_NE(loader, nullptr);
        mainEnv()->DeleteGlobalRef(loader);
        for (const BridgeCall& c : everyBridgeCall()) {
            SCOPED_TRACE(c.name);
            pf::Log::clearRecent();
            EXPECT_EQ(c.call(), c.empty);
            EXPECT_EQ(errorLines(), int(c.hostMethods.size()));
            for (const std::string& call : c.hostMethods) {
                const std::string method =
                    call.substr(call.find('.') + 1, call.find('(') - call.find('.') - 1);
                EXPECT_TRUE(pf::Log::contains("ERROR: host call failed: " + call + host.failure(method)))
                    << call;
            }
        }
    }
    ASSERT_TRUE(bridge::installJni(theVm)); // back to the full host, which the recorder saw nothing of
    EXPECT_EQ(java.takeCalls(), "");
    EXPECT_STREQ(getAppVersionId(), "1.0");
}

// The callbacks of a host whose own methods throw: the reward still arrives whatever the value,
// an ad report goes out with the version the host could not give left empty, and nothing is left
// pending for Java to see.
TEST_F(JniBridge, CallbacksFromAThrowingHostStillReachTheGame) {
    jobject loader = installIsolatedHost(BLOCKGAME_THROWING_JAR);
    ASSERT_NE(loader, nullptr);
    bridge::JniHostCalls variant(theVm, loader); // the variant's own AdSDK, whose natives are the game's
    mainEnv()->DeleteGlobalRef(loader);
    EXPECT_FALSE(logHas("registering"));

    std::vector<std::int32_t> delivered;
    pf::CustomEvents::instance().addListener("rewardedClosed", [&](pf::CustomEvent& e) {
        delivered.push_back(*static_cast<std::int32_t*>(e.userData));
    });
    for (int v : {1, 0, 7, -5, INT_MIN, INT_MAX})
        variant.callStatic(bridge::className_adSDK, "rewardedClosed", "(I)V", {v});
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{1, 0, 1, 0, 0, 1}));

    testing_support::LocalHttpServer server;
    NetLogTool& log = NetLogTool::getInstance();
    log.setBaseUrl(server.baseUrl());
    for (const char* callback : {"interstitialLoaded", "interstitialShowedToJni", "interstitialClosed"})
        variant.callStatic(bridge::className_adSDK, callback, "()V", {});
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    EXPECT_EQ(server.targets().at(0), "/app/AdShow.php?app_type=43&virtual_device_id=" +
                                          NetLogTool::percentEncode(log.deviceId()) + "&version=&ad_type=1");
    EXPECT_TRUE(logHas("AppActivity.getAppVersionName()Ljava/lang/String; threw java.lang.RuntimeException"));
    EXPECT_FALSE(logHas("com/game/ad/AdSDK.rewardedClosed(I)V threw"));
    EXPECT_FALSE(logHas("com/game/ad/AdSDK.interstitialShowedToJni()V threw"));
    log.setBaseUrl("");
    variant.release(mainEnv());
    ASSERT_TRUE(bridge::installJni(theVm));
}

// An ad class without the game's native methods: each registration that fails is logged, and the
// install still puts the host calls in place.
TEST_F(JniBridge, AnAdClassWithoutTheNativeMethodsIsLoggedPerCallback) {
    jobject loader = installIsolatedHost(BLOCKGAME_EMPTY_JAR);
    ASSERT_NE(loader, nullptr);
    mainEnv()->DeleteGlobalRef(loader);
    for (const char* callback :
         {"interstitialLoaded", "interstitialShowedToJni", "interstitialClickedToJni", "rewardedShowedToJni",
          "rewardedClickedToJni", "rewardedClosed", "interstitialClosed"})
        EXPECT_TRUE(logHas("registering com/game/ad/AdSDK."s + callback + " threw")) << callback;
    EXPECT_FALSE(isRewardedReady());
    ASSERT_TRUE(bridge::installJni(theVm));
}

TEST_F(JniBridge, AThreadTheVmDoesNotKnowIsAttachedForItsCalls) {
    java.answer("getDeviceID", "from-another-thread");
    std::string seen;
    std::thread([&] { seen = bridge::takeText(getDeviceId()); }).join(); // detached again as it ends
    EXPECT_EQ(seen, "from-another-thread");
    std::thread([&] { seen = bridge::takeText(getDeviceId()); }).join();
    EXPECT_EQ(seen, "from-another-thread");
}

TEST_F(JniBridge, RewardedClosedFromJavaDeliversTheRewardFlag) {
    std::vector<std::int32_t> delivered;
    pf::CustomEvents::instance().addListener("rewardedClosed", [&](pf::CustomEvent& e) {
        delivered.push_back(*static_cast<std::int32_t*>(e.userData));
    });
    for (int v : {0, 1, 2, -1})
        java.fire("rewardedClosed", v);
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{0, 1, 1, 0}));
    EXPECT_TRUE(pf::Log::contains("rewardedClosed 1"));
    EXPECT_TRUE(pf::Log::contains("rewardedClosed 0"));

    // The two callbacks the game ignores arrive harmlessly.
    java.fire("interstitialLoaded");
    java.fire("interstitialClosed");
    EXPECT_EQ(delivered.size(), 4u);
    EXPECT_FALSE(logHas("ERROR"));
}

TEST_F(JniBridge, AdCallbacksFromJavaSendTheirTelemetryReports) {
    testing_support::LocalHttpServer server;
    java.answer("getAppVersionName", "3.1 beta");
    NetLogTool& log = NetLogTool::getInstance();
    log.setBaseUrl(server.baseUrl());
    const std::string tail =
        "&virtual_device_id=" + NetLogTool::percentEncode(log.deviceId()) + "&version=3.1%20beta";
    const std::pair<const char*, std::string> cases[] = {
        {"interstitialShowedToJni", "/app/AdShow.php?app_type=43" + tail + "&ad_type=1"},
        {"rewardedShowedToJni", "/app/AdShow.php?app_type=43" + tail + "&ad_type=2"},
        {"interstitialClickedToJni", "/app/AdClick.php?app_type=43" + tail + "&ad_type=1"},
        {"rewardedClickedToJni", "/app/AdClick.php?app_type=43" + tail + "&ad_type=2"},
    };
    std::vector<std::string> expected;
    for (const auto& [callback, target] : cases) {
        java.fire(callback);
        expected.push_back(target);
    }
    ASSERT_TRUE(server.waitForRequests(expected.size(), 20000));
    EXPECT_EQ(server.targets(), expected);
    EXPECT_TRUE(pf::Log::contains("NetLogTool::rewardedClicked()..."));
    log.setBaseUrl("");
}

// Run only by the CTest check that proves the checker's complaints are caught: a call into Java
// followed by another JNI call without looking for an exception in between.
TEST(JniChecker, DISABLED_AnUncheckedCallMakesTheCheckerComplain) {
    ASSERT_NE(theVm, nullptr);
    JNIEnv* env = mainEnv();
    ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
    jclass driver = env->FindClass(DRIVER);
    ASSERT_FALSE(env->ExceptionCheck());
    jmethodID noop = env->GetStaticMethodID(driver, "noop", "()V");
    ASSERT_FALSE(env->ExceptionCheck());
    env->CallStaticVoidMethod(driver, noop);
    jclass again = env->FindClass(DRIVER); // no ExceptionCheck before this call
    EXPECT_NE(again, nullptr);
    env->ExceptionCheck();
    env->PopLocalFrame(nullptr);
}

} // namespace
