// The verification points: five independent sets of 200 points, each point
// a position in percent of the transmitters' span, so that one list serves
// any range. The display range only turns percentages into the pressures
// shown beside them and typed pressures back into percentages.
#ifndef ARM_VIEWS_SETUP_POINT_SETS_H
#define ARM_VIEWS_SETUP_POINT_SETS_H

#include <QString>
#include <array>

namespace orvel {
struct TDev;
}
namespace ws {
class IniFile;
}

namespace arm::param {

struct Point {
    bool exists = false;
    float valuePrc = 0;
};

constexpr int kPointSets = 5;
constexpr int kPointsPerSet = 200;
using PointSet = std::array<Point, kPointsPerSet>;

class PointSets {
  public:
    PointSets() { ResetToDefaults(); }

    // Set 0: 0, 25, 50, 75, 100, 75, 50, 20, 0 %; everything else absent;
    // set 0 current.
    void ResetToDefaults();

    int Current() const { return current_; }
    void SetCurrent(int index);
    const PointSet& Set(int index) const { return sets_.at(static_cast<size_t>(index)); }
    PointSet& Set(int index) { return sets_.at(static_cast<size_t>(index)); }
    Point& At(int row) { return Set(current_).at(static_cast<size_t>(row)); }

    // The display range; span = |upper - lower|.
    void SetRange(float upper, float lower);
    float Lower() const { return lower_; }
    float Upper() const { return upper_; }
    // The range the pressures are shown in: 0..600 when no span is set.
    float ShownLower() const;
    float ShownSpan() const;
    float PressureOf(float percent) const;
    float PercentOf(float pressure) const;

    // The existing points of the current set, in order, into the record's
    // point table (percent only) and its count; returns the count.
    int CopyToDevice(orvel::TDev& dev) const;

    // One section per point (project::PointSection) with "exist" and
    // "valuePrc", for all 1000 points.
    void Load(const ws::IniFile& ini);
    void Save(ws::IniFile& ini) const;

  private:
    std::array<PointSet, kPointSets> sets_{};
    int current_ = 0;
    float lower_ = 0;
    float upper_ = 0;
    float span_ = 0;
};

// A point's number as shown: up to 7 significant digits, shortest form.
QString FormatPointValue(float value);

}  // namespace arm::param

#endif
