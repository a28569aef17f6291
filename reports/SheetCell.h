#pragma once
// One named object of a sheet template: a text or picture cell placed in a band, in millimetres
// from the band's top-left corner (within the page column for the column header and master
// bands).

#include <QRectF>
#include <QString>

struct SheetCell {
    enum class Kind { Text, Picture };
    enum class Band { Title, ColumnHeader, MasterData, PageFooter };

    QString name;
    Kind kind = Kind::Text;
    Band band = Band::MasterData;
    QRectF mm;            // left, top, width, height
    QString text;         // the text, or the picture's file for a picture cell
    bool visible = true;
    bool framed = true;
    QString fontName;     // empty: the page font
    double fontSize = 9;  // points
    double charSpacing = 0; // points added after every character
    Qt::Alignment align = Qt::AlignCenter;

    double left() const { return mm.left(); }
    void setLeft(double left) { mm.moveLeft(left); }
};
