#include "history_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "archive/history_analysis.h"
#include "drift_chart.h"

namespace arm {

namespace {

QString KindText(archive::RunKind kind) {
    switch (kind) {
        case archive::RunKind::Calibration:
            return "калибровка";
        case archive::RunKind::RelayCheck:
            return "тест реле";
        case archive::RunKind::Verification:
            break;
    }
    return "поверка";
}

QString ResultText(const archive::RunListEntry& e) {
    if (e.kind == archive::RunKind::RelayCheck) return e.stopped ? "остановлен" : "выполнен";
    QString text = e.passed ? "годен" : "не годен";
    if (e.stopped) text += " (остановлен)";
    return text;
}

QString ErrorText(double value) {
    return std::isnan(value) ? QString("—") : QString::number(value, 'f', 3);
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidget* Table(const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

}  // namespace

HistoryView::HistoryView(const ViewContext& context, archive::ArchiveLocation location,
                         QWidget* parent)
    : ViewBase(context, "Frame_Mode_9_History", parent), location_(std::move(location)) {
    reader_ = new HistoryReader(location_, this);
    auto* layout = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel("Заводской №", this));
    ed_Serial = new QLineEdit(this);
    ed_Serial->setObjectName("ed_Serial");
    search->addWidget(ed_Serial);
    search->addWidget(new QLabel("Название", this));
    ed_Name = new QLineEdit(this);
    ed_Name->setObjectName("ed_Name");
    search->addWidget(ed_Name);
    cb_Period = new QCheckBox("за период с", this);
    cb_Period->setObjectName("cb_Period");
    search->addWidget(cb_Period);
    de_From = new QDateEdit(QDate::currentDate().addYears(-1), this);
    de_From->setObjectName("de_From");
    de_From->setDisplayFormat("dd.MM.yyyy");
    de_From->setCalendarPopup(true);
    search->addWidget(de_From);
    search->addWidget(new QLabel("по", this));
    de_To = new QDateEdit(QDate::currentDate(), this);
    de_To->setObjectName("de_To");
    de_To->setDisplayFormat("dd.MM.yyyy");
    de_To->setCalendarPopup(true);
    search->addWidget(de_To);
    bt_Search = new QPushButton("Найти", this);
    bt_Search->setObjectName("bt_Search");
    search->addWidget(bt_Search);
    layout->addLayout(search);
    for (QLineEdit* edit : {ed_Serial, ed_Name})
        connect(edit, &QLineEdit::returnPressed, this, &HistoryView::Search);
    connect(bt_Search, &QPushButton::clicked, this, &HistoryView::Search);

    auto* split = new QSplitter(Qt::Vertical, this);
    tbl_Runs = Table({"Дата", "Вид", "Протокол", "Канал", "Заводской №", "Название", "Модель",
                      "Результат", "Рабочее место"},
                     split);
    tbl_Runs->setObjectName("tbl_Runs");
    connect(tbl_Runs, &QTableWidget::itemSelectionChanged, this, &HistoryView::RunSelected);
    split->addWidget(tbl_Runs);

    auto* lower = new QSplitter(Qt::Horizontal, split);
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setTitle("Дрейф погрешности: выберите прибор в таблице");
    chart_Drift = new QChartView(chart, lower);
    chart_Drift->setObjectName("chart_Drift");
    chart_Drift->setRenderHint(QPainter::Antialiasing);
    chart_Drift->setMinimumSize(420, 280);
    lower->addWidget(chart_Drift);

    auto* pairBox = new QWidget(lower);
    auto* pairLayout = new QVBoxLayout(pairBox);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    lab_Pair = new QLabel("До и после подстройки: нет двух поверок за один день", pairBox);
    lab_Pair->setObjectName("lab_Pair");
    lab_Pair->setWordWrap(true);
    pairLayout->addWidget(lab_Pair);
    tbl_Pair = Table({"Точка, %", "До, %", "После, %"}, pairBox);
    tbl_Pair->setObjectName("tbl_Pair");
    pairLayout->addWidget(tbl_Pair, 3);
    pairLayout->addWidget(new QLabel("Операции HART между ними:", pairBox));
    lst_Trims = new QListWidget(pairBox);
    lst_Trims->setObjectName("lst_Trims");
    pairLayout->addWidget(lst_Trims, 1);
    lower->addWidget(pairBox);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 1);
    lower->setSizes({760, 420});
    split->addWidget(lower);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    lab_Status = new QLabel(this);
    lab_Status->setObjectName("lab_Status");
    lab_Status->setWordWrap(true);
    bottom->addWidget(lab_Status, 1);
    pb_Busy = new QProgressBar(this);
    pb_Busy->setObjectName("pb_Busy");
    pb_Busy->setRange(0, 0);  // no end known: it only shows that reading goes on
    pb_Busy->setTextVisible(false);
    pb_Busy->setFixedWidth(160);
    pb_Busy->setVisible(false);
    bottom->addWidget(pb_Busy);
    bt_Protocol = new QPushButton("Протокол по выбранной записи", this);
    bt_Protocol->setObjectName("bt_Protocol");
    bt_Protocol->setEnabled(false);
    connect(bt_Protocol, &QPushButton::clicked, this, &HistoryView::ProtocolClicked);
    bottom->addWidget(bt_Protocol);
    layout->addLayout(bottom);
}

void HistoryView::ShowView(bool show) {
    ViewBase::ShowView(show);
    if (show && stale_) Search();
}

void HistoryView::UpdateBusy() {
    if (Busy())
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    UpdateControls();
}

// The protocol button and the busy bar follow the reads and the protocol.
void HistoryView::UpdateControls() {
    pb_Busy->setVisible(Busy() || protocolPending_);
    const int row = tbl_Runs->currentRow();
    const bool runChosen =
        row >= 0 && row < static_cast<int>(runs_.size()) &&
        runs_[static_cast<std::size_t>(row)].kind != archive::RunKind::RelayCheck;
    bt_Protocol->setEnabled(static_cast<bool>(makeProtocol) && runChosen && !searching_ &&
                            !protocolPending_);
}

void HistoryView::Search() {
    stale_ = false;
    archive::RunQuery query;
    query.serial = ed_Serial->text();
    query.deviceName = ed_Name->text();
    if (cb_Period->isChecked()) {
        query.from = de_From->date();
        query.to = de_To->date();
    }
    const int request = ++searchRequest_;
    searching_ = true;
    lab_Status->setText("Поиск в архиве ...");
    UpdateBusy();
    reader_->FindRuns(query, [this, request](const RunListAnswer& answer) {
        if (request != searchRequest_) return;  // a newer search is on its way
        searching_ = false;
        // The transmitter shown is read again: the search may find new runs.
        shownSerial_.clear();
        FillRuns(answer.runs);
        lab_Status->setText(answer.error.isEmpty()
                                ? QStringLiteral("Найдено записей: %1. Архив: %2")
                                      .arg(runs_.size())
                                      .arg(location_.Describe())
                                : answer.error);
        UpdateBusy();
        if (!runs_.empty()) tbl_Runs->selectRow(0);
    });
}

void HistoryView::FillRuns(const std::vector<archive::RunListEntry>& runs) {
    runs_ = runs;
    const QSignalBlocker quiet(tbl_Runs);
    tbl_Runs->setRowCount(static_cast<int>(runs_.size()));
    for (int r = 0; r < static_cast<int>(runs_.size()); ++r) {
        const archive::RunListEntry& e = runs_[static_cast<std::size_t>(r)];
        const QStringList cells = {e.endedAt.toLocalTime().toString("dd.MM.yyyy hh:mm"),
                                   KindText(e.kind),
                                   e.protocolNumber,
                                   QString::number(e.channel + 1),
                                   e.serial,
                                   e.name,
                                   e.model,
                                   ResultText(e),
                                   e.workstation};
        for (int c = 0; c < cells.size(); ++c) tbl_Runs->setItem(r, c, Cell(cells[c]));
        if (e.kind != archive::RunKind::RelayCheck)
            tbl_Runs->item(r, 7)->setForeground(e.passed ? QColor(0, 128, 0) : QColor(200, 0, 0));
    }
    tbl_Runs->resizeColumnsToContents();
    tbl_Runs->setCurrentCell(-1, -1);
    UpdateControls();
}

void HistoryView::RunSelected() {
    UpdateControls();
    const int row = tbl_Runs->currentRow();
    if (row < 0 || row >= static_cast<int>(runs_.size())) return;
    const archive::RunListEntry& e = runs_[static_cast<std::size_t>(row)];
    if (e.serial != shownSerial_) ShowSerial(e.serial);
}

void HistoryView::ShowSerial(const QString& serial) {
    shownSerial_ = serial;
    const int request = ++serialRequest_;
    serialReading_ = true;
    chart_Drift->chart()->setTitle(
        QStringLiteral("Дрейф погрешности: № %1 — чтение архива ...").arg(serial));
    UpdateBusy();
    reader_->SerialHistory(serial, [this, request, serial](const SerialHistoryAnswer& answer) {
        if (request != serialRequest_) return;  // another transmitter was chosen since
        serialReading_ = false;
        ShowSerialHistory(serial, answer);
        UpdateBusy();
    });
}

void HistoryView::ShowSerialHistory(const QString& serial, const SerialHistoryAnswer& answer) {
    if (!answer.error.isEmpty()) lab_Status->setText(answer.error);
    QString title = QStringLiteral("Дрейф погрешности: № %1").arg(serial);
    if (!answer.history.empty() && !answer.history.back().devices.empty())
        title += ", " + answer.history.back().devices.front().name;
    ShowDriftPlot(*chart_Drift->chart(), archive::BuildDriftPlot(answer.history), title);
    ShowPair(answer);
}

void HistoryView::ShowPair(const SerialHistoryAnswer& answer) {
    tbl_Pair->setRowCount(0);
    lst_Trims->clear();
    if (answer.pairs.empty()) {
        lab_Pair->setText("До и после подстройки: нет двух поверок за один день");
        return;
    }
    // The newest pair; older ones stay in the table of runs.
    const archive::AsFoundAsLeft& pair = answer.pairs.back();
    const archive::RunRecord& found = answer.history[pair.asFound];
    const archive::RunRecord& left = answer.history[pair.asLeft];
    lab_Pair->setText(QStringLiteral("До и после подстройки %1: %2 → %3")
                          .arg(pair.day.toString("dd.MM.yyyy"),
                               found.endedAt.toLocalTime().toString("hh:mm"),
                               left.endedAt.toLocalTime().toString("hh:mm")));
    // Points side by side by their percent of the range.
    const double none = std::nan("");
    std::map<double, std::pair<double, double>> rows;
    for (const archive::RunPoint& p : found.points)
        rows.try_emplace(p.percent, none, none).first->second.first = p.reducedError;
    for (const archive::RunPoint& p : left.points)
        rows.try_emplace(p.percent, none, none).first->second.second = p.reducedError;
    tbl_Pair->setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const auto& [percent, errors] : rows) {
        tbl_Pair->setItem(r, 0, Cell(QString::number(percent, 'g', 4)));
        tbl_Pair->setItem(r, 1, Cell(ErrorText(errors.first)));
        tbl_Pair->setItem(r, 2, Cell(ErrorText(errors.second)));
        ++r;
    }
    for (const archive::HartOperationRecord& op : answer.trims) {
        lst_Trims->addItem(QStringLiteral("%1  %2, канал %3: %4%5")
                               .arg(op.at.toLocalTime().toString("hh:mm"), op.operation)
                               .arg(op.channel + 1)
                               .arg(op.ok ? "выполнено" : "не выполнено",
                                    op.detail.isEmpty() ? QString() : " — " + op.detail));
    }
    if (lst_Trims->count() == 0) lst_Trims->addItem("нет");
}

void HistoryView::ProtocolClicked() {
    const int row = tbl_Runs->currentRow();
    if (!makeProtocol || protocolPending_ || row < 0 || row >= static_cast<int>(runs_.size()))
        return;
    protocolPending_ = true;
    UpdateControls();
    lab_Status->setText("Создание протокола ...");
    reader_->LoadRun(runs_[static_cast<std::size_t>(row)].runId, [this](const RunAnswer& answer) {
        if (!answer.run) {
            ProtocolDone(answer.error.isEmpty() ? QStringLiteral("Запуск не найден в архиве")
                                                : answer.error);
            return;
        }
        if (!makeProtocol || !makeProtocol(*answer.run)) ProtocolDone({});
    });
}

void HistoryView::ProtocolDone(const QString& message) {
    protocolPending_ = false;
    lab_Status->setText(message);
    UpdateControls();
}

}  // namespace arm
