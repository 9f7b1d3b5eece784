// The plans by their buttons in the timed batch window: the archive with the real 7-Zip,
// the password and network settings, delete/move/copy and the network drive on fakes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

#include "harness.h"
#include "standins.h"
#include "platform/buttons.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/services.h"
#include "timed_batch/passwords.h"
#include "ysbf_fixture.h"

using timed_batch::w_ysbf;

namespace {

using harness::writeFile;

class YsbfPlans : public YsbfWindow {
 protected:
  void SetUp() override {
    YsbfWindow::SetUp();
    open();
  }
  QStringList boxes() const { return harness::dialogs().boxes(); }
  void typePassword(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setModified(true);
    emit box->textEdited(text);
  }
  // Lists two files of the temporary folder, one of them with a blank in its name.
  QStringList sources() {
    const QStringList files{tmp.filePath("one.txt"), tmp.filePath("two words.txt")};
    for (const QString& f : files) writeFile(f, "content of " + f.toUtf8());
    setRows(files);
    return files;
  }
  // Runs the archiver test: lists `archive` with `password`; the exit status of 7zz t.
  int testArchive(const QString& archive, const QString& password) {
    platform::ProcessCall call;
    call.program = QStringLiteral("7zz");
    call.arguments = {QStringLiteral("t"), QStringLiteral("-p") + password, QStringLiteral("--"), archive};
    call.captureOutput = true;
    return platform::makeSystemProcessRunner()->run(call).exitStatus;
  }
};

// --- the archive password ---

TEST_F(YsbfPlans, ArchivePasswordIsSavedOnlyWhenTyped) {
  writeFile(program + QStringLiteral("/rar"));  // Rar takes any password; 7-Zip's ZIP would not
  typePassword(w->sle_4, QStringLiteral("  密码 1 "));
  w->cb_10_clicked();
  const QString file = program + QStringLiteral("/mima1.gig");
  const QByteArray stored = harness::readFile(file);
  EXPECT_EQ(stored, timed_batch::uf_pub_encrypt(timed_batch::passwordBytes(QStringLiteral("密码 1")),
                                               timed_batch::kArchiveKey));
  EXPECT_EQ(w->yspw, QStringLiteral("密码 1"));
  EXPECT_EQ(w->sle_4->text(), w_ysbf::passwordMask());
  EXPECT_EQ(boxes(), QStringList{"请记住|你输入的密码是:密码 1"});

  // Saving again without typing keeps the password: the mask is never taken for one.
  w->cb_10_clicked();
  EXPECT_EQ(harness::readFile(file), stored);
  EXPECT_EQ(w->yspw, QStringLiteral("密码 1"));

  // A file that cannot be written: the message, and nothing changes.
  w->profilemm = program + QStringLiteral("/missing/mima1.gig");
  typePassword(w->sle_4, QStringLiteral("new"));
  harness::dialogs().clear();
  w->cb_10_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|打开密码文件时出错"});
  EXPECT_EQ(w->yspw, QStringLiteral("密码 1"));
}

TEST_F(YsbfPlans, NetworkSettingsAndPasswordAreSavedTogether) {
  w->sle_5->setText(QStringLiteral("//server/share"));
  w->sle_6->setText(QStringLiteral("/mnt/z"));
  w->sle_9->setText(QStringLiteral(" user "));
  typePassword(w->sle_7, QStringLiteral("net pw"));
  emit w->sle_7->editingFinished();
  EXPECT_EQ(w->webpw, QStringLiteral("net pw"));
  w->cb_13_clicked();
  EXPECT_EQ(timed_batch::readPasswordFile(program + QStringLiteral("/mima2.gig"), timed_batch::kShareKey).password,
            QStringLiteral("net pw"));
  EXPECT_EQ(w->webuser, QStringLiteral("user"));
  EXPECT_EQ(w->sle_7->text(), w_ysbf::passwordMask());
  const QString ini = platform::globals().profile;
  EXPECT_EQ(platform::ProfileString(ini, QStringLiteral("other"), QStringLiteral("gxmc"), QString()),
            QStringLiteral("//server/share"));
  EXPECT_EQ(platform::ProfileString(ini, QStringLiteral("other"), QStringLiteral("yspf"), QString()),
            QStringLiteral("/mnt/z"));
  EXPECT_EQ(boxes(), QStringList{"请记住|你输入的密码是:net pw"});
}

// A share that removes the old password file and then fails the rename keeps the new one
// beside it: the box names that file, and the window keeps the password it had.
TEST_F(YsbfPlans, APasswordWhoseFileWasKeptSaysWhere) {
  const struct {
    QLineEdit* box;
    void (w_ysbf::*click)();
    const char* name;
    const QByteArray& key;
    const QString& inUse;
  } cases[] = {{w->sle_4, &w_ysbf::cb_10_clicked, "mima1", timed_batch::kArchiveKey, w->yspw},
               {w->sle_7, &w_ysbf::cb_13_clicked, "mima2", timed_batch::kShareKey, w->webpw}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = program + "/" + c.name + ".gig";
    ASSERT_TRUE(timed_batch::writePasswordFile(file, QStringLiteral("old"), c.key));
    typePassword(c.box, QStringLiteral("new"));
    harness::dialogs().clear();
    {
      const harness::OnShare share(harness::Share::CachedLook);
      (w.data()->*c.click)();
    }
    const QString kept = program + "/" + c.name + QStringLiteral(" (新内容).gig");
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("提示|打开密码文件时出错\n新内容已保存在：") + kept});
    EXPECT_EQ(timed_batch::readPasswordFile(kept, c.key).password, QStringLiteral("new"));
    EXPECT_NE(c.inUse, QStringLiteral("new"));
  }
}

// --- "2、压缩" with the real archiver ---

TEST_F(YsbfPlans, CompressByHandWithAPasswordThatLooksLikeASwitch) {
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  const QStringList files = sources();
  w->pfile0 = QStringLiteral("7zz");
  w->yspw = QStringLiteral("x -sdel");
  w->rb_2->setChecked(true);
  const QString archive = tmp.filePath("out.zip");
  harness::dialogs().answerSave(archive);
  w->cb_22_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|成功"});
  for (const QString& f : files) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
  EXPECT_TRUE(w->dw_1->IsSelected(1) && w->dw_1->IsSelected(2));
  EXPECT_EQ(testArchive(archive, QStringLiteral("x -sdel")), 0);
  EXPECT_NE(testArchive(archive, QStringLiteral("wrong")), 0);
  EXPECT_TRUE(w->dw_1->isEnabled());
}

TEST_F(YsbfPlans, CompressByHandReportsTheArchiversFailure) {
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  setRows({tmp.filePath("not-there.txt")});
  w->pfile0 = QStringLiteral("7zz");
  harness::dialogs().answerSave(tmp.filePath("out.zip"));
  w->cb_22_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|压缩失败，压缩程序的返回值：1"});
}

TEST_F(YsbfPlans, PlanOneWithAFolderTargetNamesEachArchiveByItsRun) {
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  sources();
  w->pfile0 = QStringLiteral("7zz");
  w->rb_1->setChecked(true);
  // "目标文件" keeping the proposed name gives the folder alone.
  harness::dialogs().answerSave(tmp.filePath("261212094130.zip"));
  w->cb_15_clicked();
  EXPECT_TRUE(w->rw_1->isChecked());
  EXPECT_EQ(w->sle_2->text(), tmp.path() + QLatin1Char('/'));
  harness::clock().setNow(QDateTime(QDate(2026, 12, 13), QTime(23, 5, 9)));
  EXPECT_TRUE(w->rw1());
  EXPECT_TRUE(QFile::exists(tmp.filePath("261213230509.zip")));
  EXPECT_EQ(testArchive(tmp.filePath("261213230509.zip"), QString()), 0);
  EXPECT_TRUE(boxes().isEmpty());  // the chain reports in its status line, not in a box
}

TEST_F(YsbfPlans, PlanOneWithoutATargetFails) { EXPECT_FALSE(w->rw1()); }

TEST_F(YsbfPlans, TargetButtonAsksWithTheSaveDialog) {
  sources();
  w->pfile0 = QStringLiteral("7zz");
  const struct {
    const char* what;
    QString answer;
    QString sle_2;
    QStringList boxes;
  } cases[] = {
      {"another name", tmp.filePath("my archive.zip"), tmp.filePath("my archive.zip"), {}},
      {"cancelled", "", "", {}},
      {"no such folder", tmp.filePath("gone/a.zip"), "", {"提示|请重新选择文件"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    harness::dialogs().clear();
    harness::dialogs().answerSave(c.answer);
    w->cb_15_clicked();
    EXPECT_TRUE(w->rw_1->isChecked());
    EXPECT_EQ(w->sle_2->text(), c.sle_2);
    ASSERT_GE(harness::dialogs().shown().size(), 1u);
    EXPECT_EQ(harness::dialogs().shown()[0].title, "选择文件");
    EXPECT_EQ(harness::dialogs().shown()[0].text, "压缩文件(*.zip),*.zip");
    EXPECT_EQ(boxes(), c.boxes);
  }
}

// "使用密码" ticked: no archive is made without the saved password, and 7-Zip's ZIP takes
// only ASCII passwords. Said before the save dialog; no archiver starts (none is scripted).
TEST_F(YsbfPlans, CompressByHandRefusesAPasswordItCannotUse) {
  sources();
  w->pfile0 = QStringLiteral("7zz");
  const QString needPassword =
      "提示|已选择“使用密码”，但密码还没有保存：请输入密码并点击“保存”，或选择“不使用密码”。";
  const QString asciiOnly = "提示|7-Zip压缩成ZIP文件时，密码只能使用英文字母、数字和英文符号（ASCII字符）。";
  const struct {
    const char* what;
    QString saved;
    QString typed;  // typed into the box but not saved
    QString box;
  } cases[] = {
      {"no saved password", "", "", needPassword},
      {"typed but not saved", "", "new", needPassword},
      {"typed over a saved one", "saved", "new", needPassword},
      {"Chinese password with 7-Zip", "密码", "", asciiOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    harness::dialogs().clear();
    w->rb_2->setChecked(true);
    w->yspw = c.saved;
    w->sle_4->clear();
    w->sle_4->setModified(false);
    if (!c.typed.isEmpty()) typePassword(w->sle_4, c.typed);
    w->cb_22_clicked();
    EXPECT_EQ(boxes(), QStringList{c.box});
    EXPECT_EQ(harness::dialogs().shown().size(), 1u);  // no save dialog
    EXPECT_FALSE(w->manualRun);
  }
}

TEST_F(YsbfPlans, SavingAPasswordSevenZipCannotTakeIsRefused) {
  w->pfile0 = QStringLiteral("7zz");
  typePassword(w->sle_4, QStringLiteral("密码"));
  w->cb_10_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|7-Zip压缩成ZIP文件时，密码只能使用英文字母、数字和英文符号（ASCII字符）。"});
  EXPECT_FALSE(QFile::exists(w->profilemm));
  EXPECT_EQ(w->yspw, QString());
  // Rar takes it.
  harness::dialogs().clear();
  writeFile(program + QStringLiteral("/rar"));
  w->pfile0 = QStringLiteral("rar");
  w->cb_10_clicked();
  EXPECT_EQ(boxes(), QStringList{"请记住|你输入的密码是:密码"});
  EXPECT_EQ(w->yspw, QStringLiteral("密码"));
}

// Only regular files go to the archiver: a FIFO would keep 7-Zip waiting for good.
TEST_F(YsbfPlans, CompressByHandRefusesARowThatIsNoFile) {
  const QStringList files = sources();
  const QString fifo = tmp.filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  setRows({files[0], fifo, files[1]});
  w->pfile0 = QStringLiteral("7zz");
  harness::dialogs().answerSave(tmp.filePath("out.zip"));
  w->cb_22_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|不是普通文件，未压缩任何文件：" + fifo});
  EXPECT_FALSE(QFile::exists(tmp.filePath("out.zip")));
  EXPECT_FALSE(w->dw_1->IsSelected(1));
}

// A GBK name (shown decoded) reaches the real 7-Zip as its own bytes and is archived.
TEST_F(YsbfPlans, CompressByHandArchivesANameThatIsNotUtf8) {
  platform::Services::setProcesses(platform::makeSystemProcessRunner());
  const QByteArray gbk = QFile::encodeName(tmp.path()) + "/\xb1\xa8\xb1\xed.txt";
  FILE* raw = std::fopen(gbk.constData(), "w");
  ASSERT_NE(raw, nullptr);
  std::fputs("gbk", raw);
  std::fclose(raw);
  setRows({platform::fileNameText(gbk)});
  w->pfile0 = QStringLiteral("7zz");
  const QString archive = tmp.filePath("gbk.zip");
  harness::dialogs().answerSave(archive);
  w->cb_22_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|成功"});
  EXPECT_EQ(testArchive(archive, QString()), 0);
  EXPECT_TRUE(w->dw_1->IsSelected(1));
  ::unlink(gbk.constData());  // the temporary folder cannot spell it
}

// Rar reads names from a UTF-8 list, one a line: a name with a line break would become
// two names there, so it is refused and the list is never written.
TEST_F(YsbfPlans, RarRefusesANameItsListCannotHold) {
  const QString odd = tmp.filePath("two\nlines.txt");
  writeFile(odd);
  w->dw_1->ImportRows({{odd}}, true);
  ASSERT_EQ(rows(), QStringList{odd});
  writeFile(program + QStringLiteral("/rar"));
  w->pfile0 = QStringLiteral("rar");
  harness::dialogs().answerSave(tmp.filePath("out.rar"));
  w->cb_22_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|文件名含有换行符或不是UTF-8编码，不能写入listfile.lst，未压缩任何文件：" + odd});
  EXPECT_FALSE(QFile::exists(program + QStringLiteral("/listfile.lst")));
}

TEST_F(YsbfPlans, AListOfBlankRowsHasNothingToCompress) {
  setRows({"  ", ""});
  w->pfile0 = QStringLiteral("7zz");
  w->cb_22_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|数据窗口中无数据，表示还没有选择要压缩的文件"});
}

// --- "2、执行" ---

TEST_F(YsbfPlans, DeleteByHandGoesToTheTrashAndEmptiesTheList) {
  const QString a = harness::home() + QStringLiteral("/data/a.txt");
  const QString b = harness::home() + QStringLiteral("/data/b c.txt");
  writeFile(a);
  writeFile(b);
  setRows({a, "   ", b});  // a blank row is skipped, not the end of the list
  harness::dialogs().answerBox(1);  // "确认删除": yes
  w->cb_18_clicked();
  EXPECT_EQ(boxes(), (QStringList{"确认删除|确实要把这2个文件放入回收站吗？", "提示|删除成功"}));
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_FALSE(QFile::exists(b));
  EXPECT_TRUE(QFile::exists(harness::home() + QStringLiteral("/.local/share/Trash/files/a.txt")));
  EXPECT_EQ(w->dw_1->RowCount(), 0);
  EXPECT_TRUE(w->cb_18->isEnabled());
}

TEST_F(YsbfPlans, CopyByHandAsksBeforeReplacing) {
  const QString target = tmp.filePath("target");
  writeFile(target + QStringLiteral("/one.txt"), "old");
  const QStringList files = sources();
  w->rb_7->setChecked(true);
  harness::dialogs().answerFolder(target);
  harness::dialogs().answerBox(3);  // "否": keep the old one.txt
  w->cb_18_clicked();
  EXPECT_EQ(boxes(), (QStringList{"确认文件替换|目标文件夹中已有“one.txt”，是否替换？", "提示|成功"}));
  EXPECT_EQ(harness::dialogs().shown()[1].buttons, platform::Buttons::YesYesToAllNoCancel);
  EXPECT_EQ(harness::readFile(target + QStringLiteral("/one.txt")), QByteArray("old"));
  EXPECT_TRUE(QFile::exists(target + QStringLiteral("/two words.txt")));
  EXPECT_EQ(w->ls_path2, target);
  EXPECT_EQ(w->dw_1->RowCount(), 2);  // a copy leaves the list as it was
  for (const QString& f : files) EXPECT_TRUE(QFile::exists(f));
}

TEST_F(YsbfPlans, TargetFolderButton) {
  w->cb_3_clicked();  // delete chosen, no rows
  EXPECT_EQ(boxes().last(), QStringLiteral("提示|数据窗口中还没有源文件，不能执行该任务。"));
  EXPECT_FALSE(w->rw_2->isChecked());
  sources();
  w->cb_3_clicked();
  EXPECT_EQ(boxes().last(), QStringLiteral("提示|你选择的是删除任务，不用选择目标文件夹。"));
  EXPECT_TRUE(w->rw_2->isChecked());

  w->rb_6->setChecked(true);
  harness::dialogs().answerFolder(tmp.path());
  w->cb_3_clicked();
  EXPECT_EQ(w->sle_8->text(), tmp.path());
  EXPECT_TRUE(w->rw_2->isChecked());
}

TEST_F(YsbfPlans, PlanTwoMovesIntoItsFolder) {
  const QString target = tmp.filePath("moved");
  QDir().mkpath(target);
  const QStringList files = sources();
  w->rb_6->setChecked(true);
  w->ls_path2 = target;
  EXPECT_TRUE(w->rw2());
  for (const QString& f : files) EXPECT_FALSE(QFile::exists(f));
  EXPECT_TRUE(QFile::exists(target + QStringLiteral("/one.txt")));
  EXPECT_TRUE(boxes().isEmpty());

  w->ls_path2.clear();  // a move without a folder fails
  EXPECT_FALSE(w->rw2());
}

TEST_F(YsbfPlans, OtherPlanButtonsRestWhileAPlanRunsByHand) {
  const QString target = tmp.filePath("copies");
  QDir().mkpath(target);
  sources();
  w->rb_7->setChecked(true);
  harness::dialogs().answerFolder(target);
  QString seen;
  harness::frame().onMicroHelp = [&](const QString& text) {
    if (text.startsWith(QStringLiteral("正在处理第1个文件")))
      seen = QString::number(w->cb_22->isEnabled()) + QString::number(w->cb_18->isEnabled()) +
             QString::number(w->cb_19->isEnabled());
  };
  w->cb_18_clicked();
  harness::frame().onMicroHelp = nullptr;
  EXPECT_EQ(seen, QStringLiteral("000"));
  EXPECT_TRUE(w->cb_22->isEnabled() && w->cb_18->isEnabled() && w->cb_19->isEnabled());
  EXPECT_FALSE(w->manualRun);
}

TEST_F(YsbfPlans, CreateFolderKeepsItsOwnFolderApartFromPlanTwos) {
  w->ls_path2 = QStringLiteral("/plan/two");
  w->sle_8->setText(QStringLiteral("/plan/two"));
  harness::dialogs().answerFolder(tmp.path());
  harness::dialogs().answerModal([](QDialog* d) { d->close(); });
  w->cb_9_clicked();
  EXPECT_EQ(w->ls_path3, tmp.path());
  EXPECT_EQ(w->ls_path2, QStringLiteral("/plan/two"));
  EXPECT_EQ(w->sle_8->text(), QStringLiteral("/plan/two"));
}

// --- the network drive ---

// A share that removes the settings file and then fails the rename keeps the new settings
// beside it, and the box names that file.
TEST_F(YsbfPlans, NetworkSettingsWhoseContentWasKeptSayWhere) {
  const QString ini = platform::globals().profile;
  writeFile(ini, "[other]\r\n");
  w->sle_5->setText(QStringLiteral("//server/share"));
  {
    const harness::OnShare share(harness::Share::CachedLook);
    w->cb_13_clicked();
  }
  const QString kept = QFileInfo(ini).path() + "/" + QFileInfo(ini).completeBaseName() + " (新内容).ini";
  // The password landed, the settings did not: the one box says so, none that the save worked.
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("错误|保存失败：") + ini + QStringLiteral("\n新内容已保存在：") + kept});
  EXPECT_EQ(platform::ProfileString(kept, "other", "gxmc", "<none>"), "//server/share");
}

TEST_F(YsbfPlans, NetworkSettingsThatCannotBeWrittenSaySo) {
  const QString ini = platform::globals().profile;
  writeFile(ini, "[other]\r\n");
  ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0444), 0);
  w->sle_5->setText(QStringLiteral("//server/share"));
  w->cb_13_clicked();
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("错误|保存失败：") + ini});
  EXPECT_EQ(harness::dialogs().shown().back().icon, platform::Icon::StopSign);
}

TEST_F(YsbfPlans, MapAndDisconnectByHand) {
  const QString drive = harness::home() + QStringLiteral("/mnt/share");
  w->sle_5->setText(QStringLiteral("//server/docs"));
  w->sle_6->setText(drive);
  w->sle_9->setText(QStringLiteral("user"));
  typePassword(w->sle_7, QStringLiteral("pw"));
  harness::netDrive().answer(true);
  w->cb_19_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|映射成功"});
  ASSERT_EQ(harness::netDrive().calls().size(), 1u);
  EXPECT_EQ(w->lsbf, drive);
  EXPECT_EQ(w->webpw, QStringLiteral("pw"));
  EXPECT_TRUE(w->cb_19->isEnabled());

  harness::netDrive().answer(true);
  w->cb_5_clicked();
  EXPECT_EQ(boxes().last(), QStringLiteral("提示|断开成功！"));
}

// A refusal the drive service explains (a link it cannot confirm as its own) is told
// after the failure; a plain failure is the failure alone.
TEST_F(YsbfPlans, ADisconnectRefusalThatSaysWhyIsTold) {
  const QString drive = harness::home() + QStringLiteral("/mnt/share");
  const QString why = QStringLiteral("无法确认“") + drive +
                      QStringLiteral("”是本程序建立的链接，未断开。如不再需要，请手工删除该链接。");
  w->sle_6->setText(drive);
  harness::netDrive().answer(false);
  harness::netDrive().answerRefusal(why);
  w->cb_5_clicked();
  EXPECT_EQ(boxes(), (QStringList{"提示|断开不成功！", "提示|" + why}));
  harness::dialogs().clear();
  harness::netDrive().answer(false);
  w->cb_5_clicked();
  EXPECT_EQ(boxes(), QStringList{"提示|断开不成功！"});
}

}  // namespace
