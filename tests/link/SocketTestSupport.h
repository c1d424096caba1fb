#pragma once
// Small fixtures of the socket library's tests: a status recorder.
#include "link/blocksock.h"

#include <QList>
#include <QPair>
#include <QString>

namespace socktest {

using TStatus = QPair<THookSocketReason, QString>;

// Records every OnStatus call of a socket.
struct StatusLog {
    QList<TStatus> Entries;
    void Attach(TBlockSocket& socket)
    {
        socket.OnStatus = [this](TObject*, THookSocketReason reason, const QString& value) { Entries.append({reason, value}); };
    }
    // The values reported for one reason, in order.
    QStringList Values(THookSocketReason reason) const
    {
        QStringList values;
        for (const TStatus& entry : Entries) {
            if (entry.first == reason)
                values.append(entry.second);
        }
        return values;
    }
    QList<THookSocketReason> Reasons() const
    {
        QList<THookSocketReason> reasons;
        for (const TStatus& entry : Entries)
            reasons.append(entry.first);
        return reasons;
    }
};

}  // namespace socktest
