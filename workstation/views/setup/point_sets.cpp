#include "point_sets.h"

#include <cmath>

#include "orvel/tdev.h"
#include "project_sections.h"
#include "support/ini_file.h"

namespace arm::param {

void PointSets::ResetToDefaults() {
    for (PointSet& set : sets_) set.fill(Point{});
    const float initial[] = {0, 25, 50, 75, 100, 75, 50, 20, 0};
    for (size_t i = 0; i < std::size(initial); ++i) sets_[0][i] = Point{true, initial[i]};
    current_ = 0;
}

void PointSets::SetCurrent(int index) {
    if (index >= 0 && index < kPointSets) current_ = index;
}

void PointSets::SetRange(float upper, float lower) {
    upper_ = upper;
    lower_ = lower;
    span_ = std::fabs(upper - lower);
}

float PointSets::ShownLower() const {
    return (lower_ == upper_ || !std::isfinite(span_)) ? 0.0f : lower_;
}

float PointSets::ShownSpan() const {
    return (lower_ == upper_ || !std::isfinite(span_)) ? 600.0f : span_;
}

float PointSets::PressureOf(float percent) const {
    return percent * 0.01f * ShownSpan() + ShownLower();
}

float PointSets::PercentOf(float pressure) const {
    // The same range as the display, so a range not yet set never divides
    // by a span of 0.
    return (pressure - ShownLower()) / ShownSpan() * 100.0f;
}

int PointSets::CopyToDevice(orvel::TDev& dev) const {
    int count = 0;
    for (const Point& p : Set(current_)) {
        if (!p.exists) continue;
        dev.points[count].percent = p.valuePrc;
        ++count;
    }
    dev.pointCount = count;
    return count;
}

void PointSets::Load(const ws::IniFile& ini) {
    for (int s = 0; s < kPointSets; ++s)
        for (int n = 0; n < kPointsPerSet; ++n) {
            const QString section = project::PointSection(s, n + 1);
            Point& p = sets_[static_cast<size_t>(s)][static_cast<size_t>(n)];
            p.exists = ini.ReadBool(section, QStringLiteral("exist"), false);
            const double v = ini.ReadFloat(section, QStringLiteral("valuePrc"), 0);
            p.valuePrc = std::isfinite(v) ? static_cast<float>(v) : 0.0f;
        }
}

void PointSets::Save(ws::IniFile& ini) const {
    for (int s = 0; s < kPointSets; ++s)
        for (int n = 0; n < kPointsPerSet; ++n) {
            const QString section = project::PointSection(s, n + 1);
            const Point& p = sets_[static_cast<size_t>(s)][static_cast<size_t>(n)];
            ini.WriteBool(section, QStringLiteral("exist"), p.exists);
            ini.WriteFloat(section, QStringLiteral("valuePrc"), p.valuePrc);
        }
}

QString FormatPointValue(float value) {
    return QString::number(static_cast<double>(value), 'g', 7);
}

}  // namespace arm::param
