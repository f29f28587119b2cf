// The bounded JSON parse every reader shares: the public JSON test suite, deep nesting that would
// overflow a recursive parser, and the limits a caller may set.

#include "platform/base/bounded_json.hpp"
#include "support/corpora.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace {

bool parse(std::string_view text, std::string& why, pf::json::Limits limits = {}) {
    rapidjson::Document doc;
    const bool ok = pf::json::parseBounded(text, doc, why, limits);
    if (!ok) {
        EXPECT_TRUE(doc.IsNull()) << "a refused text leaves nothing half built";
    }
    return ok;
}

} // namespace

TEST(BoundedJson, TheJsonTestSuiteIsJudgedAsItsNamesSay) {
    const auto dir = testing_support::jsonTestSuiteDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the JSON test suite is missing: " << dir;
    const auto files = testing_support::readCorpus(dir);
    ASSERT_GT(files.size(), 300u);
    for (const auto& f : files) {
        std::string why;
        const bool ok = parse(f.bytes, why);
        if (f.name.starts_with("y_")) {
            EXPECT_TRUE(ok) << f.name << ": " << why;
        } else if (f.name.starts_with("n_")) {
            EXPECT_FALSE(ok) << f.name;
        }
        EXPECT_EQ(ok, why.empty()) << f.name << ": a refusal says why";
    }
}

TEST(BoundedJson, DeepNestingIsRefusedWithoutRecursion) {
    const auto dir = testing_support::jsonTestSuiteDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the JSON test suite is missing: " << dir;
    // 100,000 opening brackets, 500 nested arrays (valid JSON, but deeper than we allow), and
    // [{"":[{"":... a quarter of a million bytes deep.
    for (const char* name : {"n_structure_100000_opening_arrays.json", "i_structure_500_nested_arrays.json",
                             "n_structure_open_array_object.json"}) {
        std::ifstream in(dir / name, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(text.empty()) << name;
        std::string why;
        EXPECT_FALSE(parse(text, why)) << name;
        EXPECT_NE(why.find("nested deeper than 64 levels"), std::string::npos) << name << ": " << why;
    }
}

TEST(BoundedJson, LimitsAreTheCallersAndCountWhatIsOpenAtOnce) {
    const std::string deep64 = std::string(64, '[') + std::string(64, ']');
    std::string why;
    EXPECT_TRUE(parse(deep64, why)) << why;
    EXPECT_FALSE(parse("[" + deep64 + "]", why));
    // Siblings do not add up: many arrays side by side at depth 2.
    std::string wide = "[";
    for (int i = 0; i < 1000; ++i)
        wide += i ? ",[]" : "[]";
    EXPECT_TRUE(parse(wide + "]", why)) << why;
    EXPECT_FALSE(parse(R"({"a":{"b":[1]}})", why, {2, 100}));
    EXPECT_NE(why.find("nested deeper than 2 levels"), std::string::npos) << why;
    EXPECT_FALSE(parse(R"({"a":1})", why, {64, 6}));
    EXPECT_EQ(why, "too large (7 bytes)");
}

TEST(BoundedJson, TextAroundTheValue) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF{\"a\":1}", true},
        {"half a mark", "\xEF\xBB{\"a\":1}", false},
        {"a second value", "{} {}", false},
        {"invalid UTF-8 in a string", "[\"\xC3\x28\"]", false},
        {"empty", "", false},
        {"spaces only", " \n", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(parse(c.text, why), c.ok) << c.what << ": " << why;
    }
}

// Numbers keep the types rapidjson gives integers, and every other number is read by our own exact
// parser (the same double on every build); one past the largest double is refused.
TEST(BoundedJson, NumbersAreTypedAsBeforeAndReadExactly) {
    rapidjson::Document doc;
    std::string why;
    ASSERT_TRUE(pf::json::parseBounded("[5, -7, -2147483649, 4294967296, 18446744073709551616, -0, 0.1, "
                                       "-2.5e-3, 9007199254740993.00000000001]",
                                       doc, why))
        << why;
    const auto& a = doc.GetArray();
    EXPECT_TRUE(a[0].IsInt() && a[0].IsUint() && a[0].GetInt() == 5);
    EXPECT_TRUE(a[1].IsInt() && a[1].GetInt() == -7);
    EXPECT_TRUE(!a[2].IsInt() && a[2].IsInt64() && a[2].GetInt64() == -2147483649LL);
    EXPECT_TRUE(!a[3].IsUint() && a[3].IsUint64() && a[3].GetUint64() == 4294967296ULL);
    EXPECT_TRUE(a[4].IsDouble() && a[4].GetDouble() == 18446744073709551616.0);
    EXPECT_TRUE(a[5].IsInt() && a[5].GetInt() == 0);
    EXPECT_TRUE(a[6].IsDouble() && a[6].GetDouble() == 0.1);
    EXPECT_EQ(a[7].GetDouble(), -0.0025);
    EXPECT_EQ(a[8].GetDouble(), 9007199254740994.0); // past halfway, so up: no digit is lost
    for (const char* refused : {"[1.7976931348623159e308]", "[-1e400]"}) {
        EXPECT_FALSE(pf::json::parseBounded(refused, doc, why)) << refused;
        EXPECT_FALSE(why.empty());
    }
}
