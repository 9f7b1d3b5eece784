#pragma once
// The window "定时批量处理": a list of source files on the left, the plans that act on it
// (archive, delete/move/copy, network drive, program, shutdown) on the right, and the
// schedule that runs the ticked plans as a chain at a set minute.

#include <QDate>
#include <QString>
#include <memory>

#include "platform/window.h"
#include "timed_batch/notice.h"
#include "timed_batch/schedule.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace platform {
class DataWindow;
class uo_button;
class uo_close;
}  // namespace platform

namespace timed_batch {

class w_ysbf : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_ysbf();
  ~w_ysbf() override;
  static QString windowClassName() { return QStringLiteral("w_ysbf"); }
  void onOpen() override;

  // Instance variables of the window.
  QString ls_path1;    // folder last chosen with "1、选择文件夹"
  QString ls_path2;    // target folder of plan 2
  QString ls_path3;    // parent folder last chosen with "创建文件夹" (kept apart from plan 2's)
  QString pfile0;      // archiver setting as read at open
  QString pfile1;      // archiver program resolved from pfile0
  QString yspw;        // archive password, plain text, in memory only
  QString webpw;       // share password, plain text, in memory only
  QString webuser;     // user name of the share
  QString sj1, sj2;    // clock minutes read by the schedule
  bool stoday = false;
  bool sfqd = true;    // the next click of cb_4 arms
  qsizetype i_lng_lastrow = 0;  // anchor of Shift marking
  bool ib_flag = false;         // the next header sort is ascending
  QString profilemm;   // mima1.gig
  QString profilemm2;  // mima2.gig
  QString lsbf;        // folder of the drive mapped by plan 3
  QString gjsj;        // automatic shutdown time as read at open
  double filelu = 0;   // total size in bytes of the listed files, as last measured
  int rwcs = 0;        // chains completed since arming
  bool rw1js = false, rw2js = false, rw3js = false, rw4js = false, rw5js = false;
  bool rwing = false;  // a chain runs
  QDate rwrq;          // the date of "启用日期"
  qsizetype il_found = 1;  // row where the next search starts
  bool xhjs = true;    // no scan or import runs: the window may close

  // Controls, in the order of the window's control list.
  QLabel* st_10;
  platform::uo_button* cb_24;
  QLabel* st_9;
  QPushButton* cb_23;
  QLineEdit* sle_12;
  platform::uo_button* cb_5;
  QLineEdit* sle_9;
  QLabel* st_8;
  QLineEdit* em_2;
  QLabel* st_7;
  QCheckBox* rw_5;
  platform::uo_button* cb_4;
  platform::uo_button* cb_20;
  platform::uo_button* cb_3;
  platform::uo_button* cb_15;
  platform::uo_button* cb_13;
  platform::uo_button* cb_19;
  platform::uo_button* cb_18;
  platform::uo_button* cb_22;
  platform::uo_button* cb_10;
  platform::uo_button* cb_21;
  QCheckBox* cbx_11;
  QLineEdit* sle_11;
  QLineEdit* sle_10;
  QCheckBox* cbx_10;
  QCheckBox* cbx_9;
  QCheckBox* cbx_8;
  QCheckBox* rw_3;
  QLineEdit* sle_8;
  QCheckBox* rw_2;
  QLineEdit* sle_7;
  QLabel* st_6;
  QLineEdit* sle_6;
  QLabel* st_4;
  QLineEdit* sle_5;
  QLabel* st_3;
  QRadioButton* rb_7;
  QRadioButton* rb_6;
  QRadioButton* rb_5;
  QLineEdit* sle_4;
  QRadioButton* rb_2;
  QRadioButton* rb_1;
  QLabel* st_2;
  QLineEdit* em_1;
  QLabel* st_1;
  QLineEdit* sle_3;
  QCheckBox* rw_4;
  QLineEdit* sle_2;
  QCheckBox* rw_1;
  QPushButton* cb_2;
  QPushButton* cb_6;
  platform::uo_button* cb_17;
  platform::uo_button* cb_16;
  QPushButton* cb_14;
  QPushButton* cb_12;
  QCheckBox* cbx_4;
  QPushButton* cb_11;
  QPushButton* cb_9;
  QRadioButton* rb_4;
  QRadioButton* rb_3;
  QLineEdit* sle_1;
  QLabel* st_5;
  platform::uo_close* cb_7;
  QCheckBox* cbx_2;
  QCheckBox* cbx_1;
  QPushButton* cb_8;
  platform::DataWindow* dw_1;
  QListWidget* lb_1;
  QPushButton* cb_1;
  QGroupBox* gb_4;
  QGroupBox* gb_1;
  QGroupBox* gb_2;
  QGroupBox* gb_3;

  // The source list (w_ysbf.cpp).
  void cb_1_clicked();   // "1、选择文件夹"
  void cb_16_clicked();  // "1、导入文件"
  void cb_17_clicked();  // "1、粘贴导入"
  void cb_8_clicked();   // "清空"
  void cb_21_clicked();  // ":"
  void cb_2_clicked();   // "反向选择"
  void cb_14_clicked();  // "删除选中行"
  void rb_4_clicked();   // "过滤"
  void rb_3_clicked();   // "不过滤"
  void cb_6_clicked();   // "复制"
  void cb_11_clicked();  // "另存为"
  void cb_12_clicked();  // "打开资源管理器"
  void cb_9_clicked();   // "创建文件夹"
  void cb_23_clicked();  // "查找"
  void cb_24_clicked();  // "重新开始"
  void dw_1_doubleclicked(qsizetype row);
  // Writes the shown rows to listfile.lst in the program folder; `kept` as in
  // timed_batch::slistf.
  bool slistf(QByteArray* kept);

  // Plans 1 to 3, by the chain and by their buttons (w_ysbf.cpp): true when done.
  bool rw1();
  bool rw2();
  bool rw3();
  void cb_15_clicked();  // "目标文件"
  void cb_22_clicked();  // "2、压缩"
  void cb_10_clicked();  // "保存" of the archive password
  void sle_7_modified();
  void cb_3_clicked();   // "目标文件夹"
  void cb_18_clicked();  // "2、执行"
  void cb_19_clicked();  // "映射"
  void cb_5_clicked();   // "断开"
  void cb_13_clicked();  // "保存" of the network settings
  // A plan runs by its button: the window may not close, and the chain waits.
  bool manualRun = false;

  // What the window shows in a password box for a stored password: never the password,
  // never its scrambled bytes.
  static QString passwordMask();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Layout (w_ysbf_layout.cpp): the controls, their places and hints, their wiring.
  void createControls();
  void placeControls();
  void wireScripts();
  void setNaturalTabOrder();
  QButtonGroup* pair(QRadioButton* a, QRadioButton* b);
  static constexpr char kFocusHint[] = "focusHint";

  // Scripts (w_ysbf.cpp, the plans in w_ysbf_plans.cpp).
  // A box for each thing to say, one after the other.
  static void tell(const QString& title, const QString& text);
  static void tellAll(const Notices& told);
  void readPasswordFiles();
  // Sizes of the shown rows, and the message that reports them.
  void reportTotal();
  // The plans.
  void manualPlanRunning(bool running);
  QStringList shownPaths() const;
  qsizetype namedRows() const;
  void markPacked(qsizetype first, qsizetype count);
  bool runArchive(const QString& target, bool byHand);
  // The archive-name step of "目标文件" and "2、压缩": resolves pfile1, makes the checks
  // with their messages, then asks with the save dialog "选择文件". Returns the target,
  // or "" after a refusal (with its message) or a cancel (without).
  QString ysqzb(bool planTicked);
  // Why plan 1 may not run with "使用密码" as it stands now; "" when it may.
  QString archivePasswordProblem() const;
  int fileOperation() const;  // timed_batch::FileOperation
  bool runFilePlan(bool byHand, const QString& target);

  // The schedule.
 public:
  void cb_4_clicked();    // "确定" arms, "撤销" disarms
  void cbx_8_clicked();   // "启用日期"
  void cbx_9_clicked();   // "每周"
  void cbx_10_clicked();  // "每月"
  void cb_20_clicked();   // "可执行文件"
  // Plan 4 (true when done) and plan 5 of the chain.
  bool rw4();
  void rw5();
  // Enables or disables the schedule's inputs; they are locked while it is armed.
  void ynuse(bool ynen);
  const Schedule& schedule() const { return *schedule_; }

 private:
  // What the schedule asks of the window: the plans, the lines it shows, its state.
  class ScheduleSide final : public ScheduleHost {
   public:
    explicit ScheduleSide(w_ysbf& w) : w_(w) {}
    bool runPlan(int plan) override;
    void runShutdown() override;
    void showClockLine(const QString& text) override;
    void showStatusLine(const QString& text, bool visible) override;
    void scheduleStateChanged(bool armed, bool busy) override;
    bool manualPlanRunning() const override { return w_.manualRun; }

   private:
    w_ysbf& w_;
  };
  ScheduleSide scheduleSide_{*this};
  std::unique_ptr<Schedule> schedule_ = std::make_unique<Schedule>(scheduleSide_);
};

}  // namespace timed_batch
