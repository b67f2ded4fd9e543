#include "filesystem/MbText.h"
#include <gtest/gtest.h>
