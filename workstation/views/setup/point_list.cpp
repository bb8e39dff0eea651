/*
 * Lets the user pick one of several point sets and edit its points in a table. The radio buttons
 * call ShowSet, which makes a set current and redraws it; cell edits go to OnCellEdited, which
 * works on the current set and then calls the changed callback. Points are stored as percentages,
 * so the pressure column is worked out when a row is shown and converted back when typed.
 */
#include "point_list.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "orvel/tdev.h"
#include "support/dialogs.h"
#include "support/form_state.h"
#include "support/number_format.h"
#include "support/table_cell_editor.h"

namespace arm {

using namespace param;

namespace {

// Editor columns, one less than the table's, because table column 0 holds the point number.
enum PointColumn { kColIncluded = 0, kColPercent = 1, kColPressure = 2 };
const QString kIncluded = QStringLiteral("v");
const QString kExcluded = QStringLiteral(" ");

// A typed number: empty counts as 0, anything that is not a number too.
float CellNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    return ws::TextToFloat(t);
}

}  // namespace

PointList::PointList(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Frame_Points1"));
    ws::MarkOwner(this);
    auto* group = new QGroupBox(QStringLiteral(" Список "), this);
    auto* radios = new QHBoxLayout(group);
    for (int i = 0; i < kPointSets; ++i) {
        auto* button = new QRadioButton(QString::number(i + 1), group);
        button->setObjectName(QStringLiteral("rb_%1").arg(i + 1));
        button->setChecked(i == 0);
        // Restoring a project reports every button; only the checked one
        // chooses the set.
        connect(button, &QRadioButton::clicked, this, [this, i](bool checked) {
            // In Qt setChecked does not emit clicked, so the button update inside ShowSet does not
            // come back here.
            if (checked) ShowSet(i);
        });
        radios->addWidget(button);
        setButtons[static_cast<size_t>(i)] = button;
    }
    pointTable = new QTableWidget(kPointsPerSet, 4, this);
    pointTable->setObjectName(QStringLiteral("lv_Steps"));
    pointTable->setHorizontalHeaderLabels({QStringLiteral(" №"), QStringLiteral("вкл."),
                                           QStringLiteral(" %"), QStringLiteral("значение, кПа")});
    pointTable->verticalHeader()->hide();
    pointTable->setSelectionMode(QAbstractItemView::NoSelection);
    pointTable->verticalHeader()->setDefaultSectionSize(20);
    pointTable->setColumnWidth(0, 40);
    pointTable->setColumnWidth(1, 40);
    pointTable->setColumnWidth(2, 80);
    pointTable->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addWidget(pointTable, 1);

    editor_ = new ws::TableCellEditor(pointTable, 3, ws::TableCellEditor::Choose::ByColumn);
    editor_->SetToggleRow(kColIncluded, kExcluded, kIncluded);
    editor_->SetNumberRow(kColPercent);
    editor_->SetNumberRow(kColPressure);
    editor_->afterEdit = [this](int row, const QString& text, int column) {
        OnCellEdited(row, text, column);
    };
    // Comes last because it ends in ShowSet, which needs the editor and the buttons.
    InitList();
}

void PointList::InitList() {
    for (int r = 0; r < kPointsPerSet; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setFlags(Qt::ItemIsEnabled);
        pointTable->setItem(r, 0, number);
    }
    ShowSet(sets_.Current());
}

void PointList::SetRange(float upper, float lower) {
    sets_.SetRange(upper, lower);
    // The stored percentages do not depend on the range, but the pressures shown do, so the table
    // is redrawn.
    ShowSet(sets_.Current());
}

void PointList::ShowSet(int index) {
    // An open editor is cancelled before the switch, since an edit committed afterwards would land
    // in the new set.
    if (editor_->OpenEditor()) editor_->Cancel();
    sets_.SetCurrent(index);
    QRadioButton* button = setButtons[static_cast<size_t>(sets_.Current())];
    if (!button->isChecked()) button->setChecked(true);
    for (int r = 0; r < kPointsPerSet; ++r) ShowRow(r);
}

void PointList::ShowRow(int row) {
    const Point& p = sets_.At(row);
    editor_->SetText(row, kColIncluded, p.exists ? kIncluded : kExcluded);
    // A point that is off shows blanks but keeps its percent value, so ticking it brings the value
    // back.
    editor_->SetText(row, kColPercent, p.exists ? FormatPointValue(p.valuePrc) : QString());
    editor_->SetText(row, kColPressure,
                     p.exists ? FormatPointValue(sets_.PressureOf(p.valuePrc)) : QString());
}

void PointList::RangeFromChannels(const orvel::TDev& dev) {
    // With no channel on, the range stays as it was; with several, the last enabled one decides.
    for (const auto& d : dev.dut)
        if (d.enabled) sets_.SetRange(d.upperLimit, d.lowerLimit);
    ShowSet(sets_.Current());
}

bool PointList::AcceptAboveRange(float percent) const {
    // Exactly 100 % passes without a question, and so does anything lower, negative values
    // included.
    if (!(percent > 100.0f)) return true;
    return ws::AskYesNo(
               QStringLiteral("Точка %1 % выше верхнего предела диапазона (%2). "
                              "Датчик может быть перегружен. Принять точку?")
                   .arg(FormatPointValue(percent), FormatPointValue(sets_.PressureOf(percent))),
               true) == ws::kModalYes;
}

void PointList::OnCellEdited(int row, const QString& text, int column) {
    Point& p = sets_.At(row);
    if (column == kColIncluded) {
        p.exists = text == kIncluded;
        ShowSet(sets_.Current());
    } else if (column == kColPercent || column == kColPressure) {
        const float number = CellNumber(text);
        // Either column ends up as a percentage, so the limit check and the stored value work the
        // same for both.
        const float percent = column == kColPercent ? number : sets_.PercentOf(number);
        if (AcceptAboveRange(percent)) {
            p.valuePrc = percent;
            // A value typed into a point that is off means the point is
            // wanted: it is ticked rather than thrown away unseen.
            p.exists = true;
        }
        // Runs after a refusal as well, and then puts the stored value back over the typed one.
        ShowRow(row);
    }
    if (changed) changed(sets_.Current());
}

// Neither direction calls the changed callback. Loading ends with a redraw because the cells still
// show the old points.
void PointList::LoadSave(ws::IniFile& ini, bool save) {
    if (save) {
        sets_.Save(ini);
    } else {
        sets_.Load(ini);
        ShowSet(sets_.Current());
    }
}

void PointList::ResetToDefaults() {
    sets_.ResetToDefaults();
    // Also makes the first set current, whichever one was shown before.
    ShowSet(0);
}

}  // namespace arm
