#pragma once
// The stream in which tavaro-xlsread hands a legacy workbook's cells to the client: the magic
// text, then records of a tag byte and little-endian fields, ending with TagEnd. A stream that
// stops early, or holds anything else, is no workbook.
//   TagSheet  u32 length, UTF-8 name        a new sheet; the cells below belong to it
//   TagNumber u32 row, u32 column, f64       a number cell (IEEE 754 bits)
//   TagText   u32 row, u32 column, u32 length, UTF-8 text
//   TagError  u8 Failure, u32 a, u32 b       the reader stopped (a: sheet index or code, b: row)
//   TagEnd                                   the whole workbook was written

namespace tav::xlsstream {

inline constexpr char Magic[] = "TAVXLS1\n";

enum Tag : unsigned char { TagSheet = 'S', TagNumber = 'N', TagText = 'T', TagError = 'E', TagEnd = 'Z' };

enum class Failure : unsigned char { Usage = 1, Open, Protected, NoSheet, SheetUnreadable, Damaged };

} // namespace tav::xlsstream
