#include "platform/Manifest.h"

#include <gtest/gtest.h>

namespace taxlink {
namespace {

constexpr Guid kAppRun = {
    0x064F3C5B, 0x4013, 0x4F6B, {0x8C, 0xC0, 0x9F, 0x32, 0x32, 0xFA, 0x9B, 0xE8}};

TEST(ParseGuid, ReadsBothCasesAndRejectsMalformedText) {
    EXPECT_EQ(ParseGuid("{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"), kAppRun);
    EXPECT_EQ(ParseGuid("{064f3c5b-4013-4f6b-8cc0-9f3232fa9be8}"), kAppRun);
    for (const char* bad :
         {"", "064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8", "{064F3C5B-4013-4F6B-8CC09F3232FA9BE8}",
          "{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8", "{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}x",
          "{G64F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"})
        EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(FindComServerFile, NamesTheFileThatCarriesTheClass) {
    const char* manifest = R"(<assembly>
  <file name="Other.dll"><comClass clsid="{00000000-0000-0000-0000-000000000001}"/></file>
  <file name='Empty.dll'/>
  <file name="AppRunEngine.dll">
    <typelib tlbid="{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"/>
    <comClass description="AppRun" clsid="{064f3c5b-4013-4f6b-8cc0-9f3232fa9be8}"/>
  </file>
</assembly>)";
    EXPECT_EQ(FindComServerFile(manifest, kAppRun), "AppRunEngine.dll");
    EXPECT_FALSE(FindComServerFile(manifest, Guid{}));
    EXPECT_FALSE(
        FindComServerFile("<assembly><filex name=\"a\"><comClass "
                          "clsid=\"{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}\"/></filex></assembly>",
                          kAppRun));
    EXPECT_FALSE(FindComServerFile("", kAppRun));
}

} // namespace
} // namespace taxlink
