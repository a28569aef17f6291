-- Tables of the attendance database. The working database is always a copy of this template.
-- Text columns compare without regard to letter case, as users type names and codes in either
-- case; widths document the intended sizes (SQLite does not enforce them). Yes/no columns are
-- never null. No screen writes RID.

-- Workshops. CourseId + Echelon is the workshop key; the workshop screen refuses duplicates.
CREATE TABLE Courses (
  RID           INTEGER PRIMARY KEY AUTOINCREMENT,
  CourseId      varchar(20)  COLLATE NOCASE,
  Echelon       varchar(2)   COLLATE NOCASE,
  Course        varchar(100) COLLATE NOCASE,
  DateStart     varchar(10)  COLLATE NOCASE,
  DateEnd       varchar(10)  COLLATE NOCASE,
  DateBet       varchar(255) COLLATE NOCASE,
  TimeStart     varchar(11)  COLLATE NOCASE,
  TimeEnd       varchar(8)   COLLATE NOCASE,
  Place         varchar(60)  COLLATE NOCASE,
  Charge        varchar(60)  COLLATE NOCASE,
  Teacher       varchar(50)  COLLATE NOCASE,
  TeacherId     varchar(10)  COLLATE NOCASE,
  TotHours      varchar(4)   COLLATE NOCASE,
  CNo4          varchar(4)   COLLATE NOCASE,
  CNo2          varchar(2)   COLLATE NOCASE,
  Bookin        boolean NOT NULL DEFAULT 0,
  SignType      varchar(10)  COLLATE NOCASE,
  Score         boolean NOT NULL DEFAULT 0,
  Signer        varchar(4)   COLLATE NOCASE,
  CourseContent text         COLLATE NOCASE
);

-- Class periods of a workshop (INDEX_KEY = workshop key).
CREATE TABLE Course (
  RID           INTEGER PRIMARY KEY AUTOINCREMENT,
  INDEX_KEY     varchar(25) COLLATE NOCASE,
  Subject       varchar(50) COLLATE NOCASE,
  CNo2          varchar(2)  COLLATE NOCASE,
  CNo4          varchar(50) COLLATE NOCASE,
  DateStart     varchar(10) COLLATE NOCASE,
  TimeStart     varchar(5)  COLLATE NOCASE,
  TimeEnd       varchar(5)  COLLATE NOCASE,
  Hours         integer,
  R1            varchar(5)  COLLATE NOCASE,
  R2            varchar(5)  COLLATE NOCASE,
  R3            varchar(5)  COLLATE NOCASE,
  noonRS        varchar(5)  COLLATE NOCASE,
  noonRE        varchar(5)  COLLATE NOCASE,
  nightRS       varchar(5)  COLLATE NOCASE,
  nightRE       varchar(5)  COLLATE NOCASE,
  teacher       varchar(10) COLLATE NOCASE,
  teacherID     varchar(10) COLLATE NOCASE,
  CourseNo      varchar(20) COLLATE NOCASE,
  CR_DATE       varchar(19) COLLATE NOCASE,
  CourseContent text        COLLATE NOCASE
);

-- Registration roster: one row per person and workshop.
CREATE TABLE Booking (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  INDEX_KEY varchar(25) COLLATE NOCASE,
  ID        varchar(10) COLLATE NOCASE,
  IDNO      varchar(10) COLLATE NOCASE,
  CARDID    varchar(10) COLLATE NOCASE,
  BookingNo varchar(20) COLLATE NOCASE,
  NAME      varchar(30) COLLATE NOCASE,
  TEL       varchar(20) COLLATE NOCASE,
  Mobile    varchar(32) COLLATE NOCASE,
  eMail     varchar(50) COLLATE NOCASE,
  BIRTHDAY  varchar(10) COLLATE NOCASE,
  SEX       varchar(2)  COLLATE NOCASE,
  ZIP       varchar(5)  COLLATE NOCASE,
  Address   varchar(50) COLLATE NOCASE,
  LINE      varchar(30) COLLATE NOCASE,
  -- Approved required hours; as wide as Score so that sums of 100 hours and more stay whole.
  GHour     varchar(5)  COLLATE NOCASE,
  Score     varchar(5)  COLLATE NOCASE,
  JOBTYPE   varchar(20) COLLATE NOCASE,
  CR_TYPE   varchar(10) COLLATE NOCASE,
  CR_DATE   varchar(19) COLLATE NOCASE,
  DEPT      varchar(50) COLLATE NOCASE,
  CarOrder  varchar(2)  COLLATE NOCASE,
  GNAME     varchar(50) COLLATE NOCASE
);

-- Signs. The physical column order is part of the sign file exchanged with other PCs, which
-- carries the columns by position: do not reorder, and add new columns only at the end.
CREATE TABLE PSIO (
  DOOR      varchar(2)  COLLATE NOCASE,
  IDNO      varchar(10) COLLATE NOCASE,
  IODATE    varchar(7)  COLLATE NOCASE,
  IOTIME    varchar(6)  COLLATE NOCASE,
  IOTYPE    varchar(1)  COLLATE NOCASE,
  IOWay     varchar(2)  COLLATE NOCASE,
  NET       varchar(1)  COLLATE NOCASE,
  Web       varchar(1)  COLLATE NOCASE,
  INDEX_KEY varchar(25) COLLATE NOCASE,
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  RID2      integer,
  SEATS     varchar(20) COLLATE NOCASE,
  NTP       varchar(1)  COLLATE NOCASE
);

-- Person master. Its columns mirror the person columns of Booking so that the same
-- identification statements run on either table; the PSPN_DBGRID1 codes title each column.
CREATE TABLE PSPN (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  ID        varchar(10) COLLATE NOCASE,
  NAME      varchar(30) COLLATE NOCASE,
  IDNO      varchar(10) COLLATE NOCASE,
  CARDID    varchar(10) COLLATE NOCASE,
  STATUS    varchar(1)  COLLATE NOCASE,
  DEPT      varchar(50) COLLATE NOCASE,
  GNAME     varchar(50) COLLATE NOCASE,
  BookingNo varchar(20) COLLATE NOCASE,
  TEL       varchar(20) COLLATE NOCASE,
  Mobile    varchar(32) COLLATE NOCASE,
  eMail     varchar(50) COLLATE NOCASE,
  BIRTHDAY  varchar(10) COLLATE NOCASE,
  SEX       varchar(2)  COLLATE NOCASE,
  ZIP       varchar(5)  COLLATE NOCASE,
  Address   varchar(50) COLLATE NOCASE,
  LINE      varchar(30) COLLATE NOCASE,
  JOBTYPE   varchar(20) COLLATE NOCASE,
  GHour     varchar(2)  COLLATE NOCASE,
  Score     varchar(5)  COLLATE NOCASE,
  CR_TYPE   varchar(10) COLLATE NOCASE,
  CR_DATE   varchar(19) COLLATE NOCASE
);

-- Code tables. RW "0000000" marks a row the conversion does not carry into a new version.
CREATE TABLE sys_code (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  TABLENAME varchar(50)  COLLATE NOCASE,
  CODE_TYPE varchar(50)  COLLATE NOCASE,
  CODE_SEQ  varchar(50)  COLLATE NOCASE,
  CODE_DESC varchar(255) COLLATE NOCASE,
  MARK      varchar(50)  COLLATE NOCASE,
  Orders    varchar(10)  COLLATE NOCASE,
  RW        varchar(10)  COLLATE NOCASE
);

-- Help texts per help ID and screen: HelpText ships with the program, HelpText2 is the site's own.
CREATE TABLE SYS_Help (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  helpID    varchar(50) COLLATE NOCASE,
  JobScreen varchar(50) COLLATE NOCASE,
  HelpText  text        COLLATE NOCASE,
  HelpText2 text        COLLATE NOCASE
);

-- Clock checks; the newest row has the greatest RID.
CREATE TABLE TimeLog (
  RID     INTEGER PRIMARY KEY AUTOINCREMENT,
  TimeStr varchar(12) COLLATE NOCASE,
  STATUS  varchar(20) COLLATE NOCASE
);

-- Approved hours per person and course.
CREATE TABLE SCORES (
  RID        INTEGER PRIMARY KEY AUTOINCREMENT,
  ID         varchar(10) COLLATE NOCASE,
  INDEX_KEY  varchar(25) COLLATE NOCASE,
  Subject    varchar(50) COLLATE NOCASE,
  rDateStart varchar(10) COLLATE NOCASE,
  rTimeStart varchar(5)  COLLATE NOCASE,
  rTimeEnd   varchar(5)  COLLATE NOCASE,
  HOURS      real
);

-- Seating plan of a workshop.
CREATE TABLE Seats (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  INDEX_KEY varchar(25) COLLATE NOCASE,
  ID        varchar(10) COLLATE NOCASE,
  NAME      varchar(30) COLLATE NOCASE,
  SEATS     varchar(20) COLLATE NOCASE,
  RowNo     integer,
  ColNo     integer
);

-- Temporary cards lent to persons who forgot theirs.
CREATE TABLE TempCard (
  RID        INTEGER PRIMARY KEY AUTOINCREMENT,
  CARDID     varchar(10) COLLATE NOCASE,
  ID         varchar(10) COLLATE NOCASE,
  NAME       varchar(30) COLLATE NOCASE,
  INDEX_KEY  varchar(25) COLLATE NOCASE,
  LendDate   varchar(10) COLLATE NOCASE,
  ReturnDate varchar(10) COLLATE NOCASE,
  STATUS     varchar(1)  COLLATE NOCASE
);

CREATE TABLE LOG (
  RID      INTEGER PRIMARY KEY AUTOINCREMENT,
  LogTime  varchar(19) COLLATE NOCASE,
  UserName varchar(30) COLLATE NOCASE,
  Action   varchar(50) COLLATE NOCASE,
  Message  text        COLLATE NOCASE
);

CREATE TABLE Users (
  RID      INTEGER PRIMARY KEY AUTOINCREMENT,
  UserId   varchar(20) COLLATE NOCASE,
  UserName varchar(30) COLLATE NOCASE,
  Password varchar(64) COLLATE NOCASE,
  Role     varchar(20) COLLATE NOCASE
);

CREATE TABLE DBsConStr (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  Index_Key varchar(25)  COLLATE NOCASE,
  ConString varchar(255) COLLATE NOCASE
);

CREATE TABLE SMSLog (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  Index_key varchar(25)  COLLATE NOCASE,
  Mobile    varchar(32)  COLLATE NOCASE,
  TimeSend  varchar(19)  COLLATE NOCASE,
  Response  varchar(255) COLLATE NOCASE,
  Message   text         COLLATE NOCASE
);

-- Quoted: GROUPING is a keyword in other SQL engines.
CREATE TABLE "Grouping" (
  RID        INTEGER PRIMARY KEY AUTOINCREMENT,
  DEPT       varchar(50) COLLATE NOCASE,
  AREA       varchar(50) COLLATE NOCASE,
  OnThePlace varchar(50) COLLATE NOCASE,
  GroupNo    varchar(10) COLLATE NOCASE
);

-- Registration table under its older name; nothing in this version writes it.
CREATE TABLE 報名資料 (
  RID       INTEGER PRIMARY KEY AUTOINCREMENT,
  INDEX_KEY varchar(25) COLLATE NOCASE,
  ID        varchar(10) COLLATE NOCASE,
  IDNO      varchar(10) COLLATE NOCASE,
  CARDID    varchar(10) COLLATE NOCASE,
  NAME      varchar(30) COLLATE NOCASE,
  TEL       varchar(20) COLLATE NOCASE,
  Mobile    varchar(32) COLLATE NOCASE,
  eMail     varchar(50) COLLATE NOCASE,
  BIRTHDAY  varchar(10) COLLATE NOCASE,
  SEX       varchar(2)  COLLATE NOCASE,
  DEPT      varchar(50) COLLATE NOCASE,
  JOBTYPE   varchar(20) COLLATE NOCASE,
  CR_DATE   varchar(19) COLLATE NOCASE
);

-- Reference settings shipped with the program (template only; read, never edited).
CREATE TABLE sys_ini (
  RID        INTEGER PRIMARY KEY AUTOINCREMENT,
  SystemName varchar(20)  COLLATE NOCASE,
  ini1       varchar(50)  COLLATE NOCASE,
  ini2       varchar(100) COLLATE NOCASE,
  ini3       varchar(255) COLLATE NOCASE
);
