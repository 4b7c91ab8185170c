#pragma once
// Every text the core shows to the user, in one place (UTF-8).

namespace msg {

// The BMP reader's header tests, in the order they are made.
inline constexpr char kFileHeader1[] = "BMP File Header異常 1";
inline constexpr char kFileHeader2[] = "BMP File Header異常 2";
inline constexpr char kFileHeader3[] = "BMP File Header異常 3";
inline constexpr char kInfoHeader1[] = "BMP Inf. Header異常 1";
inline constexpr char kInfoHeader2[] = "BMP Inf. Header異常 2";
inline constexpr char kInfoHeaderBitCount[] = "BMP Inf. Header biBitCount 異常";

// No memory for a slot buffer or the comparison map.
inline constexpr char kOutOfMemory[] = "空きメモリ不足";

// The standard report of a read or seek that failed; %1 is the file's path.
inline constexpr char kFileReadError[] = "An error occurred while reading %1.";

} // namespace msg
