#pragma once

#include <QStringList>

class QCommandLineParser;

// The document options of the program's command line, shared by the dispatch and by the
// hand-over, which must keep what the dispatch reads when it shortens a list.
class CAppCommandLine
{
public:
    // "new-window", "operate <operate value>", "i <input value>".
    static void AddOptions(QCommandLineParser &parser);
    // The program path and what the dispatch reads (the options it acts on, or every path
    // when there is none): the same dispatch as the whole list.
    static QStringList Essential(const QStringList &args);
};
