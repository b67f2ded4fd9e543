// The generated log configuration for any module name and folder: always seven CR LF lines, and
// the File value, read back by log4cxx's own properties reader and variable substitution, is
// the path the file was meant to name.
#include "fuzz/FuzzSupport.h"
#include "logging/LogProperties.h"

#include <log4cxx/helpers/bytearrayinputstream.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/properties.h>

#include <algorithm>
#include <string>
#include <vector>

namespace taxlink::fuzz {
namespace {

// log4cxx reads a properties file as ISO-8859-1 and holds its text as UTF-8: each byte becomes
// the character of that number.
std::string Latin1AsUtf8(std::string_view bytes) {
    std::string text;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            text += static_cast<char>(0xC0 | b >> 6);
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

std::string WithoutZeros(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

} // namespace
} // namespace taxlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace taxlink;
    using namespace taxlink::fuzz;
    namespace helpers = log4cxx::helpers;
    Input input(data, size);
    const std::uint8_t selector = input.Byte();
    const LeadByteTable leadBytes = ChooseLeadBytes(selector);
    const char separator = selector & 2 ? '\\' : '/';
    // Names and folders are C strings: no zero bytes. The root lies under the documents folder,
    // an absolute path.
    const MbString moduleName(WithoutZeros(input.Text()));
    const MbString logRoot((separator == '/' ? "/" : "C:\\") + WithoutZeros(input.Text()));
    const std::int32_t v1 = input.I32(), v2 = input.I32(), v3 = input.I32(), v4 = input.I32();
    const IDate date(input.I32());
    const std::string detail(data, data + size);

    const LogPropertiesFile file =
        ComposeLogProperties(moduleName, logRoot, v1, v2, v3, v4, date, separator, leadBytes);

    Require(file.logFolder.Str() == logRoot.Str() + separator + moduleName.Str() + separator,
            "the log folder is root, module, separator", detail);
    Require(file.path.Str() == logRoot.Str() + separator + moduleName.Str() + ".ini",
            "the properties file is root, module, .ini", detail);

    // Seven lines, each ending in CR LF, and no other line break anywhere.
    const std::string& content = file.content.Str();
    std::size_t lines = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r') {
            Require(i + 1 < content.size() && content[i + 1] == '\n', "CR comes with LF", detail);
            ++lines;
            ++i;
        } else {
            Require(content[i] != '\n', "no bare line feed", detail);
        }
    }
    Require(lines == 7 && content.size() >= 2 && content.substr(content.size() - 2) == "\r\n",
            "seven CR LF lines", detail);

    helpers::Properties properties;
    helpers::ByteList bytes(content.begin(), content.end());
    properties.load(std::make_shared<helpers::ByteArrayInputStream>(bytes));
    Require(properties.propertyNames().size() == 7, "log4cxx reads seven properties", detail);
    Require(properties.getProperty("log4j.rootLogger") == "Info, tAppender", "the root logger line",
            detail);
    Require(properties.getProperty("log4j.appender.tAppender.MaxFileSize") == "5MB",
            "the file size line", detail);

    // log4cxx expands ${...} in every value and has no escape for it: a name holding one
    // cannot be carried by the file at all.
    if (file.logFile.Str().find("${") != std::string::npos)
        return 0;
    // Under a double-byte code page the file keeps a 0x5C trail byte single, as the files that
    // other programs read have it; log4cxx never reads such a file back, since a path with a
    // non-ASCII byte reaches it through its properties API.
    const bool doubleByte = leadBytes.IsLead('\x81');
    if (doubleByte && std::any_of(file.logFile.Str().begin(), file.logFile.Str().end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return 0;
    const std::string read =
        helpers::OptionConverter::findAndSubst("log4j.appender.tAppender.File", properties);
    Require(read == Latin1AsUtf8(file.logFile.Str()),
            "log4cxx reads the File value as the path meant", detail);
    return 0;
}
