#pragma once
// The throwaway PostgreSQL server that CTest starts for the test run (scripts/pg-test-server.sh,
// fixture "pg"); TOLVIN_PG_INFO names the file holding its connection text. With
// TOLVIN_TEST_ENGINE=postgres the fixtures put the working database on it.

#include <QString>

namespace PgServer {

// Connection text of the test server's database, empty when no server runs.
QString connectionText();

// Whether the fixtures put the working database on the server.
bool workingOnServer();

// Whether the program under test logs in as the kiosk role (TOLVIN_TEST_ROLE=kiosk) while the
// fixtures write as the owner.
bool asKiosk();

// A new, empty schema of its own on the server; returns a connection text whose connections
// work in it (empty and `error` set when that failed).
QString freshSchema(QString* error = nullptr);

} // namespace PgServer
