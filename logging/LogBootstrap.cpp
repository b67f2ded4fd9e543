#include "logging/LogBootstrap.h"

#include "filesystem/FileFind.h"
#include "filesystem/Folders.h"
#include "filesystem/Separators.h"
#include "filesystem/SplitPath.h"
#include "logging/OverrideCheck.h"
#include "version/ProductVersion.h"

#include <algorithm>
#include <string>

namespace taxlink {

namespace {

constexpr char kSeparator = PreferredSeparator(kNativePathStyle);

MbString Joined(const MbString& folder, std::string_view name) {
    MbString path(folder);
    path.Append(kSeparator).Append(name);
    return path;
}

bool IsPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80;
    });
}

// Whether log4cxx, reading the file as ISO-8859-1 and expanding "${...}", takes the appender's
// file for the one the file names.
bool FileReadsAsWritten(std::string_view logFile) {
    return IsPlainAscii(logFile) && logFile.find("${") == std::string_view::npos;
}

// Whether the day's log file below `logRoot`, and its backup, have names log4cxx can open: the
// longest the date and the backup's number can make them.
bool LogFileFits(const MbString& moduleName, const MbString& logRoot, std::int32_t version1,
                 std::int32_t version2, std::int32_t version3, std::int32_t version4,
                 const LoggingServices& services) {
    MbString longest = Joined(Joined(logRoot, moduleName.View()), moduleName.View());
    longest.Append(VersionText(version1, version2, version3, version4).View())
        .Append("Log_00000000.txt.1");
    return services.platform.LogFileNameFits(longest.CStr());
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

// Why log4cxx must not read the override (its size, or what its variables would do), or empty.
// One that cannot be read here goes to log4cxx as before, which says so itself.
std::string RefusalOf(const MbString& path, const LoggingServices& services) {
    const SmallFile file = services.platform.ReadSmallFile(path.CStr(), kOverrideMaxBytes);
    switch (file.outcome) {
    case SmallFile::Outcome::TooLarge:
        return "it holds more than " + std::to_string(kOverrideMaxBytes) + " bytes";
    case SmallFile::Outcome::Unreadable:
        return {};
    case SmallFile::Outcome::Read:
        break;
    }
    return OverrideRefusal(file.content, [&services](const std::string& name) {
        return services.configurator.SystemValue(name);
    });
}

} // namespace

std::vector<LogProperty> AsLog4cxxProperties(const LogPropertyTable& table,
                                             const std::u16string& logFile) {
    std::vector<LogProperty> properties;
    for (std::size_t i = 0; i < table.size(); ++i) {
        LogProperty property{std::string(table[i].key), {}};
        if (i == kLogFileProperty)
            property.value = logFile;
        else // the fixed values are ASCII
            property.value.assign(table[i].value.View().begin(), table[i].value.View().end());
        properties.push_back(std::move(property));
    }
    return properties;
}

void SetupProcessLogging(const LoggingServices& services) {
    // The path in as much room as the platform gives a path (Windows its 260 bytes; a Linux
    // program may sit deeper), and only its last part split: the name fits the split's buffers.
    char path[kMaxNativePathBytes] = {};
    MbString moduleName;
    if (services.platform.ModuleFileName(path, sizeof path) != 0) {
        const PathStyle style = services.fileSystem.Style();
        const LeadByteTable& leadBytes = services.fileSystem.LeadBytes();
        const char* const name = path + FindLastSeparator(path, style, leadBytes) + 1;
        moduleName.Assign(ISplitPath(name, style, leadBytes).fname);
    }
    ConfigureLogging(moduleName, kVersion1, kVersion2, kVersion3, kVersion4, services);
}

void ConfigureLogging(const MbString& moduleName, std::int32_t version1, std::int32_t version2,
                      std::int32_t version3, std::int32_t version4,
                      const LoggingServices& services) {
    char documents[kMaxNativePathBytes] = {};
    GetDocumentsFolder(documents, services.fileSystem);
    // Without a documents folder the log root would hang off the root of the file system (on
    // Windows the current drive's), which is no user's own place and where others may plant
    // folders and an override; without a module name the files would be nameless and hidden.
    // Such a start logs nowhere and reads nothing there.
    if (documents[0] == '\0' || moduleName.Length() == 0) {
        services.configurator.ConfigureWithoutOutput();
        return;
    }
    const MbString talvo = Joined(MbString(documents), "Talvo");
    const MbString logRoot = Joined(talvo, "SystemLog");
    const MbString overridePath = Joined(logRoot, "TDefault.ini");
    // A tree that another user owns is that user's to steer (an override naming any file, a
    // link at the log): it is neither read nor written, as version-control tools refuse a
    // repository that is not the user's own.
    LogPlatformApi& platform = services.platform;
    if (!platform.HoldLogTree(documents) || !platform.FolderBelongsToUser(talvo.CStr()) ||
        !platform.FolderBelongsToUser(logRoot.CStr())) {
        services.configurator.ConfigureWithoutOutput();
        return;
    }
    // Most starts have no override: the folder held answers that without a search by the path,
    // and nothing there is no one's.
    const bool absent = platform.KnownAbsent(overridePath.CStr());
    if (!absent && !platform.BelongsToUser(overridePath.CStr())) {
        services.configurator.ConfigureWithoutOutput();
        return;
    }
    const Override override =
        absent ? Override::Absent : FindOverride(overridePath, services.fileSystem);
    switch (override) {
    case Override::Readable: {
        const std::string refusal = RefusalOf(overridePath, services);
        if (refusal.empty())
            services.configurator.ConfigureFromFile(platform.Log4cxxName(overridePath.CStr()));
        else
            services.configurator.RefuseFile(overridePath.CStr(), refusal);
        break;
    }
    case Override::Special:
        // It still wins, but log4cxx would wait on a pipe or a device forever: it gets an empty
        // configuration instead, the outcome of an override it cannot read.
        services.configurator.ConfigureFromProperties({});
        break;
    case Override::Absent: {
        if (!LogFileFits(moduleName, logRoot, version1, version2, version3, version4, services)) {
            services.configurator.ConfigureWithoutOutput();
            return;
        }
        LogPropertiesFile file;
        const MbString path = WriteLogProperties(moduleName, logRoot, version1, version2, version3,
                                                 version4, services, &file);
        if (path.Length() == 0) {
            services.configurator.ConfigureWithoutOutput();
            return;
        }
        // The file as written names the log by its path; where log4cxx is to reach it by
        // another name (through the checked folder's descriptor on Linux), it is handed over.
        const std::u16string logName = platform.Log4cxxName(file.logFile.CStr());
        const std::string_view logFile = file.logFile.View();
        if (FileReadsAsWritten(logFile) &&
            logName == std::u16string(logFile.begin(), logFile.end()))
            services.configurator.ConfigureFromFile(platform.Log4cxxName(path.CStr()));
        else // the same configuration, handed over so that log4cxx takes the file as named
            services.configurator.ConfigureFromProperties(AsLog4cxxProperties(file.table, logName));
        break;
    }
    }
    // The engine's text is to reach the log as it is, also when the locale was left alone.
    if (!platform.LocaleCarriesText())
        services.configurator.EncodeUnsetAsUtf8();
}

MbString WriteLogProperties(const MbString& moduleName, const MbString& logRoot,
                            std::int32_t version1, std::int32_t version2, std::int32_t version3,
                            std::int32_t version4, const LoggingServices& services,
                            LogPropertiesFile* composed) {
    services.platform.UseUserLocale();
    IDate today(0);
    today.SetToday(services.clock);
    LogPropertiesFile file =
        ComposeLogProperties(moduleName, logRoot, version1, version2, version3, version4, today,
                             kSeparator, services.fileSystem.LeadBytes());
    // The module's folder and file are another user's to steer when they are that user's.
    if (!services.platform.FolderBelongsToUser(file.logFolder.CStr()) ||
        !services.platform.BelongsToUser(file.path.CStr()))
        return {};
    // Most starts find the day's file as they would write it; leaving it alone spares the
    // replace, which the file system would have to force out to the disk, and the folders,
    // which are there (the module's is made, when missing, where the log file is opened).
    if (!services.platform.FileHolds(file.path.CStr(), file.content.View())) {
        CreateFolderTree(file.logFolder.CStr(), services.fileSystem);
        services.platform.ReplaceFileContent(file.path.CStr(), file.content.View());
    }
    MbString path = file.path;
    if (composed)
        *composed = std::move(file);
    return path;
}

} // namespace taxlink
