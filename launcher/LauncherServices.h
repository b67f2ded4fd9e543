// The platform seams the launcher works through; the entry passes the real ones, tests fakes.
#pragma once

#include "platform/Com.h"
#include "platform/ErrorLog.h"
#include "platform/Notice.h"
#include "platform/Process.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace taxlink {

struct LauncherServices {
    ProcessApi& process;
    ComApi& com;
    TextApi& text;
    ResourceApi& resources;
    NoticeApi& notice;
    // Where the reason the engine did not load (or broke off Run) is recorded before its
    // notice; none records nothing.
    ErrorLogApi* errors = nullptr;
};

} // namespace taxlink
