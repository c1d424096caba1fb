/*
 * Reads RTF into runs of text that carry only bold and italic. ReadRtf checks the signature and
 * hands the bytes to a parser that walks them once, saving the formatting state at each opening
 * brace and restoring it at the closing one. Plain and \'hh bytes collect in a buffer and are
 * decoded together when the format or code page changes, when Unicode text arrives or when a group
 * ends. Malformed input fails the whole read and leaves no runs.
 */
#include "platform/gui/RtfReader.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/HexDigit.h"

#include <QSet>

#include <algorithm>

namespace {

// Limits the saved states that nested input can pile up: the brace that would open group 1001
// fails the parse.
constexpr int MaxDepth = 1000;

struct TRtfState {
    bool Bold = false;
    bool Italic = false;
    bool Skip = false;
    int FallbackCount = 1;
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Groups whose content is data or page furniture rather than body text.
bool SkippedDestination(const QByteArray& word)
{
    static const QSet<QByteArray> skipped{"fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
                                          "header", "footer", "listtable", "listoverridetable", "rsidtbl",
                                          "generator", "themedata", "colorschememapping", "latentstyles", "datastore"};
    return skipped.contains(word);
}

// Keeps references to the data and the runs, so both must outlive it. The bytes waiting in FBytes
// all share the format held in FFormatBold and FFormatItalic.
class TRtfParser {
public:
    TRtfParser(const QByteArray& data, std::vector<TRtfRun>& runs) : FData(data), FRuns(runs) {}

    bool Parse()
    {
        std::vector<TRtfState> stack;
        TRtfState state;
        qsizetype i = 0;
        const qsizetype n = FData.size();
        while (i < n) {
            const char c = FData.at(i);
            if (c == '{') {
                if (int(stack.size()) >= MaxDepth)
                    return false;
                stack.push_back(state);
                ++i;
                continue;
            }
            if (c == '}') {
                if (stack.empty())
                    return false;
                Flush(state);
                state = stack.back();
                stack.pop_back();
                ++i;
                if (stack.empty())
                    break; // the document's own group closed
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                TextByte(state, c);
                ++i;
                continue;
            }
            // A control word or symbol.
            ++i;
            if (i >= n)
                return false;
            const char next = FData.at(i);
            if (!IsLetter(next)) {
                ++i;
                if (next == '\'') {
                    if (i + 1 >= n || HexDigitValue(FData.at(i)) < 0 || HexDigitValue(FData.at(i + 1)) < 0)
                        return false;
                    // \'e9 gives 14 * 16 + 9 = 233, a byte still to be decoded with the code page,
                    // not a Unicode value.
                    TextByte(state, char(HexDigitValue(FData.at(i)) * 16 + HexDigitValue(FData.at(i + 1))));
                    i += 2;
                } else if (next == '*') {
                    // Drops the rest of this group, known destination or not; the closing brace
                    // brings the outer Skip back.
                    state.Skip = true;
                } else if (next == '\\' || next == '{' || next == '}') {
                    TextByte(state, next);
                } else if (next == '~') {
                    Text(state, QString(QChar(0x00A0)));
                } else if (next == '_') {
                    Text(state, QString(QChar(0x2011)));
                } else if (next == '\r' || next == '\n') {
                    Text(state, QStringLiteral("\n"));
                }
                continue;
            }
            const qsizetype wordStart = i;
            // Letters after the 32nd are left in place and read as text.
            while (i < n && IsLetter(FData.at(i)) && i - wordStart < 32)
                ++i;
            const QByteArray word = FData.mid(wordStart, i - wordStart);
            bool hasParameter = false;
            bool negative = false;
            qint64 parameter = 0;
            if (i < n && FData.at(i) == '-') {
                negative = true;
                ++i;
            }
            const qsizetype digitsStart = i;
            // Ten digits cannot overflow qint64; further digits are read as text.
            while (i < n && FData.at(i) >= '0' && FData.at(i) <= '9' && i - digitsStart < 10) {
                parameter = parameter * 10 + (FData.at(i) - '0');
                ++i;
            }
            hasParameter = i > digitsStart;
            if (negative && !hasParameter)
                return false;
            if (negative)
                parameter = -parameter;
            // One space belongs to the control word as its delimiter; a second one is text.
            if (i < n && FData.at(i) == ' ')
                ++i;
            if (!ControlWord(state, word, hasParameter, parameter, i))
                return false;
        }
        if (!stack.empty())
            return false;
        Flush(state);
        return true;
    }

private:
    bool ControlWord(TRtfState& state, const QByteArray& word, bool hasParameter, qint64 parameter, qsizetype& i)
    {
        if (SkippedDestination(word)) {
            state.Skip = true;
        } else if (word == "par" || word == "line") {
            Text(state, QStringLiteral("\n"));
        } else if (word == "tab") {
            Text(state, QStringLiteral("\t"));
        } else if (word == "b" || word == "i" || word == "plain") {
            Flush(state);
            // \b and \b1 switch bold on, \b0 switches it off.
            const bool on = !hasParameter || parameter != 0;
            if (word == "b")
                state.Bold = on;
            else if (word == "i")
                state.Italic = on;
            else
                state.Bold = state.Italic = false;
        } else if (word == "ansicpg" && hasParameter) {
            // The bytes collected so far belong to the previous code page, so they are decoded
            // before the switch.
            FlushBytes(state);
            FCodePage = int(parameter);
        } else if (word == "uc" && hasParameter) {
            state.FallbackCount = int(std::clamp<qint64>(parameter, 0, 16));
        } else if (word == "u") {
            if (!hasParameter || parameter < -32768 || parameter > 65535)
                return false;
            Text(state, QString(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter))));
            SkipFallback(state.FallbackCount, i);
        }
        return true;
    }

    // Skips the fallback characters that follow a \u: plain bytes or \'hh count one each.
    void SkipFallback(int count, qsizetype& i)
    {
        const qsizetype n = FData.size();
        while (count > 0 && i < n) {
            const char c = FData.at(i);
            // A brace ends the fallback early and is left for Parse, which would otherwise lose
            // count of the groups.
            if (c == '{' || c == '}')
                return;
            if (c == '\\') {
                if (i + 3 < n + 0 && FData.at(i + 1) == '\'') {
                    i += 4;
                    --count;
                    continue;
                }
                return;
            }
            ++i;
            --count;
        }
    }

    void TextByte(const TRtfState& state, char byte)
    {
        if (state.Skip)
            return;
        // Bytes of two formats never share the buffer: the old ones go out first, then the new
        // format is recorded.
        if (FFormatBold != state.Bold || FFormatItalic != state.Italic)
            Flush(state);
        FBytes.append(byte);
    }

    void Text(const TRtfState& state, const QString& text)
    {
        if (state.Skip)
            return;
        FlushBytes(state);
        Append(state, text);
    }

    void FlushBytes(const TRtfState& state)
    {
        if (FBytes.isEmpty())
            return;
        const QString text = StringFromCodePage(FBytes, FCodePage);
        FBytes.clear();
        // Uses the format recorded when the bytes were collected, because the current state may
        // already differ.
        Append(TRtfState{FFormatBold, FFormatItalic, false, 1}, text);
        (void)state;
    }

    void Flush(const TRtfState& state)
    {
        FlushBytes(state);
        FFormatBold = state.Bold;
        FFormatItalic = state.Italic;
    }

    void Append(const TRtfState& state, const QString& text)
    {
        if (text.isEmpty())
            return;
        // Neighbouring text of equal format extends the last run, so a new run starts only where
        // bold or italic changes.
        if (!FRuns.empty() && FRuns.back().Bold == state.Bold && FRuns.back().Italic == state.Italic)
            FRuns.back().Text += text;
        else
            FRuns.push_back({text, state.Bold, state.Italic});
    }

    const QByteArray& FData;
    std::vector<TRtfRun>& FRuns;
    QByteArray FBytes; // text bytes waiting for their code page
    bool FFormatBold = false;
    bool FFormatItalic = false;
    int FCodePage = 1252;
};

} // namespace

// Ignores case; data shorter than five bytes does not match.
bool LooksLikeRtf(const QByteArray& data)
{
    return data.left(5).toUpper() == "{\\RTF";
}

bool ReadRtf(const QByteArray& data, std::vector<TRtfRun>& runs)
{
    runs.clear();
    if (!LooksLikeRtf(data))
        return false;
    TRtfParser parser(data, runs);
    // A failure partway through can leave runs from the text before it, so they are cleared.
    if (!parser.Parse()) {
        runs.clear();
        return false;
    }
    return true;
}
