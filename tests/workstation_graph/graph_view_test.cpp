// The measurement graph: sampling, time labels, gaps, quantity and channel
// selection, the tool bar's arithmetic, print and export.
#include "graph_view.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "orvel/tdev.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "support/text_codec.h"
#include "tests/support/artefact_main.h"

using arm::GraphView;

namespace {

// Stands for a missing reading. Checks on recorded values use std::isnan, because NaN is not equal
// even to itself.
const float kNaN = std::nanf("");

// A calibrator that is present, in kPa, with four channels delivering.
struct Bench {
    // The order of these members matters: they are destroyed in reverse, so the view goes before
    // the record and the session it was built on. The tests go on writing to `dev` after the view
    // exists, and the view reads the new values at its next sample.
    std::unique_ptr<orvel::TDev> dev = std::make_unique<orvel::TDev>();
    arm::SessionState session;
    std::unique_ptr<GraphView> view;

    Bench() {
        dev->connected = 1;
        dev->unitFactor = 1.0f;
        dev->channelDataValid = 1;
        // The task function is a stub that returns 0 and starts nothing, so a task the view asks
        // for has no effect on `dev`.
        view = std::make_unique<GraphView>(
            arm::ViewContext{*dev, [](uint32_t, uint32_t*) { return 0; }, session});
        // A fixed size gives the chart a known area before anything is drawn; the number of points
        // drawn for a long record depends on the plot's width.
        view->resize(1000, 600);
        view->sampleTimer.stop();  // the tests are the clock
    }

    // Fills the live values and takes one sample by hand. The channels differ so that a swapped
    // column shows: Sample(102.25, 50) gives pressures 50, 51, 52, 53, signals 4 to 7 and errors
    // 0, 0.1, 0.2, 0.3. A test that needs other channel values sets them itself and calls
    // TakeSample, since this method overwrites them.
    void Sample(float reference, float channelKpa = 0.0f) {
        dev->referencePressureUnit = reference;
        for (int i = 0; i < 4; ++i) {
            // The recorded series takes pressureKpa, while the value label beside the chart takes
            // `pressure`. Only the first carries the offset per channel.
            dev->channels[i].pressureKpa = channelKpa + static_cast<float>(i);
            dev->channels[i].pressure = channelKpa;
            dev->channels[i].signal = 4.0f + static_cast<float>(i);
            dev->channels[i].deviation = 0.1f * static_cast<float>(i);
        }
        view->TakeSample();
    }
};

// Answers the next modal dialog like an operator: picks a file in a file
// dialog or a PDF file in a print dialog, and accepts; a question (replace
// an existing table?) gets `replace`.
struct DialogAnswer {
    // The runner is global to the program and stays in force until this object is destroyed, so a
    // test keeps the object in a block around the one command it answers. Path and answer are
    // captured by value, which lets callers pass temporaries.
    explicit DialogAnswer(const QString& path, bool replace = true) {
        ws::SetModalRunner([path, replace](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(path);
                return static_cast<int>(QDialog::Accepted);
            }
            if (qobject_cast<ws::MessageDialog*>(&dialog))
                return replace ? ws::kModalYes : ws::kModalNo;
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                // PDF output to a named file lets the print command run on a machine without a
                // printer, and leaves a result the test can open.
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(path);
                return static_cast<int>(QDialog::Accepted);
            }
            // A dialog of another kind is cancelled, so it cannot hold up the run waiting for a
            // person.
            return static_cast<int>(QDialog::Rejected);
        });
    }
    // Installs an empty runner and does not bring back an earlier one, so two of these objects
    // cannot be nested.
    ~DialogAnswer() { ws::SetModalRunner({}); }
};

// Returns the decoded lines: the header at 0, an empty line at 1, and point i at 2 + i. The last
// line end leaves one more empty string at the back, so three points give six entries. A file that
// cannot be opened gives an empty list, on which value(2) still yields an empty string but
// operator[] has nothing to return.
QStringList ReadTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ws::FromCp1251(file.readAll()).split(QStringLiteral("\r\n"));
}

// Looks at the points handed to the chart, not at the record, so it shows what is left after the
// reduction. A curve may be spread over several line series, hence the match on the start of the
// object name and one maximum over all matches. With no match the result is -1e30.
double MaxDrawn(const GraphView& view, const QString& seriesName) {
    double top = -1e30;
    for (QAbstractSeries* s : view.Chart()->chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        if (line == nullptr || !line->objectName().startsWith(seriesName)) continue;
        for (const QPointF& p : line->points()) top = std::max(top, p.y());
    }
    return top;
}

}  // namespace

// QTest finds the tests through the private slots, so a new test must be declared there to run. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. Tests that need a view build a Bench of their own, so no samples pass from one to the next.
class GraphViewTest : public QObject {
    Q_OBJECT
  private slots:
    void timeLabels_data();
    void timeLabels();
    void valueLabels_data();
    void valueLabels();
    void savingWritesBitmapAndTableBesideIt();
    void savingWithoutExtensionAddsBmpAndTxt();
    void savingAsksBeforeReplacingTheTable();
    void pictureCanBeSavedAsPng();
    void tableCarriesTheTimeOfDayWhenAsked();
    void valueAxisNamesQuantityAndUnit_data();
    void valueAxisNamesQuantityAndUnit();
    void channelWithNothingConnectedIsAGap_data();
    void channelWithNothingConnectedIsAGap();
    void saveDialogStartsInTheGraphsFolder();
    void anOutageIsAGapAndLaterTimesStay();
    void gapsBreakTheLine();
    void quantitySwitchAndChannelToggles();
    void afterHidingChannelSeriesOnlyReferenceIsDrawn();
    void toolBarSteps_data();
    void toolBarSteps();
    void clearRemovesAllPoints();
    void burstsOfSamplesAndCommandsCostOneRedraw();
    void signalCaptionFollowsSignalType();
    void aDayOfSamplesIsDrawnDecimatedWithSpikesKept();
    void printingGoesToPdfInLandscapeAndRestoresOrientation();
};

// The pictures of a pressure ramp for people to look at.
class GraphScreenshots : public QObject {
    Q_OBJECT
  private slots:
    void screenshotAfterPressureRamp();
};

void GraphViewTest::timeLabels_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("label");
    QTest::newRow("59") << 59 << "0.98";
    QTest::newRow("60") << 60 << "1.00";
    QTest::newRow("90") << 90 << "1.50";
    // Labels are minutes cut to two decimals, not rounded: 1 / 60 is 0.0167 and shows as 0.01,
    // where rounding would give 0.02.
    QTest::newRow("1") << 1 << "0.01";
    QTest::newRow("3599") << 3599 << "59.98";
}

// The label of the point added when the reference holds n points, as the
// export shows it in the row of that point.
void GraphViewTest::timeLabels() {
    QFETCH(int, n);
    QFETCH(QString, label);
    QCOMPARE(QString::fromStdString(arm::PointLabel(static_cast<std::size_t>(n))), label);

    Bench bench;
    // Point 0 is labelled 0.00, so n + 1 samples are needed for a point with index n. For n = 59
    // that is 60 samples, and its row is lines[61], after the header and the empty line.
    for (int i = 0; i <= n; ++i) bench.Sample(100.0f);
    QTemporaryDir dir;
    // SaveTo opens no file dialog, so no modal runner is needed here. It writes the table beside
    // the picture under the same base name.
    QVERIFY(bench.view->SaveTo(dir.filePath(QStringLiteral("labels.bmp"))));
    const QStringList lines = ReadTable(dir.filePath(QStringLiteral("labels.txt")));
    QVERIFY(lines.size() > n + 2);
    QCOMPARE(lines[n + 2].section(QLatin1Char('\t'), 0, 0), label);
}

// The left axis numbers follow the pattern #,##0.########.
void GraphViewTest::valueLabels_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("below one keeps its zero") << 0.25 << "0.25";
    QTest::newRow("hundreds are not grouped") << 600.0 << "600";
    QTest::newRow("thousands grouped") << 1500.0 << "1,500";
    // The sign stands outside the grouping, and the fraction is never grouped.
    QTest::newRow("millions grouped twice") << -2345678.5 << "-2,345,678.5";
    QTest::newRow("eight decimals at most") << 0.123456789 << "0.12345679";
    // Rounded to eight decimals the value is 0, and the minus sign has to go with it, or the axis
    // would show "-0".
    QTest::newRow("a tiny negative is zero") << -1e-10 << "0";
    // The smallest number that gets a separator; 600 above shows the other side of the limit.
    QTest::newRow("exactly a thousand") << 1000.0 << "1,000";
}

void GraphViewTest::valueLabels() {
    QFETCH(double, value);
    QFETCH(QString, label);
    QCOMPARE(QString::fromStdString(arm::AxisValueLabel(value)), label);
}

void GraphViewTest::savingWritesBitmapAndTableBesideIt() {
    Bench bench;
    bench.dev->channelDataValid = 0;
    bench.Sample(101.5f);  // channel values missing for the first point
    bench.dev->channelDataValid = 1;
    bench.Sample(102.25f, 50.0f);
    // The three samples become points 0, 1 and 2, each with a different part missing or present,
    // so one table covers all three cases.
    bench.Sample(kNaN, 51.0f);  // a reference gap

    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("test.bmp"));
    const QString txt = dir.filePath(QStringLiteral("test.txt"));
    {
        // A table already in place does two jobs: it makes the save ask about replacing it, and it
        // shows whether the old content is cut off or merely written over.
        QFile older(txt);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write(QByteArray(5000, 'x'));  // longer than the new table
    }

    {
        // The file dialog is answered first and the question about the older table second; by
        // default the answer object says yes to it.
        DialogAnswer answer(bmp);
        bench.view->RunToolCommand(QStringLiteral("MGSave"));
    }

    QImage picture;
    QVERIFY(picture.load(bmp, "BMP"));
    QCOMPARE(picture.size(), bench.view->Chart()->size());

    QFile raw(txt);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Neither the header nor a number contains a Latin x, so one found here would be a remnant of
    // the older file.
    QVERIFY(!bytes.contains('x'));
    // Windows-1251 with Windows line ends: "В" of " Время" is the byte 0xC2.
    QVERIFY(bytes.startsWith(QByteArray(" \xC2", 2)));
    QVERIFY(bytes.contains("Err4\r\n\r\n"));

    const QStringList lines = ReadTable(txt);
    QCOMPARE(
        lines[0],
        QStringLiteral(
            " Время\t Эталон\t P1\t P2\t P3\t P4\t I1\t I2\t I3\t I4\t Err1\t Err2\t Err3\t Err4"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines.size(),
             2 + 3 + 1);  // header, empty line, 3 rows, nothing after the last line end
    for (int row = 0; row < 3; ++row) {
        const QStringList cells = lines[2 + row].split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 1 + 13 + 1);  // label, 13 values, empty after the closing tab
        QCOMPARE(cells.last(), QString());
    }
    // Values missing are empty cells, not zeros that read as measured.
    QCOMPARE(lines[2], QStringLiteral("0.00\t101.500\t\t\t\t\t\t\t\t\t\t\t\t\t"));
    // Point 1: 1 / 60 is cut to 0.01, the pressures are 50 + i, the signals 4 + i and the errors
    // 0.1 * i, with three decimals each.
    QCOMPARE(lines[3], QStringLiteral("0.01\t102.250\t50.000\t51.000\t52.000\t53.000\t4.000\t5."
                                      "000\t6.000\t7.000\t0.000\t0.100\t0.200\t0.300\t"));
    // Point 2 is 2 / 60, cut to 0.03. The missing reference empties its own cell only; the channel
    // beside it keeps its value.
    QCOMPARE(lines[4].section(QLatin1Char('\t'), 0, 2), QStringLiteral("0.03\t\t51.000"));
}

void GraphViewTest::savingWithoutExtensionAddsBmpAndTxt() {
    Bench bench;
    bench.Sample(1.0f);
    QTemporaryDir dir;
    {
        // No run.txt exists in the new folder, so the question about replacing does not arise and
        // only the file dialog needs an answer.
        DialogAnswer answer(dir.filePath(QStringLiteral("run")));
        bench.view->RunToolCommand(QStringLiteral("MGSave"));
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("run.bmp"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("run.txt"))));
}

// The picture and its table go to the operator's graphs folder, not to
// whatever the current directory is.
void GraphViewTest::saveDialogStartsInTheGraphsFolder() {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables are redirected, and before the view is built. On Linux Qt's standard folders
    // depend on both: a user-dirs.dirs file in the configuration folder can place Documents
    // outside HOME, and the result would then vary with the account that runs the test.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    Bench bench;
    bench.Sample(1.0f);
    QString startedIn;
    ws::SetModalRunner([&startedIn](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog))
            startedIn = files->directory().absolutePath();
        // Cancelling is enough, since the folder has been noted by now and nothing needs to be
        // saved.
        return static_cast<int>(QDialog::Rejected);
    });
    bench.view->RunToolCommand(QStringLiteral("MGSave"));
    // The runner refers to the local `startedIn`, so it is removed before that goes out of scope.
    // It and the environment are put back before the check, because a failing QCOMPARE returns
    // from the function at once and would leave them changed for later tests.
    ws::SetModalRunner({});
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(startedIn, home.filePath(QStringLiteral("Documents/Orvel/graphs")));
}

// The file dialog asks about the picture; the table beside it is asked
// about too, and "Нет" writes nothing at all.
void GraphViewTest::savingAsksBeforeReplacingTheTable() {
    Bench bench;
    bench.Sample(1.0f);
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("run.bmp"));
    const QString txt = dir.filePath(QStringLiteral("run.txt"));
    {
        QFile older(txt);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("an earlier export");
    }
    QString asked;
    // Two dialogs are expected in turn: the file dialog is accepted with run.bmp, then the
    // question is noted and declined.
    ws::SetModalRunner([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(bmp);
            return static_cast<int>(QDialog::Accepted);
        }
        asked = static_cast<ws::MessageDialog&>(dialog).text();
        return ws::kModalNo;
    });
    bench.view->RunToolCommand(QStringLiteral("MGSave"));
    ws::SetModalRunner({});
    QCOMPARE(asked, QStringLiteral("Файл run.txt уже существует.\nЗаменить?"));
    QFile kept(txt);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier export"));
    // The picture must be absent too. This holds only if the question comes before either file is
    // written.
    QVERIFY(!QFile::exists(bmp));
}

void GraphViewTest::pictureCanBeSavedAsPng() {
    Bench bench;
    bench.Sample(1.0f);
    QTemporaryDir dir;
    {
        DialogAnswer answer(dir.filePath(QStringLiteral("run.png")));
        bench.view->RunToolCommand(QStringLiteral("MGSave"));
    }
    QFile png(dir.filePath(QStringLiteral("run.png")));
    QVERIFY(png.open(QIODevice::ReadOnly));
    // The eight bytes every PNG file begins with. They show that the extension chose the format,
    // and that this is not a bitmap under another name. The length is given because the comparison
    // is on raw bytes.
    QCOMPARE(png.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    QCOMPARE(ReadTable(dir.filePath(QStringLiteral("run.txt"))).value(2).section('\t', 0, 1),
             QStringLiteral("0.00\t1.000"));
}

// Asked for, the table carries the time of day of each sample beside the
// minutes, across midnight and an outage; the minutes column stays first.
void GraphViewTest::tableCarriesTheTimeOfDayWhenAsked() {
    Bench bench;
    qint64 now = 0;
    // Replaces the view's millisecond clock, so the test decides at which second each sample
    // lands.
    bench.view->clockMs = [&now] { return now; };
    // This clock returns the same moment at every call, so the times in later rows can only come
    // from that start plus the sample's offset: 23:59:58.4 plus 4 s is 00:00:02.4 on the next day.
    bench.view->wallClock = [] { return QDateTime(QDate(2026, 12, 16), QTime(23, 59, 58, 400)); };
    bench.Sample(1.0f);
    now = 1000;
    bench.Sample(2.0f);
    // Seconds 2 and 3 have no sample but keep their rows, so this sample is point 4, at lines[6],
    // labelled 0.06 (4 / 60 cut).
    now = 4000;  // two samples lost to an outage
    bench.Sample(3.0f);
    // Ticked after sampling: the extra column is a matter of the export and needs nothing special
    // while recording.
    bench.view->clockTimeAction->setChecked(true);
    QTemporaryDir dir;
    QVERIFY(bench.view->SaveTo(dir.filePath(QStringLiteral("clock.bmp"))));
    const QStringList lines = ReadTable(dir.filePath(QStringLiteral("clock.txt")));
    QCOMPARE(lines[0].section('\t', 0, 2), QStringLiteral(" Время\t Время суток\t Эталон"));
    QCOMPARE(lines[2].section('\t', 0, 2), QStringLiteral("0.00\t16.12.2026 23:59:58\t1.000"));
    QCOMPARE(lines[3].section('\t', 0, 2), QStringLiteral("0.01\t16.12.2026 23:59:59\t2.000"));
    QCOMPARE(lines[6].section('\t', 0, 2), QStringLiteral("0.06\t17.12.2026 00:00:02\t3.000"));
    // Minutes, time of day, 13 values, and the empty cell after the closing tab.
    QCOMPARE(lines[6].split('\t').size(), 1 + 1 + 13 + 1);
}

void GraphViewTest::valueAxisNamesQuantityAndUnit_data() {
    QTest::addColumn<int>("unitIndex");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("signalType");
    QTest::addColumn<QString>("title");
    QTest::newRow("kPa") << 0 << "pn_sw_P" << 8 << "давление, кПа";
    QTest::newRow("MPa") << 1 << "pn_sw_P" << 8 << "давление, МПа";
    QTest::newRow("psi") << 7 << "pn_sw_P" << 8 << "давление, psi";
    // The unit index still says MPa here, but only the pressure title follows it; current, voltage
    // and error have units of their own.
    QTest::newRow("current") << 1 << "pn_sw_I" << 8 << "ток, мА";
    QTest::newRow("voltage") << 1 << "pn_sw_I" << 4 << "напряжение, В";
    QTest::newRow("error") << 1 << "pn_sw_E" << 8 << "погрешность, %";
}

// The title drawn beside the value axis's numbers.
void GraphViewTest::valueAxisNamesQuantityAndUnit() {
    QFETCH(int, unitIndex);
    QFETCH(QString, quantity);
    QFETCH(int, signalType);
    QFETCH(QString, title);
    Bench bench;
    bench.dev->unitIndex = unitIndex;
    bench.view->SetSignalCaption(signalType);
    // The data rows name the switch by its object name, which is how findChild gets from the text
    // to the button.
    bench.view->SelectQuantity(bench.view->findChild<ws::ButtonPanel*>(quantity));
    bench.Sample(1.0f);
    // Redraws are put off until a throttle tick, so the titles are current only after this call.
    bench.view->FlushRedraw();
    QStringList shown;
    // Gathers every visible title on the vertical side. Comparing the whole list also catches a
    // title left over from another quantity.
    for (QAbstractAxis* axis : bench.view->Chart()->chart()->axes(Qt::Vertical))
        if (axis->isVisible() && axis->isTitleVisible()) shown << axis->titleText();
    QCOMPARE(shown, QStringList{title});
}

void GraphViewTest::channelWithNothingConnectedIsAGap_data() {
    QTest::addColumn<int>("inputMode");
    QTest::addColumn<float>("signal");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("current, open loop") << 8 << 0.0f << false;
    // A current this close to zero counts as no loop at all, while the 3.9 below, slightly under
    // the 4 mA of a live zero, is still recorded.
    QTest::newRow("current, a trace of noise") << 8 << 0.02f << false;
    QTest::newRow("current, no value") << 8 << kNaN << false;
    QTest::newRow("current, a live loop") << 8 << 3.9f << true;
    // The same 0.0 that means an open loop for current is an ordinary reading for voltage, so the
    // rule must look at inputMode.
    QTest::newRow("voltage, a transmitter at zero") << 6 << 0.0f << true;
}

// Channel 3 carries the signal of the row; its pressure and error, worked
// out from that signal, go with it. The other channels are recorded.
void GraphViewTest::channelWithNothingConnectedIsAGap() {
    QFETCH(int, inputMode);
    QFETCH(float, signal);
    QFETCH(bool, recorded);
    Bench bench;
    bench.dev->inputMode = inputMode;
    bench.dev->referencePressureUnit = 10.0f;
    for (int i = 0; i < 4; ++i) {
        // Index 2 is channel 3. Its pressure and error are finite in every row, so when they go
        // missing from the record the signal alone is the cause.
        bench.dev->channels[i].signal = i == 2 ? signal : 12.0f;
        bench.dev->channels[i].pressureKpa = i == 2 ? -25.0f : 50.0f;
        bench.dev->channels[i].pressure = i == 2 ? -25.0f : 50.0f;
        bench.dev->channels[i].deviation = i == 2 ? -125.0f : 0.1f;
    }
    bench.view->TakeSample();
    // The value beside the chart goes with the series.
    QCOMPARE(bench.view->channelValues[2]->text(),
             recorded ? QStringLiteral("P3=-25") : QStringLiteral("P3="));
    QCOMPARE(bench.view->channelValues[1]->text(), QStringLiteral("P2=50"));
    const arm::GraphRecord& record = bench.view->Record();
    for (int series : {arm::kPressureSeries + 2, arm::kSignalSeries + 2, arm::kErrorSeries + 2})
        QCOMPARE(!std::isnan(record.Value(series, 0)), recorded);
    for (int series : {arm::kPressureSeries + 1, arm::kSignalSeries + 3, arm::kErrorSeries})
        QVERIFY(!std::isnan(record.Value(series, 0)));
}

// Each sample sits at the second it was taken: a link outage (or a timer
// that fired late) is a gap, and later samples keep their times.
void GraphViewTest::anOutageIsAGapAndLaterTimesStay() {
    Bench bench;
    // The clock does not start at zero, which shows that times count from the first recorded
    // sample.
    qint64 now = 5000;
    bench.view->clockMs = [&now] { return now; };
    bench.dev->connected = 0;
    bench.Sample(0.5f);  // nothing is recorded before the first connection
    QCOMPARE(bench.view->Record().Count(), std::size_t{0});
    bench.dev->connected = 1;
    bench.Sample(1.0f);
    now += 1000;
    bench.Sample(2.0f);
    bench.dev->connected = 0;
    // TakeSample is still called each second of the outage, with a reference of 3.0 that must not
    // turn up anywhere in the record.
    for (int s = 0; s < 42; ++s) {  // a 42 s outage
        now += 1000;
        bench.Sample(3.0f);
    }
    bench.dev->connected = 1;
    now += 1000;
    bench.Sample(4.0f);
    // The first recorded sample is at 5000 ms. After the outage the clock is at 49000, which is
    // point 44; 2400 ms later it is at 51400, so 46.4 s falls on point 46 and point 45 stays
    // empty. Points 0 to 46 make the 47 counted below.
    now += 2400;  // the timer came late
    bench.Sample(5.0f);

    const arm::GraphRecord& record = bench.view->Record();
    QCOMPARE(record.Count(), std::size_t{47});
    QCOMPARE(record.Value(arm::kReferenceSeries, 1), 2.0f);
    for (std::size_t i = 2; i < 44; ++i)
        QVERIFY(std::isnan(record.Value(arm::kReferenceSeries, i)));
    QCOMPARE(record.Value(arm::kReferenceSeries, 44), 4.0f);
    QVERIFY(std::isnan(record.Value(arm::kReferenceSeries, 45)));
    QCOMPARE(record.Value(arm::kReferenceSeries, 46), 5.0f);
    bench.view->FlushRedraw();
    // The segments are points 0 to 1, point 44 and point 46. A point with gaps on both sides still
    // counts as a segment.
    QCOMPARE(bench.view->DrawnSegments(arm::kReferenceSeries), 3);
    bench.dev->referencePressureUnit = kNaN;
    bench.dev->channels[0].pressure = kNaN;
    // Called directly, because Sample would overwrite the NaN values just set.
    bench.view->TakeSample();
    QCOMPARE(bench.view->channelValues[0]->text(), QStringLiteral("P1="));  // not "P1=NAN"
    QCOMPARE(bench.view->referenceValue->text(), QStringLiteral(" Pэт.="));

    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("outage.bmp"));
    QVERIFY(bench.view->SaveTo(bmp));
    const QStringList lines = ReadTable(dir.filePath(QStringLiteral("outage.txt")));
    // Sample 44 was taken 44 s after the first: 0.73 min.
    QCOMPARE(lines[2 + 44].section(QLatin1Char('\t'), 0, 1), QStringLiteral("0.73\t4.000"));
    // Point 10 lies in the outage: its row is kept with its time, 10 / 60 cut to 0.16, and an
    // empty reference cell.
    QCOMPARE(lines[2 + 10].section(QLatin1Char('\t'), 0, 1), QStringLiteral("0.16\t"));
}

void GraphViewTest::gapsBreakTheLine() {
    Bench bench;
    // Values as large as 9.5e25 of either sign are gaps just like NaN. What remains is 1, 2, then
    // 5, 6, then 8: three segments with five points.
    for (float v : {1.0f, 2.0f, kNaN, 9.5e25f, 5.0f, 6.0f, -9.5e25f, 8.0f}) bench.Sample(v);
    bench.view->FlushRedraw();
    QCOMPARE(bench.view->DrawnSegments(arm::kReferenceSeries), 3);
    QCOMPARE(bench.view->DrawnPoints(arm::kReferenceSeries), 5);
    // The value axis is scaled to the drawable values only.
    QVERIFY(bench.view->LeftAxis().max < 1e3);
}

void GraphViewTest::quantitySwitchAndChannelToggles() {
    Bench bench;
    auto& v = *bench.view;
    // Pressure is shown at the start, so the active ones are the reference and the four channel
    // pressures, the first five of the 13 series.
    for (int s = 0; s < 13; ++s) QCOMPARE(v.SeriesActive(s), s < 5);

    v.SelectQuantity(v.signalSwitch);
    // The view is never shown in this test, so isVisible would be false for every widget. isHidden
    // tells whether the view itself has hidden this one.
    QVERIFY(v.referenceToggle->isHidden());
    QVERIFY(!v.SeriesActive(arm::kReferenceSeries));
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!v.SeriesActive(arm::kPressureSeries + i));
        QVERIFY(v.SeriesActive(arm::kSignalSeries + i));
        QVERIFY(!v.SeriesActive(arm::kErrorSeries + i));
    }
    // A toggle belongs to the channel and not to one series: switched off while signals are shown,
    // channel 2 is still off after the change to pressure below.
    v.ToggleSeries(v.channelToggles[1]);  // channel 2 off
    QVERIFY(!v.SeriesActive(arm::kSignalSeries + 1));
    QVERIFY(v.SeriesActive(arm::kSignalSeries + 2));

    v.SelectQuantity(v.pressureSwitch);
    QVERIFY(!v.referenceToggle->isHidden());
    QVERIFY(v.SeriesActive(arm::kReferenceSeries));
    QVERIFY(!v.SeriesActive(arm::kPressureSeries + 1));
    QVERIFY(v.SeriesActive(arm::kPressureSeries + 0));
    QVERIFY(!v.SeriesActive(arm::kSignalSeries + 0));
    QVERIFY(v.channelValues[1]->isHidden());
    QVERIFY(!v.channelValues[0]->isHidden());

    v.ToggleSeries(v.referenceToggle);  // reference off
    QVERIFY(!v.SeriesActive(arm::kReferenceSeries));
    QVERIFY(v.referenceValue->isHidden());
    v.ToggleSeries(v.channelToggles[1]);  // channel 2 back on, pressure shown
    QVERIFY(v.SeriesActive(arm::kPressureSeries + 1));
    QVERIFY(!v.SeriesActive(arm::kErrorSeries + 1));
}

void GraphViewTest::afterHidingChannelSeriesOnlyReferenceIsDrawn() {
    Bench bench;
    auto& v = *bench.view;
    v.SelectQuantity(v.signalSwitch);  // whatever the operator looked at before
    for (int i = 0; i < 10; ++i) bench.Sample(100.0f + static_cast<float>(i), 50.0f);
    // The reference is not drawn while the signal is selected, so hiding the channels must also
    // bring the view back to the quantity that has a reference.
    v.HideChannelSeries();
    v.FlushRedraw();

    QVERIFY(v.DrawnPoints(arm::kReferenceSeries) > 0);
    for (int s = 1; s < 13; ++s) QCOMPARE(v.DrawnPoints(s), 0);
    for (auto* w : {v.pressureSwitch, v.signalSwitch, v.errorSwitch, v.referenceToggle,
                    v.channelToggles[0], v.channelToggles[3]})
        QVERIFY(w->isHidden());
    for (auto* label : v.channelValues) QVERIFY(label->isHidden());
    QVERIFY(!v.referenceValue->isHidden());
    // All series keep recording.
    QCOMPARE(v.Record().Value(arm::kSignalSeries, 9), 4.0f);
}

void GraphViewTest::toolBarSteps_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // Shown scale 0..100; the maximum moves by a tenth of the span left
    // after the minimum moved.
    QTest::newRow("left") << "MGLeft" << true << -10.0 << 89.0;
    // The minimum moves first: 0 + 100 / 10 = 10 leaves a span of 90, and the maximum moves by 90
    // / 10 to 109. The shown span therefore shrinks from 100 to 99.
    QTest::newRow("right") << "MGRight" << true << 10.0 << 109.0;
    QTest::newRow("up") << "MGUp" << false << 10.0 << 109.0;
    QTest::newRow("down") << "MGDown" << false << -10.0 << 89.0;
    // The same order with the maximum moving inwards: 10, then 100 - 90 / 10 = 91. Zooming out
    // gives -10, a span of 110, and 111. In and out are thus not exact opposites.
    QTest::newRow("zoom x in") << "MGZoomXIn" << true << 10.0 << 91.0;
    QTest::newRow("zoom x out") << "MGZoomXOut" << true << -10.0 << 111.0;
    QTest::newRow("zoom y in") << "MGZoomYIn" << false << 10.0 << 91.0;
    QTest::newRow("zoom y out") << "MGZoomYOut" << false << -10.0 << 111.0;
}

void GraphViewTest::toolBarSteps() {
    QFETCH(QString, button);
    QFETCH(bool, horizontal);
    QFETCH(double, min);
    QFETCH(double, max);
    Bench bench;
    bench.dev->channelDataValid = 0;  // the reference alone sets the value scale
    // 101 samples, so both the point numbers and the reference run from 0 to 100 and the two
    // automatic scales start out alike.
    for (int i = 0; i <= 100; ++i) bench.Sample(static_cast<float>(i));
    bench.view->FlushRedraw();
    QCOMPARE(bench.view->BottomAxis().max, 100.0);
    QCOMPARE(bench.view->LeftAxis().min, 0.0);
    QCOMPARE(bench.view->LeftAxis().max, 100.0);

    bench.view->RunToolCommand(button);
    bench.view->FlushRedraw();
    const arm::AxisScale moved = horizontal ? bench.view->BottomAxis() : bench.view->LeftAxis();
    const arm::AxisScale still = horizontal ? bench.view->LeftAxis() : bench.view->BottomAxis();
    QVERIFY(!moved.automatic);
    // qFuzzyCompare works relative to the size of its arguments and is of little use near zero, so
    // the minimum is shifted by 1000 first.
    QVERIFY(qFuzzyCompare(moved.min + 1000.0, min + 1000.0));
    QVERIFY(qFuzzyCompare(moved.max, max));
    QVERIFY(still.automatic);

    // New samples no longer move a fixed scale; "100%" gives it back.
    bench.Sample(200.0f);
    // The sample just taken lies outside the old range in both directions, at point 101 with value
    // 200, so either scale would have grown had it still been automatic.
    bench.view->FlushRedraw();
    QVERIFY(
        qFuzzyCompare(horizontal ? bench.view->BottomAxis().max : bench.view->LeftAxis().max, max));
    bench.view->RunToolCommand(QStringLiteral("MGNoZoom"));
    bench.view->FlushRedraw();
    QVERIFY(bench.view->BottomAxis().automatic && bench.view->LeftAxis().automatic);
    QCOMPARE(bench.view->BottomAxis().max, 101.0);
    QCOMPARE(bench.view->LeftAxis().max, 200.0);
}

void GraphViewTest::clearRemovesAllPoints() {
    Bench bench;
    for (int i = 0; i < 5; ++i) bench.Sample(1.0f, 1.0f);
    bench.view->RunToolCommand(QStringLiteral("MGClear"));
    // DrawnPoints reports what the last redraw gave to the chart, so the redraw has to happen
    // before the counts are read.
    bench.view->FlushRedraw();
    QCOMPARE(bench.view->Record().Count(), std::size_t{0});
    for (int s = 0; s < 13; ++s) QCOMPARE(bench.view->DrawnPoints(s), 0);
    // Labels start again from 0.00.
    bench.Sample(2.0f);
    QTemporaryDir dir;
    QVERIFY(bench.view->SaveTo(dir.filePath(QStringLiteral("c.bmp"))));
    QCOMPARE(ReadTable(dir.filePath(QStringLiteral("c.txt")))[2].section(QLatin1Char('\t'), 0, 1),
             QStringLiteral("0.00\t2.000"));
}

// However many samples or commands arrive between two throttle ticks, the
// chart is laid out once.
void GraphViewTest::burstsOfSamplesAndCommandsCostOneRedraw() {
    Bench bench;
    // Clears any redraw still pending from the construction, so that the count below starts from a
    // settled view.
    bench.view->FlushRedraw();
    const int before = bench.view->RedrawCount();
    for (int i = 0; i < 50; ++i) bench.Sample(static_cast<float>(i));
    bench.view->SelectQuantity(bench.view->signalSwitch);
    bench.view->SelectQuantity(bench.view->pressureSwitch);
    bench.view->RunToolCommand(QStringLiteral("MGNoZoom"));
    // The event loop has not run since the burst began, so the throttle has had no chance to fire:
    // the calls may only have marked a redraw as pending.
    QCOMPARE(bench.view->RedrawCount(), before);
    QVERIFY(bench.view->RedrawPending());
    // Runs the event loop until the throttle fires by itself. Calling FlushRedraw here would force
    // the redraw and prove nothing about the throttle.
    QTRY_VERIFY_WITH_TIMEOUT(!bench.view->RedrawPending(), 2000);
    QCOMPARE(bench.view->RedrawCount(), before + 1);
    QCOMPARE(bench.view->DrawnPoints(arm::kReferenceSeries), 50);
}

void GraphViewTest::signalCaptionFollowsSignalType() {
    Bench bench;
    bench.view->SetSignalCaption(4);
    QCOMPARE(bench.view->signalSwitch->caption(), QStringLiteral("Напряжение"));
    bench.view->SetSignalCaption(8);
    QCOMPARE(bench.view->signalSwitch->caption(), QStringLiteral("Ток"));
    // The set-up's signal type, when the graph is shown next.
    orvel::TDeviceUnderTest& d = bench.dev->dut[1];
    // The second device is used and not the first, so the view cannot get by with looking at
    // dut[0] alone.
    d.enabled = 1;
    d.signalType = ORVEL_SIGNAL_VOLTAGE;
    bench.view->ShowView(true);
    QCOMPARE(bench.view->signalSwitch->caption(), QStringLiteral("Напряжение"));
    d.signalType = ORVEL_SIGNAL_20_4_MA;
    bench.view->ShowView(true);
    QCOMPARE(bench.view->signalSwitch->caption(), QStringLiteral("Ток"));
}

void GraphViewTest::aDayOfSamplesIsDrawnDecimatedWithSpikesKept() {
    Bench bench;
    constexpr int kDay = 86400;
    for (int i = 0; i < kDay; ++i)
        bench.Sample(i == 40000 ? 900.0f : 100.0f + static_cast<float>(i % 7), 50.0f);
    // The view is shown before the flush so that the layout has given the plot its real width; the
    // reduction is measured against that width.
    bench.view->show();
    bench.view->FlushRedraw();
    const int width = static_cast<int>(bench.view->Chart()->chart()->plotArea().width());
    QVERIFY(width > 100);
    const int drawn = bench.view->DrawnPoints(arm::kReferenceSeries);
    // At most two points for a column of pixels, with four to spare. With a plot of 800 columns
    // about 108 samples share a column, so simply taking every n-th one would most likely lose the
    // spike.
    QVERIFY2(drawn <= 2 * width + 4,
             qPrintable(QStringLiteral("%1 points for %2 columns").arg(drawn).arg(width)));
    // The lower limit catches a reduction that goes too far and leaves columns without a point.
    QVERIFY(drawn >= width);
    // The one-second spike survives the reduction.
    QCOMPARE(MaxDrawn(*bench.view, QStringLiteral("Series1")), 900.0);

    // Zoomed in far enough, every sample is handed over.
    for (int i = 0; i < 40; ++i) bench.view->RunToolCommand(QStringLiteral("MGZoomXIn"));
    bench.view->FlushRedraw();
    const arm::AxisScale x = bench.view->BottomAxis();
    // Each press keeps 0.81 of the span, as 0..100 becomes 10..91. By that rule 40 presses bring a
    // day of 86,399 s down to about 19 s, far fewer samples than columns.
    QVERIFY(x.max - x.min < width);
    QVERIFY(bench.view->DrawnPoints(arm::kReferenceSeries) >= static_cast<int>(x.max - x.min));
}

void GraphViewTest::printingGoesToPdfInLandscapeAndRestoresOrientation() {
    Bench bench;
    for (int i = 0; i < 30; ++i) bench.Sample(static_cast<float>(i));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    {
        DialogAnswer answer(pdf);
        bench.view->RunToolCommand(QStringLiteral("MGPrint"));
    }
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4);
    QCOMPARE(head, QByteArray("%PDF"));
    // The four bytes above only prove the file type; the size rules out a file with next to
    // nothing in it.
    QVERIFY(file.size() > 1000);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("again.pdf")));
    // The test owns this printer, so it can set a known orientation beforehand and read it again
    // after PrintChart returns.
    printer.setPageOrientation(QPageLayout::Portrait);
    bench.view->PrintChart(printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

// A verification-like run: the reference steps through 0, 25, 50, 75 and
// 100 % of 0..600 kPa and back, holding each point for a minute; four
// transmitters follow with small errors. The picture is for a person to
// look at.
void GraphScreenshots::screenshotAfterPressureRamp() {
    Bench bench;
    const float points[] = {0, 150, 300, 450, 600, 450, 300, 150, 0};
    float p = 0.0f;
    for (float target : points) {
        for (int s = 0; s < 60; ++s) {
            // Each second closes a fifth of the distance left, so after 60 of them a step of 150
            // kPa is off by less than 0.001. `p` lives outside the loops, which makes each hold
            // start where the last one ended.
            p += (target - p) * 0.2f;
            bench.dev->referencePressureUnit = p;
            for (int i = 0; i < 4; ++i) {
                // A slow wave in percent, with an amplitude of 0.05 for the first transmitter up
                // to 0.20 for the fourth. The phase is shifted per channel so that the error
                // curves do not run in step.
                const float err = 0.05f * static_cast<float>(i + 1) *
                                  std::sin(static_cast<float>(s) * 0.2f + static_cast<float>(i));
                // The 3 kPa between neighbouring channels keeps the four curves apart in the
                // picture; the errors alone would be far too small to see on a scale of 600.
                bench.dev->channels[i].pressureKpa =
                    p * (1.0f + err / 100.0f) + static_cast<float>(i) * 3.0f;
                bench.dev->channels[i].pressure = bench.dev->channels[i].pressureKpa;
                // 0..600 kPa as 4..20 mA: 300 kPa gives 12 mA.
                bench.dev->channels[i].signal = 4.0f + 16.0f * p / 600.0f;
                bench.dev->channels[i].deviation = err;
            }
            bench.view->TakeSample();
        }
    }
    bench.view->show();
    // Without this the grab could catch the chart before the pending redraw. It is needed again
    // after the change of quantity below.
    bench.view->FlushRedraw();
    QVERIFY(bench.view->grab().save(QStringLiteral(SCREENSHOT_DIR "/graph_pressure_ramp.png")));
    bench.view->SelectQuantity(bench.view->errorSwitch);
    bench.view->FlushRedraw();
    QVERIFY(bench.view->grab().save(QStringLiteral(SCREENSHOT_DIR "/graph_errors.png")));
}

// Defines main, so QTEST_MAIN must not be added. The moc file has to be included after it because
// both test classes, with their Q_OBJECT, are declared in a .cpp.
ORVEL_TEST_MAIN_WITH_ARTEFACTS(GraphViewTest, GraphScreenshots)
#include "graph_view_test.moc"
