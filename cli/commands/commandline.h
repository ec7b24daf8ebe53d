// Argument parsing for one command of the host: positional arguments with
// their help, options, "--help", and usage errors with exit code 2.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

class CommandLine
{
public:
    // `command` is the command as typed ("page add"), `description` the
    // first lines of its help.
    CommandLine(const QString &command, const QString &description);

    // Positional arguments in order; optional ones must come last.
    void addArgument(const QString &name, const QString &description, bool optional = false);
    // A last positional argument that takes one or more values ("FILE...").
    void addRepeatedArgument(const QString &name, const QString &description);
    void addOption(const QCommandLineOption &option);
    // The first lines of the help, for a line made before its command says
    // what it does.
    void setDescription(const QString &description);

    // Parses the arguments that follow the command words. True when the
    // command should run; otherwise help was printed or a usage error was
    // reported, and `*exitCode` is what the command returns.
    [[nodiscard]] bool parse(const QStringList &arguments, int *exitCode);

    // The i-th positional argument, or an empty string for an optional one
    // that was not given.
    QString argument(int i) const;
    // The positional arguments from the i-th on.
    QStringList arguments(int from) const;
    bool isSet(const QCommandLineOption &option) const;
    // Whether the option of this name ("off") was given.
    bool isSet(const QString &name) const;
    QString value(const QCommandLineOption &option) const;

    QString helpText() const;

private:
    struct Argument {
        QString name;
        bool optional;
        bool repeats = false;
    };

    QString m_command;
    QCommandLineParser m_parser;
    QList<Argument> m_arguments;
    QStringList m_positional;
    QCommandLineOption m_helpOption;
};

} // namespace cli
