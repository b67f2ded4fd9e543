// The real platform: one object per seam, valid for the life of the process. The command line
// comes from each platform's entry.
#pragma once

#include "platform/Com.h"
#include "platform/FileSystem.h"
#include "platform/LogPlatform.h"
#include "platform/Notice.h"
#include "platform/Resources.h"
#include "platform/SharedLogFile.h"
#include "platform/Text.h"

namespace taxlink::native {

ComApi& Com();
TextApi& Text();
ResourceApi& Resources();
NoticeApi& Notice();
FileSystemApi& FileSystem();
LogPlatformApi& LogPlatform();
SharedLogFileApi& SharedLogFile();

} // namespace taxlink::native
