/*
 * Builds the archive window and keeps its tables, chart and texts in step with what the background
 * reader returns. Data flows from Search to FillRuns to the selected row, and from there to
 * RunSelected, which starts one read for the details and, when the serial changes, another for the
 * drift and pairs. Reads answer through callbacks, and searches, details and serial histories
 * carry a request number so that a late answer to an older request is dropped. The flags for
 * searching, serial reading and a pending protocol are shared state: change one and UpdateBusy or
 * UpdateControls must run, or the bar and button go out of date.
 */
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
#include "run_details.h"

namespace arm {

namespace {

// Verification leaves the switch and shares the final return with values outside the listed ones.
// Having no default label lets the compiler warn when a new kind is added to the enum without a
// text here.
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

// A run the operator stopped gives no verdict on its devices, whatever
// points it recorded before the stop.
QString ResultText(const archive::RunListEntry& e) {
    // The order of the tests matters: a stopped relay check reads as stopped, not as done, and the
    // pass flag is looked at only for finished calibrations and verifications.
    if (e.stopped) return "остановлен";
    if (e.kind == archive::RunKind::RelayCheck) return "выполнен";
    return e.passed ? "годен" : "не годен";
}

// The cases mirror those of ResultText, so a new outcome must be added to both. Grey stands for
// runs without a verdict, whatever their pass flag holds.
QColor ResultColour(const archive::RunListEntry& e) {
    if (e.stopped || e.kind == archive::RunKind::RelayCheck) return QColor(90, 90, 90);
    return e.passed ? QColor(0, 128, 0) : QColor(200, 0, 0);
}

// NaN marks a point that one of the two compared runs lacks and shows as a dash. Other values are
// rounded to three decimals, so 0.0456 reads 0.046.
QString ErrorText(double value) {
    return std::isnan(value) ? QString("—") : QString::number(value, 'f', 3);
}

// The item has no owner yet; it passes to the table when the caller hands it to setItem. Leaving
// out the editable flag keeps the text read-only while rows can still be selected.
QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// The header list fixes the number of columns, so code that fills the table must supply its cells
// in the same order and number.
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
    // The reader is built from the member because the constructor's parameter has already been
    // moved from at this point.
    reader_ = new HistoryReader(location_, this);
    auto* layout = new QVBoxLayout(this);

    chainLabel = new QLabel(this);
    chainLabel->setObjectName("lab_Chain");
    chainLabel->setWordWrap(true);
    // Stays hidden until the first chain check answers, so no verdict is shown before there is
    // one.
    chainLabel->setVisible(false);
    layout->addWidget(chainLabel);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel("Заводской №", this));
    serialEdit = new QLineEdit(this);
    serialEdit->setObjectName("ed_Serial");
    search->addWidget(serialEdit);
    search->addWidget(new QLabel("Название", this));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName("ed_Name");
    search->addWidget(nameEdit);
    // The two dates count only while this box is ticked; Search leaves the period out of the query
    // otherwise, whatever the date fields show.
    periodCheck = new QCheckBox("за период с", this);
    periodCheck->setObjectName("cb_Period");
    search->addWidget(periodCheck);
    fromDate = new QDateEdit(QDate::currentDate().addYears(-1), this);
    fromDate->setObjectName("de_From");
    fromDate->setDisplayFormat("dd.MM.yyyy");
    fromDate->setCalendarPopup(true);
    search->addWidget(fromDate);
    search->addWidget(new QLabel("по", this));
    toDate = new QDateEdit(QDate::currentDate(), this);
    toDate->setObjectName("de_To");
    toDate->setDisplayFormat("dd.MM.yyyy");
    toDate->setCalendarPopup(true);
    search->addWidget(toDate);
    searchButton = new QPushButton("Найти", this);
    searchButton->setObjectName("bt_Search");
    search->addWidget(searchButton);
    layout->addLayout(search);
    // Enter in either text field does the same as the button. Typing alone starts no search.
    for (QLineEdit* edit : {serialEdit, nameEdit})
        connect(edit, &QLineEdit::returnPressed, this, &HistoryView::Search);
    connect(searchButton, &QPushButton::clicked, this, &HistoryView::Search);

    auto* split = new QSplitter(Qt::Vertical, this);
    // FillRuns writes its cells in this column order and colours the result by its index, 7.
    // Inserting a column before the result means changing that index too.
    runTable = Table({"Дата", "Вид", "Протокол", "Канал", "Заводской №", "Название", "Модель",
                      "Результат", "Рабочее место"},
                     split);
    runTable->setObjectName("tbl_Runs");
    // The signal comes from the operator's choice and from the selectRow call after a search
    // alike, so both take the same path through RunSelected.
    connect(runTable, &QTableWidget::itemSelectionChanged, this, &HistoryView::RunSelected);
    split->addWidget(runTable);

    auto* lower = new QSplitter(Qt::Horizontal, split);
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setTitle("Дрейф погрешности: выберите прибор в таблице");
    // The view takes ownership of the chart. Later histories are drawn into this same chart,
    // reached through driftChart->chart().
    driftChart = new QChartView(chart, lower);
    driftChart->setObjectName("chart_Drift");
    driftChart->setRenderHint(QPainter::Antialiasing);
    driftChart->setMinimumSize(420, 280);
    lower->addWidget(driftChart);

    auto* pairBox = new QWidget(lower);
    auto* pairLayout = new QVBoxLayout(pairBox);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairCaption = new QLabel("До и после подстройки: нет двух поверок за один день", pairBox);
    pairCaption->setObjectName("lab_Pair");
    pairCaption->setWordWrap(true);
    pairLayout->addWidget(pairCaption);
    pairTable = Table({"Точка, %", "До, %", "После, %"}, pairBox);
    pairTable->setObjectName("tbl_Pair");
    pairLayout->addWidget(pairTable, 3);
    pairLayout->addWidget(new QLabel("Операции HART между ними:", pairBox));
    trimList = new QListWidget(pairBox);
    trimList->setObjectName("lst_Trims");
    pairLayout->addWidget(trimList, 1);
    lower->addWidget(pairBox);
    detailsText = new QPlainTextEdit(lower);
    detailsText->setObjectName("txt_Details");
    detailsText->setReadOnly(true);
    detailsText->setPlaceholderText("Сведения о записи: выберите строку в таблице");
    lower->addWidget(detailsText);
    // The stretch factors share out extra room 3:1:2 when the window grows, while setSizes gives
    // the starting widths. The indexes follow the order of the addWidget calls: chart, pair box,
    // details.
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 1);
    lower->setStretchFactor(2, 2);
    lower->setSizes({560, 320, 420});
    tabs = new QTabWidget(split);
    tabs->setObjectName("tab_History");
    // The lower splitter was created as a child of the outer one; addTab moves it into the tab
    // widget. The outer splitter is thus left with two panes, runTable at 0 and tabs at 1, which
    // the stretch factors set below rely on.
    tabs->addTab(lower, "Прибор: дрейф, до и после, сведения");
    auto* duePage = new QWidget(tabs);
    auto* dueLayout = new QVBoxLayout(duePage);
    auto* dueBar = new QHBoxLayout;
    dueBar->addWidget(new QLabel("Поверка истекает в ближайшие", duePage));
    dueDays = new QSpinBox(duePage);
    dueDays->setObjectName("sp_DueDays");
    dueDays->setRange(0, 3650);
    dueDays->setValue(30);
    dueBar->addWidget(dueDays);
    dueBar->addWidget(new QLabel("дн., и просроченные", duePage));
    dueButton = new QPushButton("Показать", duePage);
    dueButton->setObjectName("bt_Due");
    dueBar->addWidget(dueButton);
    dueBar->addStretch(1);
    dueLayout->addLayout(dueBar);
    dueTable = Table({"Заводской №", "Название", "Модель", "Последняя поверка", "Интервал, мес",
                      "Годен до", "Осталось дней"},
                     duePage);
    dueTable->setObjectName("tbl_Due");
    dueLayout->addWidget(dueTable, 1);
    tabs->addTab(duePage, "Сроки поверки");
    // A new number of days takes effect when the button is pressed or the view is shown stale, not
    // while the spin box is being changed.
    connect(dueButton, &QPushButton::clicked, this, &HistoryView::ShowDue);
    split->addWidget(tabs);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    statusLabel = new QLabel(this);
    statusLabel->setObjectName("lab_Status");
    statusLabel->setWordWrap(true);
    bottom->addWidget(statusLabel, 1);
    busyBar = new QProgressBar(this);
    busyBar->setObjectName("pb_Busy");
    busyBar->setRange(0, 0);  // no end known: it only shows that reading goes on
    busyBar->setTextVisible(false);
    busyBar->setFixedWidth(160);
    busyBar->setVisible(false);
    bottom->addWidget(busyBar);
    protocolButton = new QPushButton("Протокол по выбранной записи", this);
    protocolButton->setObjectName("bt_Protocol");
    // No row is chosen yet; UpdateControls enables the button once a suitable one is.
    protocolButton->setEnabled(false);
    connect(protocolButton, &QPushButton::clicked, this, &HistoryView::MakeProtocolOfSelectedRun);
    bottom->addWidget(protocolButton);
    layout->addLayout(bottom);
}

void HistoryView::ShowView(bool show) {
    ViewBase::ShowView(show);
    // The flag starts out true, so the first showing reads the archive. Search clears it, and
    // later showings read nothing until MarkStale sets it again.
    if (show && stale_) {
        Search();
        CheckChain();
        ShowDue();
    }
}

// The whole chain is walked in the background; a break is shown above
// everything else, in words, with the first entry that does not match.
void HistoryView::CheckChain() {
    reader_->CheckChain([this](const ChainAnswer& answer) {
        // The label changes only when the answer is in, so during a repeated check the previous
        // verdict stays visible.
        chainLabel->setVisible(true);
        // A failed read is told apart from a broken chain: the check result is consulted only when
        // there is no error.
        if (!answer.error.isEmpty()) {
            chainLabel->setStyleSheet("QLabel { color: rgb(160, 0, 0); }");
            chainLabel->setText(
                QStringLiteral("Цепочка записей архива не проверена: %1").arg(answer.error));
        } else if (!answer.check.ok) {
            chainLabel->setStyleSheet(
                "QLabel { background: rgb(170, 0, 0); color: white; font-weight: bold; "
                "padding: 6px; }");
            chainLabel->setText(
                QStringLiteral("ЦЕПОЧКА ЗАПИСЕЙ АРХИВА НАРУШЕНА: записи изменены, добавлены или "
                               "удалены в обход программы. Первое расхождение: %1")
                    .arg(answer.check.firstBad));
        } else {
            chainLabel->setStyleSheet("QLabel { color: rgb(0, 90, 0); }");
            chainLabel->setText(QStringLiteral("Цепочка записей архива цела (записей: %1)")
                                    .arg(answer.check.entries));
        }
    });
}

void HistoryView::ShowDue() {
    // The interval from the laboratory settings is passed along as the default, together with
    // today's date, from which the days left are reckoned.
    reader_->DueList(QDate::currentDate(), dueDays->value(), session_.lab.defaultIntervalMonths,
                     [this](const DueAnswer& answer) {
                         if (!answer.error.isEmpty()) statusLabel->setText(answer.error);
                         dueTable->setRowCount(static_cast<int>(answer.due.size()));
                         for (int r = 0; r < static_cast<int>(answer.due.size()); ++r) {
                             const archive::DueEntry& e = answer.due[static_cast<std::size_t>(r)];
                             // The order matches the headers of dueTable. Days left of -5 read as
                             // overdue by 5 and turn the whole row red; 0 is shown as a plain 0,
                             // since the last day is not yet overdue.
                             const QStringList cells = {
                                 e.serial,
                                 e.name,
                                 e.model,
                                 e.lastVerified.toLocalTime().toString("dd.MM.yyyy"),
                                 QString::number(e.intervalMonths),
                                 e.due.toString("dd.MM.yyyy"),
                                 e.daysLeft < 0
                                     ? QStringLiteral("просрочено на %1").arg(-e.daysLeft)
                                     : QString::number(e.daysLeft)};
                             for (int c = 0; c < cells.size(); ++c) {
                                 QTableWidgetItem* item = Cell(cells[c]);
                                 if (e.daysLeft < 0) item->setForeground(QColor(200, 0, 0));
                                 dueTable->setItem(r, c, item);
                             }
                         }
                         dueTable->resizeColumnsToContents();
                     });
}

// Call this after changing searching_ or serialReading_, since Busy() is computed from them.
// Reading the details or a protocol does not change the cursor.
void HistoryView::UpdateBusy() {
    if (Busy())
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    UpdateControls();
}

// The protocol button and the busy bar follow the reads and the protocol.
void HistoryView::UpdateControls() {
    busyBar->setVisible(Busy() || protocolPending_);
    // The current row may be -1 or lie outside runs_, so the bounds are tested before the kind is
    // read. Relay checks get no protocol.
    const int row = runTable->currentRow();
    const bool runChosen =
        row >= 0 && row < static_cast<int>(runs_.size()) &&
        runs_[static_cast<std::size_t>(row)].kind != archive::RunKind::RelayCheck;
    // makeProtocol is a plain public field that announces no change, so setting it shows on the
    // button only at the next call of this method.
    protocolButton->setEnabled(static_cast<bool>(makeProtocol) && runChosen && !searching_ &&
                               !protocolPending_);
}

void HistoryView::Search() {
    stale_ = false;
    archive::RunQuery query;
    query.serial = serialEdit->text();
    query.deviceName = nameEdit->text();
    if (periodCheck->isChecked()) {
        query.from = fromDate->date();
        query.to = toDate->date();
    }
    // Each search takes the next number and its callback keeps a copy. If search 2 starts before
    // search 1 has answered, answer 1 finds 1 != 2 and is dropped, and searching_ stays set until
    // answer 2 arrives.
    const int request = ++searchRequest_;
    searching_ = true;
    statusLabel->setText("Поиск в архиве ...");
    UpdateBusy();
    reader_->FindRuns(query, [this, request](const RunListAnswer& answer) {
        if (request != searchRequest_) return;  // a newer search is on its way
        searching_ = false;
        // The transmitter shown is read again: the search may find new runs.
        shownSerial_.clear();
        // The table is filled before the status text, which counts runs_, and before the first row
        // is selected.
        FillRuns(answer.runs);
        statusLabel->setText(answer.error.isEmpty()
                                 ? QStringLiteral("Найдено записей: %1. Архив: %2")
                                       .arg(runs_.size())
                                       .arg(location_.Describe())
                                 : answer.error);
        UpdateBusy();
        // Selecting the row emits the selection signal, so RunSelected starts the reads of details
        // and history from here.
        if (!runs_.empty()) runTable->selectRow(0);
    });
}

void HistoryView::FillRuns(const std::vector<archive::RunListEntry>& runs) {
    // Row r of the table stands for runs_[r], and the other methods look runs up by row number.
    // Sorting the widget by itself would break that link.
    runs_ = runs;
    // Without the blocker, selection changes during the refill would call RunSelected while the
    // rows are half replaced.
    const QSignalBlocker quiet(runTable);
    runTable->setRowCount(static_cast<int>(runs_.size()));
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
        // Channels are stored from 0 and shown from 1, so stored channel 0 appears as 1.
        for (int c = 0; c < cells.size(); ++c) runTable->setItem(r, c, Cell(cells[c]));
        runTable->item(r, 7)->setForeground(ResultColour(e));
    }
    runTable->resizeColumnsToContents();
    // Drops the old selection while signals are still blocked. If row 0 stayed selected, selecting
    // it again after the search would signal nothing and the panes below would keep the old run.
    runTable->setCurrentCell(-1, -1);
    UpdateControls();
}

void HistoryView::RunSelected() {
    UpdateControls();
    const int row = runTable->currentRow();
    if (row < 0 || row >= static_cast<int>(runs_.size())) return;
    const archive::RunListEntry& e = runs_[static_cast<std::size_t>(row)];
    ShowDetails(e.runId);
    // Moving between two runs of one transmitter reads only the details again; the chart and pairs
    // already belong to that serial number.
    if (e.serial != shownSerial_) ShowSerial(e.serial);
}

void HistoryView::ShowDetails(qint64 runId) {
    const int request = ++detailsRequest_;
    detailsText->setPlainText("Чтение архива ...");
    // Clicking quickly through the rows starts several reads, but only the newest may write the
    // text. The answer then has three outcomes: a run, no run and no error, or an error.
    reader_->LoadRun(runId, [this, request](const RunAnswer& answer) {
        if (request != detailsRequest_) return;  // another line was chosen since
        detailsText->setPlainText(answer.run               ? RunDetailsText(*answer.run)
                                  : answer.error.isEmpty() ? QStringLiteral("Запись не найдена")
                                                           : answer.error);
    });
}

void HistoryView::ShowSerial(const QString& serial) {
    // Set before the answer comes, so choosing another run of the same serial meanwhile does not
    // start a second read.
    shownSerial_ = serial;
    const int request = ++serialRequest_;
    serialReading_ = true;
    driftChart->chart()->setTitle(
        QStringLiteral("Дрейф погрешности: № %1 — чтение архива ...").arg(serial));
    UpdateBusy();
    reader_->SerialHistory(serial, [this, request, serial](const SerialHistoryAnswer& answer) {
        // An outdated answer leaves serialReading_ set, because the newer read is still going on
        // and will clear it.
        if (request != serialRequest_) return;  // another transmitter was chosen since
        serialReading_ = false;
        ShowSerialHistory(serial, answer);
        UpdateBusy();
    });
}

void HistoryView::ShowSerialHistory(const QString& serial, const SerialHistoryAnswer& answer) {
    if (!answer.error.isEmpty()) statusLabel->setText(answer.error);
    QString title = QStringLiteral("Дрейф погрешности: № %1").arg(serial);
    // The device name comes from the last run of the history; both lists are tested first because
    // back() and front() need at least one element.
    if (!answer.history.empty() && !answer.history.back().devices.empty())
        title += ", " + answer.history.back().devices.front().name;
    ShowDriftPlot(*driftChart->chart(), archive::BuildDriftPlot(answer.history), title);
    ShowPair(answer);
}

void HistoryView::ShowPair(const SerialHistoryAnswer& answer) {
    // Cleared before the early return, so a transmitter without a pair does not show the rows and
    // trims of the one before.
    pairTable->setRowCount(0);
    trimList->clear();
    if (answer.pairs.empty()) {
        pairCaption->setText("До и после подстройки: нет двух поверок за один день");
        return;
    }
    // The newest pair; older ones stay in the table of runs.
    const archive::AsFoundAsLeft& pair = answer.pairs.back();
    // The pair holds positions in answer.history, not the runs themselves, so it has meaning only
    // together with this answer.
    const archive::RunRecord& found = answer.history[pair.asFound];
    const archive::RunRecord& left = answer.history[pair.asLeft];
    pairCaption->setText(QStringLiteral("До и после подстройки %1: %2 → %3")
                             .arg(pair.day.toString("dd.MM.yyyy"),
                                  found.endedAt.toLocalTime().toString("hh:mm"),
                                  left.endedAt.toLocalTime().toString("hh:mm")));
    // Points side by side by their percent of the range.
    const double none = std::nan("");
    std::map<double, std::pair<double, double>> rows;
    // try_emplace adds a row with two NaNs or finds the existing one, and then one side is filled.
    // With found points 0 and 50 % and left points 50 and 100 %, the map gets three rows sorted by
    // percent: 0 has no "after", 50 has both, 100 has no "before". A percent repeated within one
    // run keeps its last error.
    for (const archive::RunPoint& p : found.points)
        rows.try_emplace(p.percent, none, none).first->second.first = p.reducedError;
    for (const archive::RunPoint& p : left.points)
        rows.try_emplace(p.percent, none, none).first->second.second = p.reducedError;
    pairTable->setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const auto& [percent, errors] : rows) {
        pairTable->setItem(r, 0, Cell(QString::number(percent, 'g', 4)));
        pairTable->setItem(r, 1, Cell(ErrorText(errors.first)));
        pairTable->setItem(r, 2, Cell(ErrorText(errors.second)));
        ++r;
    }
    for (const archive::HartOperationRecord& op : answer.trims) {
        trimList->addItem(QStringLiteral("%1  %2, канал %3: %4%5")
                              .arg(op.at.toLocalTime().toString("hh:mm"), op.operation)
                              .arg(op.channel + 1)
                              .arg(op.ok ? "выполнено" : "не выполнено",
                                   op.detail.isEmpty() ? QString() : " — " + op.detail));
    }
    if (trimList->count() == 0) trimList->addItem("нет");
}

void HistoryView::MakeProtocolOfSelectedRun() {
    const int row = runTable->currentRow();
    // The pending flag admits one protocol at a time and stays set until ProtocolDone, so each way
    // out after this point has to lead there.
    if (!makeProtocol || protocolPending_ || row < 0 || row >= static_cast<int>(runs_.size()))
        return;
    protocolPending_ = true;
    UpdateControls();
    statusLabel->setText("Создание протокола ...");
    // The table row holds only a summary, so the full run is read first. Its id is taken now;
    // selecting another row meanwhile does not change which run is printed.
    reader_->LoadRun(runs_[static_cast<std::size_t>(row)].runId, [this](const RunAnswer& answer) {
        if (!answer.run) {
            ProtocolDone(answer.error.isEmpty() ? QStringLiteral("Запуск не найден в архиве")
                                                : answer.error);
            return;
        }
        // On refusal the empty message wipes the "being created" text and frees the button. On
        // success nothing is done here: the owner of makeProtocol must call ProtocolDone later.
        if (!makeProtocol || !makeProtocol(*answer.run)) ProtocolDone({});
    });
}

void HistoryView::ProtocolDone(const QString& message) {
    protocolPending_ = false;
    statusLabel->setText(message);
    UpdateControls();
}

}  // namespace arm
