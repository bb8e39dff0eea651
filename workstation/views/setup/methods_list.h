// The measurement methods list: which document a device is verified under,
// by device name. One file for all projects, "mp.ini" (section MP_list,
// keys device_<r> and doc_<r> for rows 0..49).
#ifndef ARM_VIEWS_SETUP_METHODS_LIST_H
#define ARM_VIEWS_SETUP_METHODS_LIST_H

#include <QString>
#include <array>

namespace arm::param {

constexpr int kMethodRows = 50;

struct MethodRow {
    QString devices;   // one or more device names
    QString document;  // the document designation
};

class MethodsList {
  public:
    std::array<MethodRow, kMethodRows>& Rows() { return rows_; }
    const std::array<MethodRow, kMethodRows>& Rows() const { return rows_; }

    // A missing file loads as an empty list.
    void Load(const QString& fileName);
    // false (nothing written) when the file exists and is read-only or
    // cannot be written.
    bool Save(const QString& fileName) const;

    // The document of the last row whose device list holds the name as a
    // whole name (names separated by commas or semicolons, blanks around
    // them ignored, blanks inside kept: "Promag 53"): "P-20" does not find a
    // row for "P-200". Empty when no row names the device,
    // and for an empty name.
    QString DocumentFor(const QString& deviceName) const;

  private:
    std::array<MethodRow, kMethodRows> rows_{};
};

}  // namespace arm::param

#endif
