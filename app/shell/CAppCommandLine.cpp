/*
 * Declares the document options once and uses them to cut an argument list down to what the
 * dispatch acts on.
 */
#include "CAppCommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

void CAppCommandLine::AddOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(QStringLiteral("new-window")));
    parser.addOption(QCommandLineOption(QStringLiteral("operate"), QStringLiteral("pdf operate"),
                                        QStringLiteral("operate value")));
    parser.addOption(QCommandLineOption(QStringLiteral("i"), QStringLiteral("input path"),
                                        QStringLiteral("input value")));
}

QStringList CAppCommandLine::Essential(const QStringList &args)
{
    // The program path and at most one argument: nothing to shorten.
    if (args.size() <= 2)
        return args;
    QCommandLineParser parser;
    AddOptions(parser);
    parser.parse(args);
    // Without either option every argument is a path to open: all of them are essential.
    QStringList out{args.first()};
    // new-window wins when both options are given.
    if (parser.isSet(QStringLiteral("new-window"))) {
        out << QStringLiteral("--new-window");
    } else if (parser.isSet(QStringLiteral("operate"))) {
        // Paths left over are dropped: "app --operate x -i a.pdf b.pdf" becomes "app --operate x
        // -i a.pdf". A lone -i without operate falls through to the full list.
        out << QStringLiteral("--operate") << parser.value(QStringLiteral("operate"));
        if (parser.isSet(QStringLiteral("i")))
            out << QStringLiteral("-i") << parser.value(QStringLiteral("i"));
    } else {
        return args;
    }
    return out;
}
