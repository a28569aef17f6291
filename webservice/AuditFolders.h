#pragma once
// The folders and packages of the exchange with the agency, all below the image folder
// (setting "ImageFileLocationPath") and named by the course number (the first course-number-
// length characters of the workshop key). Paths come back with native separators. The number
// comes from data: it must keep its rule (problem()), and every path named by it is built with
// PathInside, so it stays below the image folder; a path that would not is returned empty.

#include <QString>

class Settings;

class AuditFolders final
{
public:
    AuditFolders(const Settings& settings, const QString& workshopKey);

    // "" when the course number keeps its rule, else the message for the operator.
    QString problem() const;

    QString imageFolder() const { return m_root; }
    QString courseNumber() const { return m_number; }
    // <image folder>\<course number>: photos in "PIC", report files and sheets.
    QString workshopFolder() const;
    // <image folder>\upperload\<course number>: the sign-record package's working folder.
    QString uploadWorkFolder() const;
    // <image folder>\upperload\<course number>.zip
    QString uploadZip() const;
    // <image folder>\ZIP and <image folder>\ZIP\<course number>.zip
    QString submissionFolder() const;
    QString submissionZip() const;
    // <image folder>\download, and the downloaded zip and extraction folder of `workshopNumber`.
    QString downloadFolder() const;
    QString downloadZip(const QString& workshopNumber) const;
    QString extractionFolder(const QString& workshopNumber) const;

    // The packages carry the photos of the workshop folder's "PIC", where the kiosk puts them
    // only under the image sub-folder rule "課程編號".
    static bool PhotosByCourse(const Settings& settings);
    static const QString WrongRuleMessage;

    // `a` + separator + `b`, native separators.
    static QString Join(const QString& a, const QString& b);

private:
    QString inside(const QString& relative) const;

    QString m_root;
    int m_length = 0;
    QString m_number;
};
