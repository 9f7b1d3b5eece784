/*
 * Maps a network share to a local drive folder through Services::netDrive(), undoes that mapping,
 * and stores the typed fields in the ini file. rw3 does the mapping and leaves the credentials and
 * the folder it tried in DriveState, so a later call with the same state reuses the credentials.
 * disconnectByHand and saveDriveKeys take no state: the folder or values come in as arguments.
 */
#include "timed_batch/drive_plan.h"

#include "platform/netdrive.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/services.h"
#include "platform/text.h"

namespace timed_batch {

namespace {

using platform::Services;

// Waits until the clock has moved on by more than `ms`; the clock's wait lets the
// window's events (the schedule's ticks among them) run meanwhile.
void waitMoreThan(qint64 ms) {
  // With ms = 60000 the first wait asks for 60001; if it returns after 59000, the next asks for
  // the remaining 1001. An early return therefore cannot shorten the pause.
  platform::Clock& clock = Services::clock();
  const qint64 start = clock.ticks();
  for (qint64 passed = 0; passed <= ms; passed = clock.ticks() - start)
    clock.wait(ms + 1 - passed);
}

}  // namespace

QString shareForMapping(const QString& typed) {
  const QString share = platform::Trim(typed);
  if (share.startsWith(QLatin1String("\\\\")) || share.startsWith(QLatin1String("//")) ||
      share.startsWith(QLatin1String("smb:"), Qt::CaseInsensitive))
    return share;
  return QStringLiteral("\\\\") + share;
}

bool rw3(const QString& share, const QString& drive, const QString& password,
         const QString& user, DriveState* state) {
  const QString remote = shareForMapping(share);
  // The folder is stored before it is checked, so a refused drive also replaces the one remembered
  // from an earlier attempt.
  state->lsbf = platform::folderValue(platform::Trim(drive));
  // A value already held wins over the box, so text typed later has no effect until the state's
  // field is empty again.
  if (state->webpw.isEmpty()) state->webpw = platform::Trim(password);
  if (state->webuser.isEmpty()) state->webuser = platform::Trim(user);
  if (!platform::gvfs::isDriveFolder(state->lsbf)) return false;
  platform::NetDrive& net = Services::netDrive();
  for (int attempt = 1; attempt <= kMapTries; ++attempt) {
    if (net.map(remote, state->webuser, state->webpw, state->lsbf)) return true;
    waitMoreThan(kMapRetryWaitMs);
  }
  return false;
}

bool mapByHand(const QString& share, const QString& drive, const QString& password,
               const QString& user, DriveState* state) {
  return rw3(share, drive, password, user, state);
}

bool disconnectByHand(const QString& lsbf, QString* refusal) {
  if (refusal) refusal->clear();
  if (!platform::gvfs::isDriveFolder(lsbf)) return false;
  platform::NetDrive& net = Services::netDrive();
  if (net.unmap(lsbf)) return true;
  if (refusal) *refusal = net.refusal();
  return false;
}

bool saveDriveKeys(const QString& iniPath, const QString& share, const QString& drive,
                   const QString& user, QByteArray* kept) {
  const std::pair<const char*, QString> keys[] = {
      {"gxmc", platform::Trim(share)}, {"yspf", platform::Trim(drive)}, {"gxyf", platform::Trim(user)}};
  // The keys are written one by one without rollback: if yspf fails, the new gxmc stays and gxyf
  // is not tried.
  for (const auto& [key, value] : keys) {
    if (!platform::SetProfileString(iniPath, QStringLiteral("other"), QLatin1String(key), value, kept))
      return false;
  }
  return true;
}

}  // namespace timed_batch
