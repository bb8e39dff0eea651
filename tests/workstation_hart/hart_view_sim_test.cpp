// The HART workspace driving the link library's core against a simulated
// bench on the virtual clock: channel 1 at polling address 0 with known
// output-stage and sensor errors, channel 2 at address 5, channel 3 empty,
// channel 4 with a 0-5 mA output.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "hart_view.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "sim/bench.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "tests/support/sim_station.h"

namespace {

// The tests set the pages' fields and press their buttons, let the simulated station run until a
// message or state arrives, and then compare the labels, the library record from Dev() and the
// simulated transmitters. Station joins the simulator, the session and the view; Connect() has to
// succeed before Search(), and the device operations are tried after both. HartBench() supplies
// the default transmitters, and Answer replies to yes/no dialogs in the operator's place. The
// record and the message dialog are reached through static or free functions, so their contents
// can outlast a step, and several tests blank them before a check.
sim::BenchConfig HartBench() {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    // The preset may bring its own transmitters, and push_back only appends. Clearing first leaves
    // one device in each filled channel and keeps index 2 empty.
    for (auto& channel : config.channels) channel.clear();
    sim::TransmitterConfig first;
    // The page shows this number as the serial, so the tests use it to tell which device was read.
    first.device_id = 100001;
    first.day = 5;
    first.month = 3;
    first.year = 2024;
    // Errors of the output stage, which the current check measures. The sensor trim test sets both
    // to zero so that they do not mix with the sensor errors below.
    first.dac_zero_error_ma = 0.08;
    first.dac_gain_error_pct = 0.5;
    // Trimmed by the maker's coefficients (the library's command 45/46 trim
    // of a device with a gain error leaves the 20 mA point off).
    first.supports_current_trim = false;
    first.zero_error_pct = 0.3;
    first.span_error_pct = 0.5;
    config.channels[0].push_back(first);
    sim::TransmitterConfig second;
    second.device_id = 100002;
    // A non-zero address raises the address warning after a search and makes the current check
    // refuse to start while this channel is included.
    second.polling_address = 5;
    config.channels[1].push_back(second);
    sim::TransmitterConfig fourth;
    fourth.device_id = 100004;
    // This output needs attention too, but the end-of-search scan stops at channel 2 before
    // reaching it, so its warning stays hidden.
    fourth.output_type = 0;
    config.channels[3].push_back(fourth);
    return config;
}

// One report from the session's hartOperation callback. The channel counts from 0, unlike the
// channel numbers in the messages.
struct HartEvent {
    QString operation;
    int channel;
    QString serial;
    bool ok;
    QString detail;
};

// The shared station with the HART view: every notification goes to the
// view, and the session records the HART operations.
class Station : public testsupport::SimStation {
  public:
    explicit Station(const sim::BenchConfig& config = HartBench()) : SimStation(config) {
        // Installed before the view is built, so no operation the view reports can be missed. The
        // lambda holds this, which is one reason a Station must not be copied.
        session_.events.hartOperation = [this](const QString& operation, int channel,
                                               const QString& serial, bool ok,
                                               const QString& detail) {
            events.push_back({operation, channel, serial, ok, detail});
        };
        // The view gets no parent widget, so the unique_ptr is its sole owner.
        view_ = std::make_unique<arm::HartView>(arm::ViewContext{Dev(), SetTaskFn(), session_},
                                                nullptr);
        view_->resize(1000, 800);
        SetView(view_.get());
    }
    // The body runs before the members are destroyed, so the base class lets go of the view while
    // it still exists.
    ~Station() { SetView(nullptr); }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    arm::HartView& View() { return *view_; }
    arm::HartDevicePage& Params() { return *view_->devicePage; }
    arm::CurrentOutputPage& Current() { return *view_->currentOutputPage; }
    arm::SensorTrimPage& Sensor() { return *view_->sensorTrimPage; }

    // Hides the base class's Connect and adds two waits. The steps are joined with &&, so the
    // first one that times out ends the sequence and gives false.
    bool Connect() {
        // One more pass after the channels are valid tells the view so.
        return SimStation::Connect(20000) &&
               RunUntil([] { return Dev().channelDataValid != 0; }, 20000) &&
               RunUntilMessage(ORVEL_MSG_CHANGE, 2000);
    }
    // Needs a connected station. A press that starts nothing shows up as a timeout of the first
    // wait. The last wait has a condition that is never true, so RunUntil uses up its 1000 ms and
    // returns false, which the negation turns into success.
    bool Search() {
        Params().searchButton->press();
        // The operator looks at the result for a second while the
        // measurement loop runs.
        return RunUntilMessage(ORVEL_MSG_HART_SEARCH_DONE, 400000) && RunUntilMeasuring(2000) &&
               !RunUntil([] { return false; }, 1000);
    }
    // QVERIFY returns only from this helper: a picture that cannot be saved marks the test as
    // failed, but the calling test goes on.
    void Grab(const char* name) {
        view_->show();
        QVERIFY(view_->grab().save(QString::fromLatin1(SCREENSHOT_DIR "/") + name));
    }

    // Reports in order of arrival. Tests compare the size as well, to catch a report that came
    // twice or came for a refused operation.
    std::vector<HartEvent> events;

  private:
    // Declared before view_ and therefore destroyed after it, so the session outlives the view
    // that was built with it.
    arm::SessionState session_;
    std::unique_ptr<arm::HartView> view_;
};

// Answers the program's yes/no dialog for the time of a test.
class Answer {
  public:
    // Installs a runner that returns the given result at once, without waiting for a user, and
    // keeps the one it replaces. The runner stores the question in asked, so a test can also tell
    // whether a dialog came up at all.
    explicit Answer(int result)
        : previous_(ws::SetModalRunner([this, result](QDialog& dialog) {
              // The cast is unchecked: while an Answer is active, the only dialogs run may be
              // message dialogs.
              asked = static_cast<ws::MessageDialog&>(dialog).text();
              return result;
          })) {}
    // Puts back the runner found at construction, so overlapping Answers must end in reverse
    // order; the tests close the scope of "no" before they create "yes".
    ~Answer() { ws::SetModalRunner(std::move(previous_)); }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    QString asked;

  private:
    ws::ModalRunner previous_;
};

// The text stays until another message replaces it. A check that a message has appeared is only
// meaningful if the text was different before.
QString Shown() {
    return ws::ZDialog()->text();
}

}  // namespace

// Qt Test runs init() before each test slot, and each slot builds its own Station, so no test
// relies on the devices or events of another.
class HartViewSimTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { ws::ShowMessageText(QString()); }
    void searchShowsTheChannelsAndTheFirstDevice();
    void runningSearchIsStoppedWithTheMouse();
    void writeChangesTheTransmitterAndShowsIt();
    void writeRefusesValuesItCannotSend();
    void reversedRangeIsSentAndTheAnswerShown();
    void zeroTrimAsksFirstAndReportsThePrimaryVariable();
    void operationsHandTheLibraryTheSelectedChannel();
    void currentTrimBringsTheDeviationsNearZero();
    void sensorTrimRemovesTheSpanError();
};

void HartViewSimTest::searchShowsTheChannelsAndTheFirstDevice() {
    Station station;
    arm::HartDevicePage& p = station.Params();
    // No measuring-channel module yet: nothing to search.
    p.StartOrStopSearch(true);
    QCOMPARE(Shown(), QStringLiteral("Нет подключенных устройств!"));
    QVERIFY(p.searchButton->isVisibleTo(&p));
    QVERIFY(!p.stopSearchButton->isVisibleTo(&p));
    // The refused start must not have handed the library a task.
    QCOMPARE(Station::Dev().taskCode, 0);

    QVERIFY(station.Connect());
    // Delivers the change notification by hand, so the view is up to date before the buttons are
    // checked.
    station.View().OnLibraryEvent(ORVEL_MSG_CHANGE, 0, 0);
    QVERIFY(p.searchButton->isEnabled());

    // Mid-search: channel 1 found, channel 2 being probed address by address.
    p.searchButton->press();
    QVERIFY(p.stopSearchButton->isVisibleTo(&p));
    // Channel 2's device answers at address 5, so a probe of address 3 is a moment when channel 1
    // is done and channel 2 is certain to be still unfound.
    QVERIFY(station.RunUntil(
        [&] { return p.searchStates[1]->text() == QStringLiteral("поиск 3 ..."); }, 200000));
    QVERIFY(p.connectedMarks[0]->isVisibleTo(&p));
    QVERIFY(!p.connectedMarks[1]->isVisibleTo(&p));
    QVERIFY(p.searchStates[1]->isVisibleTo(&p));
    QCOMPARE(p.searchStates[1]->text(), QStringLiteral("поиск 3 ..."));
    station.Grab("hart_search_progress.png");

    QVERIFY(station.RunUntilMessage(ORVEL_MSG_HART_SEARCH_DONE, 400000));
    // The done message can come before the library is back in its measuring task, so both are
    // awaited.
    QVERIFY(station.RunUntilMeasuring(2000));
    for (int ch : {0, 1, 3}) QVERIFY(p.connectedMarks[ch]->isVisibleTo(&p));
    QVERIFY(!p.connectedMarks[2]->isVisibleTo(&p));
    QVERIFY(!p.channelButtons[2]->isEnabled());
    QVERIFY(p.channelButtons[3]->isEnabled());  // enabled while the search ran
    QVERIFY(!p.attentionMarks[0]->isVisibleTo(&p));
    QVERIFY(p.attentionMarks[1]->isVisibleTo(&p));
    // The end-of-search display stops at channel 2 with the address warning.
    QVERIFY(p.addressWarning->isVisibleTo(&p));
    // Channel 4 would call for this warning, but a single warning is shown, that of the first
    // device needing attention.
    QVERIFY(!p.outputWarning->isVisibleTo(&p));
    QVERIFY(p.searchButton->isVisibleTo(&p));
    QVERIFY(!p.stopSearchButton->isVisibleTo(&p));
    // The empty channel said so when the search went past it.
    QVERIFY(p.searchStates[2]->isVisibleTo(&p));
    QCOMPARE(p.searchStates[2]->text(), QStringLiteral("не найден"));

    // Channel index 0 is selected after the search, so the fields below must match the first
    // transmitter of HartBench().
    QCOMPARE(p.SelectedChannel(), 0);
    QCOMPARE(p.modelEdit->text(), QStringLiteral("PMD7xB"));
    QCOMPARE(p.addressCombo->currentIndex(), 0);
    QCOMPARE(p.lowerRangeEdit->text(), QStringLiteral("0.000"));
    QCOMPARE(p.upperRangeEdit->text(), QStringLiteral("600.000"));
    QCOMPARE(p.unitsCombo->currentText(), QStringLiteral("кПа"));
    QCOMPARE(p.serialEdit->text(), QStringLiteral("100001"));
    QCOMPARE(p.dateEdit->text(), QStringLiteral("5/3/2024"));
    QCOMPARE(p.transferCombo->currentIndex(), 0);
    QVERIFY(p.writeButton->isEnabled());

    // The sensor view takes the first device's range.
    QCOMPARE(station.Sensor().pminEdit->text(), QStringLiteral("0.000"));
    // Pmin and Pmax are filled from channel 1's range of 0 to 600 kPa without the operator typing
    // them.
    QCOMPARE(station.Sensor().pmaxEdit->text(), QStringLiteral("600.000"));

    p.SelectChannel(1);
    // The address list starts at 0, so its index equals the polling address.
    QCOMPARE(p.addressCombo->currentIndex(), 5);
    QCOMPARE(p.serialEdit->text(), QStringLiteral("100002"));
    station.Grab("hart_search_found.png");
}

// Real presses on the shown workspace: the search starts, and its stop
// button takes a press while channel 2 is being probed.
void HartViewSimTest::runningSearchIsStoppedWithTheMouse() {
    Station station;
    QVERIFY(station.Connect());
    station.View().OnLibraryEvent(ORVEL_MSG_CHANGE, 0, 0);
    arm::HartDevicePage& p = station.Params();
    // The other tests leave the view hidden and ask isVisibleTo(); here the window is really
    // shown, because the mouse clicks have to reach visible buttons and isVisible() is true only
    // when the ancestors are shown as well.
    station.View().show();
    QVERIFY(QTest::qWaitForWindowExposed(&station.View()));
    QTest::mouseClick(p.searchButton, Qt::LeftButton);
    // Stopping at address 3 leaves addresses to probe, so a search that ignored the stop button
    // would still be running afterwards.
    QVERIFY(station.RunUntil(
        [&] { return p.searchStates[1]->text() == QStringLiteral("поиск 3 ..."); }, 200000));
    QVERIFY(p.stopSearchButton->isVisible());
    QVERIFY(p.stopSearchButton->isEnabled());
    station.Grab("hart_search_running.png");

    QTest::mouseClick(p.stopSearchButton, Qt::LeftButton);
    QVERIFY(station.RunUntilMeasuring(2000));
    QVERIFY(p.searchButton->isVisible());
    QVERIFY(!p.stopSearchButton->isVisible());
    // The search stays stopped: channel 2's probe goes no further.
    QVERIFY(
        !station.RunUntil([] { return Station::Dev().taskCode == ORVEL_TASK_HART_SEARCH; }, 3000));
    // The probe text of the channel that was interrupted is removed too, so nothing on the page
    // still looks like a search.
    QVERIFY(!p.searchStates[1]->isVisible());
}

void HartViewSimTest::writeChangesTheTransmitterAndShowsIt() {
    Station station;
    QVERIFY(station.Connect());
    QVERIFY(station.Search());
    arm::HartDevicePage& p = station.Params();
    // The device starts with 0 to 600 kPa, so only the upper bound changes and 400 can only come
    // from this write.
    p.lowerRangeEdit->setText(QStringLiteral("0"));
    p.upperRangeEdit->setText(QStringLiteral("400"));
    p.writeButton->press();
    // The press sets the task at once; the transfer itself happens while the station runs.
    QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_HART_WRITE_ALL));
    QVERIFY(p.upperRangeEdit->text().isEmpty());  // emptied until the device is read again
    QVERIFY(station.RunUntil([&] { return p.progressLabel->isVisibleTo(&p); }, 5000));
    QVERIFY(p.progressLabel->text().startsWith(QStringLiteral("запись")));
    QVERIFY(station.RunUntilMeasuring(60000));
    // Makes the view take over the record as it is after the write, before the fields are
    // compared.
    station.View().OnLibraryEvent(ORVEL_MSG_CHANGE, 0, 0);

    // Read from the simulated transmitter and not from the library's record, so it proves that the
    // value reached the device.
    QCOMPARE(station.Bench().Device(0)->UpperRangeKpa(), 400.0);
    QCOMPARE(p.upperRangeEdit->text(), QStringLiteral("400.000"));
    // Confirmed with what the device reports now.
    QVERIFY2(Shown().startsWith(QStringLiteral("Записано. Прибор сообщает: диапазон "
                                               "0.000...400.000 кПа, адрес 0")),
             qPrintable(Shown()));
    QCOMPARE(p.addressCombo->currentIndex(), 0);
    QVERIFY(!p.progressLabel->isVisibleTo(&p));
    QCOMPARE(station.events.size(), std::size_t{1});
    QCOMPARE(station.events[0].channel, 0);
    QCOMPARE(station.events[0].serial, QStringLiteral("100001"));
    QVERIFY(station.events[0].ok);
}

void HartViewSimTest::writeRefusesValuesItCannotSend() {
    Station station;
    QVERIFY(station.Connect());
    QVERIFY(station.Search());
    arm::HartDevicePage& p = station.Params();
    struct Case {
        const char* lower;
        const char* upper;
        const char* damping;
        const char* message;
    };
    // Each row has one fault. The empty text and "abc" both count as a missing value, and the
    // message names the field concerned.
    const Case cases[] = {
        {"", "400", "0.2", "Диапазон P мин."},
        {"0", "abc", "0.2", "Диапазон P макс."},
        {"400", "400", "0.2", "Границы диапазона не должны совпадать!"},
        {"0", "400", "", "Время демпф."},
    };
    for (const Case& c : cases) {
        // Selecting the channel again loads the device's values, so each row starts from a filled
        // page.
        p.SelectChannel(0);
        p.lowerRangeEdit->setText(QString::fromUtf8(c.lower));
        p.upperRangeEdit->setText(QString::fromUtf8(c.upper));
        p.dampingEdit->setText(QString::fromUtf8(c.damping));
        // Without this, the message of an earlier step could satisfy the check below.
        ws::ShowMessageText(QString());
        p.writeButton->press();
        QVERIFY2(Shown().contains(QString::fromUtf8(c.message)), qPrintable(Shown()));
        QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_MEASURE));
    }
    // After four refusals the transmitter still has its original upper range.
    QCOMPARE(station.Bench().Device(0)->UpperRangeKpa(), 600.0);

    // With no address chosen the device keeps its own: channel 2 stays at 5.
    p.SelectChannel(1);
    // An index of -1 clears the selection. The request must then take address 5 from the device;
    // falling back to 0 would move the transmitter to another address.
    p.addressCombo->setCurrentIndex(-1);
    p.unitsCombo->setCurrentIndex(-1);
    QVERIFY(p.StoreWriteRequest());
    // The braces widen the record's field to int, because QCOMPARE wants both sides to be of the
    // same type.
    QCOMPARE(int{Station::Dev().hartReqAddress}, 5);
    QCOMPARE(int{Station::Dev().hartReqUnits}, 12);
}

// A reverse-acting setting: the write goes to the device, and the operator
// sees what the device made of it.
void HartViewSimTest::reversedRangeIsSentAndTheAnswerShown() {
    Station station;
    QVERIFY(station.Connect());
    QVERIFY(station.Search());
    arm::HartDevicePage& p = station.Params();
    p.lowerRangeEdit->setText(QStringLiteral("500"));
    p.upperRangeEdit->setText(QStringLiteral("100"));
    ws::ShowMessageText(QString());
    p.writeButton->press();
    QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_HART_WRITE_ALL));
    // The bounds must arrive as typed, 500 below and 100 above; sorting them would lose the
    // reversed direction.
    QCOMPARE(Station::Dev().hartReqLower, 500.0f);
    QCOMPARE(Station::Dev().hartReqUpper, 100.0f);
    QVERIFY(station.RunUntilMeasuring(60000));
    // Only the beginning of the answer is compared, because the range that follows is whatever the
    // device accepted.
    QVERIFY2(Shown().contains(QStringLiteral("Прибор сообщает: диапазон ")), qPrintable(Shown()));
}

void HartViewSimTest::zeroTrimAsksFirstAndReportsThePrimaryVariable() {
    Station station;
    QVERIFY(station.Connect());
    QVERIFY(station.Search());
    arm::HartDevicePage& p = station.Params();
    {
        // Limited to this block so that the refusal is withdrawn before "yes" is installed.
        Answer no(ws::kModalNo);
        p.zeroTrimButton->press();
        QVERIFY(no.asked.contains(QStringLiteral("атмосфер")));
        // After "no" the station must still be measuring, with no trim begun.
        QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_MEASURE));
    }
    Answer yes(ws::kModalYes);
    p.zeroTrimButton->press();
    QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_HART_ZERO_TRIM));
    QVERIFY(station.RunUntilMessage(ORVEL_MSG_HART_ZERO_TRIM_DONE, 20000));
    // The value is a live measurement, so the pattern fixes only its form: an optional minus sign,
    // four decimals and the unit. The anchors rule out any further text.
    const QRegularExpression text(
        QStringLiteral("^Подстройка нуля выполнена успешно\\. \r\n \r\nЗначение первой "
                       "переменной:  -?\\d+\\.\\d{4} кПа$"));
    QVERIFY2(text.match(Shown()).hasMatch(), qPrintable(Shown()));
    // One event for two presses: the refused one is not reported.
    QCOMPARE(station.events.size(), std::size_t{1});
    QVERIFY(station.events[0].ok);
}

// Zero trim and reset read their channel through the task's argument, the
// write and the recovery from the record: each operation, started from its
// button on the second channel, hands the library channel index 1 the way
// that task reads it, after the operator said yes where it asks.
void HartViewSimTest::operationsHandTheLibraryTheSelectedChannel() {
    Station station;
    QVERIFY(station.Connect());
    QVERIFY(station.Search());
    arm::HartDevicePage& p = station.Params();
    struct Case {
        const char* name;
        // A pointer to member lets the table name a button before it is known which page object it
        // belongs to.
        ws::ButtonPanel* arm::HartDevicePage::*button;
        OrvelTask task;
        bool asks;
        // Chooses where the channel is looked for after the start: in the value taskArg points to,
        // or in hartChannel.
        bool throughArgument;
    };
    const Case cases[] = {
        {"zero trim", &arm::HartDevicePage::zeroTrimButton, ORVEL_TASK_HART_ZERO_TRIM, true, true},
        {"write", &arm::HartDevicePage::writeButton, ORVEL_TASK_HART_WRITE_ALL, false, false},
        {"recovery", &arm::HartDevicePage::recoveryButton, ORVEL_TASK_HART_RECOVERY, true, false},
        {"reset", &arm::HartDevicePage::resetButton, ORVEL_TASK_HART_RESET, true, true},
    };
    for (const Case& c : cases) {
        p.SelectChannel(1);
        // Clears what an earlier row left behind; otherwise an operation that failed to store its
        // channel could pass on an old 1.
        Station::Dev().hartChannel = -1;
        station.View().OnLibraryEvent(ORVEL_MSG_CHANGE, 0, 0);
        // The member access c.button binds more tightly than .*, so no parentheses are needed.
        ws::ButtonPanel* button = p.*c.button;
        QVERIFY2(button->isEnabled(), c.name);
        if (c.asks) {
            Answer no(ws::kModalNo);
            button->press();
            QVERIFY2(!no.asked.isEmpty(), c.name);
            QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_MEASURE));
        }
        // Also active for the write, which asks nothing; there the answer is simply not used.
        Answer yes(ws::kModalYes);
        button->press();
        // The button is locked as soon as its task starts, so a second press cannot start it
        // again.
        QVERIFY2(!button->isEnabled(), c.name);
        QCOMPARE(Station::Dev().taskCode, static_cast<int>(c.task));
        if (c.throughArgument) {
            // Checked before it is dereferenced below; a failed QVERIFY2 leaves the test here.
            QVERIFY2(Station::Dev().taskArg != nullptr, c.name);
            QCOMPARE(static_cast<int>(*Station::Dev().taskArg), 1);
        } else {
            QCOMPARE(int{Station::Dev().hartChannel}, 1);
        }
        QVERIFY2(station.RunUntilMeasuring(120000), c.name);
        // The change message lets the view see that the task is over, so the next row finds its
        // button enabled.
        QVERIFY(station.RunUntilMessage(ORVEL_MSG_CHANGE, 2000));
    }
    // One event per row: the three presses answered with "no" add none.
    QCOMPARE(station.events.size(), std::size(cases));
    for (const HartEvent& event : station.events) {
        QCOMPARE(event.channel, 1);
        QCOMPARE(event.serial, QStringLiteral("100002"));
    }
}

void HartViewSimTest::currentTrimBringsTheDeviationsNearZero() {
    Station station;
    QVERIFY(station.Connect());
    QVERIFY(station.Search());
    arm::CurrentOutputPage& c = station.Current();
    // Channel 2's device sits at address 5: its loop current is fixed.
    c.checkButton->press();
    // The message counts channels from 1, so index 1 appears as channel 2. The same press is
    // accepted further down, once that channel is switched off.
    QCOMPARE(Shown(), QStringLiteral("Операция невозможна. Прибор в канале 2 имеет адрес "
                                     "отличный от нуля!"));
    QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_MEASURE));
    // Leaves channel 1 as the only device taking part, since index 2 is empty.
    c.ToggleChannel(1);
    c.ToggleChannel(3);
    QCOMPARE(c.channelToggles[1]->caption(), QStringLiteral("нет"));
    QVERIFY(c.deviationCells[1][0]->text().isEmpty());

    c.checkButton->press();
    QVERIFY(c.stopButton->isVisibleTo(&c));
    // The highlight is gone once the check ends, so the wait condition looks for it on every pass
    // and remembers a single sighting.
    bool highlighted = false;
    QVERIFY(station.RunUntil(
        [&] {
            const QColor point = c.pointPanels[1]->palette().color(QPalette::Window);
            highlighted = highlighted || point == QColor(192, 220, 192);
            return Station::Dev().taskCode == ORVEL_TASK_MEASURE;
        },
        120000));
    QVERIFY(highlighted);
    QCOMPARE(Shown(), QStringLiteral("Проверка завершена"));
    // The output stage adds 0.08 mA and 0.5 % of the current: 0.1 mA at
    // 4 mA and 0.18 mA at 20 mA, of a 16 mA span.
    const float expected[3] = {0.625f, 0.875f, 1.125f};
    // The middle point is 12 mA: 0.08 + 0.06 = 0.14 mA, or 0.14 / 16 = 0.875 %. The expected
    // values lie 0.25 apart and the tolerance is 0.05, so results in the wrong column would be
    // noticed.
    for (int point = 0; point < 3; ++point)
        QVERIFY2(std::fabs(c.deviationCells[0][point]->text().toFloat() - expected[point]) < 0.05f,
                 qPrintable(c.deviationCells[0][point]->text()));
    station.Grab("hart_current_check.png");

    // Starts the trim by calling the page's method, without a button press. Its results replace
    // those of the check in the same cells, where 0.625 to 1.125 must shrink to less than 0.05.
    c.StartTrim();
    QVERIFY(station.RunUntilMeasuring(300000));
    QCOMPARE(Shown(), QStringLiteral("Подстройка завершена"));
    for (int point = 0; point < 3; ++point)
        QVERIFY2(std::fabs(c.deviationCells[0][point]->text().toFloat()) < 0.05f,
                 qPrintable(c.deviationCells[0][point]->text()));
    // The check and the trim together leave a single event.
    QCOMPARE(station.events.size(), std::size_t{1});
    QCOMPARE(station.events[0].channel, 0);
    QVERIFY2(station.events[0].ok, qPrintable(station.events[0].detail));
}

void HartViewSimTest::sensorTrimRemovesTheSpanError() {
    // The output stage is exact here: what remains is the sensor's error.
    sim::BenchConfig config = HartBench();
    // Left in, these errors would outlast the sensor trim: the 0.625 % they cause at 4 mA is far
    // beyond the 0.05 allowed at the end.
    config.channels[0][0].dac_zero_error_ma = 0.0;
    config.channels[0][0].dac_gain_error_pct = 0.0;
    Station station(config);
    QVERIFY(station.Connect());
    QVERIFY(station.Search());
    station.View().SelectTab(station.View().sensorTab);
    arm::SensorTrimPage& s = station.Sensor();
    // With channels 2 and 4 switched off, only channel 1's range of 0 to 600 kPa decides which
    // trim points are accepted.
    s.ToggleChannel(1);
    s.ToggleChannel(3);

    // Refusals leave the trim unstarted.
    struct Case {
        const char* pmin;
        const char* pmax;
        const char* corridor;
        const char* message;
    };
    // 12 % of 600 kPa is 72, so Pmin 100 is above 72 and Pmax 500 below 528. The pair 0 and 0
    // would also fail the Pmax limit, but the request's own fault is reported first.
    const Case cases[] = {
        {"100", "600", "0.05", "P min  больше допустомого!"},
        {"0", "500", "0.05", "P max  меньше допустомого!"},
        {"0", "0", "0.05", "P min должно быть меньше P max!"},
        {"0", "600", "0", "Коридор должен быть больше нуля!"},
    };
    for (const Case& c : cases) {
        s.pminEdit->setText(QString::fromUtf8(c.pmin));
        s.pmaxEdit->setText(QString::fromUtf8(c.pmax));
        s.corridorEdit->setText(QString::fromUtf8(c.corridor));
        s.trimButton->press();
        // Neighbouring rows expect different texts, so a message left from the row before cannot
        // pass.
        QCOMPARE(Shown(), QString::fromUtf8(c.message));
        QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_MEASURE));
    }

    s.pminEdit->setText(QStringLiteral("0"));
    s.pmaxEdit->setText(QStringLiteral("600"));
    s.corridorEdit->setText(QStringLiteral("0.05"));
    s.holdTimeEdit->setText(QStringLiteral("5.9"));
    s.trimButton->press();
    QCOMPARE(Station::Dev().taskCode, static_cast<int>(ORVEL_TASK_HART_SENSOR_TRIM));
    // The hold time is cut to whole seconds, not rounded: 5.9 gives 5.
    QCOMPARE(Station::Dev().trimHoldTime, 5);
    QVERIFY(station.RunUntilMessage(ORVEL_MSG_HART_SENSOR_TRIM_DONE, 600000));
    QCOMPARE(Shown(), QStringLiteral("Подстройка завершена"));
    QVERIFY(!s.deviationCells[0][0]->text().isEmpty());
    QVERIFY(!s.deviationCells[0][1]->text().isEmpty());
    // Row 1 belongs to a channel that was switched off and must stay empty.
    QVERIFY(s.deviationCells[1][0]->text().isEmpty());
    // None of the four refusals was reported as an operation.
    QCOMPARE(station.events.size(), std::size_t{1});
    QVERIFY(station.events[0].ok);
    // The done message does not yet mean that the task has ended; the steps below start another
    // task and need the station to be measuring.
    QVERIFY(station.RunUntilMeasuring(5000));
    station.Grab("hart_sensor_trim.png");

    // After the trim the transmitter's reduced error is near 0 at both points.
    for (float target : {0.0f, 600.0f}) {
        // The setpoint, mode and change flag are written before the task is set, so the task finds
        // them complete when it starts.
        Station::Dev().setpoint = target;
        Station::Dev().controllerMode = ORVEL_CONTROLLER_REGULATE;
        Station::Dev().regulationChanged = 1;
        SetTask(ORVEL_TASK_MEASURE_SETPOINT, nullptr);
        // The condition is never true, so the station runs for the full 40 s and the pressure can
        // settle; the result would be false in any case and is not used.
        Station::RunUntil([] { return false; }, 40000);
        const float error = Station::Dev().channels[0].deviation;
        // The sensor's zero error alone was 0.3 %, six times this limit, so an untrimmed device
        // would fail.
        QVERIFY2(std::fabs(error) < 0.05f, qPrintable(QString::number(error)));
    }
}

// Generates main() with the application object that widgets need. The test class is defined in a
// .cpp file, so the moc output has to be included after it.
QTEST_MAIN(HartViewSimTest)
#include "hart_view_sim_test.moc"
