-- The program's database. The build turns this file into tavo.db beside the program
-- (only when no tavo.db is there yet, so a database in use is never replaced).
-- Text that the old data compared without regard to case keeps doing so (NOCASE).
-- Dates are text 'YYYY-MM-DD HH:MM:SS', so that a range ending on a day includes it.

-- The one account of the program. A row with neither user name nor password lets the
-- program start without asking for a login.
CREATE TABLE password (
  user1 VARCHAR(20) COLLATE NOCASE,
  pw    VARCHAR(20)
);
INSERT INTO password (user1, pw) VALUES (NULL, NULL);

-- Saved results of the name-list checks, one row per list entry.
CREATE TABLE htt1 (
  bh INTEGER PRIMARY KEY AUTOINCREMENT,  -- record number, never reused
  xh INTEGER,                            -- sequence number in the saved list
  bs INTEGER,                            -- tag number typed when saving
  rq TEXT,                               -- day of saving
  md VARCHAR(255),                       -- the list entry
  jg VARCHAR(4),                         -- check result
  bz VARCHAR(50)                         -- free note
);

-- The library of SQL statements. Writers that give no number get the largest plus one.
CREATE TABLE sqlt (
  sql     TEXT,
  purpose VARCHAR(60),
  bh      INTEGER PRIMARY KEY
);

-- The table dictionary: described tables and their columns. rowid keeps the order in
-- which they were imported, which the export list shows. Declared, it is SQLite's own
-- row number under its own name, so a database made before it was declared orders
-- exactly the same.
CREATE TABLE base0 (
  table_name VARCHAR(30) COLLATE NOCASE,
  purpose    VARCHAR(50),
  rowid      INTEGER PRIMARY KEY
);
CREATE TABLE bases1 (
  table_name VARCHAR(30) COLLATE NOCASE,
  column_nam VARCHAR(30) COLLATE NOCASE,
  data_type  VARCHAR(20),
  data_lengt INTEGER,
  rowid      INTEGER PRIMARY KEY
);
