#pragma once

// 128-bit integers for overflow-free arithmetic on values read from files.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;
