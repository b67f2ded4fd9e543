// The platform seams the launcher works through; the entry passes the real ones, tests fakes.
#pragma once

#include "platform/Com.h"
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
};

} // namespace taxlink
