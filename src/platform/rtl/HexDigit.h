#pragma once
// The value of one hexadecimal digit, for every reader of hexadecimal text.

// 0..15 for a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char32_t character)
{
    if (character >= U'0' && character <= U'9')
        return int(character - U'0');
    if (character >= U'a' && character <= U'f')
        return int(character - U'a') + 10;
    if (character >= U'A' && character <= U'F')
        return int(character - U'A') + 10;
    return -1;
}
