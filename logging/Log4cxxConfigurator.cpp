#include "logging/LogConfigurator.h"

#include <log4cxx/file.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/propertyconfigurator.h>

namespace taxlink {

namespace {

// UTF-16 to the platform's wide characters (UTF-16 on Windows, UTF-32 elsewhere).
std::wstring Widen(const std::u16string& text) {
    std::wstring wide;
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        wide.assign(text.begin(), text.end());
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            wide.push_back(static_cast<wchar_t>(c));
        }
    }
    return wide;
}

class Log4cxx final : public LogConfigurator {
  public:
    void ConfigureFromFile(const MbString& path) override {
        const log4cxx::File file(path.Str());
        log4cxx::PropertyConfigurator::configure(file);
    }

    void ConfigureFromProperties(const std::vector<LogProperty>& properties) override {
        log4cxx::helpers::Properties set;
        for (const LogProperty& property : properties) {
            log4cxx::LogString key;
            log4cxx::LogString value;
            log4cxx::helpers::Transcoder::decode(
                Widen(std::u16string(property.key.begin(), property.key.end())), key);
            log4cxx::helpers::Transcoder::decode(Widen(property.value), value);
            set.setProperty(key, value);
        }
        log4cxx::PropertyConfigurator::configure(set);
    }
};

} // namespace

LogConfigurator& Log4cxxConfigurator() {
    static Log4cxx configurator;
    return configurator;
}

} // namespace taxlink
