/*
 * Cuts the received bytes into request lines and answers each line from the board's state. Receive
 * keeps an unfinished line in partial_ between calls, so a request may arrive in pieces. Answer
 * keeps nothing itself: scans and reads look at the BoardModel, writes change it, and an empty
 * list means no reply.
 */
#include "support/fakeboard/AtProtocol.h"

#include "support/fakeboard/BoardModel.h"

#include <optional>

namespace fakeboard {

namespace {

// Splits text at every comma; "1,2," gives 1, 2 and an empty last field.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    // The fields are views into text, so they are valid only as long as its characters are.
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        text.remove_prefix(comma + 1);
    }
}

// A plain decimal number of at most nine digits.
std::optional<int> DecimalOf(std::string_view field)
{
    // Nine digits give at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (field.empty() || field.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char digit : field) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return value;
}

std::vector<std::string> Scan(const BoardModel& board)
{
    if (board.Damaged())
        return {"I2C DAMAGE"};
    std::vector<std::string> lines{"+START:"};
    int found = 0;
    // Probes 128 even addresses. Devices at 64 and 160 give "+FOUND:64,1" and "+FOUND:160,2", as
    // the count rises before it is printed.
    for (int address = 0; address <= 254; address += 2) {
        lines.push_back("+PROGRESS:" + std::to_string(address));
        if (board.HasDevice(address))
            lines.push_back("+FOUND:" + std::to_string(address) + "," + std::to_string(++found));
    }
    lines.push_back("+STOP:");
    return lines;
}

std::vector<std::string> Read(std::string_view arguments, const BoardModel& board)
{
    const auto fields = SplitFields(arguments);
    if (fields.size() != 3)
        return {};
    const auto address = DecimalOf(fields[0]);
    const auto reg = DecimalOf(fields[1]);
    const auto count = DecimalOf(fields[2]);
    if (!address || !reg || !count || *count > AtProtocol::MaximumReadCount)
        return {};
    if (*count == 1)
        return {"+READ_VAL:" + std::to_string(board.Register(*address, *reg))};
    std::string line = "+READ_VALS:" + std::to_string(*count);
    // The model wraps register numbers: "64,254,3" on unwritten registers gives
    // "+READ_VALS:3,254,255,0".
    for (int index = 0; index < *count; ++index)
        line += "," + std::to_string(board.Register(*address, *reg + index));
    return {line};
}

void Write(std::string_view arguments, BoardModel& board)
{
    const auto fields = SplitFields(arguments);
    if (fields.size() < 3)
        return;
    const auto address = DecimalOf(fields[0]);
    const auto reg = DecimalOf(fields[1]);
    const auto count = DecimalOf(fields[2]);
    if (!address || !reg || !count)
        return;
    // The shorter of the count and the values present decides: "64,16,3,7,8" writes 7 to register
    // 16 and 8 to 17, then stops.
    for (int index = 0; index < *count && 3 + std::size_t(index) < fields.size(); ++index) {
        const auto value = DecimalOf(fields[3 + index]);
        if (!value)
            return;
        board.SetRegister(*address, *reg + index, *value);
    }
}

} // namespace

void AtProtocol::Receive(std::string_view bytes, std::vector<std::string>& requests)
{
    for (const char byte : bytes) {
        if (byte == '\n')
            continue;
        if (byte == '\r') {
            requests.push_back(std::move(partial_));
            // A moved-from string has no specified content, so it is cleared before the next line.
            partial_.clear();
            continue;
        }
        partial_.push_back(byte);
        // A full buffer is handed over at once and the bytes after it begin a new request, so a CR
        // coming right then adds an empty one.
        if (partial_.size() >= MaximumRequestLength) {
            requests.push_back(std::move(partial_));
            partial_.clear();
        }
    }
}

std::vector<std::string> AtProtocol::Answer(const std::string& request, BoardModel& board)
{
    const std::string_view line = request;
    if (line == "ATI1")
        return {"+ATI1:" + board.Product() + ",0x55AA55" + board.FirmwareVersion()};
    if (line == "AT+SCAN")
        return Scan(board);
    constexpr std::string_view readPrefix = "AT+READ=";
    if (line.starts_with(readPrefix))
        return Read(line.substr(readPrefix.size()), board);
    constexpr std::string_view writePrefix = "AT+WRITE=";
    if (line.starts_with(writePrefix))
        Write(line.substr(writePrefix.size()), board);
    return {};
}

} // namespace fakeboard
