#include "platform/Windows/ActivationFailure.h"

#include "platform/CreationHint.h"
#include "platform/Windows/Owners.h"
#include "platform/Windows/SystemText.h"

#include <windows.h>

#include <cstring>
#include <optional>

namespace taxlink::windows {

namespace {

std::wstring FromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size);
    return out;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name of the <file> element whose comClass is `clsid`, from the manifest's text.
std::optional<std::string> FileServing(const std::string& manifest, const std::string& clsid) {
    std::string lowered(manifest.size(), '\0');
    for (std::size_t i = 0; i < manifest.size(); ++i)
        lowered[i] = Lower(manifest[i]);
    std::string wanted(clsid.size(), '\0');
    for (std::size_t i = 0; i < clsid.size(); ++i)
        wanted[i] = Lower(clsid[i]);
    const std::size_t at = lowered.find(wanted);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t element = lowered.rfind("<file", at);
    if (element == std::string::npos)
        return std::nullopt;
    const std::size_t name = lowered.find("name", element);
    if (name == std::string::npos || name > at)
        return std::nullopt;
    const std::size_t open = manifest.find_first_of("\"'", name);
    if (open == std::string::npos || open > at)
        return std::nullopt;
    const std::size_t close = manifest.find(manifest[open], open + 1);
    if (close == std::string::npos || close > at)
        return std::nullopt;
    return manifest.substr(open + 1, close - open - 1);
}

std::string ProgramManifest() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
}

std::wstring ProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The image's machine field; 0 when it is no image.
WORD MachineOf(const std::wstring& path) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    unsigned char header[64];
    DWORD read = 0;
    if (!ReadFile(file.Get(), header, sizeof header, &read, nullptr) || read != sizeof header ||
        header[0] != 'M' || header[1] != 'Z')
        return 0;
    LONG offset;
    std::memcpy(&offset, header + 60, sizeof offset);
    if (offset < 0 ||
        SetFilePointer(file.Get(), offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return 0;
    unsigned char signature[6];
    if (!ReadFile(file.Get(), signature, sizeof signature, &read, nullptr) ||
        read != sizeof signature || std::memcmp(signature, "PE\0\0", 4) != 0)
        return 0;
    return static_cast<WORD>(signature[4] | signature[5] << 8);
}

const char* Bitness(WORD machine) {
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
        return "32-bit (x86)";
    case IMAGE_FILE_MACHINE_AMD64:
        return "64-bit (x86-64)";
    default:
        return "foreign";
    }
}

// The first library the image imports that is found nowhere the loader looks (beside the
// program first), mapped without running anything of it.
std::string FirstMissingImport(const std::wstring& path) {
    const UniqueLibrary mapped(LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (!mapped)
        return {};
    const auto* base = reinterpret_cast<const unsigned char*>(mapped.Get());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return {};
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        const char* name = reinterpret_cast<const char*>(base + entry->Name);
        const UniqueLibrary import(LoadLibraryExA(
            name, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        if (!import)
            return name;
    }
    return {};
}

} // namespace

std::string ExplainActivationFailure(HResult result, const Guid& clsid, const Guid& iid) {
    const std::string classText = GuidText(clsid);
    const std::optional<std::string> file = FileServing(ProgramManifest(), classText);
    if (!file)
        return "the program's manifest names no file that serves " + classText;
    const std::wstring folder = ProgramFolder();
    const std::wstring path = folder + L"\\" + FromUtf8(*file);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return *file + " is missing from " + Utf8(folder);
    const WORD machine = MachineOf(path);
#ifdef _WIN64
    const WORD program = IMAGE_FILE_MACHINE_AMD64;
#else
    const WORD program = IMAGE_FILE_MACHINE_I386;
#endif
    if (machine == 0)
        return *file + " is no Windows image (damaged or cut short)";
    if (machine != program)
        return *file + " is a " + Bitness(machine) + " image beside a " + Bitness(program) +
               " program, which cannot load it";
    // Loaded as COM loads an in-process server: its own folder searched for what it needs.
    const UniqueLibrary library(
        LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library) {
        const DWORD error = GetLastError();
        std::string text = *file + " does not load: error " + std::to_string(error) + " (" +
                           ErrorMeaning(error) + ")";
        if (const std::string missing = FirstMissingImport(path); !missing.empty())
            text += ": it needs " + missing +
                    ", which is found neither beside the program nor "
                    "among the system's libraries";
        return text;
    }
    if (!GetProcAddress(library.Get(), "DllGetClassObject"))
        return *file + " loads but does not export DllGetClassObject";
    if (static_cast<std::uint32_t>(result) == 0x80040111u)
        return *file + ": its DllGetClassObject refused class " + classText;
    return *file + " loads and exports DllGetClassObject: its class object gave " +
           "no object of class " + classText + " with interface " + GuidText(iid);
}

} // namespace taxlink::windows
