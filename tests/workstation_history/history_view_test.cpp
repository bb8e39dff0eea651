// The history view reads the archive on a thread of its own: while a read
// is held up the window goes on working and shows that it is busy, the
// answers arrive, only the newest search is shown, and a past run reaches
// the protocol callback from the archive.
#include "history_view.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "archive/archive_store.h"
#include "archive/run_snapshot.h"
#include "orvel/tdev.h"
#include "tests/support/artefact_main.h"

namespace {

// Builds a finished one-channel run with three points, ready to be written to an archive. The
// passed flag is set by hand and is not worked out from the points, so a test that needs a failed
// run flips the flag itself. The channel number is left at its default, which the details text
// shows as channel 1.
archive::RunRecord Run(const QString& serial, int daysAgo) {
    archive::RunRecord run;
    run.uid = archive::NewRecordUid();
    run.endedAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    run.workstation = "стенд-1";
    // Filled by position: operator, program, link library, the date the calibrator is valid until,
    // and the protocol template. selectedRunShowsWhoMadeItWithWhat looks for these texts one by
    // one, so a change here must be made there too.
    run.trace = {"Петрова А. В.", "arm_brask 1.0.0.0", "liborvel.so sha256:0123456789abcdef",
                 QDate(2027, 1, 31), "/opt/orvel/template_xml/Протокол поверки.xls"};
    run.job.calibratorModel = "41";
    run.job.calibratorSerial = "1207";
    run.job.externalSerial = 33;
    run.job.ambientTemperature = "21.5";
    run.job.ambientHumidity = "45";
    run.job.ambientPressure = "752";
    archive::RunDevice device;
    device.methodDocument = "МИ 4212-012";
    device.serial = serial;
    device.name = "Метран-150";
    device.allowedError = 0.25;
    device.passed = true;
    run.devices.push_back(device);
    for (int k = 0; k < 3; ++k) {
        archive::RunPoint point;
        point.row = k;
        point.percent = 50.0 * k;
        // The error grows along the points and with the age of the run, so runs of different age
        // draw different lines. For 30 days ago the points are 0.030, 0.040 and 0.050; for 2 days
        // ago 0.002, 0.012 and 0.022.
        point.reducedError = 0.01 * k + 0.001 * daysAgo;
        run.points.push_back(point);
    }
    return run;
}

}  // namespace

// The tests share one archive of three runs, written before the first of them. They count its
// rows, so a test that adds or alters runs must work on a file of its own, as
// stoppedRunIsNoVerdict and brokenChainIsSaidPlainly do.
class HistoryViewTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void readsDoNotHoldTheWindow();
    void onlyTheNewestSearchIsShown();
    void unusableArchiveIsReportedNotFatal();
    void pastRunReachesTheProtocolCallback();
    void stoppedRunIsNoVerdict();
    void selectedRunShowsWhoMadeItWithWhat();
    void brokenChainIsSaidPlainly();
    void dueListShowsOverdueAndSoon();

  private:
    QTemporaryDir dir_;
    archive::ArchiveLocation location_;
    // The newer A-1 run, which comes first in the table and is the one the protocol button asks
    // for.
    QString serialA_uid_;
    // The older A-1 run, written first of all and so the row with id 1, which
    // brokenChainIsSaidPlainly alters.
    QString serialA_first_uid_;
    orvel::TDev record_{};
    arm::SessionState session_;
};

// QtTest calls this once before the other slots. The store is local, so it is gone before the
// first view reads the file.
void HistoryViewTest::initTestCase() {
    location_ = archive::ArchiveLocation::SQLiteFile(dir_.filePath("archive.sqlite"));
    archive::ArchiveStore store;
    QVERIFY(store.Open(location_));
    std::vector<archive::RunRecord> runs = {Run("A-1", 30), Run("A-1", 2), Run("B-2", 1)};
    QVERIFY(store.WriteRuns(runs));
    // The uids are taken by position in the list above, so its order matters: the run of 30 days
    // ago, then the one of 2 days ago.
    serialA_uid_ = runs[1].uid;
    serialA_first_uid_ = runs[0].uid;
}

// Stops the reader with a semaphore that starts without permits, then uses the window from the
// test's thread as an operator would. If the read ran on this thread, Search() itself would wait
// here.
void HistoryViewTest::readsDoNotHoldTheWindow() {
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    QSemaphore gate;
    QThread* readerThread = nullptr;
    view.Reader().beforeRead = [&] {
        readerThread = QThread::currentThread();
        // The wait is limited, so a read goes on after 20 seconds even if no permit comes.
        gate.tryAcquire(1, 20000);
    };
    view.serialEdit->setText("A-1");
    view.Search();
    // Held up in the archive: the view says so and the window lives on.
    QVERIFY(view.Busy());
    QCOMPARE(view.statusLabel->text(), QString("Поиск в архиве ..."));
    QCOMPARE(view.runTable->rowCount(), 0);
    bool timerRan = false;
    // A zero timer fires only when the event loop of this thread turns, so it proves that the held
    // read does not block the loop.
    QTimer::singleShot(0, &view, [&] { timerRan = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timerRan, 2000);
    view.show();
    QTest::keyClicks(view.nameEdit, "Metran");
    QCOMPARE(view.nameEdit->text(), QString("Metran"));
    // isVisible() is true only when the window itself is shown, so this check has to come after
    // show().
    QVERIFY(view.Busy() && view.busyBar->isVisible());
    view.resize(1200, 820);
    QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/history_busy.png")));

    gate.release(10);  // the search, then the history of its first line
    QTRY_COMPARE(view.runTable->rowCount(), 2);
    // The table is filled by the first read, but the view stays busy until the history for the
    // chart has arrived too. The chart is therefore checked only after this wait.
    QTRY_VERIFY(!view.Busy());
    QVERIFY(!view.busyBar->isVisible());
    // The hook noted the thread it ran on; the pointer is looked at only now, when the reads are
    // over.
    QVERIFY(readerThread != nullptr && readerThread != QThread::currentThread());
    QVERIFY(view.statusLabel->text().startsWith("Найдено записей: 2"));
    QVERIFY(view.driftChart->chart()->title().contains("A-1"));
    QCOMPARE(view.driftChart->chart()->series().isEmpty(), false);
}

// Starts two searches while the reader is held, then lets the reads through in steps. A-1 has two
// runs and B-2 has one, so the row count alone tells whose answer is shown.
void HistoryViewTest::onlyTheNewestSearchIsShown() {
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    QSemaphore gate;
    // Atomic, because the reader's thread counts up while the test's thread polls the value.
    std::atomic<int> reads{0};
    view.Reader().beforeRead = [&] {
        ++reads;
        gate.tryAcquire(1, 20000);
    };
    view.serialEdit->setText("A-1");
    view.Search();
    view.serialEdit->setText("B-2");
    view.Search();
    // The first search answers while the second is still held up: its
    // answer is not shown, and the view stays busy.
    gate.release(1);
    // The hook is entered for the second time only after the first read has finished, so a count
    // of 2 means the A-1 answer has been made. Processing events then gives the view the chance to
    // take it, and the table must still be empty.
    QTRY_COMPARE(reads.load(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(view.runTable->rowCount(), 0);
    QVERIFY(view.Busy());
    gate.release(10);
    QTRY_VERIFY(!view.Busy());
    QCOMPARE(view.runTable->rowCount(), 1);
    QCOMPARE(view.runTable->item(0, 4)->text(), QString("B-2"));
    QVERIFY(view.driftChart->chart()->title().contains("B-2"));
}

void HistoryViewTest::unusableArchiveIsReportedNotFatal() {
    QFile notAnArchive(dir_.filePath("notes.sqlite"));
    QVERIFY(notAnArchive.open(QIODevice::WriteOnly));
    // The bytes do not form an SQLite header, so reading the file as a database fails. An empty
    // file would not do, since SQLite takes one as a new, empty database.
    notAnArchive.write(QByteArray(4096, 'x'));
    notAnArchive.close();
    arm::HistoryView view({record_, {}, session_},
                          archive::ArchiveLocation::SQLiteFile(notAnArchive.fileName()), nullptr);
    view.Search();
    QTRY_VERIFY(!view.Busy());
    QCOMPARE(view.runTable->rowCount(), 0);
    QVERIFY(!view.statusLabel->text().isEmpty());
    // The text must be neither the count of a successful search nor the "searching" text left
    // standing, which leaves a message about the failure.
    QVERIFY(!view.statusLabel->text().startsWith("Найдено"));
    QVERIFY(!view.statusLabel->text().startsWith("Поиск"));
}

// No row is selected by the test: after a search the first line is already the current one, and
// the button acts on it.
void HistoryViewTest::pastRunReachesTheProtocolCallback() {
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    QString asked;
    view.makeProtocol = [&](const archive::StoredRun& stored) {
        asked = stored.run.uid;
        return true;
    };
    view.serialEdit->setText("A-1");
    view.Search();
    QTRY_VERIFY(!view.Busy());
    // Newest first: the run of two days ago.
    QVERIFY(view.protocolButton->isEnabled());
    QTest::mouseClick(view.protocolButton, Qt::LeftButton);
    // The stored run is loaded by the reader first, so the callback comes some time after the
    // click and has to be waited for.
    QTRY_COMPARE(asked, serialA_uid_);
    // One protocol at a time, until the shell says it is written.
    QVERIFY(!view.protocolButton->isEnabled());
    view.ProtocolDone("Протокол записан: /tmp/p.xls");
    QVERIFY(view.protocolButton->isEnabled());
    QCOMPARE(view.statusLabel->text(), QString("Протокол записан: /tmp/p.xls"));
}

// A run the operator stopped, with or without points, is shown as stopped,
// not as the transmitter failing (or passing), and is no line of the drift.
void HistoryViewTest::stoppedRunIsNoVerdict() {
    // The two stopped runs carry opposite flags: the one without points has passed set to false,
    // the one with a single point keeps true from Run(). Both must read as stopped, so the stop
    // outranks the flag either way.
    archive::RunRecord done = Run("C-3", 3);
    archive::RunRecord failed = Run("C-3", 2);
    failed.devices[0].passed = false;
    archive::RunRecord empty = Run("C-3", 1);
    empty.stopped = true;
    empty.points.clear();
    empty.devices[0].passed = false;
    archive::RunRecord partial = Run("C-3", 0);
    partial.stopped = true;
    partial.points.resize(1);
    // An archive of its own: these runs are no business of the other tests.
    const archive::ArchiveLocation own =
        archive::ArchiveLocation::SQLiteFile(dir_.filePath("stopped.sqlite"));
    {
        archive::ArchiveStore store;
        QVERIFY(store.Open(own));
        std::vector<archive::RunRecord> runs = {done, failed, empty, partial};
        QVERIFY(store.WriteRuns(runs));
    }
    arm::HistoryView view({record_, {}, session_}, own, nullptr);
    view.serialEdit->setText("C-3");
    view.Search();
    QTRY_VERIFY(!view.Busy());
    QCOMPARE(view.runTable->rowCount(), 4);
    // Newest first.
    const QStringList verdicts = {"остановлен", "остановлен", "не годен", "годен"};
    // Column 7 holds the verdict. The ages 0, 1, 2 and 3 days give the order partial, empty,
    // failed, done.
    for (int r = 0; r < 4; ++r) QCOMPARE(view.runTable->item(r, 7)->text(), verdicts[r]);
    QTRY_VERIFY(view.driftChart->chart()->title().contains("C-3"));
    int runLines = 0;
    for (QAbstractSeries* series : view.driftChart->chart()->series())
        if (series->name().contains(':')) ++runLines;  // a run's line is named by its time
    // The failed run still gets its line, as its points were all measured; just the two stopped
    // ones are left out.
    QCOMPARE(runLines, 2);
}

// The newest run of a serial sets its due date: A-1 counts from 2 days ago, not from 30, which
// would make it due about now. The interval is set before the view is made.
void HistoryViewTest::dueListShowsOverdueAndSoon() {
    // Passed 30 and 2 days ago and 1 day ago (B-2): with a 1-month
    // interval A-1 is due in about 28 days, B-2 in about 29.
    session_.lab.defaultIntervalMonths = 1;
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    // Both due dates, about 28 and 29 days away, fall within 40 days, and the nearer one comes
    // first. With 5 days below neither does, and the list must become empty.
    view.dueDays->setValue(40);
    QTest::mouseClick(view.dueButton, Qt::LeftButton);
    QTRY_COMPARE(view.dueTable->rowCount(), 2);
    QCOMPARE(view.dueTable->item(0, 0)->text(), QString("A-1"));
    view.dueDays->setValue(5);
    QTest::mouseClick(view.dueButton, Qt::LeftButton);
    QTRY_COMPARE(view.dueTable->rowCount(), 0);
    session_.lab.defaultIntervalMonths = 12;
}

// Works on a copy, because it damages the data. The copy is first shown to be intact, so the later
// report can come only from the change made in between.
void HistoryViewTest::brokenChainIsSaidPlainly() {
    QTemporaryDir dir;
    const QString file = dir.filePath("copy.sqlite");
    QVERIFY(QFile::copy(location_.file, file));
    // In write-ahead mode SQLite may still hold committed rows in the "-wal" file, so a copy of
    // the main file alone could lack the runs.
    if (QFile::exists(location_.file + "-wal"))
        QVERIFY(QFile::copy(location_.file + "-wal", file + "-wal"));
    const archive::ArchiveLocation copy = archive::ArchiveLocation::SQLiteFile(file);
    {
        arm::HistoryView view({record_, {}, session_}, copy, nullptr);
        view.ShowView(true);
        // The window is never shown here, so isVisible() would be false; isVisibleTo() asks
        // whether the label would appear if it were.
        QTRY_VERIFY(view.chainLabel->isVisibleTo(&view));
        QTRY_VERIFY(view.chainLabel->text().contains("цела"));
    }
    {
        // The connection and its query live in this block because Qt wants them gone before
        // removeDatabase() is called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "behind");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("UPDATE runs SET workstation = 'другое' WHERE id = 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase("behind");
    arm::HistoryView view({record_, {}, session_}, copy, nullptr);
    view.ShowView(true);
    QTRY_VERIFY(view.chainLabel->text().contains("НАРУШЕНА"));
    // The message must also name the altered run, the one with id 1.
    QVERIFY(view.chainLabel->text().contains(serialA_first_uid_));
}

void HistoryViewTest::selectedRunShowsWhoMadeItWithWhat() {
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    view.serialEdit->setText("A-1");
    view.Search();
    QTRY_VERIFY(!view.Busy());
    // The details arrive by a read of their own, so their text is waited for before it is
    // compared.
    QTRY_VERIFY(view.detailsText->toPlainText().contains("Оператор: Петрова А. В."));
    const QString details = view.detailsText->toPlainText();
    for (const char* expected : {"Рабочее место: стенд-1", "Программа: arm_brask 1.0.0.0",
                                 "библиотека связи: liborvel.so sha256:0123456789abcdef",
                                 "Калибратор: модель 41, зав. № 1207, действителен до 31.01.2027",
                                 "Внешний эталонный модуль: Tulm, зав. № 33",
                                 "температура 21.5 °C, влажность 45 %, атм. давление 752 мм рт.ст.",
                                 "Канал 1, Метран-150 зав. № A-1: методика МИ 4212-012",
                                 "Шаблон протокола: /opt/orvel/template_xml/Протокол поверки.xls"})
        QVERIFY2(details.contains(QString::fromUtf8(expected)), qPrintable(details));
}

// Pictures for people: a run's details with a revision of its table and its
// protocol, and the plain words of a broken chain.
class HistoryScreenshots : public QObject {
    Q_OBJECT
  private slots:
    void detailsOfARunWithARevision();
    void transmittersDue();
};

// With a yearly interval the run of 340 days ago is due in about 25 days, those of 380 and 800
// days ago are about 15 and 435 days overdue, and the one of 20 days ago has about 345 days left.
// That gives three rows out of four transmitters. The list fills without a click on dueButton.
void HistoryScreenshots::transmittersDue() {
    QTemporaryDir dir;
    const archive::ArchiveLocation where =
        archive::ArchiveLocation::SQLiteFile(dir.filePath("archive.sqlite"));
    {
        archive::ArchiveStore store;
        QVERIFY(store.Open(where));
        std::vector<archive::RunRecord> runs = {Run("1207/4", 340), Run("5531", 800),
                                                Run("77-Б", 380), Run("4711", 20)};
        // This run states its interval in its own document fields.
        runs[0].job.documentFields = {{"&D1_FINTERVAL", "1 год"}};
        QVERIFY(store.WriteRuns(runs));
    }
    orvel::TDev record{};
    arm::SessionState session;
    arm::HistoryView view({record, {}, session}, where, nullptr);
    view.resize(1300, 800);
    view.show();
    view.ShowView(true);
    view.tabs->setCurrentIndex(1);
    QTRY_COMPARE(view.dueTable->rowCount(), 3);
    QTRY_VERIFY(!view.Busy());
    QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/history_due.png")));
}

void HistoryScreenshots::detailsOfARunWithARevision() {
    QTemporaryDir dir;
    const archive::ArchiveLocation where =
        archive::ArchiveLocation::SQLiteFile(dir.filePath("archive.sqlite"));
    {
        archive::ArchiveStore store;
        QVERIFY(store.Open(where));
        std::vector<archive::RunRecord> runs = {Run("A-1", 30), Run("A-1", 2), Run("B-2", 1)};
        QVERIFY(store.WriteRuns(runs));
        const archive::RunRecord& run = runs[1];
        // Drops the middle point, which makes the table of revision 1. The protocol written below
        // carries the same number 1, which ties it to that table.
        std::vector<archive::RunPoint> kept = {run.points[0], run.points[2]};
        archive::RunRevision revision = *archive::ReviseRun(run, run.points, kept, 1);
        revision.operatorName = "Петрова А. В.";
        QVERIFY(store.WriteRevision(revision));
        QVERIFY(
            store.WriteProtocol({archive::NewRecordUid(),
                                 run.uid,
                                 1,
                                 QDateTime::currentDateTimeUtc(),
                                 "стенд-1",
                                 "Петрова А. В.",
                                 "/home/op/Documents/Orvel/reports/Протокол поверки ДД №№ A-1 .xls",
                                 QString(64, 'c'),
                                 {{"&CD_ORG", "ЦСМ"}}}));
    }
    orvel::TDev record{};
    arm::SessionState session;
    arm::HistoryView view({record, {}, session}, where, nullptr);
    view.resize(1500, 900);
    view.show();
    view.ShowView(true);
    QTRY_VERIFY(!view.Busy());
    QTRY_VERIFY(view.chainLabel->text().contains("цела"));
    // Without a serial filter the newest run, B-2, is row 0, so row 1 is the A-1 run that has the
    // revision and the protocol.
    view.runTable->selectRow(1);
    QTRY_VERIFY(view.detailsText->toPlainText().contains("Изменение 1"));
    QTRY_VERIFY(!view.Busy());
    QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/history_details.png")));

    // A point changed behind the program's back.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "behind");
        db.setDatabaseName(where.file);
        QVERIFY(db.open());
        // The A-1 run of two days ago was written second and has id 2. Its errors are 0.002, 0.012
        // and 0.022, so setting them to 0 really changes what is stored.
        QVERIFY(QSqlQuery(db).exec("UPDATE run_points SET reduced_error = 0 WHERE run_id = 2"));
        db.close();
    }
    QSqlDatabase::removeDatabase("behind");
    arm::HistoryView tampered({record, {}, session}, where, nullptr);
    tampered.resize(1500, 900);
    tampered.show();
    tampered.ShowView(true);
    QTRY_VERIFY(tampered.chainLabel->text().contains("НАРУШЕНА"));
    QVERIFY(tampered.grab().save(QStringLiteral(SCREENSHOT_DIR "/history_chain_broken.png")));
}

ORVEL_TEST_MAIN_WITH_ARTEFACTS(HistoryViewTest, HistoryScreenshots)
#include "history_view_test.moc"
