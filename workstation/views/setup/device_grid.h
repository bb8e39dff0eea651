// The devices under test as a 13 x 4 grid: one row per parameter, one
// column per measuring channel, edited in place. The grid writes each
// column into its channel's record of the shared record and shows the
// record back.
#ifndef ARM_VIEWS_SETUP_DEVICE_GRID_H
#define ARM_VIEWS_SETUP_DEVICE_GRID_H

#include <QFrame>
#include <functional>

#include "model_codes.h"
#include "orvel/orvel_api.h"

class QTableWidget;

namespace orvel {
struct TDev;
}
namespace ws {
class TableCellEditor;
}

namespace arm {

class DeviceGrid : public QFrame {
    Q_OBJECT
  public:
    struct Links {
        // Starts a library task (the measuring-channel input mode).
        std::function<int(OrvelTask)> startTask;
        // After a committed cell edit of a channel.
        std::function<void(int channel)> gridEdited;
        // Any edit.
        std::function<void()> projectChanged;
        // Model codes for the HART-found devices.
        const param::ModelCodeTable* modelCodes = nullptr;
    };

    DeviceGrid(orvel::TDev& dev, Links links, QWidget* parent);

    // 13 rows of captions, four empty channel columns showing "нет".
    void InitGrid();
    // Column j into channel record j (only "enabled" when the column is off).
    void ApplyChannel(int j);
    // Why a channel is shown. The HART defaults (the model code, an allowed
    // error of 0.2 %, and after a search or a write the channel on) belong
    // to HART information that has just arrived: applied on a plain
    // redisplay they would overwrite what the operator typed since.
    enum class Shown { Redisplay, HartSearchDone, HartInfoRead, HartParamsWritten };
    // Channel record j into column j.
    void ShowChannel(int j, Shown reason = Shown::Redisplay);
    // A committed edit of a cell.
    void OnCellEdited(int row, int channel, const QString& text);
    void SetDuplicateToAll(bool on) { duplicateToAll_ = on; }
    bool DuplicateToAll() const { return duplicateToAll_; }

    QTableWidget* table = nullptr;
    ws::TableCellEditor* editor() const { return editor_; }

  private:
    void SetSignalType(int channel, int type);

    orvel::TDev& dev_;
    Links links_;
    ws::TableCellEditor* editor_ = nullptr;
    bool duplicateToAll_ = false;
};

}  // namespace arm

#endif
