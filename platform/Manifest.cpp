#include "platform/Manifest.h"

namespace taxlink {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ReadHex(std::string_view text, std::size_t& pos, int digits, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        if (pos >= text.size() || HexValue(text[pos]) < 0)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(HexValue(text[pos]));
    }
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// The value of attribute `name` inside one start tag, quoted with ' or ".
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    std::size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        const bool startsWord = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\t' ||
                                            tag[pos - 1] == '\n' || tag[pos - 1] == '\r');
        std::size_t p = pos + name.size();
        pos += name.size();
        if (!startsWord)
            continue;
        while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t'))
            ++p;
        if (p >= tag.size() || tag[p] != '=')
            continue;
        ++p;
        while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t'))
            ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\''))
            continue;
        const char quote = tag[p++];
        const std::size_t end = tag.find(quote, p);
        if (end == std::string_view::npos)
            return std::nullopt;
        return tag.substr(p, end - p);
    }
    return std::nullopt;
}

// The start tag beginning at `open` (which points at '<'), up to its '>'.
std::string_view StartTag(std::string_view text, std::size_t open) {
    const std::size_t close = text.find('>', open);
    return text.substr(open, close == std::string_view::npos ? text.npos : close - open + 1);
}

bool IsElementStart(std::string_view text, std::size_t open, std::string_view name) {
    const std::size_t after = open + 1 + name.size();
    return text.compare(open + 1, name.size(), name) == 0 && after < text.size() &&
           (text[after] == ' ' || text[after] == '\t' || text[after] == '\n' ||
            text[after] == '\r' || text[after] == '>' || text[after] == '/');
}

} // namespace

std::optional<Guid> ParseGuid(std::string_view text) {
    Guid guid{};
    std::size_t pos = 0;
    std::uint64_t value = 0;
    if (!Expect(text, pos, '{') || !ReadHex(text, pos, 8, value))
        return std::nullopt;
    guid.data1 = static_cast<std::uint32_t>(value);
    if (!Expect(text, pos, '-') || !ReadHex(text, pos, 4, value))
        return std::nullopt;
    guid.data2 = static_cast<std::uint16_t>(value);
    if (!Expect(text, pos, '-') || !ReadHex(text, pos, 4, value))
        return std::nullopt;
    guid.data3 = static_cast<std::uint16_t>(value);
    if (!Expect(text, pos, '-'))
        return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        if (i == 2 && !Expect(text, pos, '-'))
            return std::nullopt;
        if (!ReadHex(text, pos, 2, value))
            return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(value);
    }
    if (!Expect(text, pos, '}') || pos != text.size())
        return std::nullopt;
    return guid;
}

std::optional<std::string> FindComServerFile(std::string_view manifest, const Guid& clsid) {
    std::size_t pos = 0;
    while ((pos = manifest.find('<', pos)) != std::string_view::npos) {
        if (!IsElementStart(manifest, pos, "file")) {
            ++pos;
            continue;
        }
        const std::string_view fileTag = StartTag(manifest, pos);
        const auto name = Attribute(fileTag, "name");
        std::size_t end = manifest.find("</file>", pos);
        if (fileTag.size() >= 2 && fileTag[fileTag.size() - 2] == '/')
            end = pos + fileTag.size(); // <file .../> has no classes
        const std::string_view body = manifest.substr(pos, end == manifest.npos ? end : end - pos);
        for (std::size_t c = body.find('<', 1); c != std::string_view::npos;
             c = body.find('<', c + 1)) {
            if (!IsElementStart(body, c, "comClass"))
                continue;
            const auto id = Attribute(StartTag(body, c), "clsid");
            if (name && id && ParseGuid(*id) == clsid)
                return std::string(*name);
        }
        pos = end == manifest.npos ? manifest.size() : end;
    }
    return std::nullopt;
}

} // namespace taxlink
