// Prints what the workbook reader makes of a file, as JSON on standard output, for
// comparing it with other readers: {"opened": bool, "active": index, "sheets": [{"name",
// "cells": [[row, column, text], ...]}]}, rows and columns from 1, each cell's text as the
// program shows it.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "platform/workbook.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: workbook_dump FILE\n");
    return 2;
  }
  platform::Workbook wb;
  QJsonObject out;
  out[QStringLiteral("opened")] = wb.open(QString::fromLocal8Bit(argv[1]));
  QJsonArray sheets;
  int active = -1;
  for (int s = 1; s <= wb.sheetCount(); ++s) {
    const platform::Worksheet* sheet = wb.sheet(s);
    if (sheet == wb.activeSheet()) active = s - 1;
    QJsonArray cells;
    sheet->forEachCell([&](int row, int column, const platform::WorkbookValue& v) {
      cells.append(QJsonArray{row, column, platform::valueText(v)});
    });
    sheets.append(QJsonObject{{QStringLiteral("name"), sheet->name()}, {QStringLiteral("cells"), cells}});
  }
  out[QStringLiteral("active")] = active;
  out[QStringLiteral("sheets")] = sheets;
  const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
  std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
  std::fputc('\n', stdout);
  return 0;
}
