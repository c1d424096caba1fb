#pragma once
// What the control-face benchmarks share: the face's size and caption, and the timing of one
// painting routine.
#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace BenchFace {

constexpr int FaceWidth = 400;
constexpr int FaceHeight = 30;
inline const QString Caption = QStringLiteral("Upload firmware to the board");

// Microseconds per face over count faces, after a few unmeasured ones.
inline double TimePerFace(int count, const std::function<void()>& paint)
{
    for (int i = 0; i < 20; ++i)
        paint();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        paint();
    return timer.nsecsElapsed() / 1000.0 / count;
}

} // namespace BenchFace
