// The history view reads the archive on a thread of its own: while a read
// is held up the window goes on working and shows that it is busy, the
// answers arrive, only the newest search is shown, and a past run reaches
// the protocol callback from the archive.
#include "history_view.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "archive/archive_store.h"
#include "orvel/tdev.h"

namespace {

archive::RunRecord Run(const QString& serial, int daysAgo) {
    archive::RunRecord run;
    run.uid = archive::NewRecordUid();
    run.endedAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    run.workstation = "стенд-1";
    archive::RunDevice device;
    device.serial = serial;
    device.name = "Метран-150";
    device.allowedError = 0.25;
    device.passed = true;
    run.devices.push_back(device);
    for (int k = 0; k < 3; ++k) {
        archive::RunPoint point;
        point.row = k;
        point.percent = 50.0 * k;
        point.reducedError = 0.01 * k + 0.001 * daysAgo;
        run.points.push_back(point);
    }
    return run;
}

}  // namespace

class HistoryViewTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void readsDoNotHoldTheWindow();
    void onlyTheNewestSearchIsShown();
    void unusableArchiveIsReportedNotFatal();
    void pastRunReachesTheProtocolCallback();
    void stoppedRunIsNoVerdict();

  private:
    QTemporaryDir dir_;
    archive::ArchiveLocation location_;
    QString serialA_uid_;
    orvel::TDev record_{};
    arm::SessionState session_;
};

void HistoryViewTest::initTestCase() {
    location_ = archive::ArchiveLocation::SQLiteFile(dir_.filePath("archive.sqlite"));
    archive::ArchiveStore store;
    QVERIFY(store.Open(location_));
    std::vector<archive::RunRecord> runs = {Run("A-1", 30), Run("A-1", 2), Run("B-2", 1)};
    QVERIFY(store.WriteRuns(runs));
    serialA_uid_ = runs[1].uid;
}

void HistoryViewTest::readsDoNotHoldTheWindow() {
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    QSemaphore gate;
    QThread* readerThread = nullptr;
    view.Reader().beforeRead = [&] {
        readerThread = QThread::currentThread();
        gate.tryAcquire(1, 20000);
    };
    view.serialEdit->setText("A-1");
    view.Search();
    // Held up in the archive: the view says so and the window lives on.
    QVERIFY(view.Busy());
    QCOMPARE(view.statusLabel->text(), QString("Поиск в архиве ..."));
    QCOMPARE(view.runTable->rowCount(), 0);
    bool timerRan = false;
    QTimer::singleShot(0, &view, [&] { timerRan = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timerRan, 2000);
    view.show();
    QTest::keyClicks(view.nameEdit, "Metran");
    QCOMPARE(view.nameEdit->text(), QString("Metran"));
    QVERIFY(view.Busy() && view.busyBar->isVisible());
    view.resize(1200, 820);
    QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/history_busy.png")));

    gate.release(10);  // the search, then the history of its first line
    QTRY_COMPARE(view.runTable->rowCount(), 2);
    QTRY_VERIFY(!view.Busy());
    QVERIFY(!view.busyBar->isVisible());
    QVERIFY(readerThread != nullptr && readerThread != QThread::currentThread());
    QVERIFY(view.statusLabel->text().startsWith("Найдено записей: 2"));
    QVERIFY(view.driftChart->chart()->title().contains("A-1"));
    QCOMPARE(view.driftChart->chart()->series().isEmpty(), false);
}

void HistoryViewTest::onlyTheNewestSearchIsShown() {
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    QSemaphore gate;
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
    notAnArchive.write(QByteArray(4096, 'x'));
    notAnArchive.close();
    arm::HistoryView view({record_, {}, session_},
                          archive::ArchiveLocation::SQLiteFile(notAnArchive.fileName()), nullptr);
    view.Search();
    QTRY_VERIFY(!view.Busy());
    QCOMPARE(view.runTable->rowCount(), 0);
    QVERIFY(!view.statusLabel->text().isEmpty());
    QVERIFY(!view.statusLabel->text().startsWith("Найдено"));
    QVERIFY(!view.statusLabel->text().startsWith("Поиск"));
}

void HistoryViewTest::pastRunReachesTheProtocolCallback() {
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    QString asked;
    view.makeProtocol = [&](const archive::RunRecord& run) {
        asked = run.uid;
        return true;
    };
    view.serialEdit->setText("A-1");
    view.Search();
    QTRY_VERIFY(!view.Busy());
    // Newest first: the run of two days ago.
    QVERIFY(view.protocolButton->isEnabled());
    QTest::mouseClick(view.protocolButton, Qt::LeftButton);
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
    {
        archive::ArchiveStore store;
        QVERIFY(store.Open(location_));
        std::vector<archive::RunRecord> runs = {done, failed, empty, partial};
        QVERIFY(store.WriteRuns(runs));
    }
    arm::HistoryView view({record_, {}, session_}, location_, nullptr);
    view.serialEdit->setText("C-3");
    view.Search();
    QTRY_VERIFY(!view.Busy());
    QCOMPARE(view.runTable->rowCount(), 4);
    // Newest first.
    const QStringList verdicts = {"остановлен", "остановлен", "не годен", "годен"};
    for (int r = 0; r < 4; ++r) QCOMPARE(view.runTable->item(r, 7)->text(), verdicts[r]);
    QTRY_VERIFY(view.driftChart->chart()->title().contains("C-3"));
    int runLines = 0;
    for (QAbstractSeries* series : view.driftChart->chart()->series())
        if (series->name().contains(':')) ++runLines;  // a run's line is named by its time
    QCOMPARE(runLines, 2);
}

QTEST_MAIN(HistoryViewTest)
#include "history_view_test.moc"
