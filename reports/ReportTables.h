#pragma once
// How a report run's failed statement reaches the operator.

#include <QString>

namespace ReportTables {

// The operator's message for a failed statement of a report run, with the engine's text.
QString FailureText(const QString& engineText);

} // namespace ReportTables
