/*
 * Composes the generated log4cxx configuration in memory and leaves writing it to the caller. The
 * paths are built from log root, module name, version and date; the log file's path goes into a
 * fixed table, and the table is rendered as the file's text. The table keeps values unescaped, so
 * it can also be handed to log4cxx directly, while escaping belongs to the rendered text alone.
 */
#include "logging/LogProperties.h"

#include "calendar/DateDigits.h"

namespace taxlink {

MbString VersionText(std::int32_t version1, std::int32_t version2, std::int32_t version3,
                     std::int32_t version4) {
    MbString text;
    text.Append('.').AppendInt(version1).Append('.').AppendInt(version2).Append('.').AppendInt(
        version3);
    // A zero fourth part is dropped: 1, 0, 0, 0 gives ".1.0.0", and 1, 2, 3, 4 gives ".1.2.3.4".
    if (version4 != 0)
        text.Append('.').AppendInt(version4);
    return text;
}

LogPropertyTable LogPropertiesFor(const MbString& logFile) {
    return {{
        {"log4j.rootLogger", "Info, tAppender"},
        {"log4j.appender.tAppender", "org.apache.log4j.RollingFileAppender"},
        {"log4j.appender.tAppender.MaxFileSize", "5MB"},
        {"log4j.appender.tAppender.MaxBackupIndex", "1"},
        {"log4j.appender.tAppender.File", logFile},
        {"log4j.appender.tAppender.layout", "org.apache.log4j.PatternLayout"},
        {"log4j.appender.tAppender.layout.ConversionPattern",
         "%d{yyyy-MM-dd HH:mm:ss} [%5p] %f(%L) %M - %m%n"},
    }};
}

namespace {

MbString Escaped(const MbString& value, const LeadByteTable& leadBytes) {
    // Most values hold none of the three: the copy alone does (a start composes the file each
    // time, to compare it with the one on disk).
    if (value.View().find_first_of("\\\n\r") == std::string_view::npos)
        return value;
    MbString escaped(value);
    // Backslashes go first; done later, this would double the ones that the line break escapes
    // add.
    escaped.ReplaceAll("\\", "\\\\", leadBytes);
    // Line breaks byte by byte: neither is ever the second byte of a double-byte character, and
    // one after a stray lead byte must not break the line either.
    escaped.ReplaceAll("\n", "\\n", LeadByteTable::SingleByte());
    escaped.ReplaceAll("\r", "\\r", LeadByteTable::SingleByte());
    return escaped;
}

} // namespace

MbString RenderLogProperties(const LogPropertyTable& table, const LeadByteTable& leadBytes) {
    MbString content;
    for (const LogPropertyLine& line : table)
        content.Append(line.key)
            .Append(" = ")
            .Append(Escaped(line.value, leadBytes).View())
            .Append("\r\n");
    return content;
}

LogPropertiesFile ComposeLogProperties(const MbString& moduleName, const MbString& logRoot,
                                       std::int32_t version1, std::int32_t version2,
                                       std::int32_t version3, std::int32_t version4,
                                       const IDate& date, char separator,
                                       const LeadByteTable& leadBytes) {
    LogPropertiesFile file;
    // The properties file lies beside the module's folder, not in it: for root "/d/SystemLog" and
    // module "App" it is "/d/SystemLog/App.ini", while the folder is "/d/SystemLog/App/".
    file.path.Assign(logRoot.View()).Append(separator).Append(moduleName.View()).Append(".ini");
    file.logFolder.Assign(logRoot.View())
        .Append(separator)
        .Append(moduleName.View())
        .Append(separator);

    MbString dateText;
    DateToDigits(date, kDigitsYear | kDigitsMonth | kDigitsDay, dateText);
    // The folder already ends in a separator, so the name follows directly: "App.1.0.0Log_", the
    // date's digits and ".txt" for version 1.0.0.0. A new date therefore means a new log file and
    // changed content.
    file.logFile.Assign(file.logFolder.View())
        .Append(moduleName.View())
        .Append(VersionText(version1, version2, version3, version4).View())
        .Append("Log_")
        .Append(dateText.View())
        .Append(".txt");
    file.table = LogPropertiesFor(file.logFile);
    file.content = RenderLogProperties(file.table, leadBytes);
    return file;
}

} // namespace taxlink
