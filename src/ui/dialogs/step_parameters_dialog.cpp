/*
 * Builds the Step Parameters dialog in code: a combo box for the step kind, a scroll bar for the
 * output level with a read-only text beside it, and a spin box for the step time. presetStep fills
 * the controls from a sequence step before the dialog is shown, and readStep copies them back
 * after OK. showLevel keeps the text in step with the bar, which counts tenths of a percent.
 */
#include "ui/dialogs/step_parameters_dialog.h"

#include "core/device/reference_tables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

StepParametersDialog::StepParametersDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Dlg_SeqPar");
    setWindowTitle("Step Parameters");

    kindCaption = new QLabel("Step Mode: ", this);
    kindCaption->setObjectName("Label1");
    kindBox = new QComboBox(this);
    kindBox->setObjectName("CBStepMode");
    // Each name's list position is the kind value that readStep stores, so the names follow the
    // StepModeNames order.
    for (const char* name : StepModeNames)
        kindBox->addItem(QString::fromUtf8(name));
    kindCaption->setBuddy(kindBox);

    levelCaption = new QLabel("Output Level [% of FS]:", this);
    levelCaption->setObjectName("Label2");
    levelBar = new QScrollBar(Qt::Horizontal, this);
    levelBar->setObjectName("SBLevel");
    // A value of 1000 is 100.0 %, and a page step of 10 moves the level by 1 %.
    levelBar->setRange(0, 1000);
    levelBar->setSingleStep(1);
    levelBar->setPageStep(10);
    levelBar->setMinimumWidth(220);
    levelEdit = new QLineEdit(this);
    levelEdit->setObjectName("EDLevel");
    levelEdit->setReadOnly(true);
    levelEdit->setFocusPolicy(Qt::NoFocus);
    levelEdit->setAlignment(Qt::AlignRight);
    levelEdit->setMaximumWidth(70);
    levelCaption->setBuddy(levelBar);

    periodCaption = new QLabel("Step Time [sec]:", this);
    periodCaption->setObjectName("Label3");
    periodSpin = new QSpinBox(this);
    periodSpin->setObjectName("SpinStepTime");
    // Only whole numbers within the range can be typed; a text left
    // incomplete goes back to the last valid number.
    periodSpin->setRange(1, 65535);
    periodSpin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    periodCaption->setBuddy(periodSpin);

    okButton = new QPushButton("OK", this);
    okButton->setObjectName("OKBtn");
    okButton->setDefault(true);
    cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(kindCaption, 0, 0);
    grid->addWidget(kindBox, 0, 1, 1, 2);
    grid->addWidget(levelCaption, 1, 0);
    grid->addWidget(levelBar, 1, 1);
    grid->addWidget(levelEdit, 1, 2);
    grid->addWidget(periodCaption, 2, 0);
    grid->addWidget(periodSpin, 2, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(levelBar, &QScrollBar::valueChanged, this, &StepParametersDialog::showLevel);
    connect(okButton, &QPushButton::clicked, this, [this] {
        // interpretText commits a number that is typed but not yet taken, so OK pressed while
        // editing keeps it for readStep.
        periodSpin->interpretText();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the text for the starting position 0, for which the bar has not sent valueChanged.
    showLevel();
}

void StepParametersDialog::showLevel() {
    // For example, position 457 shows 45.7 and position 5 shows 0.5.
    levelEdit->setText(QString::asprintf("%3.1f", levelBar->value() * 0.1));
}

void StepParametersDialog::presetStep(const SequenceStep& step) {
    // A kind beyond the list sets index -1, so no entry is chosen and readStep keeps the step's
    // stored kind.
    kindBox->setCurrentIndex(step.kind < kindBox->count() ? step.kind : -1);
    levelBar->setValue(step.level);
    // Called here because setValue sends no change when the bar already holds this level.
    showLevel();
    // The spin box keeps values within 1 to 65535, so a stored time of 0 is shown as 1 and read
    // back as 1.
    periodSpin->setValue(step.time);
}

void StepParametersDialog::readStep(SequenceStep& step) const {
    if (kindBox->currentIndex() >= 0)
        step.kind = uint8_t(kindBox->currentIndex());
    step.level = uint16_t(levelBar->value());
    step.time = uint16_t(periodSpin->value());
}
