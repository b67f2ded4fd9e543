/*
 * Checks two functions over text held in memory: ParseOverrideProperties, which turns a properties
 * file's content into keys and values, and OverrideRefusal, which gives a reason for not reading
 * such content, or an empty string. Both are driven by case tables. The refusal cases also pass a
 * stand-alone lookup in place of the real environment, so results do not depend on the machine.
 * Large inputs are built by small generators, and a last test covers expansion that yields no text
 * at all.
 */
#include "logging/OverrideCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

namespace taxlink {
namespace {

using Properties = std::map<std::string, std::string>;

struct ParseCase {
    const char* name;
    std::string content;
    Properties expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class OverrideParse : public ::testing::TestWithParam<ParseCase> {};

// Keys and values as log4cxx's own parser takes them, for the checks to see what log4cxx sees.
TEST_P(OverrideParse, ReadsAsLog4cxxDoes) {
    // The whole map is compared, so a key too many, such as one taken from a comment line, fails
    // as surely as a missing one.
    EXPECT_EQ(ParseOverrideProperties(GetParam().content), GetParam().expected);
}

// A run of delimiters counts as one: "d==:4" gives d the value 4, and the lone \r before it ends
// the previous line. In BytesAsTheyAre the byte 0x5c is a backslash just before the line break, so
// it is taken as a continuation and only 0x83 remains.
const ParseCase kParseCases[] = {
    {"Delimiters", "a = 1\r\nb:2\nc 3\rd==:4", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
    {"Comments", "# a = 1\n! b = 2\n  c = 3 # not one\n", {{"c", "3 # not one"}}},
    {"TrailingBlanksKept", "a = 1  \n", {{"a", "1  "}}},
    {"KeyWithoutValue", "a\nb =\n", {{"a", ""}, {"b", ""}}},
    {"EmptyKey", "= ${}\n", {{"", "${}"}}},
    {"Escapes", "a = x\\ty\\nz\\\\w\\$\\{q\\}\n", {{"a", "x\ty\nz\\w${q}"}}},
    {"EscapedKey", "a\\=b = 1\n", {{"a=b", "1"}}},
    {"ContinuedLines", "a = 1\\\r\n   2\\\n\t3\nb\\\n  c = 4", {{"a", "123"}, {"bc", "4"}}},
    {"LaterKeyWins", "a = 1\na = 2\n", {{"a", "2"}}},
    {"NoFinalLineBreak", "a = ${a}", {{"a", "${a}"}}},
    {"BytesAsTheyAre", "\xe9 = \x83\x5c\n", {{"\xe9", "\x83"}}},
};

// The case name becomes part of the test's name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OverrideParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct RefusalCase {
    const char* name;
    std::string content;
    std::string refusal; // part of the reason given; empty when the file may be read
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class OverrideRefusals : public ::testing::TestWithParam<RefusalCase> {};

// The system's values for these cases: one refers to itself, one to a key of the file.
std::string System(const std::string& name) {
    // "dir" is also a key in some cases' content. With "dir = ${dir}" the system's value must win,
    // or the line would count as a reference to itself.
    const Properties values{{"HOME", "/home/u"},
                            {"LOOP", "${LOOP}"},
                            {"VIA_FILE", "${inFile}"},
                            {"dir", "/system/dir"}};
    const auto found = values.find(name);
    // An unknown name gives an empty string, which UnknownIsEmpty and the last test rely on.
    return found == values.end() ? std::string() : found->second;
}

TEST_P(OverrideRefusals, FollowLog4cxxsSubstitution) {
    const std::string refusal = OverrideRefusal(GetParam().content, System);
    // The empty case needs its own comparison: searching for an empty string succeeds in any text,
    // so an unexpected refusal would pass.
    if (GetParam().refusal.empty())
        EXPECT_EQ(refusal, "");
    else
        EXPECT_NE(refusal.find(GetParam().refusal), std::string::npos) << refusal;
}

// Variables nested `levels` deep: v0 = x, v1 = ${v0}, ..., top = ${v<levels-1>}.
std::string Chain(int levels) {
    std::string content = "v0 = x\n";
    for (int i = 1; i < levels; ++i)
        content += "v" + std::to_string(i) + " = ${v" + std::to_string(i - 1) + "}\n";
    return content + "top = ${v" + std::to_string(levels - 1) + "}\n";
}

// Each level names the one below ten times: 10^levels characters.
std::string Bomb(int levels) {
    // b0 already holds ten characters, so b1 expands to 100, b2 to 1,000 and b4 to 100,000.
    std::string content = "b0 = xxxxxxxxxx\n";
    for (int i = 1; i <= levels; ++i) {
        content += "b" + std::to_string(i) + " = ";
        for (int j = 0; j < 10; ++j)
            content += "${b" + std::to_string(i - 1) + "}";
        content += "\n";
    }
    return content;
}

// These two must be defined above the table, which copies them while it is initialised, in order
// of definition.
const std::string kSelf = "refers to itself";
const std::string kExpands = "expand to more than";

const RefusalCase kRefusalCases[] = {
    {"Plain", "log4j.rootLogger = Info, o\nlog4j.appender.o.File = /tmp/x.log\n", ""},
    {"SystemValue", "log4j.appender.o.File = ${HOME}/x.log\n", ""},
    {"EarlierKey", "dir = /logs\nlog4j.appender.o.File = ${dir}/x.log\n", ""},
    {"LaterKey", "log4j.appender.o.File = ${zdir}/x.log\nzdir = /logs\n", ""},
    {"SystemBeforeTheFile", "dir = ${dir}\nf = ${dir}\n", ""},
    {"UnknownIsEmpty", "a = ${nothing}${nothing}\n", ""},
    {"SameVariableTwice", "d = /x\na = ${d}${d}${d}\n", ""},
    {"ChainWithinTheBound", Chain(kOverrideMaxNesting), ""},
    {"Dollar", "a = $5 {x} $ {y} }\n", ""},
    // A brace left open stops the value's substitution before what follows it.
    {"UnclosedBeforeASelfReference", "a = ${b\nc = ${b${c}\n", ""},
    {"SelfReferenceBeforeAnUnclosed", "c = ${c} ${b\n", kSelf},
    {"Direct", "dirx = ${dirx}\n", kSelf},
    {"RootLogger", "log4j.rootLogger = ${log4j.rootLogger}\n", kSelf},
    {"AppenderFile", "log4j.appender.x.File = ${log4j.appender.x.File}\n", kSelf},
    {"AmongText", "a = /logs/${a}/x.log\n", kSelf},
    {"Cycle", "a = ${b}\nb = ${c}\nc = ${a}\n", kSelf},
    {"CycleUnused", "log4j.rootLogger = Info\nx = ${y}\ny = ${x}\n", kSelf},
    {"EmptyName", "= ${}\n", kSelf},
    {"ThroughTheEnvironment", "a = ${LOOP}\n", kSelf},
    {"EnvironmentToTheFile", "inFile = ${VIA_FILE}\n", kSelf},
    {"TooDeep", Chain(kOverrideMaxNesting + 2), "nest deeper"},
    {"SmallBomb", Bomb(4), ""},
    {"Bomb", Bomb(8), kExpands},
    {"WideBomb",
     Bomb(3) + "c = " +
         [] {
             // 1,100 references to b2, at 1,000 characters each, make 1,100,000 characters from
             // shallow nesting: width alone must be enough for a refusal.
             std::string refs;
             for (int i = 0; i < 1100; ++i)
                 refs += "${b2}";
             return refs;
         }() +
         "\n",
     kExpands},
    {"ExpansionsAddUp",
     [] {
         // Each value expands to only 60,000 characters, but twenty of them make 1,200,000, so the
         // bound has to be kept over the whole file. The content itself stays below 65,536 bytes,
         // so that the size check does not answer first.
         std::string content = "big = " + std::string(60000, 'x') + "\n";
         for (int i = 0; i < 20; ++i)
             content += "k" + std::to_string(i) + " = ${big}\n";
         return content;
     }(),
     kExpands},
    {"TooLarge", std::string(kOverrideMaxBytes + 1, '#'), "more than 65536 bytes"},
    {"AtTheSizeBound", std::string(kOverrideMaxBytes, '#'), ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, OverrideRefusals, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Empty names and values expand to nothing, but log4cxx still walks every level: the walk is
// counted, not only what it produces.
TEST(OverrideRefusal, CountsLevelsThatProduceNothing) {
    // Walking e12 in full would reach e0 10^12 times without producing one character, so a count
    // of output alone would never stop it.
    std::string content = "e0 = ${nothing}\n";
    for (int i = 1; i <= 12; ++i) {
        content += "e" + std::to_string(i) + " = ";
        for (int j = 0; j < 10; ++j)
            content += "${e" + std::to_string(i - 1) + "}";
        content += "\n";
    }
    EXPECT_NE(OverrideRefusal(content, System).find(kExpands), std::string::npos);
}

} // namespace
} // namespace taxlink
