// The Linux stand-ins for the Windows operations the launcher relies on.
#include "launcher/AppRunContract.h"
#include "platform/ComOwners.h"
#include "platform/Native.h"
#include "platform/Unix/Activation.h"
#include "platform/Unix/CodeSet.h"
#include "platform/Unix/TextConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

extern "C" taxlink::HResult CoGetApartmentType(int* type, int* qualifier);

namespace taxlink::posix {
namespace {

struct CodeSetCase {
    const char* name;
    const char* iconvName;
    bool codePage932;
};

class CodeSetNames : public ::testing::TestWithParam<CodeSetCase> {};

TEST_P(CodeSetNames, MapTheShiftJisFamilyToCp932) {
    const CodeSet set = CodeSetFromName(GetParam().name);
    EXPECT_EQ(set.iconvName, GetParam().iconvName);
    EXPECT_EQ(set.leadBytes.IsLead('\x81'), GetParam().codePage932);
    EXPECT_EQ(set.leadBytes.IsLead('\xFC'), GetParam().codePage932);
    EXPECT_FALSE(set.leadBytes.IsLead('\xA0'));
    EXPECT_FALSE(set.leadBytes.IsLead('\\'));
}

INSTANTIATE_TEST_SUITE_P(Cases, CodeSetNames,
                         ::testing::Values(CodeSetCase{"SJIS", "CP932", true},
                                           CodeSetCase{"Shift_JIS", "CP932", true},
                                           CodeSetCase{"WINDOWS-31J", "CP932", true},
                                           CodeSetCase{"cp932", "CP932", true},
                                           CodeSetCase{"UTF-8", "UTF-8", false},
                                           CodeSetCase{"utf8", "UTF-8", false},
                                           CodeSetCase{"ANSI_X3.4-1968", "ASCII", false},
                                           CodeSetCase{"ISO-8859-1", "ISO-8859-1", false}));

TEST(Cp932Conversion, KeepsTheBackslashAndTheTrailByte5C) {
    std::u16string wide;
    ASSERT_TRUE(ToUtf16("CP932", "C:\\\x95\x5C\\", 6, wide));
    EXPECT_EQ(wide, u"C:\\表\\");
    std::string back;
    ASSERT_TRUE(FromUtf16("CP932", wide.data(), wide.size(), back));
    EXPECT_EQ(back, "C:\\\x95\x5C\\");
}

TEST(Cp932Conversion, ReplacesInvalidInputInsteadOfFailing) {
    std::u16string wide;
    ASSERT_TRUE(ToUtf16("CP932",
                        "a\x85\x40"
                        "b\x81",
                        5, wide)); // 0x85 0x40 is unassigned
    EXPECT_EQ(wide.front(), u'a');
    EXPECT_NE(wide.find(u'b'), std::u16string::npos);
    EXPECT_EQ(wide.back(), char16_t{0xFFFD}); // a lead byte cut off at the end
    std::string narrow;
    ASSERT_TRUE(FromUtf16("CP932", u"x\u00E9y", 3, narrow)); // é is not in code page 932
    EXPECT_EQ(narrow, "x?y");
}

TEST(LibraryFileName, MapsTheManifestsDllNameToTheSharedLibrary) {
    EXPECT_EQ(LibraryFileName("AppRunEngine.dll"), "libAppRunEngine.so");
    EXPECT_EQ(LibraryFileName("Engine.DLL"), "libEngine.so");
    EXPECT_EQ(LibraryFileName("engine"), "libengine.so");
}

constexpr Guid Numbered(std::uint32_t n) {
    return {n, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
}

constexpr char kTestManifest[] = R"(<assembly>
  <file name="AppRunEngine.dll"><comClass clsid="{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"/></file>
  <file name="NoClassObject.dll"><comClass clsid="{00000002-0000-0000-0000-000000000000}"/></file>
  <file name="Missing.dll"><comClass clsid="{00000003-0000-0000-0000-000000000000}"/></file>
  <file name="../AppRunEngine.dll"><comClass clsid="{00000004-0000-0000-0000-000000000000}"/></file>
</assembly>)";

struct ActivationCase {
    const char* name;
    Guid clsid;
    Guid iid;
    HResult expected;
};

class ManifestActivation : public ::testing::TestWithParam<ActivationCase> {};

// Each way activation can fail gives its own code; the object pointer is null on failure.
TEST_P(ManifestActivation, GivesTheObjectOrADistinctFailure) {
    const ManifestActivator activator(kTestManifest, TAXLINK_TEST_MODULE_DIR);
    void* object = reinterpret_cast<void*>(1);
    const HResult hr = activator.CreateInstance(GetParam().clsid, nullptr, GetParam().iid, &object);
    EXPECT_EQ(hr, GetParam().expected);
    if (Failed(hr)) {
        EXPECT_EQ(object, nullptr);
    } else {
        ASSERT_NE(object, nullptr);
        auto* engine = static_cast<IAppRun*>(object);
        EXPECT_EQ(engine->Run(nullptr, 10), 0);
        EXPECT_EQ(engine->Release(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestActivation,
    ::testing::Values(
        ActivationCase{"Created", kClsidAppRun, kIidIAppRun, kSOk},
        ActivationCase{"AsIUnknown", kClsidAppRun, kIidIUnknown, kSOk},
        ActivationCase{"InterfaceNotSupported", kClsidAppRun, Numbered(9), kENoInterface},
        ActivationCase{"ClassNotInManifest", Numbered(1), kIidIAppRun, kRegdbEClassNotReg},
        ActivationCase{"NoClassObjectExport", Numbered(2), kIidIAppRun,
                       HResultFromWin32(kErrorProcNotFound)},
        ActivationCase{"LibraryMissing", Numbered(3), kIidIAppRun,
                       HResultFromWin32(kErrorModNotFound)},
        ActivationCase{"FileOutsideTheProgramFolder", Numbered(4), kIidIAppRun,
                       kRegdbEClassNotReg}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ManifestActivation, RefusesAggregation) {
    const ManifestActivator activator(kTestManifest, TAXLINK_TEST_MODULE_DIR);
    void* object = nullptr;
    auto* outer = reinterpret_cast<ComUnknown*>(&object);
    EXPECT_EQ(activator.CreateInstance(kClsidAppRun, outer, kIidIAppRun, &object),
              kClassENoAggregation);
    EXPECT_EQ(object, nullptr);
}

TEST(Apartment, IsPerThreadAndCountsNestedInitialisation) {
    ComApi& com = native::Com();
    int type = -1;
    int qualifier = -1;
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), kCoENotInitialized);
    EXPECT_EQ(com.Initialize(), kSOk);
    EXPECT_EQ(com.Initialize(), kSFalse); // already initialised: still a success
    EXPECT_TRUE(Succeeded(kSFalse));
    std::thread([] {
        int t = 0, q = 0;
        EXPECT_EQ(CoGetApartmentType(&t, &q), kCoENotInitialized);
    }).join();
    com.Uninitialize();
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), kSOk);
    EXPECT_EQ(type, 0);
    com.Uninitialize();
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), kCoENotInitialized);
}

TEST(Apartment, ActivationNeedsOne) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(native::Com().CreateInstance(kClsidAppRun, nullptr, kClsctxAll, kIidIAppRun, &object),
              kCoENotInitialized);
    EXPECT_EQ(object, nullptr);
}

TEST(Bstr, IsLengthPrefixedAndTerminated) {
    ComApi& com = native::Com();
    const UniqueBstr text(com, com.AllocString(u"ab\0c", 4));
    ASSERT_TRUE(text);
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(text.Get()) - 4, 4);
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(std::u16string(text.Get(), 4), std::u16string(u"ab\0c", 4));
    EXPECT_EQ(text.Get()[4], u'\0');
    const UniqueBstr blank(com, com.AllocString(nullptr, 3));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank.Get()[3], u'\0');
    com.FreeString(nullptr); // nothing to do
    EXPECT_EQ(com.AllocString(nullptr, 0xFFFFFFFFu), nullptr);
}

} // namespace
} // namespace taxlink::posix
