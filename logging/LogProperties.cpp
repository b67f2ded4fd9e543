#include "logging/LogProperties.h"

#include "calendar/DateDigits.h"

namespace taxlink {

MbString VersionText(std::int32_t version1, std::int32_t version2, std::int32_t version3,
                     std::int32_t version4) {
    MbString text;
    text.Append('.').AppendInt(version1).Append('.').AppendInt(version2).Append('.').AppendInt(
        version3);
    if (version4 != 0)
        text.Append('.').AppendInt(version4);
    return text;
}

LogPropertiesFile ComposeLogProperties(const MbString& moduleName, const MbString& logRoot,
                                       std::int32_t version1, std::int32_t version2,
                                       std::int32_t version3, std::int32_t version4,
                                       const IDate& date, char separator,
                                       const LeadByteTable& leadBytes) {
    LogPropertiesFile file;
    file.path.Assign(logRoot.View()).Append(separator).Append(moduleName.View()).Append(".ini");
    file.logFolder.Assign(logRoot.View())
        .Append(separator)
        .Append(moduleName.View())
        .Append(separator);

    MbString dateText;
    DateToDigits(date, kDigitsYear | kDigitsMonth | kDigitsDay, dateText);
    MbString name(moduleName);
    name.Append(VersionText(version1, version2, version3, version4).View())
        .Append("Log_")
        .Append(dateText.View())
        .Append(".txt");
    file.logFile.Assign(file.logFolder.View()).Append(name.View());

    MbString escapedFolder(file.logFolder);
    escapedFolder.ReplaceAll("\\", "\\\\", leadBytes);

    constexpr const char* kLineEnd = "\r\n";
    file.content.Append("log4j.rootLogger = Info, tAppender")
        .Append(kLineEnd)
        .Append("log4j.appender.tAppender = org.apache.log4j.RollingFileAppender")
        .Append(kLineEnd)
        .Append("log4j.appender.tAppender.MaxFileSize = 5MB")
        .Append(kLineEnd)
        .Append("log4j.appender.tAppender.MaxBackupIndex = 1")
        .Append(kLineEnd)
        .Append("log4j.appender.tAppender.File = ")
        .Append(escapedFolder.View())
        .Append(name.View())
        .Append(kLineEnd)
        .Append("log4j.appender.tAppender.layout = org.apache.log4j.PatternLayout")
        .Append(kLineEnd)
        .Append("log4j.appender.tAppender.layout.ConversionPattern = %d{yyyy-MM-dd HH:mm:ss} "
                "[%5p] %f(%L) %M - %m%n")
        .Append(kLineEnd);
    return file;
}

} // namespace taxlink
