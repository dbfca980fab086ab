-- Manzor.mdb: the store that the viewer, the manager and the backup program
-- share. Identifiers are quoted ("Group", "Index" and "Right" are keywords).
-- Keys are AUTOINCREMENT so that a number is never handed out twice, even
-- after the newest row was deleted. Text that the programs compare without
-- regard to case is NOCASE; file locations and passwords compare exactly.
-- Byte and Integer columns keep the ranges of their bound types.

CREATE TABLE "Group" (
    "Index" INTEGER PRIMARY KEY AUTOINCREMENT,
    "Name"  TEXT DEFAULT '' COLLATE NOCASE
);

CREATE TABLE "ServerList" (
    "GroupIndex"   INTEGER DEFAULT 0,
    "Index"        INTEGER PRIMARY KEY AUTOINCREMENT,
    "IP"           TEXT DEFAULT '' COLLATE NOCASE,
    "IPType"       INTEGER DEFAULT 0 CHECK ("IPType" BETWEEN 0 AND 255),
    "MAC"          TEXT DEFAULT '' COLLATE NOCASE,
    "Memo"         TEXT DEFAULT '' COLLATE NOCASE,
    "Model"        TEXT DEFAULT '' COLLATE NOCASE,
    "Name"         TEXT DEFAULT '' COLLATE NOCASE,
    "LoginID"      TEXT DEFAULT '' COLLATE NOCASE,
    "LoginPW"      TEXT DEFAULT '',
    "SWRUse"       INTEGER DEFAULT 0 CHECK ("SWRUse" BETWEEN 0 AND 255),
    "Port"         INTEGER DEFAULT 0,
    "Right"        INTEGER DEFAULT 0 CHECK ("Right" BETWEEN 0 AND 255),
    "Type"         INTEGER DEFAULT 0 CHECK ("Type" BETWEEN 0 AND 255),
    "LastDateTime" INTEGER DEFAULT 0
);
CREATE INDEX "ServerList_Group" ON "ServerList" ("GroupIndex");

-- No key column: the pair (ServerIndex, CHIndex) names a channel.
CREATE TABLE "Channel" (
    "CHIndex"      INTEGER DEFAULT 0 CHECK ("CHIndex" BETWEEN 0 AND 255),
    "ServerIndex"  INTEGER DEFAULT 0,
    "Name"         TEXT DEFAULT '' COLLATE NOCASE,
    "Real_CHIndex" INTEGER DEFAULT 0 CHECK ("Real_CHIndex" BETWEEN 0 AND 255),
    "Real_Server"  INTEGER DEFAULT 0,
    "UseChannel"   INTEGER DEFAULT 0 CHECK ("UseChannel" BETWEEN 0 AND 255)
);
CREATE INDEX "Channel_Server" ON "Channel" ("ServerIndex", "CHIndex");

CREATE TABLE "RecordInfo" (
    "Index"       INTEGER PRIMARY KEY AUTOINCREMENT,
    "ServerIndex" INTEGER DEFAULT 0,
    "CHIndex"     INTEGER DEFAULT 0 CHECK ("CHIndex" BETWEEN 0 AND 255),
    "RecordType"  INTEGER DEFAULT 0 CHECK ("RecordType" BETWEEN 0 AND 255),
    "StartDate"   TEXT DEFAULT '' COLLATE NOCASE,
    "StartTime"   TEXT DEFAULT '' COLLATE NOCASE,
    "RecordData"  TEXT DEFAULT '' COLLATE NOCASE,
    "IsEvent"     TEXT DEFAULT '' COLLATE NOCASE,
    "SaveFolder"  TEXT DEFAULT '',
    "FileName"    TEXT DEFAULT ''
);
CREATE INDEX "RecordInfo_Slot" ON "RecordInfo" ("ServerIndex", "StartDate", "StartTime");

CREATE TABLE "LogData" (
    "Index"   INTEGER PRIMARY KEY AUTOINCREMENT,
    "LogBody" TEXT DEFAULT '' COLLATE NOCASE,
    "LogTime" TEXT DEFAULT '' COLLATE NOCASE,
    "LogType" TEXT DEFAULT '' COLLATE NOCASE
);

CREATE TABLE "StringData" (
    "Program"  INTEGER DEFAULT 0 CHECK ("Program" BETWEEN 0 AND 255),
    "StrIndex" INTEGER DEFAULT 0 CHECK ("StrIndex" BETWEEN -32768 AND 32767),
    "StrData"  TEXT DEFAULT '' COLLATE NOCASE
);
CREATE INDEX "StringData_Order" ON "StringData" ("Program", "StrIndex");
