-- Reference code rows shipped with the template.

-- Database version. RW "0000000": the conversion never carries an old version row over the
-- template's, so a converted database ends with exactly the template's version.
INSERT INTO sys_code (TABLENAME, CODE_TYPE, CODE_SEQ, CODE_DESC, MARK, Orders, RW)
VALUES ('資料庫版本', 'DBVersion', '20261212', '資料庫版本', NULL, '01', '0000000');

-- Person layout: one row per person column. CODE_DESC is the title shown (and the name the
-- identification settings use, so titles are unique), MARK the display width (negative hides
-- the column's fields on the roster screen), TABLENAME the sort order. Every column the roster
-- detail page shows has a row, or its label would stay blank.
INSERT INTO sys_code (TABLENAME, CODE_TYPE, CODE_SEQ, CODE_DESC, MARK, Orders) VALUES
  ('01', 'PSPN_DBGRID1', 'ID',        '身分證字號',   '10',  '01'),
  ('02', 'PSPN_DBGRID1', 'NAME',      '姓名',         '10',  '02'),
  ('03', 'PSPN_DBGRID1', 'IDNO',      '員工編號',     '10',  '03'),
  ('04', 'PSPN_DBGRID1', 'CARDID',    '卡片序號',     '10',  '04'),
  ('05', 'PSPN_DBGRID1', 'BookingNo', '報名系統編號', '12',  '05'),
  ('06', 'PSPN_DBGRID1', 'TEL',       '電話',         '12',  '06'),
  ('07', 'PSPN_DBGRID1', 'Mobile',    '手機',         '12',  '07'),
  ('08', 'PSPN_DBGRID1', 'eMail',     '電子郵件',     '20',  '08'),
  ('09', 'PSPN_DBGRID1', 'BIRTHDAY',  '生日',         '10',  '09'),
  ('10', 'PSPN_DBGRID1', 'SEX',       '性別',         '4',   '10'),
  ('11', 'PSPN_DBGRID1', 'ZIP',       '郵遞區號',     '5',   '11'),
  ('12', 'PSPN_DBGRID1', 'Address',   '通訊地址',     '30',  '12'),
  ('13', 'PSPN_DBGRID1', 'LINE',      '即時通',       '12',  '13'),
  ('14', 'PSPN_DBGRID1', 'JOBTYPE',   '工作類別',     '8',   '14'),
  ('15', 'PSPN_DBGRID1', 'GHour',     '必修時數',     '4',   '15'),
  ('16', 'PSPN_DBGRID1', 'Score',     '選修時數',     '4',   '16'),
  ('17', 'PSPN_DBGRID1', 'CR_TYPE',   '新增類別',     '6',   '17'),
  ('18', 'PSPN_DBGRID1', 'CR_DATE',   '新增日期',     '10',  '18'),
  ('19', 'PSPN_DBGRID1', 'DEPT',      '部門',         '-12', '19'),
  ('20', 'PSPN_DBGRID1', 'GNAME',     '群組名稱',     '-12', '20'),
  ('21', 'PSPN_DBGRID1', 'STATUS',    '狀態',         '-4',  '21');

-- Subject codes for the default commissioned-training number "X001" (type suffix = its first
-- character). Codes are four characters: a course's code is CNo4 followed by its start time.
INSERT INTO sys_code (TABLENAME, CODE_TYPE, CODE_SEQ, CODE_DESC, Orders) VALUES
  ('01', '課程科目X', 'A001', '公務倫理與廉政',       '01'),
  ('02', '課程科目X', 'A002', '行政程序法',           '02'),
  ('03', '課程科目X', 'A003', '政府採購法',           '03'),
  ('04', '課程科目X', 'A004', '個人資料保護法',       '04'),
  ('05', '課程科目X', 'A005', '性別主流化',           '05'),
  ('06', '課程科目X', 'A006', '人權教育',             '06'),
  ('07', '課程科目X', 'A007', '資通安全',             '07'),
  ('08', '課程科目X', 'A008', '環境教育',             '08'),
  ('09', '課程科目X', 'A009', '職業安全衛生',         '09'),
  ('10', '課程科目X', 'A010', '消防安全與防災',       '10'),
  ('11', '課程科目X', 'A011', '公文寫作與文書處理',   '11'),
  ('12', '課程科目X', 'A012', '溝通協調與簡報技巧',   '12'),
  ('13', '課程科目X', 'A013', '危機管理',             '13'),
  ('14', '課程科目X', 'A014', '數位治理與資料應用',   '14'),
  ('15', '課程科目X', 'A015', '情緒管理與壓力調適',   '15');
