// The log4cxx class under which a configuration names one of the program's file appenders:
// instances made by that name reach their files through the shared-file service it was given.
#pragma once

#include "platform/SharedLogFile.h"

#include <log4cxx/helpers/class.h>

#include <initializer_list>

namespace taxlink {

template <class Appender> class AppenderClass final : public log4cxx::helpers::Class {
  public:
    explicit AppenderClass(const log4cxx::logchar* name) : name_(name) {}
    log4cxx::LogString getName() const override { return name_; }
    // Instances made by name after this reach their files through `sharedFiles`.
    void Serve(SharedLogFileApi& sharedFiles) { sharedFiles_ = &sharedFiles; }
    log4cxx::helpers::Object* newInstance() const override { return new Appender(sharedFiles_); }

  private:
    const log4cxx::logchar* name_;
    SharedLogFileApi* sharedFiles_ = nullptr;
};

// Each of `names` serves `sharedFiles` and is registered with log4cxx, over whatever class was
// registered under its name before.
template <class Appender>
void RegisterServing(std::initializer_list<AppenderClass<Appender>*> names,
                     SharedLogFileApi& sharedFiles) {
    for (AppenderClass<Appender>* name : names) {
        name->Serve(sharedFiles);
        log4cxx::helpers::Class::registerClass(*name);
    }
}

} // namespace taxlink
