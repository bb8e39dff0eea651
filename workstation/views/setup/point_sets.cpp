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

namespace {

// Set and point (from 1) of a point section's name, as PointSection writes
// it (in any letter case); false for any other name.
bool PointOfSection(const QString& name, int* set, int* point) {
    static const QString kHead = project::PointSection(0, 1).section('_', 0, 1) + '_';
    if (!name.startsWith(kHead, Qt::CaseInsensitive)) return false;
    const QStringList parts = name.mid(kHead.size()).split('_');
    if (parts.size() != 3) return false;
    bool setOk = false, pointOk = false;
    *set = parts[0].toInt(&setOk);
    *point = parts[2].toInt(&pointOk);
    return setOk && pointOk && *set >= 0 && *set < kPointSets && *point >= 1 &&
           *point <= kPointsPerSet &&
           QString::compare(name, project::PointSection(*set, *point), Qt::CaseInsensitive) == 0;
}

}  // namespace

void PointSets::Load(const ws::IniFile& ini) {
    // A point without its section is an unused point at 0 %. The sections
    // present are read, rather than the thousand a project may have asked
    // for one by one.
    for (PointSet& set : sets_) set.fill(Point{false, 0.0f});
    for (const QString& section : ini.Sections()) {
        int s = 0, n = 0;
        if (!PointOfSection(section, &s, &n)) continue;
        Point& p = sets_[static_cast<size_t>(s)][static_cast<size_t>(n - 1)];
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
