-- Indexes for the lookups that run per sign or per report row. They inherit the columns'
-- NOCASE collation, so equality and "LIKE '<prefix>%'" (case-insensitive by default) use them.

-- Duplicate check of a new sign (workshop/course key, person, day, kind); its leading column
-- also serves every "INDEX_KEY LIKE '<CourseId>%'" selection of a workshop's signs.
CREATE INDEX IX_PSIO_Key_Person ON PSIO (INDEX_KEY, IDNO, IODATE, IOTYPE);
-- Today's counts per kind of a course (the kind buttons' captions at activation): date and kind
-- are sought, the key prefix ranges over that day's few signs only.
CREATE INDEX IX_PSIO_Date_Type_Key ON PSIO (IODATE, IOTYPE, INDEX_KEY);
-- The duplicate check of a sign (person, day, kind, then the course key prefix): every column is
-- sought, so its cost does not grow with the day's signs of the course.
CREATE INDEX IX_PSIO_Person_Day_Kind ON PSIO (IDNO, IODATE, IOTYPE, INDEX_KEY);
-- A person's signs of one day, whatever the course.
CREATE INDEX IX_PSIO_Person_Date ON PSIO (IDNO, IODATE);
-- The match of a downloaded sign (person, day, time, kind, PC).
CREATE INDEX IX_PSIO_Match ON PSIO (IDNO, IODATE, IOTIME, IOTYPE, DOOR);

CREATE INDEX IX_Booking_Key_ID ON Booking (INDEX_KEY, ID);
CREATE INDEX IX_Booking_Key_IDNO ON Booking (INDEX_KEY, IDNO);
CREATE INDEX IX_Booking_Key_CARDID ON Booking (INDEX_KEY, CARDID);
-- Identifier lookups across workshops (shown identifier, name of a sign's person).
CREATE INDEX IX_Booking_ID ON Booking (ID);

CREATE INDEX IX_Course_Key_Date ON Course (INDEX_KEY, DateStart);

-- Not unique on purpose: the workshop screen refuses a duplicate workshop key itself, with its
-- own message, and imports must not fail half-way on an old duplicate.
CREATE INDEX IX_Courses_Id_Echelon ON Courses (CourseId, Echelon);

CREATE INDEX IX_sys_code_Type_Seq ON sys_code (CODE_TYPE, CODE_SEQ);
CREATE INDEX IX_SYS_Help_Key ON SYS_Help (helpID, JobScreen);

CREATE INDEX IX_PSPN_ID ON PSPN (ID);
CREATE INDEX IX_PSPN_IDNO ON PSPN (IDNO);
