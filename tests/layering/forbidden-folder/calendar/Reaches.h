// A calendar header that reaches the platform, which the calendar may not use.
#pragma once

#include "platform/FileSystem.h"
