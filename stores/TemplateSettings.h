#pragma once
// The home of the template's settings rows (table sys_ini of the template database), which
// ship with the program and are read, never written.

#include "Fun/SettingKeys.h"

#include <QSqlDatabase>
#include <QString>

// A value of the template's sys_ini table (SystemName "Tolvin", ini1 section, ini2 key, ini3
// value): defaultValue when no row matches, emptyValue when the row's value is empty. A failing
// query (e.g. a template without sys_ini) gives defaultValue and fills `error`.
QString ReadTemplateSetting(const QSqlDatabase& templateDb, const QString& section, const QString& key,
                            const QString& emptyValue, const QString& defaultValue,
                            QString* error = nullptr);
QString ReadTemplateSetting(const QSqlDatabase& templateDb, const SettingKey& key, QString* error = nullptr);
QString ReadTemplateSetting(const QSqlDatabase& templateDb, const CommissionKey& key,
                            QString* error = nullptr);
