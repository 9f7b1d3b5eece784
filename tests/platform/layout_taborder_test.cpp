// The tab order a window sets through platform::setTabOrder, walked key by key on a small
// window: Tab and Shift+Tab both go round every control, the grid one stop, however the
// window made its controls and in however many pieces it ordered them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/datawindow.h"
#include "platform/layout.h"
#include "wiring.h"

namespace {

struct Form {
  QWidget window;
  QLineEdit* sle_1 = nullptr;
  platform::DataWindow* dw_1 = nullptr;
  QLineEdit* sle_2 = nullptr;
  QPushButton* cb_1 = nullptr;
};

struct Case {
  const char* name;
  std::function<void(Form&)> make;   // makes the controls, in its own order
  std::function<void(Form&)> order;  // the window's calls of setTabOrder
};

void makeEdit(Form& f, QLineEdit*& edit, const char* name) {
  edit = new QLineEdit(&f.window);
  edit->setObjectName(name);
}
void makeGrid(Form& f) {
  f.dw_1 = new platform::DataWindow(&f.window);
  f.dw_1->setObjectName("dw_1");
}
void makeButton(Form& f) {
  f.cb_1 = new QPushButton(QStringLiteral("确定"), &f.window);
  f.cb_1->setObjectName("cb_1");
}

const Case kCases[] = {
    {"MadeInOrder",
     [](Form& f) {
       makeEdit(f, f.sle_1, "sle_1");
       makeGrid(f);
       makeEdit(f, f.sle_2, "sle_2");
       makeButton(f);
     },
     [](Form& f) { platform::setTabOrder({f.sle_1, f.dw_1, f.sle_2, f.cb_1}); }},
    {"MadeBackwards",
     [](Form& f) {
       makeButton(f);
       makeEdit(f, f.sle_2, "sle_2");
       makeGrid(f);
       makeEdit(f, f.sle_1, "sle_1");
     },
     [](Form& f) { platform::setTabOrder({f.sle_1, f.dw_1, f.sle_2, f.cb_1}); }},
    {"GridMadeLast",
     [](Form& f) {
       makeEdit(f, f.sle_1, "sle_1");
       makeEdit(f, f.sle_2, "sle_2");
       makeButton(f);
       makeGrid(f);
     },
     [](Form& f) { platform::setTabOrder({f.sle_1, f.dw_1, f.sle_2, f.cb_1}); }},
    {"OrderedInTwoPieces",
     [](Form& f) {
       makeButton(f);
       makeEdit(f, f.sle_1, "sle_1");
       makeGrid(f);
       makeEdit(f, f.sle_2, "sle_2");
     },
     [](Form& f) {
       platform::setTabOrder({f.dw_1, f.sle_2, f.cb_1});
       platform::setTabOrder({f.sle_1, f.dw_1});
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LayoutTabOrder : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(LayoutTabOrder, TabAndShiftTabGoRoundEveryControl) {
  auto f = std::make_unique<Form>();
  GetParam().make(*f);
  GetParam().order(*f);
  f->window.resize(400, 300);
  f->window.show();
  QApplication::setActiveWindow(&f->window);
  EXPECT_EQ(harness::tabWalk(&f->window, f->sle_1, 9).join(u' '),
            "sle_1 dw_1 sle_2 cb_1 sle_1 dw_1 sle_2 cb_1 sle_1");
  EXPECT_EQ(harness::tabWalk(&f->window, f->sle_1, 9, Qt::Key_Backtab).join(u' '),
            "sle_1 cb_1 sle_2 dw_1 sle_1 cb_1 sle_2 dw_1 sle_1");
  // The grid's parts keep their ways of taking the focus: the table takes it, the rest hand
  // it on or refuse it as Qt made them.
  QTableView* table = f->dw_1->view();
  EXPECT_EQ(table->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(table->viewport()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(table->viewport()->focusProxy(), table);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutTabOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });
