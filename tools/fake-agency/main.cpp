// fake-agency: the local stand-in for the agency's web service (tests and the demo).
//
//   fake-agency --make-cert <folder>
//       writes <folder>/cert.pem and key.pem for 127.0.0.1 and ends.
//   fake-agency --fixtures <folder> --cert <cert.pem> --key <key.pem>
//               [--port N] [--port-file F] [--uploads <folder>] [--exit-with PID]
//       serves the fixture folder over HTTPS on 127.0.0.1 (port 0 or none picks a free port,
//       written to F once listening); uploads are kept in <folder>/uploads unless named;
//       ends when process PID ends.
//   --hostile trick,trick...  [--redirect-to https://127.0.0.1:N] [--trickle-ms N]
//       a hostile server (FakeAgency::Trick): path-numbers, wildcard-numbers, zip-bomb,
//       page-for-zip, redirect-elsewhere, trickle, refuse-uploads, fail-roster, big5-roster,
//       empty-roster.

#include "tools/fake-agency/FakeAgency.h"
#include "tools/fake-agency/FakeCertificate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <signal.h>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    const QCommandLineOption makeCert(u"make-cert"_s, u"Make a certificate in <folder> and end."_s, u"folder"_s);
    const QCommandLineOption fixtures(u"fixtures"_s, u"Fixture folder."_s, u"folder"_s);
    const QCommandLineOption cert(u"cert"_s, u"Certificate (PEM)."_s, u"file"_s);
    const QCommandLineOption key(u"key"_s, u"Private key (PEM)."_s, u"file"_s);
    const QCommandLineOption port(u"port"_s, u"Port on 127.0.0.1."_s, u"n"_s, u"0"_s);
    const QCommandLineOption portFile(u"port-file"_s, u"Write the port here."_s, u"file"_s);
    const QCommandLineOption uploads(u"uploads"_s, u"Folder for uploads."_s, u"folder"_s);
    const QCommandLineOption exitWith(u"exit-with"_s, u"End when this process ends."_s, u"pid"_s);
    const QCommandLineOption hostile(u"hostile"_s, u"Hostile tricks, comma-separated."_s, u"tricks"_s);
    const QCommandLineOption redirectTo(u"redirect-to"_s, u"Origin of redirect-elsewhere."_s, u"origin"_s);
    const QCommandLineOption trickleMs(u"trickle-ms"_s, u"Milliseconds per byte of trickle."_s, u"ms"_s, u"1000"_s);
    args.addOptions({makeCert, fixtures, cert, key, port, portFile, uploads, exitWith, hostile, redirectTo, trickleMs});
    args.process(app);

    QString error;
    if (args.isSet(makeCert)) {
        if (!FakeCertificate::make(args.value(makeCert), nullptr, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    FakeAgency agency(args.value(fixtures));
    QSet<FakeAgency::Trick> tricks;
    if (!FakeAgency::ParseTricks(args.value(hostile), &tricks, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    agency.setHostile(tricks);
    agency.setRedirectTarget(args.value(redirectTo));
    agency.setTrickleMs(args.value(trickleMs).toInt());
    agency.setUploadFolder(args.isSet(uploads) ? args.value(uploads)
                                               : QDir(args.value(fixtures)).filePath(u"uploads"_s));
    if (!agency.start(args.value(cert), args.value(key), quint16(args.value(port).toUInt()), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (args.isSet(portFile)) {
        QSaveFile f(args.value(portFile));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray::number(agency.port()) + '\n');
            f.commit();
        }
    }
    std::printf("fake agency at %s\n", qPrintable(agency.baseUrl()));
    std::fflush(stdout);

    QTimer watch;
    if (args.isSet(exitWith)) {
        const pid_t parent = pid_t(args.value(exitWith).toLongLong());
        QObject::connect(&watch, &QTimer::timeout, &app, [parent] {
            if (::kill(parent, 0) != 0 && errno == ESRCH)
                QCoreApplication::quit();
        });
        watch.start(1000);
    }
    return app.exec();
}
