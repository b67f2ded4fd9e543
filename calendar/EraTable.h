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

// The same names in UTF-8 and in UTF-16, for text that is not in code page 932 (a log record
// in wide text, a UTF-8 file): each is kEraName's bytes as code page 932 reads them.
inline constexpr std::array<std::string_view, kEraCount> kEraNameUtf8 = {
    "\xE5\xAE\x9D\xE6\x9A\xA6", // 宝暦
    "\xE6\x98\x8E\xE5\x92\x8C", // 明和
    "\xE5\xAE\x89\xE6\xB0\xB8", // 安永
    "\xE5\xA4\xA9\xE6\x98\x8E", // 天明
    "\xE5\xAF\x9B\xE6\x94\xBF", // 寛政
    "\xE4\xBA\xA8\xE5\x92\x8C", // 亨和
    "\xE6\x96\x87\xE5\x8C\x96", // 文化
    "\xE6\x96\x87\xE6\x94\xBF", // 文政
    "\xE5\xA4\xA9\xE4\xBF\x9D", // 天保
    "\xE5\xBC\x98\xE5\x8C\x96", // 弘化
    "\xE5\x98\x89\xE6\xB0\xB8", // 嘉永
    "\xE5\xAE\x89\xE6\x94\xBF", // 安政
    "\xE4\xB8\x87\xE5\xBB\xB6", // 万延
    "\xE6\x96\x87\xE4\xB9\x85", // 文久
    "\xE5\x85\x83\xE6\xB2\xBB", // 元治
    "\xE6\x85\xB6\xE5\xBF\x9C", // 慶応
    "\xE6\x98\x8E\xE6\xB2\xBB", // 明治
    "\xE5\xA4\xA7\xE6\xAD\xA3", // 大正
    "\xE6\x98\xAD\xE5\x92\x8C", // 昭和
    "\xE5\xB9\xB3\xE6\x88\x90", // 平成
    "\xE4\xBB\xA4\xE5\x92\x8C", // 令和
};
inline constexpr std::array<std::u16string_view, kEraCount> kEraNameUtf16 = {
    u"\u5B9D\u66A6", // 宝暦
    u"\u660E\u548C", // 明和
    u"\u5B89\u6C38", // 安永
    u"\u5929\u660E", // 天明
    u"\u5BDB\u653F", // 寛政
    u"\u4EA8\u548C", // 亨和
    u"\u6587\u5316", // 文化
    u"\u6587\u653F", // 文政
    u"\u5929\u4FDD", // 天保
    u"\u5F18\u5316", // 弘化
    u"\u5609\u6C38", // 嘉永
    u"\u5B89\u653F", // 安政
    u"\u4E07\u5EF6", // 万延
    u"\u6587\u4E45", // 文久
    u"\u5143\u6CBB", // 元治
    u"\u6176\u5FDC", // 慶応
    u"\u660E\u6CBB", // 明治
    u"\u5927\u6B63", // 大正
    u"\u662D\u548C", // 昭和
    u"\u5E73\u6210", // 平成
    u"\u4EE4\u548C", // 令和
};

// One Latin initial per era index, "?" for an era without one. Era 15 (慶応) has the initial
// "K" here but no letter in the digit formatter's era form (EraLetter in DateDigits.h), whose
// letters start with 明治: the two differ there on purpose, and each is kept as it is.
inline constexpr std::string_view kEraInitials = "???????????????KMTSHR";

} // namespace taxlink
