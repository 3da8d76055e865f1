#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// The bytes of a string literal, NUL bytes inside it included (not the
// terminating one).
template <qsizetype Size> QByteArray literalBytes(const char (&text)[Size]) {
    return QByteArray(text, Size - 1);
}

// The bytes of a file, empty when it cannot be read.
inline QByteArray readFileBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes as the whole file; a test fails when it cannot.
inline void writeFileBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
