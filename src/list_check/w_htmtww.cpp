#include "list_check/w_htmtww.h"

#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "common/list_routines.h"
#include "list_check/htt1_store.h"
#include "list_check/w_jbz.h"
#include "platform/datawindow.h"
#include "platform/resize.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/transaction.h"

namespace list_check {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");

// A date box: nothing typed, a day, or a text that is no day (incomplete or impossible).
struct TypedDay {
  bool empty = true;
  QDate day;  // invalid when the text is no day
};

TypedDay typedDay(const QString& text) {
  QString digits = text;
  digits.remove(u'-');
  if (platform::Trim(digits).isEmpty()) return {};
  return {false, QDate::fromString(text, QStringLiteral("yyyy-MM-dd"))};
}

// The tag typed into a number box; `empty` for a box left empty.
qint64 tagOf(const QString& text, qint64 empty) {
  return platform::Trim(text).isEmpty() ? empty : platform::Long(text);
}

}  // namespace

// --- the tag edit ---

TagSpin::TagSpin(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  lineEdit()->setMaxLength(5);
}

void TagSpin::setText(const QString& text) { lineEdit()->setText(text); }

void TagSpin::stepBy(int steps) {
  setText(QString::number(std::clamp<qint64>(platform::Long(text()) + steps, 0, 99999)));
}

QValidator::State TagSpin::validate(QString& input, int&) const {
  for (QChar c : input)
    if (!c.isDigit() || c.unicode() > '9') return QValidator::Invalid;
  return input.size() <= 5 ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TagSpin::stepEnabled() const {
  const qint64 v = platform::Long(text());
  StepEnabled e = StepNone;
  if (v < 99999) e |= StepUpEnabled;
  if (v > 0) e |= StepDownEnabled;
  return e;
}

// --- the window ---

w_htmtww::w_htmtww()
    : platform::SheetWindow(windowClassName(), QStringLiteral("名单查询、修改、删除"), QSize(5719, 2660), true) {
  createControls();
  placeControls();
  wireScripts();
}

void w_htmtww::onOpen() {
  platform::f_resize(this, 1280, true);
  // The grid is bound to sqlca by its layout; nothing is read before "查询".
}

void w_htmtww::cb_1_clicked() {
  Htt1Query q;
  q.jg = QStringLiteral("%") + platform::Trim(sle_1->text()) + QStringLiteral("%");
  q.md = QStringLiteral("%") + platform::Trim(sle_3->text()) + QStringLiteral("%");
  q.bs1 = tagOf(em_2->text(), 0);
  // Saved tags are one digit: an end box left empty means up to 9.
  q.bs2 = tagOf(em_3->text(), 9);
  const TypedDay from = typedDay(em_srsq1->text());
  if (!from.empty && !from.day.isValid()) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("请正确输入输入日期起"));
    return;
  }
  const TypedDay to = typedDay(em_srsq2->text());
  if (!to.empty && !to.day.isValid()) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("请正确输入输入日期止"));
    return;
  }
  q.rq1 = from.empty ? QDateTime(QDate(1989, 1, 1), QTime(0, 0)) : from.day.startOfDay();
  // The whole end day counts, whatever time of it a record holds.
  q.rq2 = to.empty ? QDateTime(QDate(3000, 1, 1), QTime(0, 0)) : QDateTime(to.day, QTime(23, 59, 59));
  if (retrieveHtmdcx(*dw_1, q) < 0) {
    Services::dialogs().MessageBox(QStringLiteral("查询失败"),
                                   QStringLiteral("出错信息:") + platform::sqlca().SQLErrText);
  }
}

void w_htmtww::deleteRows(bool selectedOnly) {
  std::vector<qint64> numbers;
  for (qsizetype row = 1; row <= dw_1->RowCount(); ++row) {
    if (selectedOnly && !dw_1->IsSelected(row)) continue;
    const platform::CellValue bh = dw_1->GetItem(row, 1);
    if (const qint64* n = std::get_if<qint64>(&bh)) numbers.push_back(*n);
  }
  const StoreResult r = deleteRecords(numbers);
  if (!r.ok) {
    Services::dialogs().MessageBox(QStringLiteral("删除失败"), QStringLiteral("出错信息:") + r.error);
    return;
  }
  Services::dialogs().MessageBox(kTip, QStringLiteral("删除成功"));
}

void w_htmtww::cb_4_clicked() { deleteRows(true); }

void w_htmtww::cb_3_clicked() { deleteRows(false); }

void w_htmtww::cb_2_clicked() { dw_1->SaveAs(); }

void w_htmtww::dw_1_doubleclicked(qsizetype row) {
  if (rb_2->isChecked()) {
    // The note editor takes the current row, which need not be the one clicked.
    const qsizetype current = dw_1->GetRow();
    if (current < 1) return;
    const platform::CellValue bh = dw_1->GetItem(current, 1);
    if (const qint64* n = std::get_if<qint64>(&bh)) platform::openResponse<w_jbz>(*n);
    return;
  }
  common::f_open_file(*dw_1, row, QString(), QStringLiteral("md"),
                      QStringLiteral("数据窗口为空的情况下，不能通过双击打开源文件"));
}

bool w_htmtww::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn && (watched == sle_1 || watched == sle_3))
    platform::SetMicroHelp(QStringLiteral("输入的内容可出现在任意位置，%代表任意多个字符，_代表任意一个字符"));
  return platform::SheetWindow::eventFilter(watched, e);
}

}  // namespace list_check
