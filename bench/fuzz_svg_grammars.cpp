// libFuzzer entry for the SVG grammars: the input is read as path data, as a points list
// and as a transform list. Each is read to its end or raises an Exception of the system;
// no point or matrix entry may be infinite or NaN. Anything else is a find.
//   bench/fuzz_svg_grammars -timeout=2 -max_total_time=300 corpus/   (seed: tests/ui/base/svg)
#include "ui/base/VodGraphicsSVGEngine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckFinite(const TVodGraphicsPath* path)
{
    if (!path)
        return;
    for (const TVodGraphicsPathPoint& point : path->PathData())
        if (!std::isfinite(point.Point.X) || !std::isfinite(point.Point.Y))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        TVodGraphicsSVGElement element;
        TVodGraphicsSVGImport::ReadPathData(&element, text);
        CheckFinite(element.CombinedPath());
    } catch (const Exception&) {
    }
    {
        TVodGraphicsSVGElement element;
        TVodGraphicsSVGImport::ReadPoints(&element, text, true);
        CheckFinite(element.CombinedPath());
    }
    try {
        const TVodGraphicsMatrix m = TVodGraphicsSVGImport::ParseTransform(&text);
        for (int i = 0; i < 9; ++i)
            if (!std::isfinite((&m.m11)[i]))
                std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
