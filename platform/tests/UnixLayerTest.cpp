// The Linux stand-ins for the Windows operations the launcher relies on.
#include "contract/AppRunContract.h"
#include "platform/ComOwners.h"
#include "platform/FileSystem.h"
#include "platform/Native.h"
#include "platform/Unix/Activation.h"
#include "platform/Unix/CodeSet.h"
#include "platform/Unix/DialogLocale.h"
#include "platform/Unix/ExecutablePath.h"
#include "platform/Unix/Owners.h"
#include "platform/Unix/TextConversion.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Declared by hand with C linkage so that the name links unmangled; the apartment tests use it to
// see the state that Initialize and Uninitialize leave on the calling thread.
extern "C" taxlink::HResult CoGetApartmentType(int* type, int* qualifier);

namespace taxlink::posix {
namespace {

struct CodeSetCase {
    const char* name;
    const char* iconvName;
    // True when the set must know double-byte lead bytes; for the other sets the same bytes must
    // not count as leads.
    bool codePage932;
};

class CodeSetNames : public ::testing::TestWithParam<CodeSetCase> {};

// In code page 932 the lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC, so the test takes
// the two outer ends and 0xA0 from the gap between. The backslash, 0x5C, can be the second byte of
// a character but is no lead byte in any of the sets.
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
                                           CodeSetCase{"ANSI_X3.4-1968", "UTF-8", false},
                                           CodeSetCase{"ISO-8859-1", "ISO-8859-1", false}));

struct LocaleCase {
    const char* name;
    const char* locale;
    const char* iconvName;
};

class LocaleCodeSets : public ::testing::TestWithParam<LocaleCase> {};

// Every locale gives a code set that converts: the C locale's ASCII and the code sets that
// iconv does not know are taken as UTF-8, so no text comes out empty or as question marks.
TEST_P(LocaleCodeSets, AlwaysConvertTheNotice) {
    // The code set follows from the locale's name even when the locale isn't installed:
    // "ja_JP.SJIS" still gives CP932, while an unknown suffix such as "bogus" falls back to UTF-8.
    const CodeSet set = CodeSetOfLocale(GetParam().locale);
    EXPECT_EQ(set.iconvName, GetParam().iconvName);
    std::string text;
    // The conversion must succeed even for ISO-8859-1, which has neither character. The exact
    // bytes are compared for UTF-8 alone, three for each of the two characters.
    ASSERT_TRUE(FromUtf16(set.iconvName, u"処理", 2, text));
    if (set.iconvName == "UTF-8") {
        EXPECT_EQ(text, "\xE5\x87\xA6\xE7\x90\x86");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleCodeSets,
    ::testing::Values(LocaleCase{"C", "C", "UTF-8"}, LocaleCase{"Posix", "POSIX", "UTF-8"},
                      LocaleCase{"UnknownCodeSet", "ja_JP.bogus", "UTF-8"},
                      LocaleCase{"UnknownLocaleAndCodeSet", "xx_YY.nothing@z", "UTF-8"},
                      LocaleCase{"ShiftJisNotInstalled", "ja_JP.SJIS", "CP932"},
                      LocaleCase{"Utf8", "C.UTF-8", "UTF-8"},
                      LocaleCase{"Latin1", "de_DE.ISO-8859-1", "ISO-8859-1"}),
    [](const auto& p) { return std::string(p.param.name); });

struct DialogLocaleCase {
    const char* name;
    const char* userLocale;
    const char* dialogLocale; // empty: the user's environment serves as it is
};

class DialogLocales : public ::testing::TestWithParam<DialogLocaleCase> {};

// The dialog gets UTF-8 text, so it needs a UTF-8 locale: the user's own language where that
// is installed in UTF-8 (the build machine has ja_JP.UTF-8), else C.UTF-8.
TEST_P(DialogLocales, AreUtf8AndKeepTheLanguage) {
    EXPECT_EQ(Utf8LocaleFor(GetParam().userLocale), GetParam().dialogLocale);
}

// The code set and any modifier are dropped before UTF-8 is put in: "ja_JP.eucJP@x" becomes
// "ja_JP.UTF-8". A name that is UTF-8 already, in either spelling, gives the empty answer, and a
// language that isn't installed gives C.UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogLocales,
    ::testing::Values(DialogLocaleCase{"Utf8", "C.UTF-8", ""},
                      DialogLocaleCase{"JapaneseUtf8", "ja_JP.UTF-8", ""},
                      DialogLocaleCase{"JapaneseUtf8Spelt", "ja_JP.utf8", ""},
                      DialogLocaleCase{"Unset", "", "C.UTF-8"},
                      DialogLocaleCase{"C", "C", "C.UTF-8"},
                      DialogLocaleCase{"Posix", "POSIX", "C.UTF-8"},
                      DialogLocaleCase{"EucJp", "ja_JP.EUC-JP", "ja_JP.UTF-8"},
                      DialogLocaleCase{"ShiftJis", "ja_JP.SJIS", "ja_JP.UTF-8"},
                      DialogLocaleCase{"WithModifier", "ja_JP.eucJP@x", "ja_JP.UTF-8"},
                      DialogLocaleCase{"NoCodeSet", "ja_JP", "ja_JP.UTF-8"},
                      DialogLocaleCase{"LanguageNotInstalled", "xx_YY.ISO-8859-1", "C.UTF-8"}),
    [](const auto& p) { return std::string(p.param.name); });

// The character 表 is the byte pair 0x95 0x5C, whose second byte equals a backslash. The six bytes
// must become five UTF-16 units, with only the real separators as backslashes, and must come back
// unchanged; otherwise a path would be split inside a character.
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
    // Only the presence of b is checked, not its position, so the test leaves open how many
    // replacement characters the unassigned pair gives. The converter must still find its way back
    // to valid text after it.
    EXPECT_NE(wide.find(u'b'), std::u16string::npos);
    EXPECT_EQ(wide.back(), char16_t{0xFFFD}); // a lead byte cut off at the end
    std::string narrow;
    ASSERT_TRUE(FromUtf16("CP932", u"x\u00E9y", 3, narrow)); // é is not in code page 932
    EXPECT_EQ(narrow, "x?y");
}

// The .dll ending is removed in either letter case, but the case of the name itself is kept, since
// file names on Linux are case-sensitive. A name without the ending still gets the prefix and
// suffix.
TEST(LibraryFileName, MapsTheManifestsDllNameToTheSharedLibrary) {
    EXPECT_EQ(LibraryFileName("AppRunEngine.dll"), "libAppRunEngine.so");
    EXPECT_EQ(LibraryFileName("Engine.DLL"), "libEngine.so");
    EXPECT_EQ(LibraryFileName("engine"), "libengine.so");
}

// Builds the class ids of the test manifest: the number goes into the first field and the rest is
// zero, so Numbered(2) equals {00000002-0000-0000-0000-000000000000}.
constexpr Guid Numbered(std::uint32_t n) {
    return {n, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
}

// Apart from the real engine, the entries set up activation failures. Classes 5 and 6 share one
// library, so the class object must be chosen by class id; the entry for class 4 has a path in its
// file name. Copy.dll leads to libCopy.so, which the image cases put in a folder of their own.
constexpr char kTestManifest[] = R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1">
  <file name="AppRunEngine.dll"><comClass clsid="{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"/></file>
  <file name="NoClassObject.dll"><comClass clsid="{00000002-0000-0000-0000-000000000000}"/></file>
  <file name="Missing.dll"><comClass clsid="{00000003-0000-0000-0000-000000000000}"/></file>
  <file name="../AppRunEngine.dll"><comClass clsid="{00000004-0000-0000-0000-000000000000}"/></file>
  <file name="TestServer.dll">
    <comClass clsid="{00000005-0000-0000-0000-000000000000}"/>
    <comClass clsid="{00000006-0000-0000-0000-000000000000}"/>
  </file>
  <file name="Copy.dll"><comClass clsid="{00000007-0000-0000-0000-000000000000}"/></file>
  <file name="UndefinedImport.dll"><comClass clsid="{00000008-0000-0000-0000-000000000000}"/></file>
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
    // A non-null start value shows that the activator itself clears the pointer; starting from
    // null, a failure that left it untouched would pass.
    void* object = reinterpret_cast<void*>(1);
    const HResult hr = activator.CreateInstance(GetParam().clsid, nullptr, GetParam().iid, &object);
    EXPECT_EQ(hr, GetParam().expected);
    if (Failed(hr)) {
        EXPECT_EQ(object, nullptr);
    } else {
        ASSERT_NE(object, nullptr);
        // The case that asks for kIidIUnknown also comes through here, so the test relies on the
        // engine giving the same pointer for both interfaces.
        auto* engine = static_cast<IAppRun*>(object);
        EXPECT_EQ(engine->Run(nullptr, 10), 0);
        // A count of zero shows that the caller held the only reference, so activation kept none
        // of its own.
        EXPECT_EQ(engine->Release(), 0u);
    }
}

// The failures separate three stages: a class that isn't registered, a library that is missing or
// can't be bound, and a class object that refuses. Class 4 counts as unregistered because its file
// name leaves the program folder, and class 6 must give an error although its class object reports
// success.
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
        ActivationCase{"FileOutsideTheProgramFolder", Numbered(4), kIidIAppRun, kRegdbEClassNotReg},
        ActivationCase{"ClassObjectGivesSuccessWithoutAnObject", Numbered(6), kIidIAppRun,
                       kEPointer},
        ActivationCase{"AFunctionItImportsIsMissing", Numbered(8), kIidIAppRun,
                       HResultFromWin32(kErrorProcNotFound)}),
    [](const auto& p) { return std::string(p.param.name); });

// The class object is released even when DllGetClassObject hands one out with a failure.
TEST(ManifestActivation, ReleasesAClassObjectHandedOutWithAFailure) {
    const ManifestActivator activator(kTestManifest, TAXLINK_TEST_MODULE_DIR);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(activator.CreateInstance(Numbered(5), nullptr, kIidIAppRun, &object), kEFail);
    EXPECT_EQ(object, nullptr);
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so this looks at
    // the copy the activator loaded, with its counter intact. A fresh load would start from zero
    // and prove nothing. The owner must outlive the calls through the function pointer below.
    const posix::UniqueLibrary owner(
        dlopen(TAXLINK_TEST_MODULE_DIR "/libTestServer.so", RTLD_NOW | RTLD_NOLOAD));
    void* const server = owner.Get();
    ASSERT_NE(server, nullptr);
    const auto live = reinterpret_cast<int (*)()>(dlsym(server, "TestServerLiveFactories"));
    ASSERT_NE(live, nullptr);
    // The count is back at zero only if the activator released the class object it was given
    // together with the failure code.
    EXPECT_EQ(live(), 0);
}

// Without a program folder known for certain nothing is loaded: not from the current folder,
// nor from any folder given relatively.
TEST(ManifestActivation, WithoutAKnownProgramFolderNoClassIsRegistered) {
    // The engine's class is in the manifest and its library exists, so the folder is the only
    // thing wrong. No value, an empty one and relative ones must all end as an unregistered class.
    for (const std::optional<std::string>& folder :
         {std::optional<std::string>(), std::optional<std::string>("."),
          std::optional<std::string>(""), std::optional<std::string>("lib")}) {
        const ManifestActivator activator(kTestManifest, folder);
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(activator.CreateInstance(kClsidAppRun, nullptr, kIidIAppRun, &object),
                  kRegdbEClassNotReg)
            << folder.value_or("(none)");
        EXPECT_EQ(object, nullptr);
    }
}

// Reads the real engine library as raw bytes. The damaged copies start from it, so each differs
// from a loadable library only in the way its case describes.
std::string EngineImage() {
    std::ifstream in(TAXLINK_TEST_MODULE_DIR "/libAppRunEngine.so", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary that is closed at the end of the statement, so the bytes are in
    // the file before the activator looks at it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct ImageCase {
    const char* name;
    void (*make)(const std::string& path); // puts something at the library's path
    HResult expected;
};

class LibraryImages : public ::testing::TestWithParam<ImageCase> {};

// What sits at the library's path is looked at before the loader sees it: a cut or damaged
// copy, a FIFO or a folder gives a failure of its own, never a crash or a hang.
TEST_P(LibraryImages, AreCheckedBeforeTheyAreLoaded) {
    // Each case has a new folder, which serves as the program folder. The name libCopy.so is what
    // the manifest's Copy.dll maps to, so class 7 leads to whatever make put there.
    const testing::TempFolder folder;
    GetParam().make(folder / "libCopy.so");
    const ManifestActivator activator(kTestManifest, folder.Path());
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(activator.CreateInstance(Numbered(7), nullptr, kIidIAppRun, &object),
              GetParam().expected);
    EXPECT_EQ(object, nullptr);
}

// The length is a template argument so that CutCopy<40> is a plain function that fits the make
// pointer, which can't carry a captured value.
template <std::size_t kKeep> void CutCopy(const std::string& path) {
    WriteFile(path, EngineImage().substr(0, kKeep));
}
void CutInHalf(const std::string& path) {
    const std::string image = EngineImage();
    WriteFile(path, image.substr(0, image.size() / 2));
}
// The front of the file is whole here, so looking at the headers alone isn't enough; what they
// describe has to be compared with the real length of the file.
void CutLastByte(const std::string& path) {
    const std::string image = EngineImage();
    WriteFile(path, image.substr(0, image.size() - 1));
}

// The program headers moved to the end of the copy, past the first read of the look, one of its
// loaded segments naming more of the file than there is: they are read and checked all the same.
void HeadersAtTheEndNamingTooMuch(const std::string& path) {
    std::string image = EngineImage();
    ElfW(Ehdr) header;
    // The structures are copied in and out with memcpy because a string's bytes needn't be aligned
    // for them.
    std::memcpy(&header, image.data(), sizeof header);
    // The table is taken from its old place before e_phoff changes below. The old bytes stay in
    // the image, but nothing points to them any more.
    std::string table = image.substr(header.e_phoff, header.e_phnum * sizeof(ElfW(Phdr)));
    for (std::size_t at = 0; at < table.size(); at += sizeof(ElfW(Phdr))) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, table.data() + at, sizeof segment);
        if (segment.p_type != PT_LOAD)
            continue;
        // The finished file has image.size() + table.size() bytes, so one more is too many even
        // for a segment that starts at offset 0: with 20000 and 560 bytes the file has 20560 and
        // the segment claims 20561. The memory size is raised too, since a segment may not be
        // larger in the file than in memory.
        segment.p_filesz = segment.p_memsz = image.size() + table.size() + 1;
        std::memcpy(table.data() + at, &segment, sizeof segment);
        // One bad segment is enough, and the others stay valid, so the check has to find this one.
        break;
    }
    // The table will start right where the old image ends, because it is appended when the file is
    // written.
    header.e_phoff = image.size();
    std::memcpy(image.data(), &header, sizeof header);
    WriteFile(path, image + table);
}

constexpr HResult kBadFormat = HResultFromWin32(kErrorBadExeFormat);
constexpr HResult kAccessDenied = HResultFromWin32(kErrorAccessDenied);

// The cuts move through the file: with the 64-byte header of 64-bit ELF, 40 ends inside it and 64
// right after it, leaving no program headers. Bad contents give the format error, while something
// that isn't a regular file gives access denied. The whole copy is the counter-check: written by
// the same helper, it must get as far as the engine's own answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryImages,
    ::testing::Values(
        ImageCase{"Empty", CutCopy<0>, kBadFormat},
        ImageCase{"CutInsideTheHeader", CutCopy<40>, kBadFormat},
        ImageCase{"CutAfterTheHeader", CutCopy<64>, kBadFormat},
        ImageCase{"CutInsideTheProgramHeaders", CutCopy<300>, kBadFormat},
        ImageCase{"First4KiB", CutCopy<4096>, kBadFormat},
        ImageCase{"HeadersAtTheEndNamingTooMuch", HeadersAtTheEndNamingTooMuch, kBadFormat},
        ImageCase{"CutInHalf", CutInHalf, kBadFormat},
        ImageCase{"CutByOneByte", CutLastByte, kBadFormat},
        ImageCase{"Text", [](const std::string& p) { WriteFile(p, "not a library\n"); },
                  kBadFormat},
        ImageCase{"OtherClass",
                  [](const std::string& p) {
                      std::string image = EngineImage();
                      // Only the class byte changes, so the size and the offsets can't be what
                      // causes the refusal.
                      image[EI_CLASS] = ELFCLASS32;
                      WriteFile(p, image);
                  },
                  kBadFormat},
        ImageCase{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
                  kAccessDenied},
        ImageCase{"Folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
                  kAccessDenied},
        ImageCase{"LinkToADevice",
                  [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
                  kAccessDenied},
        ImageCase{"Missing", [](const std::string&) {}, HResultFromWin32(kErrorModNotFound)},
        ImageCase{"WholeCopy", [](const std::string& p) { WriteFile(p, EngineImage()); },
                  MakeHResult(0x80040111)}), // loaded: the engine has no class 7
    [](const auto& p) { return std::string(p.param.name); });

TEST(ExecutablePath, IsTheAbsolutePathOfThisProgram) {
    const auto path = ExecutablePath();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->front(), '/');
    // The program's file name is fixed here, so renaming the test program means changing this line
    // too.
    EXPECT_EQ(FolderOf(*path) + "/taxlink_platform_tests", *path);
    EXPECT_EQ(ProgramFolder(), FolderOf(*path));
    // A program directly below the root has "/" as its folder, not an empty string, which the
    // activator would not take as a known folder.
    EXPECT_EQ(FolderOf("/TaxLink"), "/");
}

TEST(ManifestActivation, RefusesAggregation) {
    const ManifestActivator activator(kTestManifest, TAXLINK_TEST_MODULE_DIR);
    void* object = nullptr;
    // Any non-null pointer will do as the outer object, and this one points to no real object. The
    // activator must therefore refuse before it calls anything through it.
    auto* outer = reinterpret_cast<ComUnknown*>(&object);
    EXPECT_EQ(activator.CreateInstance(kClsidAppRun, outer, kIidIAppRun, &object),
              kClassENoAggregation);
    EXPECT_EQ(object, nullptr);
}

// The count on the main thread goes 0, 1, 2, 1, 0, and the state is read at both ends and after
// the first Uninitialize. The test has to run on the main thread, because type 3 is expected
// there, and every Initialize needs its Uninitialize, or later tests would find an apartment left
// open.
TEST(Apartment, IsPerThreadAndCountsNestedInitialisation) {
    ComApi& com = native::Com();
    int type = -1;
    int qualifier = -1;
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), kCoENotInitialized);
    EXPECT_EQ(com.Initialize(), kSOk);
    EXPECT_EQ(com.Initialize(), kSFalse); // already initialised: still a success
    EXPECT_TRUE(Succeeded(kSFalse));
    // The main thread is initialised twice at this point, yet a new thread must see nothing of it.
    std::thread([] {
        int t = 0, q = 0;
        EXPECT_EQ(CoGetApartmentType(&t, &q), kCoENotInitialized);
    }).join();
    // One of two initialisations is undone, so the apartment must still be there.
    com.Uninitialize();
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), kSOk);
    EXPECT_EQ(type, 3); // the main thread's: the main single-threaded apartment
    std::thread([&com] {
        int t = -1, q = -1;
        // The main thread still holds its apartment, but this thread's first call gives kSOk and
        // not kSFalse, as the count is its own.
        ASSERT_EQ(com.Initialize(), kSOk);
        EXPECT_EQ(CoGetApartmentType(&t, &q), kSOk);
        EXPECT_EQ(t, 0); // any other thread's: a single-threaded apartment
        com.Uninitialize();
    }).join();
    com.Uninitialize();
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), kCoENotInitialized);
}

// Nothing here calls Initialize, so the request for a class must fail with the apartment's error
// and still clear the pointer.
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
    // The length stands in the four bytes before the text and counts bytes without the terminator:
    // four UTF-16 units give 8. The null inside the text is part of it, so the length can't be
    // found by searching for the end.
    std::memcpy(&bytes, reinterpret_cast<const char*>(text.Get()) - 4, 4);
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(std::u16string(text.Get(), 4), std::u16string(u"ab\0c", 4));
    EXPECT_EQ(text.Get()[4], u'\0');
    // Without source text the call only reserves room for three units; the terminator is set all
    // the same, and the units before it are not looked at.
    const UniqueBstr blank(com, com.AllocString(nullptr, 3));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank.Get()[3], u'\0');
    com.FreeString(nullptr); // nothing to do
    // This many units need 8589934590 bytes, more than the 32-bit length can hold. The call must
    // give null rather than a small buffer from a size that wrapped round.
    EXPECT_EQ(com.AllocString(nullptr, 0xFFFFFFFFu), nullptr);
}

} // namespace
} // namespace taxlink::posix
