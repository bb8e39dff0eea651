// The verification set-up view on a record of its own: what it offers the
// run view, its checks of a job, and its project file.
#include "setup_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "device_grid.h"
#include "orvel/tdev.h"
#include "point_list.h"
#include "support/labeled_edit.h"
#include "support/record_qstring.h"
#include "support/table_cell_editor.h"
#include "support/text_codec.h"

namespace {

struct Bench {
    std::unique_ptr<orvel::TDev> dev = std::make_unique<orvel::TDev>();
    arm::SessionState session;
    std::vector<uint32_t> tasks;
    std::unique_ptr<arm::SetupView> view;

    Bench() {
        session.programFolder = QDir::currentPath();
        arm::SetTaskFn setTask = [this](uint32_t code, uint32_t*) {
            tasks.push_back(code);
            return 0;
        };
        view = std::make_unique<arm::SetupView>(arm::ViewContext{*dev, setTask, session}, nullptr);
        view->InitView();
    }
    // Enables a channel with a range in kPa, as typed into the grid.
    void Enable(int ch, float lower, float upper, float allowed = 0.2f) {
        ws::TableCellEditor* ed = view->deviceGrid->editor();
        if (ed->GetText(0, ch) != QStringLiteral("Да")) ed->Click(0, ch);
        ed->SetText(7, ch, QString::number(static_cast<double>(lower)));
        ed->SetText(6, ch, QString::number(static_cast<double>(upper)));
        ed->SetText(11, ch, QString::number(static_cast<double>(allowed)));
        ed->SetChoiceIndex(8, ch, 0);
        view->deviceGrid->ApplyChannel(ch);
    }
};

}  // namespace

class ParamViewTest : public QObject {
    Q_OBJECT
  private slots:
    void sessionLinksAreOfferedAndWithdrawn();
    void validation_data();
    void validation();
    void gridTextsAreTypedNoLongerThanTheRecordHolds();
};

void ParamViewTest::sessionLinksAreOfferedAndWithdrawn() {
    Bench b;
    arm::VerificationSetupLink& link = b.session.setup;
    QVERIFY(link.parametersValid && link.copyPointsToDevice && link.setSetupEnabled &&
            link.templatePath && link.documentPairs && link.methodDocument);

    // The initial point set goes to the record as it is.
    QCOMPARE(link.copyPointsToDevice(), 9);
    const float expected[] = {0, 25, 50, 75, 100, 75, 50, 20, 0};
    for (int i = 0; i < 9; ++i) QCOMPARE(b.dev->points[i].percent, expected[i]);
    QCOMPARE(b.dev->pointCount, 9);

    b.view->amp_CD_ORG->setText(QStringLiteral("ООО Ромашка"));
    const auto pairs = link.documentPairs();
    QCOMPARE(pairs.size(), size_t{10});
    QCOMPARE(pairs.front().first, QStringLiteral("&D1_SH_NUM"));
    QCOMPARE(pairs[2], std::make_pair(QStringLiteral("&CD_ORG"), QStringLiteral("ООО Ромашка")));
    QCOMPARE(pairs[5].first, QStringLiteral("&CD_VERIF_POS"));  // before the shorter key
    QCOMPARE(pairs.back().first, QStringLiteral("&CD_VRCOEFF"));

    link.setSetupEnabled(false);
    for (QWidget* panel : b.view->panels) QVERIFY(!panel->isEnabled());
    link.setSetupEnabled(true);
    for (QWidget* panel : b.view->panels) QVERIFY(panel->isEnabled());

    b.view.reset();
    QVERIFY(!link.parametersValid && !link.copyPointsToDevice && !link.setSetupEnabled &&
            !link.templatePath && !link.documentPairs && !link.methodDocument);
}

void ParamViewTest::validation_data() {
    QTest::addColumn<QList<float>>("ranges");  // lower, upper, allowed error per channel
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("readyCorridor");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const QString ok;
    QTest::newRow("none enabled") << QList<float>{} << false << "0.05" << false << ok;
    QTest::newRow("one device") << QList<float>{0, 1000, 0.2f} << false << "0.05" << true << ok;
    QTest::newRow("4 % apart") << QList<float>{0, 1000, 0.2f, 0, 1040, 0.2f} << false << "0.05"
                               << true << ok;
    QTest::newRow("6 % apart") << QList<float>{0, 1000, 0.2f, 0, 1060, 0.2f} << false << "0.05"
                               << false << "Диапазоны датчиков не совпадают!";
    QTest::newRow("Pн = Pв") << QList<float>{100, 100, 0.2f} << false << "0.05" << false
                             << "Диапазон датчика не задан (Pв = Pн)!";
    QTest::newRow("beyond calibrator") << QList<float>{0, 1000, 0.2f} << true << "0.05" << false
                                       << "Диапазон калибратора меньше диапазона датчика !";
    QTest::newRow("beyond, not connected")
        << QList<float>{0, 1000, 0.2f} << false << "0.05" << true << ok;
    QTest::newRow("allowed error 0") << QList<float>{0, 1000, 0} << false << "0.05" << false
                                     << "Допустимая погрешность слишком мала!";
    QTest::newRow("readiness corridor 0")
        << QList<float>{0, 1000, 0.2f} << false << "0" << false
        << "Коридор готовности и коэффициент для анализа должны быть больше 0!";
}

void ParamViewTest::validation() {
    QFETCH(QList<float>, ranges);
    QFETCH(bool, connected);
    QFETCH(QString, readyCorridor);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    Bench b;
    b.dev->connected = connected ? 1 : 0;
    b.dev->lowerLimit = 0;
    b.dev->upperLimit = 600;
    b.view->ed_d_Rdy->setText(readyCorridor);
    b.view->amp_CD_VRCOEFF->setText(QStringLiteral("0.5"));
    for (int i = 0; i + 2 < ranges.size(); i += 3)
        b.Enable(i / 3, ranges[i], ranges[i + 1], ranges[i + 2]);
    b.view->ApplyToDevice();
    QCOMPARE(b.session.setup.parametersValid(), valid);
    QCOMPARE(b.view->errorLabel->text(), message);
    if (valid) {
        QCOMPARE(b.dev->rangeBase, ranges[0]);
        QCOMPARE(b.dev->rangeSpan, ranges[1] - ranges[0]);
    }
}

// A serial typed longer than the record's field would be cut there, and the
// archive would keep a serial no one asks for: the cell takes no more.
void ParamViewTest::gridTextsAreTypedNoLongerThanTheRecordHolds() {
    Bench b;
    b.Enable(0, 0, 600);
    ws::TableCellEditor* ed = b.view->deviceGrid->editor();
    const QString typed = QStringLiteral("SN-%1").arg(QString(60, QChar('7')));
    for (const auto& [row, field] :
         {std::pair{3, b.dev->dut[0].serial}, std::pair{1, b.dev->dut[0].name}}) {
        QVERIFY(ed->Click(row, 0));
        auto* box = qobject_cast<QLineEdit*>(ed->OpenEditor());
        QVERIFY(box);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        b.view->deviceGrid->ApplyChannel(0);
        const QString cell = ed->GetText(row, 0);
        QCOMPARE(cell.size(), 39);
        QCOMPARE(ws::FieldText(field, 40), cell);
    }
}

QTEST_MAIN(ParamViewTest)
#include "setup_view_test.moc"
