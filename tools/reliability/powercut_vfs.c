/* powercut: a SQLite VFS that simulates a power cut, for the power-loss campaign.
 *
 * Loaded with LD_PRELOAD into any program that uses the system's SQLite (the game, the store
 * writer), it becomes the default VFS when POWERCUT_AFTER=N is set. It passes every call to the
 * ordinary unix VFS and keeps, for each file, what the disk held at its last sync: before each
 * write or truncation the bytes about to change are saved. The N'th write, truncation or sync
 * is the cut: instead of doing it, every change made since each file's last sync is undone
 * (newest first, then the file is cut back to its synced length) and the process ends at once
 * with _exit(137), as if the machine had lost power. What survives is exactly what was synced.
 *
 * POWERCUT_IGNORE_FSYNC=1 is the control: syncs are accepted but do not make anything durable,
 * as on a disk that lies about flushing. A program that promises durability must then lose
 * writes, which shows the campaign can see a loss.
 *
 * POWERCUT_COUNT=FILE writes the number of counted operations to FILE at exit instead (to pick
 * cut points within a run's length).
 */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct Undo {
  sqlite3_int64 offset;
  int size;
  struct Undo* prev;
  unsigned char bytes[];
} Undo;

typedef struct PcFile {
  sqlite3_file base;       /* our methods */
  sqlite3_file* real;      /* the unix VFS's file, allocated after us */
  sqlite3_int64 syncedSize; /* the file's length at its last sync (-1: not known yet) */
  Undo* undo;              /* changes since the last sync, newest first */
  struct PcFile* next;     /* every open file, to undo them all at the cut */
} PcFile;

static sqlite3_vfs* g_real;
static sqlite3_vfs g_vfs;
static long g_after = -1, g_ops;
static int g_ignoreSync;
static PcFile* g_files;
static const char* g_countFile;

static sqlite3_int64 RealSize(PcFile* f) {
  sqlite3_int64 n = 0;
  return f->real->pMethods->xFileSize(f->real, &n) == SQLITE_OK ? n : 0;
}

static void Forget(PcFile* f) {
  while (f->undo) {
    Undo* u = f->undo;
    f->undo = u->prev;
    free(u);
  }
}

/* Saves what [offset, offset+size) holds now, so that a cut can put it back. */
static void Remember(PcFile* f, sqlite3_int64 offset, sqlite3_int64 size) {
  if (f->syncedSize < 0) f->syncedSize = RealSize(f);
  sqlite3_int64 have = RealSize(f);
  if (offset >= have || size <= 0) return; /* past the end: the cut's truncation undoes it */
  if (offset + size > have) size = have - offset;
  Undo* u = malloc(sizeof(Undo) + (size_t)size);
  if (!u) abort();
  u->offset = offset;
  u->size = (int)size;
  f->real->pMethods->xRead(f->real, u->bytes, (int)size, offset);
  u->prev = f->undo;
  f->undo = u;
}

static void Cut(void) {
  for (PcFile* f = g_files; f; f = f->next) {
    for (Undo* u = f->undo; u; u = u->prev) f->real->pMethods->xWrite(f->real, u->bytes, u->size, u->offset);
    if (f->syncedSize >= 0) f->real->pMethods->xTruncate(f->real, f->syncedSize);
  }
  _exit(137);
}

/* Counts an operation; the N'th one is the cut. */
static void Tick(void) {
  ++g_ops;
  if (g_after > 0 && g_ops >= g_after) Cut();
}

static int PcClose(sqlite3_file* p) {
  PcFile* f = (PcFile*)p;
  for (PcFile** it = &g_files; *it; it = &(*it)->next) {
    if (*it == f) {
      *it = f->next;
      break;
    }
  }
  /* A closed file keeps its unsynced changes on a real disk too, but nothing reads them back
     before a cut in this process: the program either synced or lost them. Keep it simple. */
  Forget(f);
  return f->real->pMethods->xClose(f->real);
}
static int PcRead(sqlite3_file* p, void* buf, int n, sqlite3_int64 off) {
  PcFile* f = (PcFile*)p;
  return f->real->pMethods->xRead(f->real, buf, n, off);
}
static int PcWrite(sqlite3_file* p, const void* buf, int n, sqlite3_int64 off) {
  PcFile* f = (PcFile*)p;
  Tick();
  Remember(f, off, n);
  return f->real->pMethods->xWrite(f->real, buf, n, off);
}
static int PcTruncate(sqlite3_file* p, sqlite3_int64 size) {
  PcFile* f = (PcFile*)p;
  Tick();
  Remember(f, size, RealSize(f) - size);
  return f->real->pMethods->xTruncate(f->real, size);
}
static int PcSync(sqlite3_file* p, int flags) {
  PcFile* f = (PcFile*)p;
  Tick();
  int rc = f->real->pMethods->xSync(f->real, flags);
  if (rc == SQLITE_OK && !g_ignoreSync) {
    Forget(f);
    f->syncedSize = RealSize(f);
  }
  return rc;
}
static int PcFileSize(sqlite3_file* p, sqlite3_int64* size) {
  PcFile* f = (PcFile*)p;
  return f->real->pMethods->xFileSize(f->real, size);
}
static int PcLock(sqlite3_file* p, int l) { return ((PcFile*)p)->real->pMethods->xLock(((PcFile*)p)->real, l); }
static int PcUnlock(sqlite3_file* p, int l) { return ((PcFile*)p)->real->pMethods->xUnlock(((PcFile*)p)->real, l); }
static int PcCheckReserved(sqlite3_file* p, int* r) {
  return ((PcFile*)p)->real->pMethods->xCheckReservedLock(((PcFile*)p)->real, r);
}
static int PcFileControl(sqlite3_file* p, int op, void* arg) {
  return ((PcFile*)p)->real->pMethods->xFileControl(((PcFile*)p)->real, op, arg);
}
static int PcSectorSize(sqlite3_file* p) { return ((PcFile*)p)->real->pMethods->xSectorSize(((PcFile*)p)->real); }
static int PcDeviceCharacteristics(sqlite3_file* p) {
  /* Claim nothing (no atomic or safe-append writes), so SQLite takes its most careful path. */
  (void)p;
  return 0;
}
static int PcShmMap(sqlite3_file* p, int pg, int sz, int ext, void volatile** out) {
  return ((PcFile*)p)->real->pMethods->xShmMap(((PcFile*)p)->real, pg, sz, ext, out);
}
static int PcShmLock(sqlite3_file* p, int off, int n, int flags) {
  return ((PcFile*)p)->real->pMethods->xShmLock(((PcFile*)p)->real, off, n, flags);
}
static void PcShmBarrier(sqlite3_file* p) { ((PcFile*)p)->real->pMethods->xShmBarrier(((PcFile*)p)->real); }
static int PcShmUnmap(sqlite3_file* p, int del) {
  return ((PcFile*)p)->real->pMethods->xShmUnmap(((PcFile*)p)->real, del);
}

static const sqlite3_io_methods g_methods = {
    2, PcClose, PcRead, PcWrite, PcTruncate, PcSync, PcFileSize, PcLock, PcUnlock, PcCheckReserved,
    PcFileControl, PcSectorSize, PcDeviceCharacteristics, PcShmMap, PcShmLock, PcShmBarrier, PcShmUnmap,
    NULL, NULL};

static int PcOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* p, int flags, int* outFlags) {
  (void)vfs;
  PcFile* f = (PcFile*)p;
  memset(f, 0, sizeof *f);
  f->real = (sqlite3_file*)(f + 1);
  int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  f->base.pMethods = &g_methods;
  f->syncedSize = -1;
  f->next = g_files;
  g_files = f;
  return SQLITE_OK;
}

static void WriteCount(void) {
  FILE* out = fopen(g_countFile, "w");
  if (out) {
    fprintf(out, "%ld\n", g_ops);
    fclose(out);
  }
}

__attribute__((constructor)) static void Install(void) {
  const char* after = getenv("POWERCUT_AFTER");
  g_countFile = getenv("POWERCUT_COUNT");
  if (!after && !g_countFile) return;
  g_after = after ? atol(after) : -1;
  g_ignoreSync = getenv("POWERCUT_IGNORE_FSYNC") != NULL;
  g_real = sqlite3_vfs_find(NULL);
  g_vfs = *g_real;
  g_vfs.iVersion = 1; /* open, delete, access, full pathname, random, sleep, time: the real ones */
  g_vfs.szOsFile = (int)sizeof(PcFile) + g_real->szOsFile;
  g_vfs.zName = "powercut";
  g_vfs.xOpen = PcOpen;
  sqlite3_vfs_register(&g_vfs, 1);
  if (g_countFile) atexit(WriteCount);
}
