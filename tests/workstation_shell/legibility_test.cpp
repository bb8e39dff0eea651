// What the operator reads can be read: every text stands out from what is
// behind it by at least 4.5:1 (the WCAG contrast ratio for normal text),
// measured on the colours the window and its views really paint with, in
// every mode and in the states the buttons go through; at 1024 x 768
// nothing is cut off; the main reading grows with the window.
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "support/button_panel.h"
#include "test_registry.h"

namespace shelltest {

namespace {

// Relative luminance of an sRGB colour.
double Luminance(const QColor& c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour painted behind `w`: its own fill, else its nearest filled
// ancestor's.
QColor BackgroundOf(const QWidget* w) {
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (p->autoFillBackground()) return p->palette().color(p->backgroundRole());
    }
    return w->window()->palette().color(QPalette::Window);
}

// Texts of the enabled, visible labels and edits of `root` whose contrast is
// below 4.5:1, each as "name 'text' ratio". Disabled controls are greyed
// out on purpose.
QStringList PoorContrast(const QWidget* root, const QString& state) {
    QStringList poor;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->isEnabled() || label->text().trimmed().isEmpty())
            continue;
        const QColor text = label->palette().color(label->foregroundRole());
        const double ratio = Contrast(text, BackgroundOf(label));
        if (ratio < 4.5) {
            const QString name = label->objectName().isEmpty() ? label->parentWidget()->objectName()
                                                               : label->objectName();
            poor << QString("%1: %2 '%3' %4").arg(state, name, label->text()).arg(ratio, 0, 'f', 2);
        }
    }
    for (const QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || !edit->isEnabled() || edit->text().isEmpty()) continue;
        const double ratio =
            Contrast(edit->palette().color(QPalette::Text), edit->palette().color(QPalette::Base));
        if (ratio < 4.5)
            poor << QString("%1: %2 '%3' %4")
                        .arg(state, edit->objectName(), edit->text())
                        .arg(ratio, 0, 'f', 2);
    }
    return poor;
}

// Controls of `root` that lie partly outside their parent or are squeezed
// below the width their text needs, each as "name".
QStringList CutOff(const QWidget* root, const QString& state) {
    QStringList cut;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow()) continue;
        const QWidget* parent = w->parentWidget();
        // Scrolled contents may be larger than what shows of them.
        if (parent->parentWidget() &&
            qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            continue;
        const QString name =
            w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
        if (!parent->rect().contains(w->geometry()))
            cut << QString("%1: %2 outside %3").arg(state, name, parent->objectName());
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label && !label->wordWrap() && !label->text().isEmpty() &&
            label->width() < label->minimumSizeHint().width())
            cut << QString("%1: %2 '%3' squeezed").arg(state, name, label->text());
    }
    return cut;
}

}  // namespace

class LegibilityTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    QTemporaryDir folder_;

  private slots:
    void everyTextStandsOutInEveryModeAndState_data() {
        QTest::addColumn<int>("family");
        QTest::newRow("Brask") << 0;
        QTest::newRow("Orvel") << 1;
    }
    void everyTextStandsOutInEveryModeAndState() {
        QFETCH(int, family);
        fake_.Reset();
        auto form =
            StartForm(TestOptions(folder_.path(), folder_.path(), nullptr, FAKE_GOOD, family));
        orvel::TDev* dev = form->Context().Dev();
        dev->connected = 1;
        dev->linkState = ORVEL_LINK_ESTABLISHED;
        dev->moduleFitted = 1;
        dev->decimals = 3;
        dev->referencePressureUnit = 300.0f;
        dev->setpoint = 300.0f;
        dev->unitFactor = 1.0f;
        fake_.Notify(ORVEL_MSG_CONNECTED);
        QStringList poor;
        // Measuring, regulating (the switch offers to stop), venting; an
        // Orvel with its input open.
        for (int mode :
             {ORVEL_CONTROLLER_MEASURE, ORVEL_CONTROLLER_REGULATE, ORVEL_CONTROLLER_VENT}) {
            dev->controllerMode = mode;
            dev->inputValve = mode == ORVEL_CONTROLLER_REGULATE ? 1 : 0;
            dev->ventValve = mode == ORVEL_CONTROLLER_VENT ? 1 : 0;
            fake_.Notify(ORVEL_MSG_PRESSURE);
            for (arm::Mode shown : arm::kModes) {
                form->SelectMode(shown);
                QCoreApplication::processEvents();
                poor << PoorContrast(
                    form.get(),
                    QString("controller %1, mode %2").arg(mode).arg(static_cast<int>(shown)));
            }
        }
        // Each poor text once, with the first state it was seen in.
        QStringList seen;
        QStringList report;
        for (const QString& line : poor) {
            const QString what = line.section(": ", 1);
            if (seen.contains(what)) continue;
            seen << what;
            report << line;
        }
        QVERIFY2(report.isEmpty(), qPrintable(report.join('\n')));
    }

    void nothingIsCutOffAt1024x768_data() {
        QTest::addColumn<int>("family");
        QTest::newRow("Brask") << 0;
        QTest::newRow("Orvel") << 1;
    }
    void nothingIsCutOffAt1024x768() {
        QFETCH(int, family);
        fake_.Reset();
        auto form =
            StartForm(TestOptions(folder_.path(), folder_.path(), nullptr, FAKE_GOOD, family));
        orvel::TDev* dev = form->Context().Dev();
        dev->connected = 1;
        dev->linkState = ORVEL_LINK_ESTABLISHED;
        dev->moduleFitted = 1;
        fake_.Notify(ORVEL_MSG_CONNECTED);
        fake_.Notify(ORVEL_MSG_PRESSURE);
        form->resize(1024, 768);
        QCoreApplication::processEvents();
        QCOMPARE(form->size(), QSize(1024, 768));
        QStringList cut;
        for (arm::Mode shown : arm::kModes) {
            form->SelectMode(shown);
            QCoreApplication::processEvents();
            cut << CutOff(form.get(), QString("mode %1").arg(static_cast<int>(shown)));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // A button that cannot be pressed looks the same in every view: its
    // caption in the one disabled colour, whatever the panel's own colours
    // (the HART, settings and run views once painted greys of their own).
    void everyDisabledButtonHasTheOneDisabledLook_data() {
        QTest::addColumn<int>("family");
        QTest::newRow("Brask") << 0;
        QTest::newRow("Orvel") << 1;
    }
    void everyDisabledButtonHasTheOneDisabledLook() {
        QFETCH(int, family);
        fake_.Reset();
        auto form =
            StartForm(TestOptions(folder_.path(), folder_.path(), nullptr, FAKE_GOOD, family));
        orvel::TDev* dev = form->Context().Dev();
        // An Orvel measuring through the external module rests its valve
        // buttons; before any search the HART buttons wait, and with no
        // rows the run view's delete buttons.
        dev->connected = 1;
        dev->linkState = ORVEL_LINK_ESTABLISHED;
        dev->pressureSource = ORVEL_SOURCE_EXTERNAL_MODULE;
        fake_.Notify(ORVEL_MSG_CONNECTED);
        fake_.Notify(ORVEL_MSG_PRESSURE);
        QStringList checked;
        QStringList odd;
        for (const ws::ButtonPanel* panel : form->findChildren<ws::ButtonPanel*>()) {
            if (panel->isEnabled()) continue;
            const QLabel* caption = panel->captionLabel();
            QVERIFY(!caption->isEnabled());
            const QColor painted =
                caption->palette().color(QPalette::Disabled, QPalette::WindowText);
            checked << panel->objectName();
            if (painted != ws::kDisabledCaptionColor)
                odd << QString("%1 %2").arg(panel->objectName(), painted.name());
        }
        QVERIFY2(odd.isEmpty(), qPrintable(odd.join('\n')));
        QStringList expected = {"pnHartSearch", "pnCheck",  "pnTune",
                                "Panel_Set",    "pn_Del_1", "pn_Del_All"};
        if (family == 1) expected << "pn_Mode_8_INPUT_ON";
        for (const QString& name : expected)
            QVERIFY2(checked.contains(name), qPrintable(name + " is not disabled"));
    }

    // The same reading in a larger window is drawn larger, and always fits.
    void mainReadingGrowsWithTheWindow() {
        fake_.Reset();
        auto form = StartForm(TestOptions(folder_.path(), folder_.path(), nullptr, FAKE_GOOD, 0));
        orvel::TDev* dev = form->Context().Dev();
        dev->connected = 1;
        dev->linkState = ORVEL_LINK_ESTABLISHED;
        dev->decimals = 3;
        dev->referencePressureUnit = -1234.567f;
        fake_.Notify(ORVEL_MSG_PRESSURE);
        QLabel* reading = form->measurementView->readingLabel;
        auto fontAt = [&](QSize size) {
            form->resize(size);
            QCoreApplication::processEvents();
            QVERIFY2(reading->fontMetrics().horizontalAdvance(reading->text()) <= reading->width(),
                     qPrintable(QString("%1 at %2 px").arg(reading->text()).arg(reading->width())));
        };
        fontAt(QSize(1024, 768));
        const int small = reading->fontInfo().pixelSize();
        fontAt(QSize(1800, 1100));
        const int large = reading->fontInfo().pixelSize();
        QVERIFY2(large > small * 5 / 4, qPrintable(QString("%1 -> %2 px").arg(small).arg(large)));
    }
};

static RegisterTest<LegibilityTest> registered;

}  // namespace shelltest

#include "legibility_test.moc"
