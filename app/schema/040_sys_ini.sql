-- Evaluation constants read from the template (section "Base"). Keys ending in "X" belong to
-- the commissioned-training numbers starting with "X", the default "X001".
INSERT INTO sys_ini (SystemName, ini1, ini2, ini3) VALUES
  ('Tolvin', 'Base', '遲到早退分鐘認定X',   '15'),
  ('Tolvin', 'Base', '每小時須上滿分鐘數X', '45'),
  ('Tolvin', 'Base', '課間休息分鐘限制',    '30');
