/*
 * Edits one sequence step: its mode in a combo box, its level on a scroll bar in tenths of a
 * percent mirrored as text, and its time in seconds in a spin box. The caller calls presetStep,
 * runs exec, and after OK calls readStep, which writes only these three fields into the step it is
 * given.
 */
#include "dialogs/step_parameters_dialog.h"

#include "device/reference_tables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

TDlg_SeqPar::TDlg_SeqPar(QWidget* parent) : QDialog(parent) {
    setObjectName("Dlg_SeqPar");
    setWindowTitle("Step Parameters");

    Label1 = new QLabel("Step Mode: ", this);
    Label1->setObjectName("Label1");
    CBStepMode = new QComboBox(this);
    CBStepMode->setObjectName("CBStepMode");
    // The position of a name in StepModeNames is the step's Kind.
    for (const char* name : StepModeNames)
        CBStepMode->addItem(QString::fromUtf8(name));
    Label1->setBuddy(CBStepMode);

    Label2 = new QLabel("Output Level [% of FS]:", this);
    Label2->setObjectName("Label2");
    SBLevel = new QScrollBar(Qt::Horizontal, this);
    SBLevel->setObjectName("SBLevel");
    // 0 to 1000 tenths is 0.0 to 100.0 %. An arrow moves the level by 0.1 % and a page step by 1.0
    // %.
    SBLevel->setRange(0, 1000);
    SBLevel->setSingleStep(1);
    SBLevel->setPageStep(10);
    SBLevel->setMinimumWidth(220);
    EDLevel = new QLineEdit(this);
    EDLevel->setObjectName("EDLevel");
    // Read-only and without focus, it only mirrors the scroll bar.
    EDLevel->setReadOnly(true);
    EDLevel->setFocusPolicy(Qt::NoFocus);
    EDLevel->setAlignment(Qt::AlignRight);
    EDLevel->setMaximumWidth(70);
    Label2->setBuddy(SBLevel);

    Label3 = new QLabel("Step Time [sec]:", this);
    Label3->setObjectName("Label3");
    SpinStepTime = new QSpinBox(this);
    SpinStepTime->setObjectName("SpinStepTime");
    // Only whole numbers within the range can be typed; a text left
    // incomplete goes back to the last valid number.
    SpinStepTime->setRange(1, 65535);
    SpinStepTime->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    Label3->setBuddy(SpinStepTime);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CBStepMode, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(SBLevel, 1, 1);
    grid->addWidget(EDLevel, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(SpinStepTime, 2, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(SBLevel, &QScrollBar::valueChanged, this, &TDlg_SeqPar::SBLevelChange);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Commits typed text that has not yet been confirmed, so readStep reads the number on
        // screen.
        SpinStepTime->interpretText();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the text for the starting value, since the scroll bar has sent no change yet.
    SBLevelChange();
}

void TDlg_SeqPar::SBLevelChange() {
    EDLevel->setText(QString::asprintf("%3.1f", SBLevel->value() * 0.1));
}

void TDlg_SeqPar::presetStep(const SequenceStep& step) {
    // A Kind with no entry in the list leaves no mode selected, and readStep then keeps the step's
    // own Kind.
    CBStepMode->setCurrentIndex(step.Kind < CBStepMode->count() ? step.Kind : -1);
    SBLevel->setValue(step.Level);
    // Called directly because setValue sends no change when the value is already the same.
    SBLevelChange();
    // Out-of-range values are clamped by the spin box: a Time of 0 shows, and is read back, as 1.
    SpinStepTime->setValue(step.Time);
}

void TDlg_SeqPar::readStep(SequenceStep& step) const {
    if (CBStepMode->currentIndex() >= 0)
        step.Kind = uint8_t(CBStepMode->currentIndex());
    // Both values fit 16 bits: the level ranges over 0..1000 and the time over 1..65535.
    step.Level = uint16_t(SBLevel->value());
    step.Time = uint16_t(SpinStepTime->value());
}
