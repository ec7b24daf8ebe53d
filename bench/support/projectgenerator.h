// Generates data page projects for the benchmarks. The largest project has
// 128 pages whose lines assign every byte of a 65,536-byte V memory (PLC
// "GENERIC", version "65536") with a mix of widths and literal forms, about
// one megabyte of page text; smaller ones take the first pages of it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace projectgenerator {

constexpr int fullPageCount = 128;
constexpr int bytesPerPage = 512; // 128 pages x 512 bytes = 65,536

// The text of page `index` (0-based) of the largest project: lines that
// assign V bytes index * 512 .. index * 512 + 511, each exactly once.
QString pageText(int index);

// Global symbols the pages use, as name and text pairs.
QList<QPair<QString, QString>> symbols();

// Creates a project file at `projectPath` (which must not exist) holding the
// first `pageCount` pages of the largest project and its symbols, written
// through the project store. False when the store refused anything.
bool writeProject(const QString &projectPath, int pageCount);

// Compiles the project into `block`; false when the compile reports errors.
bool compileProject(const QString &projectPath, QByteArray *block);

} // namespace projectgenerator
