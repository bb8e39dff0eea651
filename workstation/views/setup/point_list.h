// The point list: the active one of five point sets, each point shown with
// its percentage of the span and the pressure it stands for; both columns
// can be typed into.
#ifndef ARM_VIEWS_SETUP_POINT_LIST_H
#define ARM_VIEWS_SETUP_POINT_LIST_H

#include <QFrame>
#include <array>
#include <functional>

#include "point_sets.h"

class QRadioButton;
class QTableWidget;

namespace orvel {
struct TDev;
}
namespace ws {
class IniFile;
class TableCellEditor;
}  // namespace ws

namespace arm {

class PointList : public QFrame {
    Q_OBJECT
  public:
    explicit PointList(QWidget* parent);

    // The 200 rows and their editors; shows the current set.
    void InitList();
    void SetRange(float upper, float lower);
    void ShowSet(int index);
    // The existing points of the current set into the record; their count.
    int CopyToDevice(orvel::TDev& dev) const { return sets_.CopyToDevice(dev); }
    // Each enabled channel record in turn sets the range (the last wins).
    void RangeFromChannels(const orvel::TDev& dev);
    void LoadSave(ws::IniFile& ini, bool save);
    void ResetToDefaults();

    // A committed edit of the given set.
    std::function<void(int set)> changed;

    param::PointSets& Sets() { return sets_; }
    QTableWidget* pointTable = nullptr;
    std::array<QRadioButton*, param::kPointSets> setButtons{};
    ws::TableCellEditor* editor() const { return editor_; }

  private:
    void OnCellEdited(int row, const QString& text, int column);
    void ShowRow(int row);
    bool AcceptAboveRange(float percent) const;

    param::PointSets sets_;
    ws::TableCellEditor* editor_ = nullptr;
};

}  // namespace arm

#endif
