#pragma once
// What the avrdude worker reads from the tool's console: the part names of device signatures,
// and the parser that follows one pass's output (progress bar, signature, errors).
//
// Thread-safety: a parser belongs to one thread; the signature table is read-only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The worker's action kinds; the ordinals match the component's TADaction.
enum TTADaction { adtNone, adtUpload, adtFuses, adtLockBits, adtReset };

// The 141 rows "<signature in decimal> <PART NAME>", in the worker's order.
const QStringList& AvrSignatureTable();

// The part name of a hexadecimal signature text ("1e9502" gives "ATMEGA32"): the first row
// whose number matches; empty when the text is no number or no row matches.
QString AvrPartNameOfSignature(const QString& hexSignature);

// Follows one pass of the tool's console. Bytes arrive in any fragments: "#" characters are
// counted on the raw bytes after "Writing |" (flash pass only), texts are matched without
// regard to case on whole lines (LF or CR ends a line; the last partial line when the tool
// ends). The wrong-chip line is checked before the general error rule. A held line is capped,
// so any output keeps the parser's memory bounded.
class TAvrDudeConsoleParser {
public:
    // expectedMcu: the chip the user chose (any case; kept upper case for the error text).
    explicit TAvrDudeConsoleParser(const QString& expectedMcu = QString());

    // Starts a pass: clears the held line, the error, and (for the flash pass) the bar.
    void StartPass(TTADaction action);
    // Reads one chunk. True when the pass must stop (ErrorDescription then says why).
    bool Feed(const QByteArray& chunk);
    // The tool ended: the held partial line is read as a whole line. True when it stops.
    bool Finish();

    bool StopRequested() const { return FStop; }
    QString ErrorDescription() const { return FError; }
    QString DeviceSignature() const { return FSignature; }
    int ProgressCount() const { return FCount; }

    // The flash pass's percent (count × 100 div 50; the verify bar carries it past 100).
    std::function<void(int percent)> OnProgress;

    static constexpr int MaxHeldLine = 4096;

private:
    bool ReadLine(const QByteArray& line);

    QString FExpectedMcu;
    TTADaction FAction = adtNone;
    QByteArray FLine;
    bool FWriting = false;
    int FCount = 0;
    QString FSignature;
    QString FError;
    bool FStop = false;
};
