// Saved data in the browser: the data directory lives in IndexedDB, mounted by the page before
// the game starts (web/pre.js). Files are written to memory first; this file makes every SQLite
// store (preferences, consent, analytics) hand its writes on to IndexedDB: a file system shim
// under SQLite's own, which notes each write, truncate and delete and has the browser sync the
// mount once the current task is over (a store's transaction is complete by then, since nothing
// else runs meanwhile). The browser's SQLite build calls vexlot_sqlite_init from
// sqlite3_initialize (SQLITE_EXTRA_INIT), before any store is opened.
#include <emscripten/emscripten.h>
#include <sqlite3.h>

#include <cstring>

namespace {

// The page copies the folder to IndexedDB soon after (web/pre.js: one copy at a time, failed
// copies tried again, `problem` set while one has not gone through, which the game reads in
// lasting_storage.cpp and tells the player). It copies nothing when it could not read the
// browser's storage at start: the folder in memory is not the player's then.
EM_JS(void, persistSoon, (), {
  if (Module['vexlotPersistSoon']) Module['vexlotPersistSoon']();
});

struct alignas(8) ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // the underlying VFS's file, allocated right after this struct
};

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs shimVfs;
sqlite3_io_methods shimMethods;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), buf, n, at); }
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  int rc = realOf(f)->pMethods->xWrite(realOf(f), buf, n, at);
  persistSoon();
  return rc;
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
  persistSoon();
  return rc;
}
int shimSync(sqlite3_file* f, int flags) {
  int rc = realOf(f)->pMethods->xSync(realOf(f), flags);
  persistSoon();
  return rc;
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int shimLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<ShimFile*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  std::memset(file->real, 0, static_cast<size_t>(underlying->szOsFile));
  int rc = underlying->xOpen(underlying, name, file->real, flags, outFlags);
  file->base.pMethods = file->real->pMethods ? &shimMethods : nullptr;
  return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
  int rc = underlying->xDelete(underlying, name, syncDir);
  persistSoon();
  return rc;
}

int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return underlying->xAccess(underlying, name, flags, out); }
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return underlying->xFullPathname(underlying, name, n, out); }
int shimRandomness(sqlite3_vfs*, int n, char* out) { return underlying->xRandomness(underlying, n, out); }
int shimSleep(sqlite3_vfs*, int us) { return underlying->xSleep(underlying, us); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return underlying->xCurrentTime(underlying, out); }
int shimGetLastError(sqlite3_vfs*, int n, char* out) { return underlying->xGetLastError ? underlying->xGetLastError(underlying, n, out) : 0; }

}  // namespace

extern "C" int vexlot_sqlite_init(const char*) {
  if (underlying) return SQLITE_OK;
  underlying = sqlite3_vfs_find(nullptr);
  if (!underlying) return SQLITE_ERROR;
  shimMethods = sqlite3_io_methods{};
  shimMethods.iVersion = 1;
  shimMethods.xClose = shimClose;
  shimMethods.xRead = shimRead;
  shimMethods.xWrite = shimWrite;
  shimMethods.xTruncate = shimTruncate;
  shimMethods.xSync = shimSync;
  shimMethods.xFileSize = shimFileSize;
  shimMethods.xLock = shimLock;
  shimMethods.xUnlock = shimUnlock;
  shimMethods.xCheckReservedLock = shimCheckReservedLock;
  shimMethods.xFileControl = shimFileControl;
  shimMethods.xSectorSize = shimSectorSize;
  shimMethods.xDeviceCharacteristics = shimDeviceCharacteristics;
  shimVfs = sqlite3_vfs{};
  shimVfs.iVersion = 1;
  shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + underlying->szOsFile;
  shimVfs.mxPathname = underlying->mxPathname;
  shimVfs.zName = "vexlot-browser";
  shimVfs.xOpen = shimOpen;
  shimVfs.xDelete = shimDelete;
  shimVfs.xAccess = shimAccess;
  shimVfs.xFullPathname = shimFullPathname;
  shimVfs.xRandomness = shimRandomness;
  shimVfs.xSleep = shimSleep;
  shimVfs.xCurrentTime = shimCurrentTime;
  shimVfs.xGetLastError = shimGetLastError;
  return sqlite3_vfs_register(&shimVfs, 1);
}
