#pragma once
// What the conversion screen shows while a backup or rebuild runs. Texts are made only when a
// screen asks for them, as progress is reported for every row.

#include <QString>

struct ConversionProgress {
    enum class Stage {
        Backup,   // copying the working database; value/maximum count pages (rows of all tables,
                  // with `table` the one being read, from the networked database)
        Rows,     // carrying the rows of `table`; value is the current row of `maximum`
        Finished, // `table` is done
        Checking, // checking the rebuilt database; no known end
        Index,    // building index `table` on the networked database; no known end
        Reading,  // reading `table` of an old Access database to import; value is the current row
    };
    Stage stage = Stage::Backup;
    QString table;
    qint64 value = 0;
    qint64 maximum = 0;

    QString tableText() const;
    QString rowText() const;
    // The bar runs from 1 to rows + 1 while rows are carried; 0..0 means busy.
    int barMinimum() const;
    int barMaximum() const;
    int barValue() const;
};
