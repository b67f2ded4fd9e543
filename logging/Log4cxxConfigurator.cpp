/*
 * Configures log4cxx for the process from a properties file, from a list of key and value pairs,
 * or to write nothing. The file and list paths first claim the logger repository, then register
 * the program's appenders by class name, and after that let appenders be created, since creation
 * by name finds the class registered at that moment. A property list goes to log4cxx's
 * PropertyConfigurator unless a value contains "${"; such a list is built object by object
 * instead. The encoding pass works on appenders already attached to loggers, so it has an effect
 * after configuration, not before.
 */
#include "logging/LogConfigurator.h"

#include "base/WideText.h"
#include "logging/PlainFileAppender.h"
#include "logging/SharedRollingFileAppender.h"

#include <log4cxx/appender.h>
#include <log4cxx/file.h>
#include <log4cxx/helpers/loglog.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/layout.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/loggerrepository.h>
#include <log4cxx/writerappender.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace taxlink {

namespace {

using log4cxx::LogString;

// Non-ASCII text goes by way of a wide string, because the character type of LogString depends on
// how log4cxx was built. Empty text takes the ASCII shortcut.
LogString Decoded(const std::u16string& text) {
    // ASCII is itself in every character type log4cxx may have been built with.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
        return LogString(text.begin(), text.end());
    LogString decoded;
    log4cxx::helpers::Transcoder::decode(ToWideString(text), decoded);
    return decoded;
}

// The input must be ASCII: where char is signed, the byte 0xE9 would widen to 0xFFE9 instead of
// 0x00E9.
LogString Decoded(const std::string& ascii) {
    return Decoded(std::u16string(ascii.begin(), ascii.end()));
}

// Each byte becomes the code point of the same value, whatever the locale. The step through
// unsigned char keeps 0xE9 at U+00E9 where char is signed.
LogString FromLatin1(const std::string& bytes) {
    std::wstring wide;
    for (const char c : bytes)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    LogString decoded;
    log4cxx::helpers::Transcoder::decode(wide, decoded);
    return decoded;
}

// The reverse of FromLatin1, with loss: a wide unit above 0xFF, such as U+20AC, comes out as '?'.
std::string ToLatin1(const LogString& text) {
    std::wstring wide;
    log4cxx::helpers::Transcoder::encode(text, wide);
    std::string bytes;
    for (const wchar_t c : wide)
        bytes.push_back(static_cast<std::uint32_t>(c) <= 0xFF ? static_cast<char>(c) : '?');
    return bytes;
}

// Strips spaces and tabs only; text made of nothing else gives an empty string.
LogString Trimmed(const LogString& text) {
    const auto first = text.find_first_not_of(LOG4CXX_STR(" \t"));
    if (first == LogString::npos)
        return {};
    return text.substr(first, text.find_last_not_of(LOG4CXX_STR(" \t")) - first + 1);
}

// compare stops at the end of the text, so a text shorter than the prefix is simply unequal.
bool StartsWith(const LogString& text, const LogString& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The repository, counted as configured before anything asks it for a logger: log4cxx
// configures itself on the first such request (from LOG4CXX_CONFIGURATION or a properties file
// in the working folder), and the program's configuration is to be the only one.
log4cxx::spi::LoggerRepositoryPtr ClaimedRepository() {
    const log4cxx::spi::LoggerRepositoryPtr repository = log4cxx::LogManager::getLoggerRepository();
    // The empty callback stands where log4cxx's own configuring would run, so claiming again
    // leaves levels and appenders as they are.
    repository->ensureIsConfigured([] {});
    return repository;
}

// Gives null when the class is unknown or is not a T, so callers must test the result.
template <class T> std::shared_ptr<T> Instance(const LogString& className) {
    return log4cxx::cast<T>(log4cxx::helpers::OptionConverter::instantiateByClassName(
        Trimmed(className), T::getStaticClass(), nullptr));
}

// Every file appender a configuration can name, from here on, is the program's.
void UseFileAppenders(SharedLogFileApi& sharedFiles) {
    UseSharedRollingFileAppender(sharedFiles);
    UsePlainFileAppender(sharedFiles);
}

// The root logger and its appenders built from the properties through log4cxx's objects,
// whose options take their values as given: no "${...}" is expanded on the way.
void ConfigureAsObjects(const std::map<LogString, LogString>& properties) {
    const LogString prefix = LOG4CXX_STR("log4j.appender.");
    const auto root = properties.find(LOG4CXX_STR("log4j.rootLogger"));
    if (root == properties.end())
        return;
    const log4cxx::LoggerPtr rootLogger = ClaimedRepository()->getRootLogger();
    log4cxx::helpers::Pool pool;
    const LogString& rootValue = root->second;
    std::size_t start = 0;
    // With "INFO, A1" (8 characters) the comma at 4 gives "INFO" and start 5; the next search
    // finds none, min turns npos into 8, the item is "A1", and start 9 ends the loop. Without min,
    // npos + 1 would wrap to 0 and the loop would never end.
    for (bool first = true; start <= rootValue.size(); first = false) {
        const std::size_t comma =
            std::min(rootValue.find(LOG4CXX_STR(','), start), rootValue.size());
        const LogString item = Trimmed(rootValue.substr(start, comma - start));
        start = comma + 1;
        // The first item is the level: left empty it keeps the root's present level, and an
        // unrecognised word gives DEBUG. Later items are appender names.
        if (first) {
            if (!item.empty())
                rootLogger->setLevel(log4cxx::Level::toLevelLS(item, log4cxx::Level::getDebug()));
            continue;
        }
        const auto appenderClass = properties.find(prefix + item);
        if (item.empty() || appenderClass == properties.end())
            continue;
        const log4cxx::AppenderPtr appender = Instance<log4cxx::Appender>(appenderClass->second);
        if (!appender)
            continue;
        appender->setName(item);
        // The closing dot keeps appender "A1" from taking the options of "A10".
        const LogString own = prefix + item + LOG4CXX_STR(".");
        const LogString layoutKey = own + LOG4CXX_STR("layout");
        const auto layoutClass = properties.find(layoutKey);
        if (layoutClass != properties.end()) {
            if (const log4cxx::LayoutPtr layout = Instance<log4cxx::Layout>(layoutClass->second)) {
                // The extra 1 skips the dot, so "log4j.appender.A1.layout.ConversionPattern" sets
                // "ConversionPattern". Options must be set before activation, which puts them into
                // effect.
                for (const auto& [key, value] : properties)
                    if (StartsWith(key, layoutKey + LOG4CXX_STR(".")))
                        layout->setOption(key.substr(layoutKey.size() + 1), value);
                layout->activateOptions(pool);
                appender->setLayout(layout);
            }
        }
        // Layout keys are left out because the layout has already taken them. The appender's class
        // key has no trailing dot and so does not match either.
        for (const auto& [key, value] : properties)
            if (StartsWith(key, own) && !StartsWith(key, layoutKey))
                appender->setOption(key.substr(own.size()), value);
        // Activated before it is attached, so that no event reaches an appender that is not set
        // up.
        appender->activateOptions(pool);
        rootLogger->addAppender(appender);
    }
}

} // namespace

void Log4cxxConfigurator::ConfigureFromFile(const std::u16string& name) {
    ClaimedRepository();
    UseFileAppenders(sharedFiles_);
    const log4cxx::File file(ToWideString(name));
    log4cxx::PropertyConfigurator::configure(file);
}

void Log4cxxConfigurator::ConfigureFromProperties(const std::vector<LogProperty>& properties) {
    bool expands = false;
    std::map<LogString, LogString> decoded;
    for (const LogProperty& property : properties) {
        // One value with "${" sends the whole list down the object path, where "${X}/a.log" stays
        // literal. That path reads only the root logger, its appenders and their layouts.
        expands = expands || property.value.find(u"${") != std::u16string::npos;
        // When two properties have the same key, the later value wins.
        decoded[Decoded(property.key)] = Decoded(property.value);
    }
    ClaimedRepository();
    UseFileAppenders(sharedFiles_);
    if (expands) {
        ConfigureAsObjects(decoded);
        return;
    }
    log4cxx::helpers::Properties set;
    for (const auto& [key, value] : decoded)
        set.setProperty(key, value);
    log4cxx::PropertyConfigurator::configure(set);
}

void Log4cxxConfigurator::RefuseFile(const std::string& path, const std::string& reason) {
    // Claimed and left without appenders, as log4cxx leaves it for a file it cannot read.
    ClaimedRepository();
    LogString name; // the process's code page, as log4cxx reads narrow text
    log4cxx::helpers::Transcoder::decode(path, name);
    // LogLog is log4cxx's internal diagnostic output and needs no appender, so the refusal can be
    // reported with none configured.
    log4cxx::helpers::LogLog::error(LOG4CXX_STR("Refused configuration file [") + name +
                                    LOG4CXX_STR("]: ") + FromLatin1(reason) + LOG4CXX_STR("."));
}

// An unset name gives an empty string, the same as one set to nothing.
std::string Log4cxxConfigurator::SystemValue(const std::string& name) {
    return ToLatin1(
        log4cxx::helpers::OptionConverter::getSystemProperty(FromLatin1(name), LogString()));
}

// Loggers without a level of their own inherit OFF from the root.
void Log4cxxConfigurator::ConfigureWithoutOutput() {
    ClaimedRepository()->getRootLogger()->setLevel(log4cxx::Level::getOff());
}

void Log4cxxConfigurator::EncodeUnsetAsUtf8() {
    const log4cxx::spi::LoggerRepositoryPtr repository = ClaimedRepository();
    std::vector<log4cxx::LoggerPtr> loggers = repository->getCurrentLoggers();
    // The repository's list of current loggers does not include the root, so it is added by hand.
    loggers.push_back(repository->getRootLogger());
    std::set<const void*> done;
    log4cxx::helpers::Pool pool;
    for (const log4cxx::LoggerPtr& logger : loggers)
        for (const log4cxx::AppenderPtr& appender : logger->getAllAppenders()) {
            // Passes over appenders that are not WriterAppenders and those with an encoding
            // already set; one shared by several loggers is reactivated once.
            const auto writer = log4cxx::cast<log4cxx::WriterAppender>(appender);
            if (!writer || !writer->getEncoding().empty() || !done.insert(writer.get()).second)
                continue;
            // Its writer was made with the old encoding; activating again makes a new one.
            writer->setEncoding(LOG4CXX_STR("UTF-8"));
            writer->activateOptions(pool);
        }
}

} // namespace taxlink
