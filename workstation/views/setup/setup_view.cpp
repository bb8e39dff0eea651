/*
 * Builds the set-up view with its five tabbed panels and keeps the controls, the device record
 * dev_ and the project file in step. An operator's edit runs a change handler, which calls
 * ApplyToDevice to write the controls into the record and validate it. RefreshFromDevice goes the
 * other way for channels and relays, after a load or a library event. Change handlers return early
 * while filling_ is set, so values filled in under it do not count as edits. The constructor
 * publishes callbacks in session_.setup and the destructor clears them.
 */
#include "setup_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "ambient_meter.h"
#include "device_fields.h"
#include "device_grid.h"
#include "device_project.h"
#include "host/pressure_units.h"
#include "host/readiness.h"
#include "look.h"
#include "orvel/tdev.h"
#include "parameter_check.h"
#include "point_list.h"
#include "project_sections.h"
#include "support/button_panel.h"
#include "support/control_numbers.h"
#include "support/device_utils.h"
#include "support/dialogs.h"
#include "support/form_state.h"
#include "support/ini_file.h"
#include "support/labeled_edit.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/record_qstring.h"
#include "support/user_folders.h"
#include "support/widget_tree.h"

namespace arm {

using namespace param;

namespace {

const QString kDefaultTemplateName = QStringLiteral("Протокол поверки.xls");
// Decimals of the result tables when nothing was chosen: a first start, or a
// project that never stored the choice.
constexpr int kDefaultTableDecimals = 3;

// The object name is more than a label: saved control state is looked up by it and DocumentPairs
// derives the protocol keys from it, so renaming a control cuts it off from the values in existing
// projects.
ws::LabeledEdit* MakeEdit(QWidget* parent, const char* name, const QString& caption) {
    auto* edit = new ws::LabeledEdit(caption, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// A bare line without a caption, used for the relay numbers. The key filter acts on typing; the
// text is turned into a number when ApplyToDevice reads it.
QLineEdit* MakeLine(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(120);
    ws::InstallNumberKeyFilter(edit);
    return edit;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setMaximumHeight(60);
    return memo;
}

ws::ButtonPanel* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new ws::ButtonPanel(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(30);
    return button;
}

// Digits only; control characters pass.
class IntegerKeyFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Returning true swallows the key press. Keys without text, such as the arrows, and keys whose
    // text is not printable, such as Backspace, go on to the edit: "7" passes, "." is stopped.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit()) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The normal colour comes from the application's palette and not from the edit's own, which may
// already hold the red of an earlier call.
void SetRed(QWidget* edit, bool red) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base,
               red ? QColor(255, 0, 0) : QGuiApplication::palette().color(QPalette::Base));
    edit->setPalette(p);
}

// Seven significant digits hide what widening to double brings out: 0.1f is about
// 0.100000001490116 as a double and is shown as "0.1".
QString FloatText(float value) {
    return QString::number(static_cast<double>(value), 'g', 7);
}

}  // namespace

// The order of the steps matters. The panels create the controls and give them their first values,
// and ConnectChanges attaches the handlers afterwards, so those first values do not run
// ApplyToDevice on a view whose controls do not all exist yet. ShowPanel, ShowTemplate and
// ShowProjectFileName write to finished controls and so come last.
SetupView::SetupView(const ViewContext& context, QWidget* parent)
    : ViewBase(context, QString::fromLatin1(project::kSetupViewName), parent) {
    // The folder ends with a slash, because TemplatePath joins folder and name without adding one.
    templateFolder_ = session_.dataFolder + QStringLiteral("/template_xml/");
    templateName_ = kDefaultTemplateName;
    // Loaded before the panels are built, since BuildDevicesPanel hands the grid a pointer to this
    // member.
    modelCodes_ =
        LoadModelCodes(session_.dataFolder + '/' + QString::fromLatin1(kModelCodesFileName));

    auto* layout = new QVBoxLayout(this);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(2);
    // The position in this list is the panel's index in tabHeaders, in panels and in the stack, so
    // a tab added or moved here has to be added or moved in the builder and name lists below as
    // well.
    const std::array<std::pair<const char*, QString>, 5> tabs{{
        {"st_I", QStringLiteral("Датчики")},
        {"st_D", QStringLiteral("Протокол ")},
        {"st_P", QStringLiteral("Точки поверки")},
        {"st_R", QStringLiteral("Тест реле")},
        {"st_MP", QStringLiteral("Методики измерений")},
    }};
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto* header = new QLabel(tabs[i].second, this);
        header->setObjectName(QString::fromLatin1(tabs[i].first));
        header->setAlignment(Qt::AlignCenter);
        header->setMinimumHeight(26);
        header->setFrameShape(QFrame::Panel);
        header->setLineWidth(2);
        // A QLabel has no click signal; eventFilter sees the mouse press and switches to the
        // panel.
        header->installEventFilter(this);
        headerRow->addWidget(header);
        tabHeaders[i] = header;
    }
    layout->addLayout(headerRow);

    stack_ = new QStackedWidget(this);
    // The calls in a braced list run from left to right, so the panels are built in tab order.
    panels = {BuildDevicesPanel(), BuildDocumentPanel(), BuildPointsPanel(), BuildRelayPanel(),
              BuildMethodsPanel()};
    const std::array<const char*, 5> panelNames{"Panel_1_Sens", "Panel_2_Dep", "Panel_3_Pionts",
                                                "Panel_4_Relay", "Panel_MP"};
    for (size_t i = 0; i < panels.size(); ++i) {
        panels[i]->setObjectName(QString::fromLatin1(panelNames[i]));
        stack_->addWidget(panels[i]);
    }
    layout->addWidget(stack_, 1);
    projectFileLabel = new QLabel(this);
    projectFileLabel->setObjectName(QStringLiteral("lab_prjName"));
    layout->addWidget(projectFileLabel);

    ConnectChanges();
    ShowPanel(0);
    ShowTemplate();
    ShowProjectFileName();

    // Other parts of the program reach the view through these callbacks. They capture this, so
    // they are valid only as long as the view exists.
    VerificationSetupLink& link = session_.setup;
    link.parametersValid = [this] { return ValidateParameters(); };
    // This call is what brings the points into the record; ApplyToDevice does not copy them. It
    // returns the number of points copied.
    link.copyPointsToDevice = [this] { return pointList->CopyToDevice(dev_); };
    link.setSetupEnabled = [this](bool enabled) { SetSetupEnabled(enabled); };
    link.templatePath = [this] { return TemplatePath(); };
    link.documentPairs = [this] { return DocumentPairs(); };
    link.methodDocument = [this](const QString& name) { return DocumentFor(name); };
}

SetupView::~SetupView() {
    // The session still exists at this point and would otherwise keep callbacks that hold a
    // pointer to a destroyed view.
    session_.setup = VerificationSetupLink{};
}

// ---- panels -------------------------------------------------------------------

QWidget* SetupView::BuildDevicesPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    // The grid reports back through these callbacks: it can ask for a library task, announce an
    // edited channel or mark the project as changed without knowing the view.
    DeviceGrid::Links links;
    links.startTask = [this](OrvelTask code) { return StartTask(code); };
    links.gridEdited = [this](int channel) { OnGridEdited(channel); };
    links.projectChanged = [this] { MarkChanged(); };
    links.modelCodes = &modelCodes_;
    deviceGrid = new DeviceGrid(dev_, std::move(links), panel);
    layout->addWidget(deviceGrid, 1);
    auto* row = new QHBoxLayout;
    cbDoSetToAll = new QCheckBox(QStringLiteral("Изменять параметр во всех каналах"), panel);
    cbDoSetToAll->setObjectName(QStringLiteral("cbDoSetToAll"));
    cbDoSetToAll->setToolTip(
        QStringLiteral("При ручном изменении параметра, в таблице он меняется во всех столбцах."));
    // The toggled signal is emitted for setChecked as well as for a click, so a state set by the
    // program reaches the grid too.
    connect(cbDoSetToAll, &QCheckBox::toggled, this,
            [this](bool on) { deviceGrid->SetDuplicateToAll(on); });
    row->addWidget(cbDoSetToAll);
    row->addStretch(1);
    readHartButton = MakeButton(panel, "pn_Read_HART", QStringLiteral("Считать HART"));
    readHartButton->setFixedWidth(160);
    // The button starts a search and returns; what was found arrives later in OnLibraryEvent.
    connect(readHartButton, &ws::ButtonPanel::pressed, this, [this] { ReadHartDevices(); });
    row->addWidget(readHartButton);
    layout->addLayout(row);
    // Holds the message of the latest ValidateParameters call, which replaces the text each time.
    errorLabel = new QLabel(panel);
    errorLabel->setObjectName(QStringLiteral("labErr"));
    QFont bold = errorLabel->font();
    bold.setBold(true);
    errorLabel->setFont(bold);
    QPalette p = errorLabel->palette();
    p.setColor(QPalette::WindowText, look::Red());
    errorLabel->setPalette(p);
    layout->addWidget(errorLabel);
    return panel;
}

QWidget* SetupView::BuildDocumentPanel() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    // Created in the protocol's order of the document fields.
    amp_D1_SH_NUM = MakeEdit(panel, "amp_D1_SH_NUM", QStringLiteral(" № протокола"));
    amp_CD_DATE = MakeEdit(panel, "amp_CD_DATE", QStringLiteral("Дата"));
    // A starting value, set while no handler is connected yet, so that it does not mark the
    // project as changed.
    amp_CD_DATE->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    amp_CD_ORG = MakeEdit(panel, "amp_CD_ORG", QStringLiteral("Организация"));
    amp_CD_CRT_NUM =
        MakeEdit(panel, "amp_CD_CRT_NUM", QStringLiteral("№ сертификата аккредитации"));
    amp_CD_ADDRESS = MakeMemo(panel, "amp_CD_ADDRESS");
    amp_CD_VERIF_POS = MakeEdit(panel, "amp_CD_VERIF_POS", QStringLiteral("Должность поверителя"));
    amp_CD_VERIF = MakeEdit(panel, "amp_CD_VERIF", QStringLiteral("Поверитель"));
    amp_CD_CHEF_POS = MakeEdit(panel, "amp_CD_CHEF_POS", QStringLiteral("Должность руководителя"));
    amp_CD_CHEF = MakeEdit(panel, "amp_CD_CHEF", QStringLiteral("Руководитель"));
    ed_Orvel_SN = MakeEdit(panel, "ed_Orvel_SN", QStringLiteral("Калибратор"));
    CD_ET_AUX_LST = MakeMemo(panel, "CD_ET_AUX_LST");
    ed_Temp = MakeEdit(panel, "ed_Temp", QStringLiteral("Темп. окр. воздуха, °С"));
    ed_Hum = MakeEdit(panel, "ed_Hum", QStringLiteral("Отн. влажность, %"));
    ed_AtmPress = MakeEdit(panel, "ed_AtmPress", QStringLiteral("Атм. давление, мм рт.ст."));
    ed_IVTM_SN = MakeEdit(panel, "ed_IVTM_SN", QStringLiteral("ИВТМ-7M сер. номер"));
    ed_IVTM_SN->setToolTip(QStringLiteral(
        "Серийный номер подключеного ИВТМ для считывания параметров окружающей среды"));
    // The filter goes on the inner line edit, which is the widget that receives the keys, and not
    // on the captioned frame around it.
    for (ws::LabeledEdit* e : {ed_Temp, ed_Hum, ed_AtmPress, ed_IVTM_SN})
        ws::InstallNumberKeyFilter(e->edit());
    readAmbientButton = MakeButton(panel, "pnRead_IVTM", QStringLiteral("Считать °С, %, p"));
    connect(readAmbientButton, &ws::ButtonPanel::pressed, this,
            [this] { ReadAmbientConditions(); });

    auto* kind = new QGroupBox(QStringLiteral("Вид"), panel);
    auto* kindLayout = new QVBoxLayout(kind);
    // The three buttons have the group box as their common parent, which makes them exclusive:
    // checking one unchecks the others. The first has no flag of its own in the record; it is the
    // case where both the periodic and the calibration flag are 0.
    primaryVerificationButton = new QRadioButton(QStringLiteral("первичная поверка"), kind);
    primaryVerificationButton->setObjectName(QStringLiteral("RadioButton1"));
    primaryVerificationButton->setChecked(true);
    rb_IsPeriodic = new QRadioButton(QStringLiteral("периодическая"), kind);
    rb_IsPeriodic->setObjectName(QStringLiteral("rb_IsPeriodic"));
    rb_IsCalib = new QRadioButton(QStringLiteral("калибровка"), kind);
    rb_IsCalib->setObjectName(QStringLiteral("rb_IsCalib"));
    for (QRadioButton* b : {primaryVerificationButton, rb_IsPeriodic, rb_IsCalib})
        kindLayout->addWidget(b);

    cb_cDigits = new QComboBox(panel);
    cb_cDigits->setObjectName(QStringLiteral("cb_cDigits"));
    // The items are added in the order 0 to 6, so an item's index is also its number of decimals,
    // and ApplyToDevice stores the index directly. An item put in front or left out would shift
    // the meaning of the stored value.
    for (int i = 0; i <= 6; ++i) cb_cDigits->addItem(QString::number(i));
    cb_cDigits->setCurrentIndex(kDefaultTableDecimals);

    edTemplateName = new QLineEdit(panel);
    edTemplateName->setObjectName(QStringLiteral("edTemplateName"));
    // Typing here would change the name past the file check in SetTemplate, so the field only
    // displays templateName_.
    edTemplateName->setReadOnly(true);
    templateFolderLabel = new QLabel(panel);
    templateFolderLabel->setObjectName(QStringLiteral("labTemplatePath"));
    chooseTemplateButton = MakeButton(panel, "pbTemplateOpen", QStringLiteral("Шаблон..."));
    connect(chooseTemplateButton, &ws::ButtonPanel::pressed, this, [this] { ChooseTemplate(); });

    // The row being filled. Going on with ++r lets a row be inserted without renumbering those
    // below it.
    int r = 0;
    grid->addWidget(amp_D1_SH_NUM, r, 0);
    grid->addWidget(amp_CD_DATE, r, 1);
    // The group box is taller than an edit and spans this row and the next, so column 2 of the
    // next row must stay free.
    grid->addWidget(kind, r, 2, 2, 1);
    ++r;
    grid->addWidget(amp_CD_ORG, r, 0);
    grid->addWidget(amp_CD_CRT_NUM, r, 1);
    ++r;
    grid->addWidget(new QLabel(QStringLiteral("Адрес"), panel), r, 0);
    ++r;
    grid->addWidget(amp_CD_ADDRESS, r, 0, 1, 3);
    ++r;
    grid->addWidget(amp_CD_VERIF, r, 0);
    grid->addWidget(amp_CD_VERIF_POS, r, 1);
    ++r;
    grid->addWidget(amp_CD_CHEF, r, 0);
    grid->addWidget(amp_CD_CHEF_POS, r, 1);
    ++r;
    grid->addWidget(ed_Orvel_SN, r, 0);
    ++r;
    grid->addWidget(
        new QLabel(QStringLiteral("Наименование, тип, заводской (регистрационный) номер "
                                  "эталона, рабочих СИ  и вспомогательного оборудования:"),
                   panel),
        r, 0, 1, 3);
    ++r;
    grid->addWidget(CD_ET_AUX_LST, r, 0, 1, 3);
    ++r;
    grid->addWidget(ed_Temp, r, 0);
    grid->addWidget(ed_Hum, r, 1);
    grid->addWidget(ed_AtmPress, r, 2);
    ++r;
    grid->addWidget(ed_IVTM_SN, r, 0);
    grid->addWidget(readAmbientButton, r, 1);
    ++r;
    auto* digitsRow = new QHBoxLayout;
    digitsRow->addWidget(new QLabel(QStringLiteral("Знаков после запятой в таблице"), panel));
    digitsRow->addWidget(cb_cDigits);
    digitsRow->addStretch(1);
    grid->addLayout(digitsRow, r, 0, 1, 2);
    ++r;
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(new QLabel(QStringLiteral("Шаблон протокола:"), panel));
    templateRow->addWidget(edTemplateName, 1);
    templateRow->addWidget(chooseTemplateButton);
    grid->addLayout(templateRow, r, 0, 1, 3);
    ++r;
    grid->addWidget(templateFolderLabel, r, 0, 1, 3);
    // The empty row after the last one takes the spare height, which keeps the fields together at
    // the top.
    grid->setRowStretch(r + 1, 1);
    return panel;
}

QWidget* SetupView::BuildPointsPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QHBoxLayout(panel);
    auto* left = new QVBoxLayout;
    ed_tRdy = MakeEdit(panel, "ed_tRdy", QStringLiteral("Время готовности, сек."));
    // The edit is the filter's parent and so deletes it; nothing else has to keep a pointer to it.
    ed_tRdy->edit()->installEventFilter(new IntegerKeyFilter(ed_tRdy->edit()));
    ed_d_Rdy = MakeEdit(panel, "ed_d_Rdy", QStringLiteral("Коридор готовности, %"));
    amp_CD_VRCOEFF = MakeEdit(panel, "amp_CD_VRCOEFF", QStringLiteral("Коэфф. для анализа"));
    for (ws::LabeledEdit* e : {ed_d_Rdy, amp_CD_VRCOEFF}) ws::InstallNumberKeyFilter(e->edit());
    // These defaults are set before ConnectChanges runs, so they reach the record with the first
    // ApplyToDevice and not here.
    ed_tRdy->setText(QStringLiteral("10"));
    ed_d_Rdy->setText(QStringLiteral("0.05"));
    amp_CD_VRCOEFF->setText(QStringLiteral("0.5"));
    cbHardMode = new QCheckBox(panel);
    cbHardMode->setObjectName(QStringLiteral("cbHardMode"));
    strictModeLabel =
        new QLabel(QStringLiteral("Для принятия точки все приборы должы быть в допуске."), panel);
    strictModeLabel->setObjectName(QStringLiteral("Label5"));
    strictModeLabel->setWordWrap(true);
    // A click on the text toggles cbHardMode through eventFilter. The wrapped text is a separate
    // label because a QCheckBox does not wrap its own caption.
    strictModeLabel->installEventFilter(this);
    auto* strict = new QHBoxLayout;
    strict->addWidget(cbHardMode);
    strict->addWidget(strictModeLabel, 1);
    for (QWidget* w : {static_cast<QWidget*>(ed_tRdy), static_cast<QWidget*>(ed_d_Rdy),
                       static_cast<QWidget*>(amp_CD_VRCOEFF)})
        left->addWidget(w);
    left->addLayout(strict);
    left->addStretch(1);
    layout->addLayout(left);
    pointList = new PointList(panel);
    // An edited point only marks the project as changed. The points go into the record later, when
    // the copyPointsToDevice callback is called.
    pointList->changed = [this](int) { MarkChanged(); };
    layout->addWidget(pointList, 1);
    return panel;
}

QWidget* SetupView::BuildRelayPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    auto* grid = new QGridLayout;
    cbRelay_1 = new QCheckBox(QStringLiteral("Реле 1"), panel);
    cbRelay_1->setObjectName(QStringLiteral("cbRelay_1"));
    cbRelay_2 = new QCheckBox(QStringLiteral("Реле 2"), panel);
    cbRelay_2->setObjectName(QStringLiteral("cbRelay_2"));
    edRelay1_P = MakeLine(panel, "edRelay1_P");
    edRelay2_P = MakeLine(panel, "edRelay2_P");
    edRelay1_Hyst = MakeLine(panel, "edRelay1_Hyst");
    edRelay2_Hyst = MakeLine(panel, "edRelay2_Hyst");
    grid->addWidget(cbRelay_1, 0, 1);
    grid->addWidget(cbRelay_2, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Уставка, кПа "), panel), 1, 0);
    grid->addWidget(edRelay1_P, 1, 1);
    grid->addWidget(edRelay2_P, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Гистерезис, кПа "), panel), 2, 0);
    grid->addWidget(edRelay1_Hyst, 2, 1);
    grid->addWidget(edRelay2_Hyst, 2, 2);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    // The speed controls sit in a widget of their own, so that RefreshFromDevice can show or hide
    // the whole row in one call.
    relaySpeedPanel = new QWidget(panel);
    relaySpeedPanel->setObjectName(QStringLiteral("Panel_RelaySpeedTest"));
    auto* speed = new QHBoxLayout(relaySpeedPanel);
    speed->addWidget(new QLabel(QStringLiteral("Скорость проверки"), relaySpeedPanel));
    edRelay_speed = MakeLine(relaySpeedPanel, "edRelay_speed");
    speed->addWidget(edRelay_speed);
    speed->addWidget(new QLabel(QStringLiteral("кПа/сек, не более"), relaySpeedPanel));
    maxRelaySpeedLabel = new QLabel(relaySpeedPanel);
    maxRelaySpeedLabel->setObjectName(QStringLiteral("lab_MaxSpeed"));
    speed->addWidget(maxRelaySpeedLabel);
    speed->addWidget(new QLabel(QStringLiteral("кПа/сек"), relaySpeedPanel));
    speed->addStretch(1);
    layout->addWidget(relaySpeedPanel);
    layout->addStretch(1);
    return panel;
}

QWidget* SetupView::BuildMethodsPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    methodsGrid = new QTableWidget(kMethodRows, 2, panel);
    methodsGrid->setObjectName(QStringLiteral("sg_MP"));
    methodsGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Название прибора"), QStringLiteral("Обозначение документа")});
    methodsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    methodsGrid->verticalHeader()->setDefaultSectionSize(20);
    // Each cell gets an item at once, because MethodsToGrid uses the items without testing for
    // null. This comes before the connect below, so creating them does not trigger
    // MethodsFromGrid.
    for (int r = 0; r < kMethodRows; ++r)
        for (int c = 0; c < 2; ++c) methodsGrid->setItem(r, c, new QTableWidgetItem);
    connect(methodsGrid, &QTableWidget::itemChanged, this, [this] {
        // MethodsToGrid also changes items. Without the test, its first setText would read the
        // half-filled grid back into methods_ and overwrite the rows not yet shown.
        if (!filling_) MethodsFromGrid();
    });
    layout->addWidget(methodsGrid);
    return panel;
}

void SetupView::ConnectChanges() {
    // Two groups of controls: document fields call OnDocumentEdited, settings of the run call
    // OnRunSettingEdited, which also recolours the readiness fields. These signals are emitted for
    // changes made by the program as well, which is why the handlers test filling_. A new control
    // that feeds the record has to be added to one of the lists, or its edits wait until something
    // else calls ApplyToDevice.
    for (ws::LabeledEdit* e :
         {amp_D1_SH_NUM, amp_CD_DATE, amp_CD_ORG, amp_CD_CRT_NUM, amp_CD_VERIF_POS, amp_CD_VERIF,
          amp_CD_CHEF_POS, amp_CD_CHEF, ed_Orvel_SN, ed_Temp, ed_Hum, ed_AtmPress, ed_IVTM_SN})
        connect(e, &ws::LabeledEdit::textChanged, this, [this] { OnDocumentEdited(); });
    for (QPlainTextEdit* m : {amp_CD_ADDRESS, CD_ET_AUX_LST})
        connect(m, &QPlainTextEdit::textChanged, this, [this] { OnDocumentEdited(); });
    // A change of choice emits toggled twice, once for the button switched off and once for the
    // one switched on, so the handler runs twice. ApplyToDevice can be repeated, so the second run
    // leaves the final state.
    for (QRadioButton* b : {primaryVerificationButton, rb_IsPeriodic, rb_IsCalib})
        connect(b, &QRadioButton::toggled, this, [this] { OnDocumentEdited(); });
    connect(cb_cDigits, &QComboBox::currentIndexChanged, this, [this] { OnDocumentEdited(); });
    // amp_CD_VRCOEFF is also a protocol field, but it belongs here because RecolourReadiness has
    // to run when it changes.
    for (ws::LabeledEdit* e : {ed_tRdy, ed_d_Rdy, amp_CD_VRCOEFF})
        connect(e, &ws::LabeledEdit::textChanged, this, [this] { OnRunSettingEdited(); });
    for (QLineEdit* e : {edRelay1_P, edRelay2_P, edRelay1_Hyst, edRelay2_Hyst, edRelay_speed})
        connect(e, &QLineEdit::textChanged, this, [this] { OnRunSettingEdited(); });
    for (QCheckBox* c : {cbHardMode, cbRelay_1, cbRelay_2})
        connect(c, &QCheckBox::toggled, this, [this] { OnRunSettingEdited(); });
}

// ---- tabs ---------------------------------------------------------------------

void SetupView::ShowPanel(int panel) {
    // An index without a panel is ignored and the shown panel stays.
    if (panel < 0 || panel >= static_cast<int>(panels.size())) return;
    stack_->setCurrentIndex(panel);
    for (size_t i = 0; i < tabHeaders.size(); ++i) {
        // The headers are plain labels, so the look of a selected tab is made here: sunken and
        // bold for the shown one, raised and normal for the others.
        const bool selected = static_cast<int>(i) == panel;
        tabHeaders[i]->setFrameShadow(selected ? QFrame::Sunken : QFrame::Raised);
        QFont f = tabHeaders[i]->font();
        f.setBold(selected);
        tabHeaders[i]->setFont(f);
    }
}

int SetupView::ShownPanel() const {
    return stack_->currentIndex();
}

// Serves the widgets on which the constructor and BuildPointsPanel installed this filter. A press
// on a header or on the strict mode text is consumed by returning true; other events go on to the
// base class.
bool SetupView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (size_t i = 0; i < tabHeaders.size(); ++i)
            if (watched == tabHeaders[i]) {
                ShowPanel(static_cast<int>(i));
                return true;
            }
        if (watched == strictModeLabel) {
            // toggle emits the checkbox's signal, so this click reaches OnRunSettingEdited just as
            // a click on the box does.
            cbHardMode->toggle();
            return true;
        }
    }
    return ViewBase::eventFilter(watched, event);
}

void SetupView::SetSetupEnabled(bool enabled) {
    // The tab headers are not part of the panels, so the operator can still switch tabs and look
    // at the settings while they are disabled.
    for (QWidget* panel : panels) ws::EnableTree(panel, enabled);
}

// ---- record ---------------------------------------------------------------------

void SetupView::MarkChanged() {
    session_.projectChanged = true;
}

void SetupView::OnDocumentEdited() {
    // The program is writing the controls and brings the record up to date itself. Going on would
    // read controls of which some still hold old values, and would mark the project as changed.
    if (filling_) return;
    ApplyToDevice();
    MarkChanged();
}

void SetupView::OnRunSettingEdited() {
    if (filling_) return;
    MarkChanged();
    ApplyToDevice();
    RecolourReadiness();
}

// Marks the corridor and the analysis factor in red while ReadinessValueUnset holds for them. It
// works from the texts and not from the record, so it can run before or after ApplyToDevice, but
// it must be called by hand after a fill under filling_.
void SetupView::RecolourReadiness() {
    SetRed(ed_d_Rdy->edit(), ReadinessValueUnset(ws::TextToFloat(ed_d_Rdy->text())));
    SetRed(amp_CD_VRCOEFF->edit(), ReadinessValueUnset(ws::TextToFloat(amp_CD_VRCOEFF->text())));
}

// Copies the document, run and relay controls and the grid's channels into the record, derives the
// dial gauge mode and validates the result. Each call rewrites the fields from the controls, so a
// value placed in one of these fields by other code lasts only until the next edit unless its
// control is updated too. The points are not part of it.
void SetupView::ApplyToDevice() {
    orvel::TDev& d = dev_;
    ws::SetFieldText(d.ambientTemperature, sizeof d.ambientTemperature, ed_Temp->text());
    ws::SetFieldText(d.ambientHumidity, sizeof d.ambientHumidity, ed_Hum->text());
    ws::SetFieldText(d.ambientPressure, sizeof d.ambientPressure, ed_AtmPress->text());
    ws::SetFieldText(d.protocolNumber, sizeof d.protocolNumber, amp_D1_SH_NUM->text());
    ws::SetFieldText(d.protocolDate, sizeof d.protocolDate, amp_CD_DATE->text());
    // Both flags 0 stand for a primary verification; the buttons are exclusive, so at most one
    // flag is 1.
    d.isCalibration = rb_IsCalib->isChecked() ? 1 : 0;
    d.isPeriodic = rb_IsPeriodic->isChecked() ? 1 : 0;

    ApplyReferenceEquipment();

    const float readySeconds = ws::TextToFloat(ed_tRdy->text());
    // The fraction is cut off and the value is limited to 2000000000 before the cast, because a
    // float beyond the int32_t range (up to 2147483647) makes the conversion undefined. So 3e9
    // gives 2000000000, while 0, a negative number, infinity or NaN gives 0.
    d.readyTime = std::isfinite(readySeconds) && readySeconds > 0
                      ? static_cast<int32_t>(std::min(readySeconds, 2.0e9f))
                      : 0;
    d.readyCorridor = ws::TextToFloat(ed_d_Rdy->text());
    d.analysisFactor = ws::TextToFloat(amp_CD_VRCOEFF->text());
    d.strictMode = cbHardMode->isChecked() ? 1 : 0;
    // currentIndex is -1 when nothing is selected, which is stored as 0 decimals.
    d.tableDecimals = std::max(cb_cDigits->currentIndex(), 0);
    host::ApplyReadinessSettings(d);

    // The channels come before the dial gauge scan and the validation below, which both read
    // dev_.dut.
    for (int j = 0; j < kChannels; ++j) deviceGrid->ApplyChannel(j);

    d.relay1Selected = cbRelay_1->isChecked() ? 1 : 0;
    d.relay2Selected = cbRelay_2->isChecked() ? 1 : 0;
    d.relay1Nominal = ws::EditToFloat(edRelay1_P);
    d.relay2Nominal = ws::EditToFloat(edRelay2_P);
    d.relay1Hysteresis = ws::EditToFloat(edRelay1_Hyst);
    d.relay2Hysteresis = ws::EditToFloat(edRelay2_Hyst);
    d.relayCheckSpeed = ws::EditToFloat(edRelay_speed);

    // One enabled channel with a dial gauge puts the whole record into dial gauge mode. A disabled
    // channel does not count, whatever its signal type.
    bool dial = false;
    for (const orvel::TDeviceUnderTest& dut : d.dut)
        if (dut.enabled && dut.signalType == ORVEL_SIGNAL_DIAL_GAUGE) dial = true;
    d.dialGaugeMode = dial ? 1 : 0;
    // Last, since it checks the finished record and may replace rangeBase and rangeSpan.
    ValidateParameters();
}

void SetupView::ApplyReferenceEquipment() {
    // The calibrator, the external module when it is identified, then the
    // operator's list; a part that is missing leaves no separator behind.
    QStringList parts;
    // This text carries its prefix already: OnLibraryEvent writes it as "Orvel №" or "Brask №"
    // with the serial number.
    if (!ed_Orvel_SN->text().isEmpty()) parts << ed_Orvel_SN->text();
    if (dev_.extIdentified) parts << QStringLiteral("Tulm №") + QString::number(dev_.extSerial);
    const QString aux = CD_ET_AUX_LST->toPlainText();
    // A list of nothing but blanks counts as missing, but a list that is used goes in as typed,
    // with its spaces and line breaks.
    if (!aux.trimmed().isEmpty()) parts << aux;
    // Calibrator "Orvel №12", module serial 7 and an empty list give "Orvel №12, Tulm №7"; the
    // list alone gives just its own text.
    QString equipment = parts.join(QStringLiteral(", "));
    equipment.remove('\r');
    ws::SetFieldText(dev_.referenceEquipment, sizeof dev_.referenceEquipment, equipment);
}

// The counterpart of ApplyToDevice for channels, relays and template only. The document and
// readiness fields are not refilled from the record; their controls are the source. A change in
// the record that should survive has to be shown here before ApplyToDevice next runs.
void SetupView::RefreshFromDevice() {
    // The previous state is put back at the end, so a caller that is itself filling controls stays
    // protected after this call.
    const bool wasFilling = filling_;
    filling_ = true;
    for (int j = 0; j < kChannels; ++j) deviceGrid->ShowChannel(j);
    cbRelay_1->setChecked(dev_.relay1Selected != 0);
    cbRelay_2->setChecked(dev_.relay2Selected != 0);
    edRelay1_P->setText(FloatText(dev_.relay1Nominal));
    edRelay2_P->setText(FloatText(dev_.relay2Nominal));
    edRelay1_Hyst->setText(FloatText(dev_.relay1Hysteresis));
    edRelay2_Hyst->setText(FloatText(dev_.relay2Hysteresis));
    edRelay_speed->setText(FloatText(dev_.relayCheckSpeed));
    // The highest speed shown is 0.2 % of the calibrator's span per second: limits of 0 and 600
    // give 600 * 0.002 = 1.2.
    maxRelaySpeedLabel->setText(ws::FormatValue((dev_.upperLimit - dev_.lowerLimit) * 0.002f, 3));
    relaySpeedPanel->setVisible(!session_.isOrvel);
    ShowTemplate();
    filling_ = wasFilling;
}

// Checks the record as it stands, shows the message and returns the verdict, which is also kept in
// parametersValid_. It does not read the controls, so edits have to be applied first.
bool SetupView::ValidateParameters() {
    const ParameterCheck check = CheckParameters(dev_);
    errorLabel->setText(check.Message());
    // The range is stored as soon as the range check itself passes, even if another check fails.
    // Otherwise the last good range stays in the record.
    if (check.rangeCode == kRangeOk) {
        dev_.rangeBase = check.rangeBase;
        dev_.rangeSpan = check.rangeSpan;
    }
    parametersValid_ = check.Valid();
    return parametersValid_;
}

// Brings the grid's edit into the record and then sets the point list's range from the checked
// common range. ApplyToDevice must come first, because its validation refreshes rangeBase and
// rangeSpan: a base of 100 and a span of 500 give the range 100 to 600.
void SetupView::OnGridEdited(int channel) {
    ApplyToDevice();
    // An index outside the channels, or a channel that is switched off, gives the point list no
    // new range; the record has been updated by then all the same.
    if (channel < 0 || channel >= kChannels || !dev_.dut[channel].enabled) return;
    // The point list shows kPa, as its column says, whatever the unit.
    if (parametersValid_ || CheckParameters(dev_).rangeCode == kRangeOk)
        pointList->SetRange(dev_.rangeBase + dev_.rangeSpan, dev_.rangeBase);
    host::ApplyReadinessSettings(dev_);
    MarkChanged();
}

// Fills the grid and the point list in a step of its own after construction, when their callbacks
// are already in place.
void SetupView::InitView() {
    deviceGrid->InitGrid();
    pointList->InitList();
}

// Takes the kPa limits of the enabled channel with the highest index. With channel 0 at 0 to 100
// and channel 2 at 0 to 600, both enabled, the list gets 0 to 600.
void SetupView::RangeFromChannels() {
    float upper = 0;
    float lower = 0;
    bool any = false;
    for (const orvel::TDeviceUnderTest& d : dev_.dut)
        if (d.enabled) {
            upper = d.upperLimitKpa;
            lower = d.lowerLimitKpa;
            any = true;
        }
    // With no channel enabled the point list keeps its range; passing the two zeros on would wipe
    // it.
    if (any) pointList->SetRange(upper, lower);
}

// ---- library notifications ---------------------------------------------------

void SetupView::OnLibraryEvent(int kind, int detail, intptr_t) {
    // The notice "parameters written" counts once, when it is sent, not on
    // every message while it is still the last notice.
    const bool paramsWritten =
        kind == ORVEL_MSG_CHANGE && detail == ORVEL_NOTICE_HART_PARAMS_WRITTEN &&
        dev_.noticeCode == ORVEL_NOTICE_HART_PARAMS_WRITTEN && dev_.errorCode != detail;
    // After these events the record holds values that did not come from the controls. They have to
    // be shown before the next ApplyToDevice, which would otherwise write the old control values
    // back over them.
    if (kind == ORVEL_MSG_HART_SEARCH_DONE || kind == ORVEL_MSG_SETTINGS_READ || paramsWritten) {
        RefreshFromDevice();
        // RefreshFromDevice has put the flag back to its former state, so it is set again here.
        // Otherwise writing the calibrator's number would run OnDocumentEdited and mark the
        // project as changed.
        filling_ = true;
        ed_Orvel_SN->setText(
            (session_.isOrvel ? QStringLiteral("Orvel №") : QStringLiteral("Brask №")) +
            ws::FieldText(dev_.serialNumber, sizeof dev_.serialNumber));
        filling_ = false;
        // Filled by the program, so no change handler rebuilt it: the run's
        // reference equipment must still name the calibrator.
        ApplyReferenceEquipment();
    }
    // The external module's identification and serial number are part of the reference equipment
    // text, so the text is rebuilt when they arrive.
    if (kind == ORVEL_MSG_EXTERNAL_INFO) ApplyReferenceEquipment();
    if (kind == ORVEL_MSG_SETTINGS_READ) {
        RefreshFromDevice();
        host::ApplyReadinessSettings(dev_);
    }
    if (paramsWritten)
        for (int j = 0; j < kChannels; ++j)
            deviceGrid->ShowChannel(j, DeviceGrid::Shown::HartParamsWritten);
    // Comes after the general refresh above, because it changes the channel records and then shows
    // them itself.
    if (kind == ORVEL_MSG_HART_SEARCH_DONE) TakeFoundHartDevices();
    // The channel number comes from the record and is checked before it serves as an index.
    if (kind == ORVEL_MSG_HART_INFO_READ && dev_.hartChannel >= 0 && dev_.hartChannel < kChannels)
        deviceGrid->ShowChannel(dev_.hartChannel, DeviceGrid::Shown::HartInfoRead);
}

// Copies what the search found into the channel records: name, serial number, limits and unit. It
// works on the record directly and then shows it, without calling ApplyToDevice, which would first
// bring the grid's old contents back.
void SetupView::TakeFoundHartDevices() {
    bool found = false;
    for (int i = 0; i < kChannels; ++i) {
        const orvel::THartDev& h = dev_.hart[i];
        // A channel where nothing answered keeps the settings it had.
        if (!h.present) continue;
        orvel::TDeviceUnderTest& d = dev_.dut[i];
        // A found device switches its channel on, also where the operator had left it off.
        d.enabled = 1;
        ws::SetFieldText(d.name, sizeof d.name, ws::FieldText(h.modelName, sizeof h.modelName));
        ws::SetFieldText(d.serial, sizeof d.serial, QString::number(h.deviceId));
        d.lowerLimit = h.lowerRangeValue;
        d.upperLimit = h.upperRangeValue;
        // A unit the table does not hold keeps the record's unit.
        const int hartUnit = host::PressureUnitOfHartCode(h.rangeUnits);
        // hartUnit is negative for a code that is not in the table. The limits above are taken
        // over even then, and are read in the unit already in the record.
        if (hartUnit >= 0)
            ws::SetFieldText(d.unit, sizeof d.unit, QString::fromUtf8(DeviceUnit(hartUnit).name));
        // The limits in kPa follow the new limits and unit, or the range
        // check would compare the old ones.
        d.kpaFactor = DeviceUnit(DeviceUnitIndex(ws::FieldText(d.unit, sizeof d.unit))).kpaFactor;
        // With a unit whose factor is 100, limits of 0 and 6 become 0 and 600 kPa.
        d.lowerLimitKpa = d.lowerLimit * d.kpaFactor;
        d.upperLimitKpa = d.upperLimit * d.kpaFactor;
        // Runs for each device found, so the point list ends up with the range of the last one.
        pointList->SetRange(d.upperLimitKpa, d.lowerLimitKpa);
        found = true;
    }
    // The grid shows what was just read.
    if (found)
        for (int i = 0; i < kChannels; ++i)
            deviceGrid->ShowChannel(i, DeviceGrid::Shown::HartSearchDone);
    // The new limits have not passed through ApplyToDevice, so the error line, the common range
    // and parametersValid_ are brought up to date here.
    ValidateParameters();
    // What a search reads is the bench's, not the operator's edit: the
    // project counts as changed only when the operator edits it.
    host::ApplyReadinessSettings(dev_);
}

void SetupView::ReadHartDevices() {
    // As the HART view's search: the module's channel states are read by
    // the search itself, so before the first search the count of usable
    // channels is 0 and would refuse every read; only a missing module
    // leaves nothing to read.
    if (dev_.moduleFitted == 0) {
        ws::ShowMessageText(QStringLiteral("Нет подключенных устройств!"), false);
        return;
    }
    // Starts the search only. Its results are taken when OnLibraryEvent receives
    // ORVEL_MSG_HART_SEARCH_DONE.
    StartTask(ORVEL_TASK_HART_SEARCH);
}

// ---- ambient meter ----------------------------------------------------------------

QString SetupView::SettingsFileName() const {
    return ws::FindConfigFile(QStringLiteral("arm_orvel.ini"), session_.programFolder);
}

// Reads temperature, humidity and pressure from the meter with the serial number typed in
// ed_IVTM_SN. The fields are written only after a complete reading; the other outcomes show a
// message and leave them as they were.
void SetupView::ReadAmbientConditions() {
    const QString library = AmbientLibraryName(SettingsFileName());
    const AmbientReading reading = ReadAmbientMeter(library, ed_IVTM_SN->text().toLatin1());
    switch (reading.outcome) {
        case AmbientReading::LibraryMissing:
            ws::ShowMessageText(QStringLiteral("Библиотека %1 не найдена").arg(library), false);
            return;
        case AmbientReading::FunctionMissing:
            ws::ShowMessageText(
                QStringLiteral("В библиотеке %1 нет функции EKSIS_USB_Read").arg(library), false);
            return;
        case AmbientReading::NoReading:
            // What the operator typed stays (no reading is no reason to lose
            // it), but it must not pass for a fresh reading.
            ws::ShowMessageText(QStringLiteral("ИВТМ-7M не ответил: значения не изменены"), false);
            return;
        case AmbientReading::Ok:
            break;
    }
    // filling_ is not set on purpose of effect: a changed text runs OnDocumentEdited, which puts
    // the reading into the record and marks the project as changed.
    ed_Temp->setText(AmbientValueText(reading.temperature));
    ed_Hum->setText(AmbientValueText(reading.humidity));
    ed_AtmPress->setText(AmbientValueText(reading.pressure));
}

// ---- template ---------------------------------------------------------------------

QString SetupView::TemplatePath() const {
    // Without a name the result is an empty string and not the bare folder, so a caller can tell
    // that there is no template.
    if (templateName_.isEmpty()) return QString();
    // No separator is added: each assignment to templateFolder_ in this class ends it with a
    // slash, and a new one has to do the same.
    return templateFolder_ + templateName_;
}

// Takes an existing *.xls or *.ods file as the template, with the suffix in any letter case, and
// otherwise shows a message and changes nothing. It does not mark the project as changed, because
// loading a project uses it too; ChooseTemplate does that itself.
bool SetupView::SetTemplate(const QString& path) {
    const QFileInfo file(path);
    const QString suffix = file.suffix().toLower();
    // isFile also refuses a folder whose name happens to end in ".xls".
    if (!file.isFile() || (suffix != QStringLiteral("xls") && suffix != QStringLiteral("ods"))) {
        ws::ShowMessageText(
            QStringLiteral("Шаблон протокола должен быть файлом *.xls или *.ods:\n%1").arg(path),
            false);
        return false;
    }
    templateFolder_ = file.absolutePath() + '/';
    templateName_ = file.fileName();
    ShowTemplate();
    return true;
}

void SetupView::ShowTemplate() {
    edTemplateName->setText(templateName_);
    const QString folder = templateFolder_;
    // A folder of more than 50 characters is shown as its first 10, five dots and its last 36,
    // which makes 51 in all; the tooltip has the full text.
    templateFolderLabel->setText(
        folder.size() > 50 ? folder.left(10) + QStringLiteral(".....") + folder.right(36) : folder);
    templateFolderLabel->setToolTip(folder);
}

void SetupView::ChooseTemplate() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Выбор шаблона"), templateFolder_,
                                     QStringLiteral("Шаблоны протоколов (*.xls *.ods)"));
    // An empty path means that the operator cancelled the dialog.
    if (path.isEmpty()) return;
    if (SetTemplate(path)) MarkChanged();
}

// ---- document data and methods ----------------------------------------------------

std::vector<std::pair<QString, QString>> SetupView::DocumentPairs() const {
    std::vector<std::pair<QString, QString>> pairs;
    // Makes the protocol key from the control's object name by replacing the four characters
    // "amp_" with "&": "amp_CD_DATE" becomes "&CD_DATE". A control passed to it must therefore
    // have a name that begins with that prefix.
    auto add = [&](const QWidget* control, const QString& text) {
        QString key = control->objectName();
        key.replace(0, 4, QStringLiteral("&"));
        QString value = text;
        value.remove('\r');
        pairs.emplace_back(key, value);
    };
    // The pairs keep the order of these calls, as they are collected in a vector.
    add(amp_D1_SH_NUM, amp_D1_SH_NUM->text());
    add(amp_CD_DATE, amp_CD_DATE->text());
    add(amp_CD_ORG, amp_CD_ORG->text());
    add(amp_CD_CRT_NUM, amp_CD_CRT_NUM->text());
    add(amp_CD_ADDRESS, amp_CD_ADDRESS->toPlainText());
    add(amp_CD_VERIF_POS, amp_CD_VERIF_POS->text());
    add(amp_CD_VERIF, amp_CD_VERIF->text());
    add(amp_CD_CHEF_POS, amp_CD_CHEF_POS->text());
    add(amp_CD_CHEF, amp_CD_CHEF->text());
    add(amp_CD_VRCOEFF, amp_CD_VRCOEFF->text());
    return pairs;
}

QString SetupView::DocumentFor(const QString& deviceName) const {
    return methods_.DocumentFor(deviceName);
}

// Reads the whole table again, whichever cell was changed, so methods_ matches the grid after each
// edit. A cell without an item counts as empty text.
void SetupView::MethodsFromGrid() {
    for (int r = 0; r < kMethodRows; ++r) {
        MethodRow& row = methods_.Rows()[static_cast<size_t>(r)];
        row.devices = methodsGrid->item(r, 0) ? methodsGrid->item(r, 0)->text() : QString();
        row.document = methodsGrid->item(r, 1) ? methodsGrid->item(r, 1)->text() : QString();
    }
}

void SetupView::MethodsToGrid() {
    // Keeps the itemChanged handler from copying the grid back into methods_ while the rows are
    // being written.
    filling_ = true;
    for (int r = 0; r < kMethodRows; ++r) {
        const MethodRow& row = methods_.Rows()[static_cast<size_t>(r)];
        methodsGrid->item(r, 0)->setText(row.devices);
        methodsGrid->item(r, 1)->setText(row.document);
    }
    // Unlike RefreshFromDevice, this clears the flag outright, so a caller that is still filling
    // controls has to set it again afterwards.
    filling_ = false;
}

QString SetupView::MethodsFileName() const {
    return ws::FindConfigFile(QStringLiteral("mp.ini"), session_.programFolder);
}

// ---- project ----------------------------------------------------------------------

int SetupView::LoadSaveProject(bool save) {
    // Loading and saving share this method, which returns 0 when done and -1 when refused or
    // failed. Loading without a file is a valid case and goes through the same steps with an empty
    // name.
    if (!save && !QFileInfo::exists(session_.projectFileName)) {
        // A missing project is not an error: no project is open and the
        // set-up takes its defaults. (A bare default name here would later
        // be saved into whatever the current directory is.)
        session_.projectFileName.clear();
    }
    // Where to save an unnamed project is for the operator to say.
    if (save && session_.projectFileName.isEmpty()) return -1;
    // Tested before the record or the file is touched, so a refused save leaves both as they are.
    if (save && ws::IsReadOnlyFile(session_.projectFileName)) return -1;

    ws::IniFile ini(session_.projectFileName);
    if (!save) {
        // Values a project brings are held to what the set-up takes when
        // typed; nothing of a project that has others is loaded.
        const QString problem = ProblemInDevices(ini);
        // The check precedes the first change to a control, so after a refusal the set-up still
        // shows what it had.
        if (!problem.isEmpty()) {
            ws::ShowMessageText(
                QStringLiteral("Проект %1 не открыт: %2.").arg(session_.projectFileName, problem));
            return -1;
        }
    }
    // The device sections are written from the record, so it has to match the controls before
    // LoadSaveOwnSections runs.
    if (save) ControlsToRecord();
    // Set for loading only: the controls are restored one after another, and their handlers would
    // otherwise apply a mixture of old and new values after each one.
    filling_ = !save;
    ws::SaveLoadComponent(ini, save ? ws::kSaveState : ws::kLoadState, this);
    // A combo box without its key is restored to its first item, which for
    // the decimals would round every number of the tables away.
    if (!save && !ini.ValueExists(ws::ComponentSection(cb_cDigits), cb_cDigits->objectName()))
        cb_cDigits->setCurrentIndex(kDefaultTableDecimals);
    filling_ = false;
    // The restored controls reach the record before the record's own
    // sections are read over it and shown.
    if (!save) ApplyToDevice();
    // On loading, this reads over the record that was just built from the restored controls. The
    // relay values must already be in it, since RefreshFromDevice below writes them from the
    // record back into the controls.
    LoadSaveOwnSections(ini, save);
    // A failed write returns here, before projectChanged is cleared, so the project still counts
    // as changed.
    if (save && !ini.UpdateFile()) return -1;
    if (!save) {
        // First the loaded channels are shown, then the controls are applied again, so that
        // derived values such as the dial gauge mode and the range check follow the loaded
        // channels. The colours come separately, because the fill ran without handlers.
        RefreshFromDevice();
        ApplyToDevice();
        RecolourReadiness();
    }
    // Cleared after the steps above, so that a change mark set on the way does not remain.
    session_.projectChanged = false;
    ShowProjectFileName();
    return 0;
}

// Handles what the general control state does not cover: the channel records, the points, the
// methods table and the template. Saving and loading use the same section names from
// project_sections.
void SetupView::LoadSaveOwnSections(ws::IniFile& ini, bool save) {
    for (int j = 0; j < kChannels; ++j) {
        if (save)
            SaveDevice(ini, j, dev_.dut[j]);
        else
            LoadDevice(ini, j, dev_.dut[j]);
    }
    pointList->LoadSave(ini, save);

    // The methods table lives in a file of its own whose name does not depend on the project, so
    // opening another project does not bring other methods.
    const QString methodsFile = MethodsFileName();
    if (save) {
        MethodsFromGrid();
        // A failure here is reported but does not stop the save of the project itself.
        if (!methods_.Save(methodsFile))
            ws::ShowMessageText(QStringLiteral("Невозможно сохранить ") + methodsFile, false);
    } else {
        methods_.Load(methodsFile);
        MethodsToGrid();
    }

    const QString section = project::TemplateSection();
    if (save) {
        ini.WriteString(section, project::TemplateFolderKey(), templateFolder_);
        ini.WriteString(section, project::TemplateNameKey(), templateName_);
    } else {
        // The folder has no default: an old project without the key gives an empty text, which the
        // test below turns into the default template.
        const QString folder = ini.ReadString(section, project::TemplateFolderKey(), QString());
        const QString name =
            ini.ReadString(section, project::TemplateNameKey(), kDefaultTemplateName);
        // The default is set first and replaced only by a template that SetTemplate accepts, so a
        // refused file does not leave the previous project's template in place.
        templateFolder_ = session_.dataFolder + QStringLiteral("/template_xml/");
        templateName_ = kDefaultTemplateName;
        // A project may come from anywhere: only an existing spreadsheet
        // file is taken; anything else leaves the default template.
        const QFileInfo file(folder + name);
        // A missing file is passed over without a message. An existing one of the wrong type goes
        // to SetTemplate, which reports it and keeps the default.
        if (!folder.isEmpty() && file.exists()) SetTemplate(file.filePath());
        // SetTemplate shows just the template it accepts, so the default needs this call.
        ShowTemplate();
    }
}

void SetupView::ShowProjectFileName() {
    // An empty name stands for a project not saved yet, as LoadSaveProject leaves it when the file
    // does not exist.
    projectFileLabel->setText(QStringLiteral("Файл проекта: ") +
                              (session_.projectFileName.isEmpty()
                                   ? QStringLiteral("не сохранён")
                                   : QFileInfo(session_.projectFileName).absoluteFilePath()));
}

}  // namespace arm
