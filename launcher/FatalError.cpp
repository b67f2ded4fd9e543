#include "launcher/FatalError.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace taxlink {

namespace {

// Held as wide text and converted like the resource text, so that the notice is in one
// encoding on every code page (byte for byte the fixed Shift-JIS texts on code page 932).
constexpr std::u16string_view kFallbackText = u"致命的なエラーが発生しました。";
constexpr std::u16string_view kFixedSuffix = u"\n処理を継続することができません。";

constexpr std::uint32_t kStringsPerBlock = 16;

// Entry `index` of a string-table block, when it lies inside the block and is not empty.
std::optional<std::u16string_view> BlockEntry(const ResourceBlock& block, std::uint32_t index) {
    if (!block)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(block.data);
    const std::size_t units = block.size / sizeof(char16_t);
    const auto unitAt = [&](std::size_t i) {
        char16_t unit;
        std::memcpy(&unit, bytes + i * sizeof(char16_t), sizeof unit);
        return unit;
    };
    std::size_t pos = 0;
    for (std::uint32_t i = 0; i < index; ++i) {
        if (pos >= units)
            return std::nullopt;
        pos += 1 + unitAt(pos);
    }
    if (pos >= units)
        return std::nullopt;
    const std::size_t length = unitAt(pos);
    if (length == 0 || pos + 1 + length > units)
        return std::nullopt;
    // Resource data is 16-bit aligned; the entry's units follow its length directly.
    return std::u16string_view(reinterpret_cast<const char16_t*>(bytes) + pos + 1, length);
}

// Converts UTF-16 text to the thread's ANSI code page and appends it.
void AppendConverted(const LauncherServices& services, std::u16string_view text, MbString& out) {
    const int length = static_cast<int>(text.size());
    const int needed = services.text.WideToMultiByte(text.data(), length, nullptr, 0);
    if (needed <= 0)
        return;
    const std::size_t start = out.Length();
    char* buffer = out.Buffer(start + static_cast<std::size_t>(needed)) + start;
    const int written = services.text.WideToMultiByte(text.data(), length, buffer, needed);
    out.SetLength(start + static_cast<std::size_t>(written > 0 ? written : 0));
}

} // namespace

bool LoadStringResource(const LauncherServices& services, std::uint32_t resourceId, MbString& out) {
    const auto blockNumber = static_cast<std::uint16_t>(resourceId / kStringsPerBlock + 1);
    const std::uint32_t index = resourceId % kStringsPerBlock;
    // The program's image is its only resource module: the entry must be there in the language
    // the platform picks before it is read from the block found by number alone.
    if (!BlockEntry(services.resources.FindStringBlock(blockNumber, kLanguageNeutral), index))
        return false;
    const auto entry = BlockEntry(services.resources.FindStringBlock(blockNumber), index);
    if (!entry)
        return false;
    MbString text;
    AppendConverted(services, *entry, text);
    out = std::move(text);
    return true;
}

void ShowFatalError(const LauncherServices& services, std::uint32_t resourceId) {
    MbString text;
    LoadStringResource(services, resourceId, text);
    if (text.Empty())
        AppendConverted(services, kFallbackText, text);
    AppendConverted(services, kFixedSuffix, text);
    WindowHandle owner = services.notice.ActiveWindow();
    services.notice.ShowMessageBox(owner, text.CStr(), nullptr, kMbIconError);
}

} // namespace taxlink
