#pragma once
// One signer's row of IO_RPT200: times, marks, photos and credit of the three parts of a day.

#include <QString>
#include <array>

struct EvaluationRow {
    QString idno;
    QString cno4;   // hours layout only
    QString ioDate; // hours layout only (ROC "YYYMMDD")
    std::array<QString, 3> iTime, oTime, ipic, opic, istat, ostat;
    std::array<QString, 3> pTime, ppic;
    std::array<int, 3> scr{0, 0, 0};
    QString jobType;
};
