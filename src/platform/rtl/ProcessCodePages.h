#pragma once
// The process's ANSI and OEM code pages, as Windows in English (United States) has them. Text
// that the Windows program kept "in the ANSI code page" or "in the OEM code page" (archive
// names and texts) converts through these tables (CodePage.h), never through the locale.
// The board's 8-bit text is not among them: it stays Latin-1.
inline constexpr int ProcessAnsiCodePage = 1252;
inline constexpr int ProcessOemCodePage = 437;
