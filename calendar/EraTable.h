// The Japanese era table: 21 eras from 宝暦 (index 0) to 令和 (index 20), in order of time.
// All of it is constant data evaluated at compile time, so it exists before any start-up code
// runs and needs nothing built or released.
#pragma once

#include "calendar/Date.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace taxlink {

inline constexpr std::int32_t kEraCount = 21;

// Entry k is the first day of era k + 1; era 0 covers every date before entry 0.
inline constexpr std::array<IDate, kEraCount - 1> kEraStart = {
    IDate{1764, 1, 1},  IDate{1772, 1, 1},   IDate{1781, 1, 1}, IDate{1789, 1, 1},
    IDate{1801, 1, 1},  IDate{1804, 1, 1},   IDate{1818, 1, 1}, IDate{1830, 1, 1},
    IDate{1844, 1, 1},  IDate{1848, 1, 1},   IDate{1854, 1, 1}, IDate{1860, 1, 1},
    IDate{1861, 1, 1},  IDate{1864, 1, 1},   IDate{1865, 4, 7}, IDate{1868, 9, 8},
    IDate{1912, 7, 30}, IDate{1926, 12, 25}, IDate{1989, 1, 8}, IDate{2019, 5, 1},
};

// Era names in code page 932, two double-byte characters each.
inline constexpr std::array<std::string_view, kEraCount> kEraName = {
    "\x95\xF3\x97\xEF", // 宝暦
    "\x96\xBE\x98\x61", // 明和
    "\x88\xC0\x89\x69", // 安永
    "\x93\x56\x96\xBE", // 天明
    "\x8A\xB0\x90\xAD", // 寛政
    "\x8B\x9C\x98\x61", // 亨和: the table's own spelling of 享和, kept as the stored name
    "\x95\xB6\x89\xBB", // 文化
    "\x95\xB6\x90\xAD", // 文政
    "\x93\x56\x95\xDB", // 天保
    "\x8D\x4F\x89\xBB", // 弘化
    "\x89\xC3\x89\x69", // 嘉永
    "\x88\xC0\x90\xAD", // 安政
    "\x96\x9C\x89\x84", // 万延
    "\x95\xB6\x8B\x76", // 文久
    "\x8C\xB3\x8E\xA1", // 元治
    "\x8C\x63\x89\x9E", // 慶応
    "\x96\xBE\x8E\xA1", // 明治
    "\x91\xE5\x90\xB3", // 大正
    "\x8F\xBA\x98\x61", // 昭和
    "\x95\xBD\x90\xAC", // 平成
    "\x97\xDF\x98\x61", // 令和
};

// One Latin initial per era index, "?" for an era without one. Era 15 (慶応) has the initial
// "K" here but no letter in the digit formatter's era form (EraLetter in DateDigits.h), whose
// letters start with 明治: the two differ there on purpose, and each is kept as it is.
inline constexpr std::string_view kEraInitials = "???????????????KMTSHR";

} // namespace taxlink
