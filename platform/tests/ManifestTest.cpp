/*
 * Checks how a manifest's text becomes answers about COM classes: which file serves a class, the
 * table of all classes, and where a refused document went wrong. Small handwritten manifests go
 * through the single lookup and the table, which must agree, with kAppRun as the class looked for.
 * The program's embedded manifest then goes through the same functions and is compared with the
 * class list the program carries. GUID parsing and the check for plain file names are tested by
 * themselves.
 */
#include "platform/Manifest.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace taxlink {
namespace {

// The first three groups of the text form are numbers; the last two, 8CC0 and 9F3232FA9BE8, fill
// the eight bytes in the order they are written.
constexpr Guid kAppRun = {
    0x064F3C5B, 0x4013, 0x4F6B, {0x8C, 0xC0, 0x9F, 0x32, 0x32, 0xFA, 0x9B, 0xE8}};

TEST(ParseGuid, ReadsBothCasesAndRejectsMalformedText) {
    EXPECT_EQ(ParseGuid("{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"), kAppRun);
    EXPECT_EQ(ParseGuid("{064f3c5b-4013-4f6b-8cc0-9f3232fa9be8}"), kAppRun);
    // In turn: nothing at all, no braces, a hyphen missing before the last group, no closing
    // brace, a character after it, and a digit that is not hexadecimal.
    for (const char* bad :
         {"", "064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8", "{064F3C5B-4013-4F6B-8CC09F3232FA9BE8}",
          "{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8", "{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}x",
          "{G64F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"})
        EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(FindComServerFile, NamesTheFileThatCarriesTheClass) {
    // The wanted class sits in the third file, behind one with another class and one with none, so
    // a name kept from an earlier file would show. Its clsid is in lower case: the match is by
    // value, not by spelling.
    const char* manifest = R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1">
  <file name="Other.dll"><comClass clsid="{00000000-0000-0000-0000-000000000001}"/></file>
  <file name='Empty.dll'/>
  <file name="AppRunEngine.dll">
    <typelib tlbid="{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"/>
    <comClass description="AppRun" clsid="{064f3c5b-4013-4f6b-8cc0-9f3232fa9be8}"/>
  </file>
</assembly>)";
    EXPECT_EQ(FindComServerFile(manifest, kAppRun), "AppRunEngine.dll");
    EXPECT_FALSE(FindComServerFile(manifest, Guid{}));
    // Empty text is no well-formed document, and the lookup answers as it does for a class that is
    // not listed.
    EXPECT_FALSE(FindComServerFile("", kAppRun));
}

TEST(ComServerFiles, ListsEachClassWithItsOneFileInTheOrderOfListing) {
    // Class 2 is listed again only after its first entry has been read, so that earlier entry has
    // to go too. Class 3 has no file name to give. Classes 1 and kAppRun remain, in that order.
    const char* manifest = R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1">
  <file name="Other.dll"><comClass clsid="{00000000-0000-0000-0000-000000000001}"/></file>
  <file><comClass clsid="{00000000-0000-0000-0000-000000000003}"/></file>
  <file name="Twice.dll"><comClass clsid="{00000000-0000-0000-0000-000000000002}"/></file>
  <file name="AppRunEngine.dll">
    <comClass clsid="{064f3c5b-4013-4f6b-8cc0-9f3232fa9be8}"/>
    <comClass clsid="{00000000-0000-0000-0000-000000000002}"/>
  </file>
</assembly>)";
    // A class listed twice is served by no file, nor one on a <file> without a name.
    const std::vector<std::pair<Guid, std::string>> expected = {
        {*ParseGuid("{00000000-0000-0000-0000-000000000001}"), "Other.dll"},
        {kAppRun, "AppRunEngine.dll"}};
    EXPECT_EQ(ComServerFiles(manifest), expected);
    // A document cut off inside a tag gives an empty table, with no separate sign of failure.
    EXPECT_TRUE(ComServerFiles("<assembly").empty());
}

struct ManifestCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string body; // inside the manifest's <assembly>, unless `whole`
    // The file both lookups must give for kAppRun; nullopt where neither may find one.
    std::optional<std::string> file;
    bool whole = false; // the body is the whole document
};

constexpr char kOpen[] = R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1">)";
// Carries no prefix, so it belongs to whatever default namespace surrounds it: the manifest's own
// inside kOpen, none in the NoNamespace case.
const std::string kClass = R"(<comClass clsid="{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"/>)";

// The closing tag is added whatever the body holds, so a file element left open in the body makes
// the whole document malformed.
std::string Assembly(const std::string& body) {
    return kOpen + body + "</assembly>";
}

class ManifestXml : public ::testing::TestWithParam<ManifestCase> {};

// The manifest is read as XML: only real <file> and <comClass> elements of the manifest's
// namespace count, whatever prefix they carry, and only in a well-formed document.
TEST_P(ManifestXml, FindsOnlyWhatTheXmlSays) {
    // Whole documents serve the cases that need another root tag or an XML declaration, which may
    // stand only at the very start.
    const std::string text = GetParam().whole ? GetParam().body : Assembly(GetParam().body);
    EXPECT_EQ(FindComServerFile(text, kAppRun), GetParam().file) << text;
    // The table the build makes of a manifest answers the same.
    std::optional<std::string> inTable;
    // An entry left in the table for a class listed twice would set inTable and fail the case,
    // which expects none.
    for (const auto& [clsid, file] : ComServerFiles(text))
        if (clsid == kAppRun)
            inTable = file;
    EXPECT_EQ(inTable, GetParam().file) << text;
}

// A class counts only as a direct child of a named file element. Entities are resolved before the
// name is given: "A&amp;B&#x2E;dll" reads as "A&B.dll". A prefix bound to the manifest's namespace
// is as good as none, while another namespace hides the element. In NotWellFormedLater the good
// entry is read before the error, so an answer already found must be withdrawn when the document
// fails further on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestXml,
    ::testing::Values(
        ManifestCase{"Plain", "<file name=\"E.dll\">" + kClass + "</file>", "E.dll"},
        ManifestCase{"InAComment", "<!-- <file name=\"E.dll\">" + kClass + "</file> -->",
                     std::nullopt},
        ManifestCase{"InCdata", "<file name=\"A.dll\"><![CDATA[" + kClass + "]]></file>",
                     std::nullopt},
        ManifestCase{"UnclosedFile", "<file name=\"E.dll\">" + kClass, std::nullopt},
        ManifestCase{"NameInsideAnotherValue",
                     "<file hash=\" name='Evil.dll'\" name=\"E.dll\">" + kClass + "</file>",
                     "E.dll"},
        ManifestCase{"EntitiesInTheName", "<file name=\"A&amp;B&#x2E;dll\">" + kClass + "</file>",
                     "A&B.dll"},
        ManifestCase{"NamespacePrefix",
                     "<v1:file xmlns:v1=\"urn:schemas-microsoft-com:asm.v1\" name=\"P.dll\">"
                     "<v1:comClass clsid=\"{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}\"/></v1:file>",
                     "P.dll"},
        ManifestCase{"ForeignNamespace",
                     "<x:file xmlns:x=\"urn:other\" name=\"X.dll\">"
                     "<x:comClass clsid=\"{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}\"/></x:file>",
                     std::nullopt},
        ManifestCase{"ClassNotInsideAFile", kClass, std::nullopt},
        ManifestCase{"ClassDeeperThanAFilesChild",
                     "<file name=\"E.dll\"><group>" + kClass + "</group></file>", std::nullopt},
        ManifestCase{"ListedTwice",
                     "<file name=\"A.dll\">" + kClass + "</file><file name=\"B.dll\">" + kClass +
                         "</file>",
                     std::nullopt},
        ManifestCase{"NotWellFormedLater", "<file name=\"E.dll\">" + kClass + "</file><broken",
                     std::nullopt},
        ManifestCase{"NoNamespace",
                     "<assembly><file name=\"E.dll\">" + kClass + "</file></assembly>",
                     std::nullopt, true},
        ManifestCase{"Declaration",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" +
                         Assembly("<file name=\"E.dll\">" + kClass + "</file>"),
                     "E.dll", true},
        ManifestCase{"FileWithoutName", "<file>" + kClass + "</file>", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

struct RefusalCase {
    const char* name;
    const char* text;
    unsigned long line;
    unsigned long column;
    const char* reason; // a part of the reason
};

class ManifestRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A refused manifest says where: the line and column (from 1) that expat stopped at.
TEST_P(ManifestRefusal, NamesTheLineAndColumn) {
    ManifestFault fault;
    // ASSERT is not needed here: the fault is the test's own object and can be read whatever the
    // call returned.
    EXPECT_FALSE(ReadManifestFiles(GetParam().text, &fault));
    EXPECT_EQ(fault.line, GetParam().line);
    EXPECT_EQ(fault.column, GetParam().column);
    EXPECT_NE(fault.reason.find(GetParam().reason), std::string::npos) << fault.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRefusal,
    ::testing::Values(
        RefusalCase{"MismatchedTag",
                    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\">\n  <file>\n"
                    "  </assembly>",
                    3, 5, "mismatched tag"},
        RefusalCase{"UnclosedAtTheEnd",
                    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\">\n<file>\n", 3, 1,
                    "no element found"},
        RefusalCase{"Empty", "", 1, 1, "no element found"},
        RefusalCase{"BadCharacterMidLine",
                    "<assembly\n xmlns=\"urn:schemas-microsoft-com:asm.v1\">"
                    "<file name=\"a<b\"/></assembly>",
                    2, 56, "not well-formed"},
        RefusalCase{"OtherRoot", "<?xml version=\"1.0\"?>\n\n  <manifest/>", 3, 3,
                    "root element is not <assembly>"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ProgramManifest, ListsTheEngineOnceAsAPlainFileName) {
    const auto files = ReadManifestFiles(ApplicationManifest());
    // Stops the test here on a refused manifest, since the loop below dereferences the result.
    ASSERT_TRUE(files);
    // A class listed twice gets no file, so a name in the answer also proves that the class is
    // listed once.
    EXPECT_EQ(FindComServerFile(ApplicationManifest(), kAppRun), "AppRunEngine.dll");
    for (const ManifestFile& file : *files)
        EXPECT_TRUE(file.name && IsPlainFileName(*file.name)) << file.name.value_or("(none)");
}

// The program carries the classes as the build's check read them: the manifest's own.
TEST(ProgramManifest, CarriesTheClassesItsManifestRegisters) {
    std::vector<std::pair<Guid, std::string>> carried;
    const ComServerList servers = ApplicationComServers();
    // The list is a half-open range: last points past the final entry, and equal pointers mean an
    // empty list.
    for (const ComServer* server = servers.first; server != servers.last; ++server)
        carried.emplace_back(server->clsid, server->file);
    // Vectors compare element by element, so the order of the classes must match as well as their
    // files.
    EXPECT_EQ(carried, ComServerFiles(ApplicationManifest()));
}

// The name is the input itself. Several would not be valid test names, so the cases below keep the
// numbers GoogleTest gives them.
struct NameCase {
    const char* name;
    bool plain;
};

class PlainFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainFileNames, HaveNoFolderInThem) {
    EXPECT_EQ(IsPlainFileName(GetParam().name), GetParam().plain) << GetParam().name;
}

// Both separators are refused on every platform, and so is a drive prefix without one, as in
// "C:x.dll". The empty name and the two dot names hold no separator but name no file either. A
// space is allowed.
INSTANTIATE_TEST_SUITE_P(Cases, PlainFileNames,
                         ::testing::Values(NameCase{"AppRunEngine.dll", true},
                                           NameCase{"a b.dll", true}, NameCase{"", false},
                                           NameCase{".", false}, NameCase{"..", false},
                                           NameCase{"../x.dll", false},
                                           NameCase{"sub/x.dll", false},
                                           NameCase{"sub\\x.dll", false},
                                           NameCase{"C:x.dll", false}, NameCase{"/x.dll", false}));

} // namespace
} // namespace taxlink
