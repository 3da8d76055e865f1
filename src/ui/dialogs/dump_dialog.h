#pragma once

#include "core/files/dump_writer.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QToolButton;

// "Dump to file settings": whether the dump runs, its start and finish, its
// file, its interval and what the file holds. One instance lives for the
// whole run and keeps whatever the operator left in its controls, after
// Cancel too; the main window copies the settings out after OK only. It is
// created after the program folder is known: the file name starts as the
// program folder followed by "dump.txt".
class DumpDialog : public QDialog {
    Q_OBJECT
public:
    // The start and finish the dialog first shows: a day in the past, so a
    // dump enabled without setting them writes its header and no line.
    static const QDate InitialDate;
    static const QTime InitialStartTime;  // 12:00:00
    static const QTime InitialFinishTime; // 13:00:00
    static const QString FileFilter;

    explicit DumpDialog(QWidget* parent = nullptr);

    bool dumpEnabled() const;
    int intervalSeconds() const;
    QDateTime startAt() const;
    QDateTime finishAt() const;
    // The settings as the controls hold them.
    DumpSettings settings() const;

    QTabWidget* pages;
    QWidget* generalPage;
    QWidget* contentsPage;
    QCheckBox* enableCheck;
    QLabel* startCaption;
    QDateEdit* startDateEdit;
    QTimeEdit* startTimeEdit;
    QToolButton* nowButton;
    QLabel* finishCaption;
    QDateEdit* finishDateEdit;
    QTimeEdit* finishTimeEdit;
    QLabel* fileCaption;
    QLineEdit* fileNameEdit;
    QToolButton* browseButton;
    QLabel* intervalCaption;
    QSpinBox* intervalSpin;
    QLabel* intervalUnitCaption;
    QGroupBox* headerGroup;
    QCheckBox* headStartDateCheck;
    QCheckBox* headStartTimeCheck;
    QCheckBox* headFinishDateCheck;
    QCheckBox* headFinishTimeCheck;
    QCheckBox* headUnitsCheck;
    QGroupBox* bodyGroup;
    QCheckBox* bodyTimeCheck;
    QCheckBox* bodySetCheck;
    QCheckBox* bodyReadCheck;
    QCheckBox* bodyTotalizerCheck;
    QLabel* unitsCaption;
    QComboBox* unitsBox;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    // "Now": the start becomes the current date and time (whole seconds),
    // and the finish follows it if it lay before.
    void startNow();
    // After a change of the start: a finish before the start is moved to the
    // start. Changes of the finish are not checked.
    void keepFinishAfterStart();
    // The browse button: a save dialog for the file name.
    void chooseFileName();

private:
    void setStart(const QDateTime& start);
};
