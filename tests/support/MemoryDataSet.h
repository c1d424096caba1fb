#pragma once
// A data set over rows of texts, for the tests of data-aware controls: a read-only switch,
// a switch that makes one named operation raise EDatabaseError, and a transcript of the
// operations performed ("Open", "First", "Next", "Post"...).
#include "platform/core/DB.h"

#include <QStringList>

class TMemoryDataSet : public TDataSet {
    WL_CLASS(TMemoryDataSet, TDataSet)
public:
    explicit TMemoryDataSet(TComponent* owner = nullptr, QStringList rows = {})
        : TDataSet(owner), FRows(std::move(rows))
    {
    }
    ~TMemoryDataSet() override
    {
        FFailing.clear();
        if (Active())
            Close();
    }

    QStringList Rows() const { return FRows; }
    void SetRows(const QStringList& rows) { FRows = rows; }
    // The current row's text ("" when closed or empty).
    QString CurrentRow() const { return RecNo() >= 0 && RecNo() < FRows.size() ? FRows.at(RecNo()) : QString(); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // The operation of that name ("Post", "Next"...) raises EDatabaseError "<name> failed"
    // until the switch is cleared with an empty name.
    void SetFailing(const QString& operation) { FFailing = operation; }
    // The text a posted new row gets.
    void SetNewRowText(const QString& text) { FNewRowText = text; }
    // The operations performed, in order.
    const QStringList& Transcript() const { return FTranscript; }
    void ClearTranscript() { FTranscript.clear(); }

    static QString OperationName(TDataSetOperation operation)
    {
        static const char* const names[] = {"Open", "Close",  "First", "Prior", "Next", "Last",   "Insert",
                                            "Append", "Delete", "Edit", "Post", "Cancel", "Refresh"};
        return QString::fromLatin1(names[operation]);
    }

protected:
    void DoBeforeOperation(TDataSetOperation operation) override
    {
        const QString name = OperationName(operation);
        if (!FFailing.isEmpty() && name == FFailing)
            throw EDatabaseError(name + QStringLiteral(" failed"));
        FTranscript << name;
    }
    void InternalOpen() override {}
    void InternalClose() override {}
    int InternalRecordCount() const override { return int(FRows.size()); }
    bool GetCanModify() const override { return !FReadOnly; }
    int InternalPost(TDataSetState state, int index, bool append) override
    {
        if (state == dsEdit)
            return index;
        if (append) {
            FRows.append(FNewRowText);
            return int(FRows.size()) - 1;
        }
        FRows.insert(index, FNewRowText);
        return index;
    }
    void InternalDelete(int index) override { FRows.removeAt(index); }

private:
    QStringList FRows;
    bool FReadOnly = false;
    QString FFailing;
    QString FNewRowText = QStringLiteral("new row");
    QStringList FTranscript;
};
