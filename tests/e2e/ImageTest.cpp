// The built Windows images are of one architecture: the program, the engine beside it and the
// log4cxx library, and the architecture the program's manifest declares. A 64-bit program cannot
// load a 32-bit engine (nor the reverse), and that failure looks exactly like a missing engine.
#include "ChildProcess.h"
#include "platform/Windows/Owners.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace taxlink::testing {
namespace {

// The test's own pointer size stands for the build's architecture, so the test must be compiled
// for the same target as the images it examines.
constexpr bool kIs32Bit = sizeof(void*) == 4;
constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;

std::string Beside(const char* name) {
    return ThisProgramFolder() + "\\" + name;
}

// The COFF machine field of a PE file; 0 when the file is not one.
std::uint16_t ImageMachine(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char dos[64] = {};
    // A file that is missing or shorter than the 64-byte DOS header is answered here as well,
    // since the read fails.
    if (!file.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return 0;
    // The DOS header stores the offset of the PE header at 0x3C, lowest byte first: the bytes 80
    // 00 00 00 give 128.
    const std::uint32_t peOffset = dos[0x3C] | dos[0x3D] << 8 | dos[0x3E] << 16 | dos[0x3F] << 24;
    unsigned char header[6] = {};
    // The signature contains zero bytes, so both strings are built with an explicit length of 4.
    // Without it, the comparison text would end after "PE".
    if (!file.seekg(peOffset) || !file.read(reinterpret_cast<char*>(header), sizeof header) ||
        std::string(reinterpret_cast<char*>(header), 4) != std::string("PE\0\0", 4))
        return 0;
    // The machine field follows the signature, again lowest byte first: 64 86 gives 0x8664.
    return static_cast<std::uint16_t>(header[4] | header[5] << 8);
}

class ImageArchitecture : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageArchitecture, IsThisBuildsMachine) {
    // A missing or damaged image yields 0, which equals neither constant, so it fails here instead
    // of being passed over.
    EXPECT_EQ(ImageMachine(Beside(GetParam())), kIs32Bit ? kMachineI386 : kMachineAmd64);
}

INSTANTIATE_TEST_SUITE_P(Images, ImageArchitecture,
                         ::testing::Values("TaxLink.exe", "AppRunEngine.dll", "liblog4cxx.dll"),
                         [](const auto& p) {
                             std::string name = p.param;
                             // Test names may not contain a dot, so the extension is cut:
                             // TaxLink.exe runs as TaxLink. The part before the first dot must
                             // therefore be unique in the list.
                             return name.substr(0, name.find('.'));
                         });

// The libraries an image imports at load, from its import directory, in lower case; empty when
// the file is no image of this build's kind.
std::vector<std::string> ImportedAtLoad(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> image{std::istreambuf_iterator<char>(file), {}};
    const auto read = [&image](std::size_t offset, auto& value) {
        if (offset > image.size() || image.size() - offset < sizeof value)
            return false;
        std::memcpy(&value, image.data() + offset, sizeof value);
        return true;
    };
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS nt{};
    if (!read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || !read(dos.e_lfanew, nt) ||
        nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
        return {};
    const std::size_t sections = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    // Where in the file an address of the loaded image lies.
    const auto fileOffset = [&](DWORD address, std::size_t& offset) {
        for (WORD index = 0; index < nt.FileHeader.NumberOfSections; ++index) {
            IMAGE_SECTION_HEADER section{};
            if (!read(sections + index * sizeof section, section))
                return false;
            if (address >= section.VirtualAddress &&
                address - section.VirtualAddress < section.SizeOfRawData) {
                offset = section.PointerToRawData + (address - section.VirtualAddress);
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> names;
    std::size_t descriptor = 0;
    const DWORD directory =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    if (directory == 0 || !fileOffset(directory, descriptor))
        return names;
    for (IMAGE_IMPORT_DESCRIPTOR entry{}; read(descriptor, entry) && entry.Name != 0;
         descriptor += sizeof entry) {
        std::size_t name = 0;
        if (!fileOffset(entry.Name, name))
            return {};
        std::string text;
        for (; name < image.size() && image[name] != '\0'; ++name)
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(image[name])));
        names.push_back(text);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The program loads with what every process has loaded before the program's own code (ntdll,
// kernel32) and the C runtime, which imports only those: every other library it binds at its
// first call, after the entry has restricted the library search. A library imported at load is
// looked for beside the program, and so is every library it imports in turn (under wine,
// user32's version.dll), before the program can restrict anything.
TEST(ProgramImports, AtLoadOnlyKernel32NtdllAndTheCRuntime) {
    EXPECT_EQ(ImportedAtLoad(Beside("TaxLink.exe")),
              (std::vector<std::string>{"kernel32.dll", "msvcrt.dll", "ntdll.dll"}));
}

// The reader itself, on an image that imports more: the engine binds ole32 and log4cxx at load.
TEST(ProgramImports, TheReaderSeesTheEnginesImports) {
    const std::vector<std::string> engine = ImportedAtLoad(Beside("AppRunEngine.dll"));
    EXPECT_NE(std::find(engine.begin(), engine.end(), "ole32.dll"), engine.end());
    EXPECT_NE(std::find(engine.begin(), engine.end(), "liblog4cxx.dll"), engine.end());
}

// The manifest compiled into the program, as Windows reads it from the image.
std::string ProgramManifest() {
    const std::string program = Beside("TaxLink.exe");
    // Mapped as data, the program is not executed and its imports are not resolved, so the
    // manifest can be read even when the engine or a library is missing.
    const windows::UniqueLibrary owner(LoadLibraryExA(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!owner)
        return {};
    const HMODULE image = owner.Get();
    std::string text;
    if (HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        // The resource carries no terminator, so its length comes from SizeofResource. The text is
        // copied because the pointer is valid only while owner keeps the image mapped.
        if (HGLOBAL loaded = LoadResource(image, found))
            text.assign(static_cast<const char*>(LockResource(loaded)),
                        SizeofResource(image, found));
    }
    return text;
}

TEST(ProgramManifest, DeclaresThisBuildsArchitectureAndStillListsTheEngine) {
    const std::string manifest = ProgramManifest();
    ASSERT_FALSE(manifest.empty());
    const std::string declared =
        std::string("processorArchitecture=\"") + (kIs32Bit ? "x86" : "amd64") + "\"";
    // The first identity in the text is taken as the program's own, so it must stay ahead of the
    // identities of any dependencies.
    const std::size_t identity = manifest.find("<assemblyIdentity");
    ASSERT_NE(identity, std::string::npos);
    // Cuts from the tag's start up to its closing bracket, so an attribute of a later element
    // cannot satisfy the check.
    const std::string identityTag =
        manifest.substr(identity, manifest.find('>', identity) - identity);
    EXPECT_NE(identityTag.find(declared), std::string::npos) << identityTag;
    // The first and last occurrence are the same only when the attribute appears once. A second
    // one, even with the right value, fails the test.
    EXPECT_EQ(manifest.find("processorArchitecture="), manifest.rfind("processorArchitecture="));
    // Compares exact text: another attribute before name, or single quotation marks, would fail
    // although the XML means the same.
    EXPECT_NE(manifest.find("<file name=\"AppRunEngine.dll\">"), std::string::npos);
}

// The program's version resource, as a file's properties show it.
class ProgramVersion : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string program = Beside("TaxLink.exe");
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
        // A fatal failure in SetUp keeps the test body from running, so the queries do not meet an
        // empty buffer.
        ASSERT_NE(size, 0u) << "no version resource";
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, data_.data()));
    }
    std::string Value(const std::string& name) {
        void* value = nullptr;
        UINT length = 0;
        // The block is named by language and code page in hexadecimal. Its first half, 0411, is
        // the language of kEmbeddedStringLanguage, so the two must change together.
        const std::string path = "\\StringFileInfo\\041104B0\\" + name;
        if (!VerQueryValueA(data_.data(), path.c_str(), &value, &length) || length == 0)
            return "(missing)";
        return std::string(static_cast<const char*>(value), length - 1);
    }
    // VerQueryValueA returns pointers into this buffer, so it must stay unchanged while they are
    // in use.
    std::vector<char> data_;
};

TEST_F(ProgramVersion, IsTheLogFilesVersion) {
    void* value = nullptr;
    UINT length = 0;
    // The root path returns the fixed, language-independent block. Its numbers are stored apart
    // from the version strings, so both are checked.
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each half packs two 16-bit numbers, the higher one first: 0x00010000 is 1.0, and with a
    // lower half of 0 the version is 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(Value("FileVersion"), "1.0.0.0");
    EXPECT_EQ(Value("ProductVersion"), "1.0.0.0");
}

TEST_F(ProgramVersion, NamesTheCompanyProductAndProgram) {
    // An absent entry compares as "(missing)", so the failure shows it, and the remaining names
    // are still checked.
    EXPECT_EQ(Value("CompanyName"), "Talvo");
    EXPECT_EQ(Value("ProductName"), "TaxLink");
    EXPECT_EQ(Value("FileDescription"), "TaxLink linkage launcher");
    EXPECT_EQ(Value("OriginalFilename"), "TaxLink.exe");
}

} // namespace
} // namespace taxlink::testing
