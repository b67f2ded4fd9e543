#include "logging/LogConfigurator.h"

#include "logging/SharedRollingFileAppender.h"
#include "platform/WideText.h"

#include <log4cxx/file.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/propertyconfigurator.h>

namespace taxlink {

namespace {

class Log4cxx final : public LogConfigurator {
  public:
    void ConfigureFromFile(const MbString& path) override {
        UseSharedRollingFileAppender();
        const log4cxx::File file(path.Str());
        log4cxx::PropertyConfigurator::configure(file);
    }

    void ConfigureFromProperties(const std::vector<LogProperty>& properties) override {
        log4cxx::helpers::Properties set;
        for (const LogProperty& property : properties) {
            log4cxx::LogString key;
            log4cxx::LogString value;
            log4cxx::helpers::Transcoder::decode(
                ToWideString(std::u16string(property.key.begin(), property.key.end())), key);
            log4cxx::helpers::Transcoder::decode(ToWideString(property.value), value);
            set.setProperty(key, value);
        }
        UseSharedRollingFileAppender();
        log4cxx::PropertyConfigurator::configure(set);
    }
};

} // namespace

LogConfigurator& Log4cxxConfigurator() {
    static Log4cxx configurator;
    return configurator;
}

} // namespace taxlink
