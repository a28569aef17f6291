-- A change counter of the identification tables. The kiosk keeps the roster's ID tails in
-- memory and rebuilds them only when this counter moved, not at every sign another kiosk
-- writes into the same file.
CREATE TABLE RosterStamp (
  ID INTEGER PRIMARY KEY,
  N  INTEGER NOT NULL
);
INSERT INTO RosterStamp (ID, N) VALUES (1, 0);

CREATE TRIGGER TR_Booking_Insert AFTER INSERT ON Booking BEGIN UPDATE RosterStamp SET N = N + 1 WHERE ID = 1; END;
CREATE TRIGGER TR_Booking_Update AFTER UPDATE OF ID, INDEX_KEY ON Booking BEGIN UPDATE RosterStamp SET N = N + 1 WHERE ID = 1; END;
CREATE TRIGGER TR_Booking_Delete AFTER DELETE ON Booking BEGIN UPDATE RosterStamp SET N = N + 1 WHERE ID = 1; END;
CREATE TRIGGER TR_PSPN_Insert AFTER INSERT ON PSPN BEGIN UPDATE RosterStamp SET N = N + 1 WHERE ID = 1; END;
CREATE TRIGGER TR_PSPN_Update AFTER UPDATE OF ID ON PSPN BEGIN UPDATE RosterStamp SET N = N + 1 WHERE ID = 1; END;
CREATE TRIGGER TR_PSPN_Delete AFTER DELETE ON PSPN BEGIN UPDATE RosterStamp SET N = N + 1 WHERE ID = 1; END;
