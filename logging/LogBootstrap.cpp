#include "logging/LogBootstrap.h"

#include "filesystem/FileFind.h"
#include "filesystem/Folders.h"
#include "filesystem/SplitPath.h"
#include "logging/LogProperties.h"
#include "platform/Native.h"

#include <algorithm>

namespace taxlink {

namespace {

constexpr char kSeparator = kNativePathStyle == PathStyle::Windows ? '\\' : '/';

MbString Joined(const MbString& folder, std::string_view name) {
    MbString path(folder);
    path.Append(kSeparator).Append(name);
    return path;
}

LogPropertiesFile WriteToday(const MbString& moduleName, const MbString& logRoot,
                             std::int32_t version1, std::int32_t version2, std::int32_t version3,
                             std::int32_t version4, const LoggingServices& services) {
    services.platform.UseUserLocale();
    IDate today(0);
    today.SetToday();
    LogPropertiesFile file = ComposeLogProperties(moduleName, logRoot, version1, version2, version3,
                                                  version4, today, kSeparator, AnsiLeadBytes());
    CreateFolderTree(file.logFolder.CStr(), services.fileSystem);
    services.platform.ReplaceFileContent(file.path.CStr(), file.content.View());
    return file;
}

bool HasNonAsciiByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::u16string Widened(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// The generated configuration as properties, its File value decoded from the ANSI code page.
std::vector<LogProperty> AsProperties(const LogPropertiesFile& file, TextApi& text) {
    std::u16string logFile;
    const int length = static_cast<int>(file.logFile.Length());
    const int units = text.MultiByteToWide(file.logFile.CStr(), length, nullptr, 0);
    if (units > 0) {
        logFile.resize(static_cast<std::size_t>(units));
        logFile.resize(static_cast<std::size_t>(
            std::max(0, text.MultiByteToWide(file.logFile.CStr(), length, logFile.data(), units))));
    }
    return {
        {"log4j.rootLogger", u"Info, tAppender"},
        {"log4j.appender.tAppender", u"org.apache.log4j.RollingFileAppender"},
        {"log4j.appender.tAppender.MaxFileSize", u"5MB"},
        {"log4j.appender.tAppender.MaxBackupIndex", u"1"},
        {"log4j.appender.tAppender.File", logFile},
        {"log4j.appender.tAppender.layout", u"org.apache.log4j.PatternLayout"},
        {"log4j.appender.tAppender.layout.ConversionPattern",
         Widened("%d{yyyy-MM-dd HH:mm:ss} [%5p] %f(%L) %M - %m%n")},
    };
}

enum class Override { Absent, Readable, Special };

// Whether the override is there, and whether log4cxx may be handed it: a file or a folder (which
// it fails to read at once), but not a pipe or a device.
Override FindOverride(const MbString& path, FileSystemApi& fileSystem) {
    IFileFind finder(fileSystem);
    if (!finder.StartSearch(path.CStr()))
        return Override::Absent;
    finder.Advance();
    return finder.HasAttributes(kAttributeDevice) ? Override::Special : Override::Readable;
}

} // namespace

LoggingServices NativeLoggingServices() {
    return {native::LogPlatform(), native::FileSystem(), native::Text(), Log4cxxConfigurator()};
}

void SetupProcessLogging(const LoggingServices& services) {
    char path[kMaxPathBytes] = {};
    MbString moduleName;
    if (services.platform.ModuleFileName(path, sizeof path) != 0)
        moduleName.Assign(ISplitPath(path).fname);
    ConfigureLogging(moduleName, 1, 0, 0, 0, services);
}

void ConfigureLogging(const MbString& moduleName, std::int32_t version1, std::int32_t version2,
                      std::int32_t version3, std::int32_t version4,
                      const LoggingServices& services) {
    char documents[kMaxPathBytes] = {};
    GetDocumentsFolder(documents, services.fileSystem);
    const MbString logRoot = Joined(Joined(MbString(documents), "Talvo"), "SystemLog");
    const MbString overridePath = Joined(logRoot, "TDefault.ini");
    switch (FindOverride(overridePath, services.fileSystem)) {
    case Override::Absent:
        break;
    case Override::Readable:
        services.configurator.ConfigureFromFile(overridePath);
        return;
    case Override::Special:
        // It still wins, but log4cxx would wait on a pipe or a device forever: it gets an empty
        // configuration instead, the outcome of an override it cannot read.
        services.configurator.ConfigureFromProperties({});
        return;
    }
    CreateFolderTree(logRoot.CStr(), services.fileSystem);
    const LogPropertiesFile file =
        WriteToday(moduleName, logRoot, version1, version2, version3, version4, services);
    // log4cxx reads a properties file as ISO-8859-1, which would garble a non-ASCII folder;
    // the same configuration then goes to it directly, decoded properly.
    if (HasNonAsciiByte(file.logFile.View()))
        services.configurator.ConfigureFromProperties(AsProperties(file, services.text));
    else
        services.configurator.ConfigureFromFile(file.path);
}

MbString WriteLogProperties(const MbString& moduleName, const MbString& logRoot,
                            std::int32_t version1, std::int32_t version2, std::int32_t version3,
                            std::int32_t version4, const LoggingServices& services) {
    return WriteToday(moduleName, logRoot, version1, version2, version3, version4, services).path;
}

} // namespace taxlink
