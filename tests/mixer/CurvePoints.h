#pragma once

#include <ostream>
#include <vector>

#include "mixer/AutomationCurve.h"

namespace trelvo::test {

struct CurvePoint {
    Tick position;
    int value;
    bool operator==(const CurvePoint&) const = default;
};

inline void PrintTo(const CurvePoint& p, std::ostream* out) {
    *out << "(" << p.position << ", " << p.value << ")";
}

// The points of a curve in list order. Also checks that the backward links
// mirror the forward ones and the size matches, which every edit must keep.
inline std::vector<CurvePoint> pointsOf(const AutomationCurve* curve) {
    std::vector<CurvePoint> points;
    if (curve == nullptr) return points;
    const AutomationPoint* before = nullptr;
    for (const AutomationPoint* p = curve->first(); p != nullptr; p = p->next()) {
        if (p->previous() != before) return {{-1, -1}};  // a broken link shows as this
        points.push_back({p->position(), p->value()});
        before = p;
    }
    if (curve->last() != before || curve->size() != points.size()) return {{-2, -2}};
    return points;
}

}  // namespace trelvo::test
